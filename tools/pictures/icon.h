#pragma once

// The program icon: a yellow disc with a navy face.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>

namespace kenmei::tools {

// The icon at size x size pixels, in QImage::Format_ARGB32. With one sample
// per pixel every pixel is yellow, navy or fully transparent; more samples
// per axis smooth the edges.
QImage DrawIcon(int size, int samplesPerAxis);

// The same face as an SVG document, for desktops that scale the icon freely.
QByteArray IconSvg();

// The sizes of the icon in the desktop's icon theme (hicolor), in pixels.
inline constexpr std::array kDesktopIconSizes = {16, 24, 32, 48, 64, 128, 256};

// Writes the desktop icons into `folder`: icon-N.png, smoothed, for every N of
// kDesktopIconSizes, and icon.svg. False when a file cannot be written.
bool WriteDesktopIcons(const QString& folder);

// A Windows icon file holding one 32 x 32 image in the 16 standard Windows
// colours (4 bits per pixel) with a transparency mask. `icon` is 32 x 32 and
// holds only opaque pixels of those colours and fully transparent ones;
// anything else gives an empty result.
QByteArray WindowsIconFile(const QImage& icon);

}  // namespace kenmei::tools
