#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>

namespace kenmei {

// The smallest rectangle of `image` (32 bits a pixel) that holds every pixel
// for which `counts` is true; an empty one when there is none.
template <typename Counts>
QRect BoundsOf(const QImage& image, Counts counts) {
    const int width = image.width();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Each row read once at most: up to its first pixel that counts, then
        // back from its end to its last one.
        int first = 0;
        while (first < width && !counts(line[first])) {
            ++first;
        }
        if (first == width) {
            continue;
        }
        int last = width - 1;
        while (!counts(line[last])) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace kenmei
