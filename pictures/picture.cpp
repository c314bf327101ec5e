#include "pictures/picture.h"

#include <algorithm>
#include <cstddef>

namespace kenmei::pictures {

namespace {

constexpr std::uint8_t kOpaque = 255;

std::size_t Offset(const Picture& picture, int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
            static_cast<std::size_t>(x)) *
           4;
}

void FillWhite(Picture& picture) {
    std::fill(picture.rgba.begin(), picture.rgba.end(), kOpaque);
}

bool Contains(const Picture& picture, const Rect& rect) {
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
           rect.x + rect.width <= picture.width && rect.y + rect.height <= picture.height;
}

}  // namespace

Picture Picture::Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Picture picture;
    if (width <= 0 || height <= 0) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = r;
        picture.rgba[i + 1] = g;
        picture.rgba[i + 2] = b;
        picture.rgba[i + 3] = kOpaque;
    }
    return picture;
}

Rect TileRect(int code) {
    return {kTileSize * (code % 8), kTileSize * (code / 8), kTileSize, kTileSize};
}

void EnlargeTile(const Picture& atlas, int code, Picture& view) {
    if (view.isNull()) {
        view = Picture::Filled(kViewSize, kViewSize, 255, 255, 255);
    }
    const Rect source = TileRect(code);
    if (!Contains(atlas, source)) {
        FillWhite(view);  // no such tile: no silhouette
        return;
    }
    const int width = view.width;
    const int height = view.height;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line =
            atlas.rgba.data() + Offset(atlas, source.x, source.y + y * source.height / height);
        std::uint8_t* to = view.rgba.data() + Offset(view, 0, y);
        for (int x = 0; x < width; ++x, to += 4) {
            const std::uint8_t* from =
                line + static_cast<std::size_t>(x * source.width / width) * 4;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = kOpaque;
        }
    }
}

void TintMap(Picture& map) {
    static constexpr std::uint8_t kYellow[3] = {255, 255, 0};
    for (int y = 1; y < map.height - 1; ++y) {
        std::uint8_t* to = map.rgba.data() + Offset(map, 1, y);
        for (int x = 1; x < map.width - 1; ++x, to += 4) {
            for (int channel = 0; channel < 3; ++channel) {
                to[channel] |= kYellow[channel];
            }
        }
    }
}

Picture KeyOut(const Picture& picture) {
    Picture keyed;
    KeyOut(picture, keyed);
    return keyed;
}

void KeyOut(const Picture& picture, Picture& keyed) {
    keyed.width = picture.width;
    keyed.height = picture.height;
    keyed.rgba.resize(picture.rgba.size());
    if (picture.isNull()) {
        return;
    }
    const std::uint8_t* key = picture.rgba.data() + Offset(picture, 0, picture.height - 1);
    const std::uint8_t* from = picture.rgba.data();
    std::uint8_t* to = keyed.rgba.data();
    const std::uint8_t* const end = from + picture.rgba.size();
    for (; from != end; from += 4, to += 4) {
        if (from[0] == key[0] && from[1] == key[1] && from[2] == key[2]) {
            std::fill_n(to, 4, std::uint8_t{0});
        } else {
            std::copy_n(from, 3, to);
            to[3] = kOpaque;
        }
    }
}

}  // namespace kenmei::pictures
