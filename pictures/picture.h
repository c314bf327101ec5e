#pragma once

#include <cstdint>
#include <vector>

// The built-in pictures' operations on plain pixel buffers: the tile of a
// prefecture cut out of the atlas and doubled into the silhouette view, the
// map's tint and the colour key that leaves a picture's background out. No
// toolkit: the desktop and the browser draw the same pixels from this code.
namespace kenmei::pictures {

inline constexpr int kTileSize = 100;
inline constexpr int kAtlasWidth = 800, kAtlasHeight = 600, kMapWidth = 440, kMapHeight = 440;
inline constexpr int kViewSize = 200;  // the silhouette view, 200 x 200

// Pixels in memory order R, G, B, A, 8 bits each, rows top to bottom, no
// padding (the browser's ImageData and QImage::Format_RGBA8888 read the same
// bytes).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    bool isNull() const { return width <= 0 || height <= 0; }
    // A picture of one opaque colour.
    static Picture Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The atlas rectangle of prefecture code `code`: tile n has its top-left pixel
// at (100 * (n mod 8), 100 * (n div 8)).
Rect TileRect(int code);

// Makes the silhouette view from the tile of `code`: every atlas pixel becomes
// a 2 x 2 block (a view of another size takes the tile scaled by repetition),
// opaque; the atlas's alpha is never read as opacity. Every pixel of the view
// is replaced. `view` keeps its size and memory; a null view is first made
// 200 x 200 and white. A code whose tile lies outside the atlas leaves the
// view white.
void EnlargeTile(const Picture& atlas, int code, Picture& view);

// Tints the land of the country map yellow: every pixel inside the outermost
// rows and columns is ORed with (255, 255, 0); the outermost ones keep their
// colour, and alpha is left as it is.
void TintMap(Picture& map);

// The picture with the colour of its own bottom-left pixel left out: those
// pixels (0, 0, 0, 0), every other pixel its colour with alpha 255. The
// input's alpha is ignored; the key compares red, green and blue exactly.
Picture KeyOut(const Picture& picture);

// KeyOut a row at a time, for a front end that keys a picture straight into a
// form of its own: the colour left out (the picture's bottom-left pixel, null
// for a null picture), and one row of `width` pixels keyed from `from` into `to`.
// With `blueFirst` the row is written B, G, R, A instead (a keyed pixel is
// clear or opaque, so that this is also premultiplied ARGB as a little-endian
// machine holds it in memory).
const std::uint8_t* KeyColour(const Picture& picture);
void KeyOutRow(const std::uint8_t* from, std::uint8_t* to, int width, const std::uint8_t* key,
               bool blueFirst = false);

}  // namespace kenmei::pictures
