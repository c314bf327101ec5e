#pragma once

#include <QFont>

namespace kenmei {

// Family names of the faces the program carries with it.
inline constexpr const char* kBundledGothic = "Kenmei Gothic";
inline constexpr const char* kBundledGothicMono = "Kenmei Gothic Mono";
inline constexpr const char* kBundledMincho = "Kenmei Mincho";

// Registers the bundled faces from the embedded assets (once; later calls do
// nothing). Call it after the application object is made. Returns false when
// a face could not be registered under its family name.
bool RegisterBundledFonts();

// The window's fonts: the classic Japanese face by name first where the
// machine has it, the bundled stand-in behind it. Sizes are pixel sizes; in
// the bundled faces a line is as high as the pixel size.
QFont PGothicFont(int pixelSize);            // "ＭＳ Ｐゴシック"
QFont GothicFont(int pixelSize);             // "ＭＳ ゴシック"
QFont MinchoFont(int pixelSize, bool bold);  // "ＭＳ 明朝"

// Puts the bundled Gothic behind the application's own font, so that message
// boxes show Japanese on a machine without a Japanese font. The Latin text
// keeps the face the platform chose. Call it after RegisterBundledFonts().
void UseBundledFallbackForApplicationFont();

}  // namespace kenmei
