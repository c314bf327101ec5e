#include "ui/startup.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <stdexcept>

#include "assets/assets.h"
#include "pictures/pictures.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/formmain.h"
#include "ui/texts.h"

namespace kenmei {

int RunProgram(const std::function<QImage()>& loadAtlas, const std::function<QImage()>& loadMap,
               const std::function<void(TFormMain&)>& beforeShow) {
    try {
        RegisterBundledFonts();
        // The 32 x 32 icon only: decoding the large one and sending it to the
        // X server would cost the start-up several milliseconds. Made from the
        // decoded picture: an icon made from a file name would first have
        // every image plugin loaded to guess the file's format.
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(DecodePng(assets::kIcon32))));

        QImage atlas = loadAtlas();
        QImage map = loadMap();
        if (atlas.isNull() || map.isNull()) {
            throw std::runtime_error(std::string(texts::kPictureError));
        }
        TFormMain form(std::move(atlas), std::move(map));
        if (beforeShow) {
            beforeShow(form);
        }
        form.ShowCentred();
        QApplication::exec();
        return 0;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return 1;
    }
}

int ProgramMain(int argc, char** argv, const std::function<void(TFormMain&)>& beforeShow) {
    static char fallbackName[] = "kenmei";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    TApplication app(qtArgc, qtArgv);
    return RunProgram(LoadAtlas, LoadCountryMap, beforeShow);
}

}  // namespace kenmei
