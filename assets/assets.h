#pragma once

namespace kenmei::assets {

// Paths of the embedded assets in Qt's resource system.
inline constexpr const char* kAtlas = ":/kenmei/atlas.png";
inline constexpr const char* kCountryMap = ":/kenmei/map.png";
inline constexpr const char* kIcon32 = ":/kenmei/icon-32.png";
inline constexpr const char* kIcon256 = ":/kenmei/icon-256.png";
inline constexpr const char* kFontGothic = ":/kenmei/fonts/KenmeiGothic.otf";
inline constexpr const char* kFontGothicMono = ":/kenmei/fonts/KenmeiGothicMono.otf";
inline constexpr const char* kFontMincho = ":/kenmei/fonts/KenmeiMincho.otf";

// True when every embedded asset is there.
bool AssetsPresent();

}  // namespace kenmei::assets
