#include "ui/waylanddialog.h"

#include <wayland-client.h>

#include <qpa/qplatformnativeinterface.h>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QObject>
#include <QVersionNumber>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gtk-shell-client-protocol.h"

namespace kenmei {

namespace {

// What the compositor offers that tells it a window is a modal dialog, looked
// up once on Qt's own connection.
struct DialogProtocols {
    wl_display* display = nullptr;
    // The program's own queue for the objects below: Qt dispatches none of
    // their events, and those the compositor sends (gtk_shell1's capabilities,
    // gtk_surface1's configures) are dropped unread.
    wl_event_queue* queue = nullptr;
    gtk_shell1* gtkShell = nullptr;
    uint32_t gtkShellVersion = 0;
    bool standardDialogs = false;  // xdg_wm_dialog_v1
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    auto* protocols = static_cast<DialogProtocols*>(data);
    if (std::strcmp(interface, gtk_shell1_interface.name) == 0 && !protocols->gtkShell) {
        // Version 4 brings the release of a gtk_surface1; set_modal is in 1.
        protocols->gtkShellVersion = std::min<uint32_t>(version, 4);
        protocols->gtkShell = static_cast<gtk_shell1*>(
            wl_registry_bind(registry, name, &gtk_shell1_interface, protocols->gtkShellVersion));
    } else if (std::strcmp(interface, "xdg_wm_dialog_v1") == 0) {
        protocols->standardDialogs = true;
    }
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

// The compositor's protocols, looked up on the first call; null off Wayland.
// They stay bound as long as the connection, which Qt closes at the
// program's end.
const DialogProtocols* Protocols() {
    static const DialogProtocols* protocols = []() -> const DialogProtocols* {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* display =
            native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                   : nullptr;
        if (!display) {
            return nullptr;
        }
        auto* found = new DialogProtocols;
        found->display = display;
        found->queue = wl_display_create_queue(display);
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), found->queue);
        wl_registry* registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        static const wl_registry_listener listener = {OnGlobal, OnGlobalRemoved};
        wl_registry_add_listener(registry, &listener, found);
        wl_display_roundtrip_queue(display, found->queue);
        wl_registry_destroy(registry);
        return found;
    }();
    return protocols;
}

// The name of the object that tells the compositor about one window, which
// its window holds as long as it lives.
const QString kTellerName = QStringLiteral("kenmei_gtk_modal_teller");

// Tells the compositor, through gtk_shell1, that the window it watches is a
// modal dialog: once the window has its toplevel and before its first frame
// (mutter places a window as its first frame arrives), that is on its first
// expose after it shows; and lets go of it as the window hides, before Qt
// destroys the window's surface.
class GtkModalTeller : public QObject {
  public:
    GtkModalTeller(QWindow* window, const DialogProtocols& protocols)
        : QObject(window), protocols_(protocols) {
        setObjectName(kTellerName);
        window->installEventFilter(this);
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) {
                Release();
            }
        });
    }

    ~GtkModalTeller() override { Release(); }

    GtkModalTeller(const GtkModalTeller&) = delete;
    GtkModalTeller& operator=(const GtkModalTeller&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !surface_) {
            Tell(static_cast<QWindow*>(watched));
        }
        return false;
    }

  private:
    void Tell(QWindow* window) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* surface =
            static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
        if (!surface || !window->isVisible()) {
            return;
        }
        surface_ = gtk_shell1_get_gtk_surface(protocols_.gtkShell, surface);
        gtk_surface1_set_modal(surface_);
        wl_display_flush(protocols_.display);
    }

    void Release() {
        if (!surface_) {
            return;
        }
        if (protocols_.gtkShellVersion >= GTK_SURFACE1_RELEASE_SINCE_VERSION) {
            gtk_surface1_release(surface_);
        } else {
            gtk_surface1_destroy(surface_);
        }
        surface_ = nullptr;
        // What the compositor sent for the surface is of no use any more.
        wl_display_dispatch_queue_pending(protocols_.display, protocols_.queue);
    }

    const DialogProtocols& protocols_;
    gtk_surface1* surface_ = nullptr;
};

}  // namespace

void TellCompositorModal(QWindow* box) {
    if (!box || box->findChild<QObject*>(kTellerName, Qt::FindDirectChildrenOnly)) {
        return;
    }
    const DialogProtocols* protocols = Protocols();
    if (!protocols || !protocols->gtkShell) {
        return;
    }
    // Qt 6.8 tells a compositor that offers the standard dialog protocol
    // itself, and a second dialog object for the same window would be an error.
    if (protocols->standardDialogs && QLibraryInfo::version() >= QVersionNumber(6, 8)) {
        return;
    }
    new GtkModalTeller(box, *protocols);
}

}  // namespace kenmei
