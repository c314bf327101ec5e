/*
 * Draws and recolours pictures by treating each pixel as one 32-bit number, so that a single mask
 * operation handles all its channels. Pixels pass through Load and Store, and masks through
 * FromBytes, which share one byte layout. Enlarging a tile and tinting the map write into the
 * caller's picture, while keying returns a new one built row by row.
 */
#include "pictures/picture.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace kenmei::pictures {

namespace {

// A pixel's four bytes handled as one number. The masks are made from bytes in
// memory order, so that they mean the same channels whatever the machine's
// byte order.
using Pixel = std::uint32_t;

constexpr std::size_t kPixelSize = sizeof(Pixel);
static_assert(kPixelSize == 4);

Pixel FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t bytes[kPixelSize] = {r, g, b, a};
    Pixel pixel;
    std::memcpy(&pixel, bytes, kPixelSize);
    return pixel;
}

// Copied with memcpy because a byte buffer may not be read through a Pixel pointer under the
// aliasing rules; the address need not be aligned either.
Pixel Load(const std::uint8_t* at) {
    Pixel pixel;
    std::memcpy(&pixel, at, kPixelSize);
    return pixel;
}

void Store(std::uint8_t* at, Pixel pixel) {
    std::memcpy(at, &pixel, kPixelSize);
}

// The byte position of a pixel, widened before multiplying so that the product does not overflow
// int. In an atlas 800 wide, (100, 100) is at (100 × 800 + 100) × 4 = 320,400. Offset(picture, 0,
// 1) serves as the length of a row. Nothing is checked against the picture's bounds.
std::size_t Offset(const Picture& picture, int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
            static_cast<std::size_t>(x)) *
           kPixelSize;
}

// The loops below keep their bounds and pointers in locals: written through
// bytes, the pictures could otherwise be taken to change them at every pixel.

void Fill(Picture& picture, Pixel pixel) {
    std::uint8_t* to = picture.rgba.data();
    // Rounded down to whole pixels, so the last Store cannot run past the end of the buffer.
    const std::size_t size = picture.rgba.size() / kPixelSize * kPixelSize;
    for (std::size_t i = 0; i < size; i += kPixelSize) {
        Store(to + i, pixel);
    }
}

bool Contains(const Picture& picture, const Rect& rect) {
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
           rect.x + rect.width <= picture.width && rect.y + rect.height <= picture.height;
}

// A pixel's first and third bytes (red and blue) exchanged: 16 bits apart
// in the number, the first the low byte on a little-endian machine.
Pixel RedBlueExchanged(Pixel pixel) {
    // On a little-endian machine the bytes 12 34 56 FF (hexadecimal) load as FF563412 and come out
    // as FF123456; green and alpha stay in place.
    const Pixel first = FromBytes(255, 0, 0, 0);
    const Pixel third = FromBytes(0, 0, 255, 0);
    if constexpr (std::endian::native == std::endian::little) {
        return (pixel & ~(first | third)) | ((pixel & first) << 16) | ((pixel & third) >> 16);
    } else {
        return (pixel & ~(first | third)) | ((pixel & first) >> 16) | ((pixel & third) << 16);
    }
}

}  // namespace

Picture Picture::Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Picture picture;
    // A size without pixels gives the null picture, 0 x 0 with an empty buffer, instead of a
    // negative size converted to a huge one.
    if (width <= 0 || height <= 0) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                        kPixelSize);
    Fill(picture, FromBytes(r, g, b, 255));
    return picture;
}

// Code 13 gives (500, 100), and code 47 gives (700, 500), the last tile of an 800 x 600 atlas. The
// code is not checked: 48 gives y = 600 and -1 gives x = -100, both of which EnlargeTile turns
// away.
Rect TileRect(int code) {
    return {kTileSize * (code % 8), kTileSize * (code / 8), kTileSize, kTileSize};
}

