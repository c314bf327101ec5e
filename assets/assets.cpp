/*
 * Looks up each embedded path in Qt's resource system and gives up at the first one missing.
 */
#include "assets/assets.h"

#include <QFile>

namespace kenmei::assets {

bool AssetsPresent() {
    for (const char* path :
         {kAtlas, kCountryMap, kIcon32, kIcon256, kFontGothic, kFontGothicMono, kFontMincho}) {
        if (!QFile::exists(QString::fromLatin1(path))) {
            return false;
        }
    }
    return true;
}

}  // namespace kenmei::assets
