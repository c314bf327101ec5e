#include "ui/startup.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "assets/assets.h"
#include "common/texts.h"
#include "pictures/qimage.h"
#include "ui/application.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/formmain.h"
#include "ui/platform.h"

namespace kenmei {

namespace {

// Where closing the window does not end the program (the browser), a closed
// window gives way to a new one, as the program starts: no game, the fields
// as the layout has them, and the draw seeded anew. Windows that go once the
// message loop has ended are not replaced.
void OpenWindowAnew(const pictures::Picture& atlas, const pictures::Picture& map,
                    const std::function<void(TFormMain&)>& beforeShow,
                    const std::shared_ptr<bool>& running) {
    auto* form = new TFormMain(atlas, map);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(form, &QObject::destroyed, qApp, [atlas, map, beforeShow, running] {
        QTimer::singleShot(0, qApp, [atlas, map, beforeShow, running] {
            if (*running) {
                RunHandler([&] { OpenWindowAnew(atlas, map, beforeShow, running); });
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
            OpenWindowAnew(atlas, map, beforeShow, running);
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
    return RunProgram(pictures::LoadAtlas, pictures::LoadCountryMap, beforeShow);
}

}  // namespace kenmei
