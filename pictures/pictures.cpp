#include "pictures/pictures.h"

#include <QImageReader>
#include <QPainter>

#include "assets/assets.h"

namespace kenmei {

QImage DecodePng(const char* path) {
    // Told the format and kept from guessing it, the reader goes straight to
    // Qt's own PNG decoder; otherwise it would first load every image plugin
    // to ask whether it reads PNG too.
    QImageReader reader(QString::fromLatin1(path), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

namespace {

QImage DecodePicture(const char* path, QSize size) {
    QImage image = DecodePng(path);
    if (image.isNull() || image.size() != size) {
        return {};
    }
    return image;
}

}  // namespace

QRect TileRect(int code) {
    return {kTileSize * (code % 8), kTileSize * (code / 8), kTileSize, kTileSize};
}

QImage LoadAtlas() {
    // Kept as decoded: only one tile at a time is ever widened to 32 bits.
    return DecodePicture(assets::kAtlas, kAtlasSize);
}

QImage LoadCountryMap() {
    const QImage map = DecodePicture(assets::kCountryMap, kMapSize);
    return map.isNull() ? map : map.convertToFormat(QImage::Format_RGB32);
}

void ShowSilhouette(const QImage& atlas, int code, QImage& view, QSize viewSize) {
    if (view.isNull()) {
        view = QImage(viewSize, QImage::Format_RGB32);
        view.fill(Qt::white);
    } else if (view.format() != QImage::Format_RGB32) {
        view = view.convertToFormat(QImage::Format_RGB32);
    }
    const QRect source = TileRect(code);
    if (!atlas.rect().contains(source)) {
        view.fill(Qt::white);  // no such tile: no silhouette
        return;
    }
    // Every view pixel is replaced by the atlas pixel it enlarges; the atlas's
    // fourth byte is never read as opacity. An atlas held in another form has
    // just this tile widened to 32 bits.
    const bool direct =
        atlas.format() == QImage::Format_RGB32 || atlas.format() == QImage::Format_ARGB32;
    const QImage tile =
        direct ? QImage() : atlas.copy(source).convertToFormat(QImage::Format_RGB32);
    const QImage& from = direct ? atlas : tile;
    const QPoint origin = direct ? source.topLeft() : QPoint(0, 0);
    const int width = view.width();
    const int height = view.height();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(
            from.constScanLine(origin.y() + y * source.height() / height));
        auto* to = reinterpret_cast<QRgb*>(view.scanLine(y));
        for (int x = 0; x < width; ++x) {
            to[x] = line[origin.x() + x * source.width() / width] | 0xFF000000;
        }
    }
}

void TintMap(QImage& map) {
    if (map.format() != QImage::Format_RGB32 && map.format() != QImage::Format_ARGB32) {
        map = map.convertToFormat(QImage::Format_RGB32);
    }
    const QRgb yellow = qRgb(255, 255, 0) & 0x00FFFFFF;
    for (int y = 1; y < map.height() - 1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(map.scanLine(y));
        for (int x = 1; x < map.width() - 1; ++x) {
            line[x] |= yellow;
        }
    }
}

void KeyedPicture::SetImage(QImage image) {
    image_ = std::move(image);
    keyedValid_ = false;
}

const QImage& KeyedPicture::Keyed() const {
    // Any write to the picture gives it a new cache key, so a change is seen
    // here even without Changed().
    if (keyedValid_ && keyedFrom_ == image_.cacheKey()) {
        return keyed_;
    }
    keyed_ = QImage();
    if (!image_.isNull()) {
        // Only the colours count: every pixel is opaque, whatever an alpha
        // channel says, and the key compares red, green and blue exactly.
        QImage converted;
        const QImage* colours = &image_;
        if (image_.format() != QImage::Format_RGB32 && image_.format() != QImage::Format_ARGB32) {
            converted = image_.convertToFormat(QImage::Format_RGB32);
            colours = &converted;
        }
        const int width = colours->width();
        const int height = colours->height();
        const QRgb key =
            reinterpret_cast<const QRgb*>(colours->constScanLine(height - 1))[0] & 0x00FFFFFF;
        keyed_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        keyed_.setDevicePixelRatio(image_.devicePixelRatio());
        for (int y = 0; y < height; ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(colours->constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(keyed_.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb colour = from[x] & 0x00FFFFFF;
                to[x] = colour == key ? 0 : colour | 0xFF000000;
            }
        }
    }
    keyedFrom_ = image_.cacheKey();
    keyedValid_ = true;
    return keyed_;
}

void KeyedPicture::Draw(QPainter& painter, QPoint topLeft) const {
    if (image_.isNull()) {
        return;
    }
    painter.drawImage(topLeft, Keyed());
}

}  // namespace kenmei
