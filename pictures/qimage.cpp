#include "pictures/qimage.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "assets/assets.h"

namespace kenmei::pictures {

namespace {

Picture DecodePicture(const char* path, int width, int height) {
    const QImage image = DecodePng(path);
    if (image.width() != width || image.height() != height) {
        return {};
    }
    return FromQImage(image);
}

// Writes the pixels of an indexed image as RGBA, row after row, from the
// index that `indexAt(line, x)` reads; an index past the colour table gives a
// cleared pixel.
template <typename IndexAt>
void ExpandIndexed(const QImage& image, std::uint8_t* to, IndexAt indexAt) {
    std::uint8_t palette[256][4] = {};
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
        const QRgb colour = table[i];
        const std::uint8_t rgba[4] = {
            static_cast<std::uint8_t>(qRed(colour)), static_cast<std::uint8_t>(qGreen(colour)),
            static_cast<std::uint8_t>(qBlue(colour)), static_cast<std::uint8_t>(qAlpha(colour))};
        std::memcpy(palette[i], rgba, 4);
    }
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x, to += 4) {
            std::memcpy(to, palette[indexAt(line, x)], 4);
        }
    }
}

}  // namespace

Picture FromQImage(const QImage& image) {
    Picture picture;
    if (image.isNull()) {
        return picture;
    }
    picture.width = image.width();
    picture.height = image.height();
    const auto row = static_cast<std::size_t>(picture.width) * 4;
    picture.rgba.resize(row * static_cast<std::size_t>(picture.height));
    // The forms the built-in pictures decode to are read directly.
    switch (image.format()) {
        case QImage::Format_Mono:
            ExpandIndexed(image, picture.rgba.data(), [](const uchar* line, int x) {
                return (line[x >> 3] >> (7 - (x & 7))) & 1;
            });
            break;
        case QImage::Format_MonoLSB:
            ExpandIndexed(image, picture.rgba.data(),
                          [](const uchar* line, int x) { return (line[x >> 3] >> (x & 7)) & 1; });
            break;
        case QImage::Format_Indexed8:
            ExpandIndexed(image, picture.rgba.data(),
                          [](const uchar* line, int x) { return int(line[x]); });
            break;
        default:
            // Row by row, so that no second picture of the whole size is made
            // and freed again.
            for (int y = 0; y < picture.height; ++y) {
                const QImage line =
                    image.copy(0, y, picture.width, 1).convertToFormat(QImage::Format_RGBA8888);
                std::memcpy(picture.rgba.data() + row * static_cast<std::size_t>(y),
                            line.constScanLine(0), row);
            }
    }
    return picture;
}

QImage ToQImage(const Picture& picture) {
    QImage image;
    ToQImage(picture, image);
    return image;
}

void ToQImage(const Picture& picture, QImage& image) {
    if (picture.isNull()) {
        image = QImage();
        return;
    }
    if (image.width() != picture.width || image.height() != picture.height ||
        image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    }
    const std::uint8_t* from = picture.rgba.data();
    const int width = picture.width;
    const int height = picture.height;
    for (int y = 0; y < height; ++y) {
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, from += 4) {
            const QRgb colour = qRgba(from[0], from[1], from[2], from[3]);
            // Opaque and cleared pixels, all the program's pictures hold, need no arithmetic.
            to[x] = from[3] == 255 ? colour : from[3] == 0 ? 0 : qPremultiply(colour);
        }
    }
}

QImage DecodePng(const char* path) {
    // Told the format and kept from guessing it, the reader goes straight to
    // Qt's own PNG decoder; otherwise it would first load every image plugin
    // to ask whether it reads PNG too.
    QImageReader reader(QString::fromLatin1(path), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

Picture LoadAtlas() {
    return DecodePicture(assets::kAtlas, kAtlasWidth, kAtlasHeight);
}

Picture LoadCountryMap() {
    return DecodePicture(assets::kCountryMap, kMapWidth, kMapHeight);
}

void KeyedPicture::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    keyedValid_ = false;
}

void KeyedPicture::Changed() {
    keyedValid_ = false;
    Keyed();
}

const QImage& KeyedPicture::Keyed() const {
    if (!keyedValid_) {
        KeyOut(picture_, keyedPixels_);
        ToQImage(keyedPixels_, keyed_);
        keyedValid_ = true;
    }
    return keyed_;
}

void KeyedPicture::Draw(QPainter& painter, QPoint topLeft) const {
    if (picture_.isNull()) {
        return;
    }
    painter.drawImage(topLeft, Keyed());
}

}  // namespace kenmei::pictures