void EnlargeTile(const Picture& atlas, int code, Picture& view) {
    if (view.isNull()) {
        view = Picture::Filled(kViewSize, kViewSize, 255, 255, 255);
    }
    const Pixel white = FromBytes(255, 255, 255, 255);
    const Rect source = TileRect(code);
    // Must come before the tile's address is worked out below, as the loops read the atlas without
    // further checks.
    if (!Contains(atlas, source)) {
        Fill(view, white);  // no such tile: no silhouette
        return;
    }
    const Pixel opaque = FromBytes(0, 0, 0, 255);
    const int width = view.width;
    const int height = view.height;
    // Exactly twice the tile's size, 200 x 200, allows the short way: halved columns and every
    // second row copied. Other sizes go through the general scaling.
    const bool doubled = width == 2 * source.width && height == 2 * source.height;
    const std::size_t row = Offset(view, 0, 1);
    std::uint8_t* const rows = view.rgba.data();
    const std::uint8_t* const tile = atlas.rgba.data() + Offset(atlas, source.x, source.y);
    const std::size_t atlasRow = Offset(atlas, 0, 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* to = rows + row * static_cast<std::size_t>(y);
        // Relies on the rows being filled from the top: an odd row always has its finished even
        // row just before it.
        if (doubled && y % 2 == 1) {
            // The second row of each 2 x 2 block is the first one again.
            std::memcpy(to, to - row, row);
            continue;
        }
        // Integer division keeps the source row inside the tile: in a view 300 high, y = 299 gives
        // 299 × 100 / 300 = 99.
        const std::uint8_t* line =
            tile + atlasRow * static_cast<std::size_t>(y * source.height / height);
        for (int x = 0; x < width; ++x, to += kPixelSize) {
            const int column = doubled ? x / 2 : x * source.width / width;
            Store(to, Load(line + static_cast<std::size_t>(column) * kPixelSize) | opaque);
        }
    }
}

void TintMap(Picture& map) {
    // ORing turns black into yellow (255, 255, 0) and blue into white, while white stays white.
    const Pixel yellow = FromBytes(255, 255, 0, 0);  // alpha stays
    const int width = map.width;
    const int height = map.height;
    const std::size_t row = Offset(map, 0, 1);
    std::uint8_t* const rows = map.rgba.data();
    // Starting at 1 and stopping one short spares the border, including the bottom-left pixel that
    // KeyOut takes as its key. A map less than three pixels wide or high is left unchanged.
    for (int y = 1; y < height - 1; ++y) {
        std::uint8_t* to = rows + row * static_cast<std::size_t>(y) + kPixelSize;
        for (int x = 1; x < width - 1; ++x, to += kPixelSize) {
            Store(to, Load(to) | yellow);
        }
    }
}

Picture KeyOut(const Picture& picture) {
    Picture keyed;
    if (picture.isNull()) {
        return keyed;
    }
    keyed.width = picture.width;
    keyed.height = picture.height;
    keyed.rgba.resize(picture.rgba.size());
    // Points into the input's own buffer, which the loop only reads, so it stays valid throughout;
    // the null picture has already returned.
    const std::uint8_t* key = KeyColour(picture);
    const std::size_t row = Offset(picture, 0, 1);
    for (int y = 0; y < picture.height; ++y) {
        const std::size_t at = row * static_cast<std::size_t>(y);
        KeyOutRow(picture.rgba.data() + at, keyed.rgba.data() + at, picture.width, key);
    }
    return keyed;
}

// The pointer lasts only as long as the picture's buffer: resizing or destroying the picture
// leaves it dangling.
const std::uint8_t* KeyColour(const Picture& picture) {
    return picture.isNull() ? nullptr
                            : picture.rgba.data() + Offset(picture, 0, picture.height - 1);
}

void KeyOutRow(const std::uint8_t* from, std::uint8_t* to, int width, const std::uint8_t* key,
               bool blueFirst) {
    const Pixel colour = FromBytes(255, 255, 255, 0);  // the bytes the key compares
    const Pixel opaque = FromBytes(0, 0, 0, 255);
    // `key` must not be null. It is read once before anything is written, so the key pixel may lie
    // in the very row being overwritten.
    const Pixel keyColour = Load(key) & colour;
    const std::size_t size = static_cast<std::size_t>(width) * kPixelSize;
    for (std::size_t i = 0; i < size; i += kPixelSize) {
        const Pixel pixel = Load(from + i) & colour;
        if (pixel == keyColour) {
            Store(to + i, 0);
        } else {
            // The mask has already cleared the alpha, so the OR sets it to 255 whatever the input
            // held.
            Store(to + i, (blueFirst ? RedBlueExchanged(pixel) : pixel) | opaque);
        }
    }
}

}  // namespace kenmei::pictures
