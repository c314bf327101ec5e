#pragma once

// The built-in pictures' operations on plain pixel buffers, without Qt, so
// that every front end draws the same pixels from the same code.

#include <cstdint>
#include <vector>

namespace kenmei::pictures {

inline constexpr int kTileSize = 100;
inline constexpr int kAtlasWidth = 800, kAtlasHeight = 600, kMapWidth = 440, kMapHeight = 440;
inline constexpr int kViewSize = 200;  // the silhouette view, 200 x 200

// Pixels in memory order R, G, B, A, 8 bits each, rows top to bottom, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
    bool isNull() const { return width <= 0 || height <= 0; }
    static Picture Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
};
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

Rect TileRect(int code);  // tile n: top-left at (100 * (n mod 8), 100 * (n div 8))
// The view made from the tile of `code`: every atlas pixel a 2 x 2 block, opaque;
// `view` keeps its size (made 200 x 200 white when null); a code whose tile lies
// outside the atlas leaves it white.
void EnlargeTile(const Picture& atlas, int code, Picture& view);
// Every pixel inside the outermost rows and columns ORed with (255, 255, 0); alpha untouched.
void TintMap(Picture& map);
// The picture with the colour of its own bottom-left pixel left out: those pixels
// (0,0,0,0), every other pixel its colour with alpha 255.
Picture KeyOut(const Picture& picture);

}  // namespace kenmei::pictures
