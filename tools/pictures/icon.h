#pragma once

// The program icon: a yellow disc with a navy face.

#include <QByteArray>
#include <QImage>

namespace kenmei::tools {

// The icon at size x size pixels, in QImage::Format_ARGB32. With one sample
// per pixel every pixel is yellow, navy or fully transparent; more samples
// per axis smooth the edges.
QImage DrawIcon(int size, int samplesPerAxis);

// A Windows icon file holding one 32 x 32 image in the 16 standard Windows
// colours (4 bits per pixel) with a transparency mask. `icon` is 32 x 32 and
// holds only opaque pixels of those colours and fully transparent ones;
// anything else gives an empty result.
QByteArray WindowsIconFile(const QImage& icon);

}  // namespace kenmei::tools
