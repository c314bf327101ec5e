#include "pictures/qimage.h"

#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <bit>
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

// The rows of an indexed image of `kBits` bits per pixel (1 or 8) as RGBA; an
// index past the colour table gives a cleared pixel. Each byte of a row
// becomes its pixels at once, from a table of what every byte value becomes.
template <int kBits, bool kLowBitFirst = false>
class IndexedRows {
  public:
    explicit IndexedRows(const QImage& image) : width_(image.width()) {
        std::uint8_t palette[256][4] = {};
        const QList<QRgb> table = image.colorTable();
        for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
            const QRgb colour = table[i];
            const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(qRed(colour)),
                                          static_cast<std::uint8_t>(qGreen(colour)),
                                          static_cast<std::uint8_t>(qBlue(colour)),
                                          static_cast<std::uint8_t>(qAlpha(colour))};
            std::memcpy(palette[i], rgba, 4);
        }
        for (int byte = 0; byte < 256; ++byte) {
            for (int k = 0; k < kPerByte; ++k) {
                const int index = kBits == 8     ? byte
                                  : kLowBitFirst ? (byte >> k) & 1
                                                 : (byte >> (7 - k)) & 1;
                std::memcpy(runs_[byte][k], palette[index], 4);
            }
        }
    }

    // One row of the image, `width` pixels, written to `to`.
    void Row(const uchar* line, std::uint8_t* to) const {
        int x = 0;
        for (; x + kPerByte <= width_; x += kPerByte, to += sizeof runs_[0]) {
            std::memcpy(to, runs_[line[x / kPerByte]], sizeof runs_[0]);
        }
        for (; x < width_; ++x, to += 4) {
            std::memcpy(to, runs_[line[x / kPerByte]][x % kPerByte], 4);
        }
    }

  private:
    static constexpr int kPerByte = 8 / kBits;
    int width_;
    std::uint8_t runs_[256][kPerByte][4];
};

// Makes `image` a premultiplied image of the picture's size, keeping its
// memory where it has the size and the form and is not shared; a null image,
// and false, for a null picture.
bool Fit(QImage& image, const Picture& picture) {
    if (picture.isNull()) {
        image = QImage();
        return false;
    }
    if (image.width() != picture.width || image.height() != picture.height ||
        image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    }
    return true;
}

// One row of RGBA pixels as premultiplied ARGB. Opaque and cleared pixels,
// all the program's pictures hold, need no arithmetic: one pass for them,
// over the row at once, on whole pixels so that the compiler can take several
// at a time; a second one for partly opaque pixels, if any.
void PremultiplyRow(const std::uint8_t* from, QRgb* to, int width) {
    unsigned partly = 0;
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, from + 4 * x, 4);
        if constexpr (std::endian::native != std::endian::little) {
            pixel = qbswap(pixel);
        }
        // Now A, B, G, R from the high byte down: R and B change places.
        const std::uint32_t alpha = pixel >> 24;
        const QRgb colour =
            (pixel & 0xFF00FF00u) | ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu);
        to[x] = alpha == 0 ? 0 : colour;
        partly |= static_cast<unsigned>(static_cast<std::uint8_t>(alpha - 1) < 254);
    }
    for (int x = 0; partly && x < width; ++x) {
        const std::uint8_t* p = from + 4 * x;
        if (p[3] != 0 && p[3] != 255) {
            to[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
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
    // Made a row at a time and appended: memory sized at once would first be
    // cleared, which costs more than writing every pixel.
    picture.rgba.reserve(row * static_cast<std::size_t>(picture.height));
    std::vector<std::uint8_t> line(row);
    auto rows = [&](auto&& makeRow) {
        for (int y = 0; y < picture.height; ++y) {
            makeRow(y, line.data());
            picture.rgba.insert(picture.rgba.end(), line.begin(), line.end());
        }
    };
    auto indexed = [&](const auto& expand) {
        rows([&](int y, std::uint8_t* to) { expand.Row(image.constScanLine(y), to); });
    };
    // The forms the built-in pictures decode to are read directly.
    switch (image.format()) {
        case QImage::Format_Mono:
            indexed(IndexedRows<1>(image));
            break;
        case QImage::Format_MonoLSB:
            indexed(IndexedRows<1, true>(image));
            break;
        case QImage::Format_Indexed8:
            indexed(IndexedRows<8>(image));
            break;
        default:
            // Row by row, so that no second picture of the whole size is made
            // and freed again.
            rows([&](int y, std::uint8_t* to) {
                const QImage one =
                    image.copy(0, y, picture.width, 1).convertToFormat(QImage::Format_RGBA8888);
                std::memcpy(to, one.constScanLine(0), row);
            });
    }
    return picture;
}

QImage ToQImage(const Picture& picture) {
    QImage image;
    ToQImage(picture, image);
    return image;
}

void ToQImage(const Picture& picture, QImage& image) {
    if (!Fit(image, picture)) {
        return;
    }
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        PremultiplyRow(picture.rgba.data() + row * static_cast<std::size_t>(y),
                       reinterpret_cast<QRgb*>(image.scanLine(y)), picture.width);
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
        // Keyed row by row straight into the image drawn, with no second
        // picture of the whole size. A keyed pixel is clear or opaque, so
        // that on a little-endian machine the key writes premultiplied ARGB
        // itself.
        if (Fit(keyed_, picture_)) {
            const std::uint8_t* key = KeyColour(picture_);
            const std::size_t row = static_cast<std::size_t>(picture_.width) * 4;
            constexpr bool kLittle = std::endian::native == std::endian::little;
            std::vector<std::uint8_t> keyedRow(kLittle ? 0 : row);
            for (int y = 0; y < picture_.height; ++y) {
                const std::uint8_t* from = picture_.rgba.data() + row * static_cast<std::size_t>(y);
                if constexpr (kLittle) {
                    KeyOutRow(from, keyed_.scanLine(y), picture_.width, key, true);
                } else {
                    KeyOutRow(from, keyedRow.data(), picture_.width, key);
                    PremultiplyRow(keyedRow.data(), reinterpret_cast<QRgb*>(keyed_.scanLine(y)),
                                   picture_.width);
                }
            }
        }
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
