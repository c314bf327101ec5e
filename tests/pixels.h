#pragma once

#include <QImage>
#include <QString>

#include "pictures/qimage.h"

// The first pixel at which two pictures differ, or "" when none does.
inline QString FirstDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) {
        return QStringLiteral("size");
    }
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return QStringLiteral("pixel %1,%2: %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
            }
        }
    }
    return {};
}

inline QString FirstDifference(const kenmei::pictures::Picture& actual, const QImage& expected) {
    return FirstDifference(kenmei::pictures::ToQImage(actual), expected);
}

// The 200 x 200 view that the tile of `code` makes: view pixel (x, y) is
// atlas pixel (left + x / 2, top + y / 2), opaque.
inline QImage ExpectedView(const QImage& atlas, int code) {
    const QPoint origin = kenmei::pictures::ToQRect(kenmei::pictures::TileRect(code)).topLeft();
    QImage view(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            view.setPixel(x, y, atlas.pixel(origin + QPoint(x / 2, y / 2)) | 0xFF000000);
        }
    }
    return view;
}
inline QImage ExpectedView(const kenmei::pictures::Picture& atlas, int code) {
    return ExpectedView(kenmei::pictures::ToQImage(atlas), code);
}
