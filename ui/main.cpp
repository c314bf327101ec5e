#include <QIcon>
#include <QImage>
#include <stdexcept>

#include "assets/assets.h"
#include "pictures/pictures.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/formmain.h"
#include "ui/texts.h"

#ifdef KENMEI_BENCH_HOOKS
#include "bench/mainwindowprobe.h"
#endif

int main(int argc, char** argv) {
    // The program takes no command line: Qt sees the program's name only.
    static char fallbackName[] = "kenmei";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    kenmei::TApplication app(qtArgc, qtArgv);

    try {
        kenmei::RegisterBundledFonts();
        kenmei::UseBundledFallbackForApplicationFont();
        QIcon icon;
        icon.addFile(QString::fromLatin1(kenmei::assets::kIcon32));
        icon.addFile(QString::fromLatin1(kenmei::assets::kIcon256));
        QApplication::setWindowIcon(icon);

        QImage atlas = kenmei::LoadAtlas();
        QImage map = kenmei::LoadCountryMap();
        if (atlas.isNull() || map.isNull()) {
            throw std::runtime_error(std::string(kenmei::texts::kPictureError));
        }
        kenmei::TFormMain form(std::move(atlas), std::move(map));
#ifdef KENMEI_BENCH_HOOKS
        // Only the benchmark build (kenmei_benchapp) measures itself.
        kenmei::bench::ProbeMainWindow(form, argc, argv);
#endif
        form.ShowCentred();
        app.exec();
        return 0;
    } catch (const std::exception& error) {
        kenmei::ShowErrorBox(QString::fromUtf8(error.what()));
        return 1;
    }
}
