#include "ui/fonts.h"
#include "ui/qtext.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include "assets/assets.h"
#include "common/texts.h"

namespace kenmei {

namespace {

// Whether the machine has a face of this family. A name that fontconfig
// merely aliases to another face does not count.
bool Installed(const QString& family) {
    static const QStringList installed = QFontDatabase::families();
    return installed.contains(family, Qt::CaseInsensitive);
}

// Qt tries the families in order and takes the first one it has, so the
// classic face wins where it is installed, and otherwise the bundled face
// rather than an alias. A classic name the machine lacks is left out of the
// list: Qt would take nothing from it, yet ask fontconfig for the fallbacks
// of the missing name at every size and script, which makes the start-up
// several milliseconds slower.
QFont Face(std::string_view classic, const char* bundled, int pixelSize) {
    const QString classicFamily = kenmei::QText(classic);
    QFont font;
    if (Installed(classicFamily)) {
        font.setFamilies({classicFamily, QString::fromLatin1(bundled)});
    } else {
        font.setFamilies({QString::fromLatin1(bundled)});
    }
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

bool RegisterBundledFonts() {
    static const bool registered = [] {
        struct Bundled {
            const char* path;
            const char* family;
        };
        bool ok = true;
        for (const Bundled& face : {Bundled{assets::kFontGothic, kBundledGothic},
                                    Bundled{assets::kFontGothicMono, kBundledGothicMono},
                                    Bundled{assets::kFontMincho, kBundledMincho}}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face.path));
            ok = ok && id >= 0 &&
                 QFontDatabase::applicationFontFamilies(id).contains(
                     QString::fromLatin1(face.family));
        }
        return ok;
    }();
    return registered;
}

QFont PGothicFont(int pixelSize) {
    return Face(texts::kFacePGothic, kBundledGothic, pixelSize);
}

QFont GothicFont(int pixelSize) {
    return Face(texts::kFaceGothic, kBundledGothicMono, pixelSize);
}

QFont MinchoFont(int pixelSize, bool bold) {
    QFont font = Face(texts::kFaceMincho, kBundledMincho, pixelSize);
    font.setBold(bold);
    return font;
}

void UseBundledFallbackForApplicationFont() {
    QFont font = QApplication::font();
    // The platform's default family is often a generic name ("Sans Serif")
    // that Qt resolves only after every listed family has failed; listed
    // before the bundled face it would hand all text, Latin included, to the
    // bundled face. The face Qt actually chose keeps the Latin text as it was;
    // characters it lacks go to the next family, the bundled Gothic.
    // On a machine with no fonts of its own the platform may have chosen one
    // of the bundled faces; then the Gothic takes everything.
    const QString chosen = QFontInfo(font).family();
    QStringList families;
    if (chosen != QLatin1String(kBundledGothic) && chosen != QLatin1String(kBundledGothicMono) &&
        chosen != QLatin1String(kBundledMincho)) {
        families << chosen;
    }
    families << QString::fromLatin1(kBundledGothic);
    font.setFamilies(families);
    QApplication::setFont(font);
}

}  // namespace kenmei
