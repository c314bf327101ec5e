#include "ui/startup.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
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
#include "ui/errors.h"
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
    TApplication app(qtArgc, qtArgv);
    ReportKeyboardHolder();
    const int code = RunProgram(pictures::LoadAtlas, pictures::LoadCountryMap, beforeShow);
    if (Platform().leavesWithoutTeardown) {
        LeaveNow(code);
    }
    return code;
}

}  // namespace kenmei
