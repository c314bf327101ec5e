#include "pictures/picture.h"

namespace kenmei::pictures {

Picture Picture::Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Picture p{width, height, {}};
    p.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = r;
        p.rgba[i + 1] = g;
        p.rgba[i + 2] = b;
        p.rgba[i + 3] = 255;
    }
    return p;
}

Rect TileRect(int code) {
    return {kTileSize * (code % 8), kTileSize * (code / 8), kTileSize, kTileSize};
}

void EnlargeTile(const Picture& atlas, int code, Picture& view) {
    if (view.isNull()) {
        view = Picture::Filled(kViewSize, kViewSize, 255, 255, 255);
    }
    const Rect tile = TileRect(code);
    if (code < 0 || tile.x + tile.width > atlas.width || tile.y + tile.height > atlas.height) {
        view = Picture::Filled(view.width, view.height, 255, 255, 255);
        return;
    }
    for (int y = 0; y < view.height; ++y) {
        const int from = ((tile.y + y * tile.height / view.height) * atlas.width + tile.x) * 4;
        for (int x = 0; x < view.width; ++x) {
            const std::uint8_t* s = &atlas.rgba[from + (x * tile.width / view.width) * 4];
            std::uint8_t* d = &view.rgba[(y * view.width + x) * 4];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        }
    }
}

void TintMap(Picture& map) {
    for (int y = 1; y < map.height - 1; ++y) {
        for (int x = 1; x < map.width - 1; ++x) {
            std::uint8_t* p = &map.rgba[(y * map.width + x) * 4];
            p[0] = 255;
            p[1] = 255;
        }
    }
}

Picture KeyOut(const Picture& picture) {
    Picture keyed = picture;
    if (picture.isNull()) {
        return keyed;
    }
    const std::uint8_t* key = &picture.rgba[(picture.height - 1) * picture.width * 4];
    const std::uint8_t k0 = key[0], k1 = key[1], k2 = key[2];
    for (std::size_t i = 0; i < keyed.rgba.size(); i += 4) {
        std::uint8_t* p = &keyed.rgba[i];
        if (p[0] == k0 && p[1] == k1 && p[2] == k2) {
            p[0] = p[1] = p[2] = p[3] = 0;
        } else {
            p[3] = 255;
        }
    }
    return keyed;
}

}  // namespace kenmei::pictures
