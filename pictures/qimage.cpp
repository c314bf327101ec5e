#include "pictures/qimage.h"

#include <QImageReader>
#include <QPainter>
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
    const QImage::Format format = image.format();
    const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
                         format == QImage::Format_Indexed8;
    const QList<QRgb> table = indexed ? image.colorTable() : QList<QRgb>();
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* to = picture.rgba.data() + row * static_cast<std::size_t>(y);
        if (!indexed) {
            // Row by row, so that no second picture of the whole size is made
            // and freed again.
            const QImage line =
                image.copy(0, y, picture.width, 1).convertToFormat(QImage::Format_RGBA8888);
            std::memcpy(to, line.constScanLine(0), row);
            continue;
        }
        // The form the built-in pictures decode to, read directly.
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < picture.width; ++x, to += 4) {
            const int index = format == QImage::Format_Mono ? (line[x >> 3] >> (7 - (x & 7))) & 1
                              : format == QImage::Format_MonoLSB ? (line[x >> 3] >> (x & 7)) & 1
                                                                 : line[x];
            const QRgb colour = index < table.size() ? table[index] : 0;
            to[0] = static_cast<std::uint8_t>(qRed(colour));
            to[1] = static_cast<std::uint8_t>(qGreen(colour));
            to[2] = static_cast<std::uint8_t>(qBlue(colour));
            to[3] = static_cast<std::uint8_t>(qAlpha(colour));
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
    for (int y = 0; y < picture.height; ++y) {
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x, from += 4) {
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
