#include "ui/startup.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "assets/assets.h"
#include "common/texts.h"
#include "pictures/qimage.h"
#include "ui/application.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/formmain.h"
#include "ui/platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define KENMEI_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KENMEI_LSAN 1
#endif
#endif
#ifdef KENMEI_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace kenmei {

namespace {

// Where closing the window does not end the program (the browser), a closed
// window gives way to a new one, as the program starts: no game, the fields
// as the layout has them, and the draw seeded anew. Windows that go once the
// message loop has ended are not replaced. The pictures as loaded are kept
// once, for every window to take its own copy.
struct LoadedPictures {
    pictures::Picture atlas;
    pictures::Picture map;
};

void OpenWindowAnew(const std::shared_ptr<const LoadedPictures>& loaded,
                    const std::function<void(TFormMain&)>& beforeShow,
                    const std::shared_ptr<bool>& running) {
    auto* form = new TFormMain(loaded->atlas, loaded->map);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(form, &QObject::destroyed, qApp, [loaded, beforeShow, running] {
        QTimer::singleShot(0, qApp, [loaded, beforeShow, running] {
            if (*running) {
                RunHandler([&] { OpenWindowAnew(loaded, beforeShow, running); });
            }
        });
    });
    if (beforeShow) {
        beforeShow(*form);
    }
    form->ShowCentred();
}

}  // namespace

int RunProgram(const std::function<pictures::Picture()>& loadAtlas,
               const std::function<pictures::Picture()>& loadMap,
               const std::function<void(TFormMain&)>& beforeShow) {
    int code = 1;
    ShowingErrors([&] {
        RegisterBundledFonts();
        // The 32 x 32 icon only: decoding the large one and sending it to the
        // X server would cost the start-up several milliseconds. Made from the
        // decoded picture: an icon made from a file name would first have
        // every image plugin loaded to guess the file's format.
        QApplication::setWindowIcon(
            QIcon(QPixmap::fromImage(pictures::DecodePng(assets::kIcon32))));

        pictures::Picture atlas = loadAtlas();
        pictures::Picture map = loadMap();
        if (atlas.isNull() || map.isNull()) {
            throw std::runtime_error(std::string(texts::kPictureError));
        }
        if (!Platform().quitEndsProgram) {
            QApplication::setQuitOnLastWindowClosed(false);
            const auto running = std::make_shared<bool>(true);
            OpenWindowAnew(std::make_shared<const LoadedPictures>(
                               LoadedPictures{std::move(atlas), std::move(map)}),
                           beforeShow, running);
            QApplication::exec();
            *running = false;
            code = 0;
            return;
        }
        TFormMain form(std::move(atlas), std::move(map));
        if (beforeShow) {
            beforeShow(form);
        }
        form.ShowCentred();
        QApplication::exec();
        code = 0;
    });
    return code;
}

namespace {

// What holds the keyboard: "window" (the main window), "box" (a message box,
// in a window of its own or drawn inside the main window) or "none". The
// keyboard is the focus window's: on Wayland Qt makes a window the focus
// window once the compositor has given it the keyboard (wl_keyboard.enter;
// from Qt 6.8 on, the toplevel's activated state, sent with it), and only
// then do the window's keys and accelerators reach it.
std::string_view KeyboardHolder() {
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!focus) {
        return "none";
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowHandle() == focus) {
            // The control with the focus in that window, or the window itself.
            QWidget* control = QApplication::focusWidget();
            return InsideMessageBox(control && control->window() == window ? control : window)
                       ? "box"
                       : "window";
        }
    }
    return "window";
}

// For the end-to-end tests, which cannot see from outside which window a
// Wayland compositor gave the keyboard to: with KENMEI_REPORT_KEYBOARD set,
// a line "keyboard: HOLDER" on standard output each time KeyboardHolder
// changes. Without it, nothing.
void ReportKeyboardHolder() {
    if (qEnvironmentVariableIsEmpty("KENMEI_REPORT_KEYBOARD")) {
        return;
    }
    const auto said = std::make_shared<std::string_view>();
    const auto report = [said] {
        const std::string_view holder = KeyboardHolder();
        if (holder != *said) {
            *said = holder;
            std::printf("keyboard: %.*s\n", static_cast<int>(holder.size()), holder.data());
            std::fflush(stdout);
        }
    };
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, report);
    QObject::connect(qApp, &QApplication::focusChanged, qApp, report);
}

// Ends the program with `code` at once: what it wrote goes out, and nothing
// else runs.
[[noreturn]] void LeaveNow(int code) {
    std::fflush(nullptr);
#ifdef KENMEI_LSAN
    // The leak check that would have run as the program ended, with the
    // application and its windows still alive (reachable, not leaked).
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

}  // namespace

int ProgramMain(int argc, char** argv, const std::function<void(TFormMain&)>& beforeShow) {
    static char fallbackName[] = "kenmei";
    // Qt keeps the count and the list it is given for as long as it runs.
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    if constexpr (kMainReturnsWhileRunning) {
        // The application object lives on with the page.
        new TApplication(qtArgc, qtArgv);
        return RunProgram(pictures::LoadAtlas, pictures::LoadCountryMap, beforeShow);
    }
    TApplication app(qtArgc, qtArgv);
    ReportKeyboardHolder();
    const int code = RunProgram(pictures::LoadAtlas, pictures::LoadCountryMap, beforeShow);
    if (Platform().leavesWithoutTeardown) {
        LeaveNow(code);
    }
    return code;
}

}  // namespace kenmei
