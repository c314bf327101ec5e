#include "ui/startup.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "assets/assets.h"
#include "common/texts.h"
#include "pictures/qimage.h"
#include "ui/application.h"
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
    const int code = RunProgram(pictures::LoadAtlas, pictures::LoadCountryMap, beforeShow);
    if (Platform().leavesWithoutTeardown) {
        LeaveNow(code);
    }
    return code;
}

}  // namespace kenmei
