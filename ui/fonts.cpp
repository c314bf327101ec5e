#include "ui/fonts.h"

#include <QApplication>
#include <QFontDatabase>

#include "assets/assets.h"
#include "ui/texts.h"

namespace kenmei {

namespace {

QFont Face(std::string_view classic, const char* bundled, int pixelSize) {
    QFont font;
    font.setFamilies({QString::fromUtf8(classic.data(), static_cast<qsizetype>(classic.size())),
                      QString::fromLatin1(bundled)});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

bool RegisterBundledFonts() {
    static const bool registered = [] {
        bool ok = true;
        for (const char* path :
             {assets::kFontGothic, assets::kFontGothicMono, assets::kFontMincho}) {
            ok = QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0 && ok;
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
    QStringList families = font.families();
    if (families.isEmpty()) {
        families << font.family();
    }
    if (!families.contains(QLatin1String(kBundledGothic))) {
        families << QString::fromLatin1(kBundledGothic);
    }
    font.setFamilies(families);
    QApplication::setFont(font);
}

}  // namespace kenmei
