#include "pictures/pictures.h"

#include <QPainter>

#include "assets/assets.h"

namespace kenmei {

namespace {

QImage LoadPicture(const char* path, QSize size) {
    QImage image(QString::fromLatin1(path));
    if (image.isNull() || image.size() != size) {
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QRect TileRect(int code) {
    return {kTileSize * (code % 8), kTileSize * (code / 8), kTileSize, kTileSize};
}

QImage LoadAtlas() {
    return LoadPicture(assets::kAtlas, kAtlasSize);
}

QImage LoadCountryMap() {
    return LoadPicture(assets::kCountryMap, kMapSize);
}

void ShowSilhouette(const QImage& atlas, int code, QImage& view, QSize viewSize) {
    if (view.isNull()) {
        view = QImage(viewSize, QImage::Format_RGB32);
        view.fill(Qt::white);
    }
    const QRect source = TileRect(code);
    const int width = view.width();
    const int height = view.height();
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(
            atlas.constScanLine(source.top() + y * source.height() / height));
        auto* to = reinterpret_cast<QRgb*>(view.scanLine(y));
        for (int x = 0; x < width; ++x) {
            to[x] = from[source.left() + x * source.width() / width];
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
    if (!keyedValid_) {
        if (image_.isNull()) {
            keyed_ = QImage();
        } else {
            keyed_ = image_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QRgb key = image_.pixel(0, image_.height() - 1) | 0xFF000000;
            for (int y = 0; y < keyed_.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(keyed_.scanLine(y));
                for (int x = 0; x < keyed_.width(); ++x) {
                    if ((line[x] | 0xFF000000) == key) {
                        line[x] = 0;
                    }
                }
            }
        }
        keyedValid_ = true;
    }
    return keyed_;
}

void KeyedPicture::Draw(QPainter& painter, QPoint topLeft) const {
    if (image_.isNull()) {
        return;
    }
    painter.drawImage(topLeft, Keyed());
}

}  // namespace kenmei
