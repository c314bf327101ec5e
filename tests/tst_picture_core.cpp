// The picture operations on plain pixel buffers, without Qt: the same test
// builds for the desktop and for the browser.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/picture.h"

namespace kenmei::pictures {

// How GoogleTest prints a rectangle in a failure.
void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.x << "," << rect.y << " " << rect.width << " x " << rect.height;
}

}  // namespace kenmei::pictures

namespace {

using kenmei::pictures::EnlargeTile;
using kenmei::pictures::KeyOut;
using kenmei::pictures::Picture;
using kenmei::pictures::Rect;
using kenmei::pictures::TileRect;
using kenmei::pictures::TintMap;

using Pixel = std::array<int, 4>;  // R, G, B, A

constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kYellow{255, 255, 0, 255};
constexpr Pixel kClear{0, 0, 0, 0};

Pixel At(const Picture& picture, int x, int y) {
    const std::uint8_t* p =
        picture.rgba.data() + (static_cast<std::size_t>(y) * picture.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Set(Picture& picture, int x, int y, const Pixel& pixel) {
    std::uint8_t* p = picture.rgba.data() + (static_cast<std::size_t>(y) * picture.width + x) * 4;
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(pixel[static_cast<std::size_t>(i)]);
    }
}

// A picture given row by row.
Picture Rows(std::initializer_list<std::initializer_list<Pixel>> rows) {
    Picture picture = Picture::Filled(static_cast<int>(rows.begin()->size()),
                                      static_cast<int>(rows.size()), 0, 0, 0);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (const Pixel& pixel : row) {
            Set(picture, x++, y, pixel);
        }
        ++y;
    }
    return picture;
}

std::string Describe(const Pixel& p) {
    std::ostringstream out;
    out << "(" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
    return out.str();
}

// The first pixel at which two pictures differ, or "" when none does.
std::string FirstDifference(const Picture& actual, const Picture& expected) {
    if (actual.width != expected.width || actual.height != expected.height ||
        actual.rgba.size() != expected.rgba.size()) {
        return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height);
    }
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (At(actual, x, y) != At(expected, x, y)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       Describe(At(actual, x, y)) + ", expected " + Describe(At(expected, x, y));
            }
        }
    }
    return {};
}

// An atlas in which every pixel's colour tells its own position.
Picture CoordinateAtlas(int alpha) {
    Picture atlas = Picture::Filled(800, 600, 0, 0, 0);
    for (int y = 0; y < atlas.height; ++y) {
        for (int x = 0; x < atlas.width; ++x) {
            Set(atlas, x, y, {x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8), alpha});
        }
    }
    return atlas;
}

// The 200 x 200 view that the tile at `left`, `top` makes: view pixel (x, y)
// is atlas pixel (left + x / 2, top + y / 2), opaque.
Picture ExpectedView(const Picture& atlas, int left, int top) {
    Picture view = Picture::Filled(200, 200, 0, 0, 0);
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            Pixel pixel = At(atlas, left + x / 2, top + y / 2);
            pixel[3] = 255;
            Set(view, x, y, pixel);
        }
    }
    return view;
}

// ---- Tile rectangles ----

struct TileCase {
    const char* name;
    int code;
    Rect rect;
};

// Each table's cases are printed by their names.
template <typename Case>
void PrintCase(const Case& c, std::ostream* out) {
    *out << c.name;
}
void PrintTo(const TileCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class TileRectTest : public testing::TestWithParam<TileCase> {};

TEST_P(TileRectTest, TileOfTheCode) {
    EXPECT_EQ(TileRect(GetParam().code), GetParam().rect);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TileRectTest,
    testing::Values(TileCase{"WholeCountry", 0, {0, 0, 100, 100}},
                    TileCase{"Code01LastButSevenOfTheTopRow", 1, {100, 0, 100, 100}},
                    TileCase{"Code07EndOfTheTopRow", 7, {700, 0, 100, 100}},
                    TileCase{"Code08StartOfTheSecondRow", 8, {0, 100, 100, 100}},
                    TileCase{"Code47BottomRight", 47, {700, 500, 100, 100}}),
    [](const testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

TEST(TileRect, EveryCodeLiesInsideTheAtlas) {
    for (int code = 1; code <= 47; ++code) {
        const Rect tile = TileRect(code);
        EXPECT_TRUE(tile.x >= 0 && tile.y >= 0 && tile.x + tile.width <= 800 &&
                    tile.y + tile.height <= 600)
            << "code " << code;
    }
}

// ---- The silhouette view ----

struct ViewCase {
    const char* name;
    int code;
    int alpha;      // of every atlas pixel
    int left, top;  // of the tile
};

void PrintTo(const ViewCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class EnlargeTileTest : public testing::TestWithParam<ViewCase> {};

TEST_P(EnlargeTileTest, CopiesTheTileDoubled) {
    const ViewCase& c = GetParam();
    const Picture atlas = CoordinateAtlas(c.alpha);
    Picture view;
    EnlargeTile(atlas, c.code, view);
    EXPECT_EQ(FirstDifference(view, ExpectedView(atlas, c.left, c.top)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EnlargeTileTest,
    testing::Values(ViewCase{"Code01", 1, 255, 100, 0}, ViewCase{"Code08", 8, 255, 0, 100},
                    ViewCase{"Code47", 47, 255, 700, 500},
                    ViewCase{"Code47FourthByte0IsNotOpacity", 47, 0, 700, 500}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(EnlargeTile, ReusesTheView) {
    const Picture atlas = CoordinateAtlas(255);
    Picture view;
    EnlargeTile(atlas, 1, view);
    ASSERT_EQ(view.width, 200);
    ASSERT_EQ(view.height, 200);
    const std::uint8_t* bitmap = view.rgba.data();
    // The view keeps its own size and memory; nothing of the first
    // silhouette is left.
    EnlargeTile(atlas, 47, view);
    EXPECT_EQ(view.rgba.data(), bitmap);
    EXPECT_EQ(FirstDifference(view, ExpectedView(atlas, 700, 500)), "");
}

TEST(EnlargeTile, IntoAViewMadeElsewhere) {
    // A view that already holds a picture of its own keeps its size and takes
    // the silhouette opaque over every pixel.
    const Picture atlas = CoordinateAtlas(0);
    Picture view = Picture::Filled(200, 200, 255, 0, 0);
    Set(view, 0, 0, kClear);
    EnlargeTile(atlas, 20, view);
    EXPECT_EQ(FirstDifference(view, ExpectedView(atlas, 400, 200)), "");
}

TEST(EnlargeTile, NoSuchTileLeavesTheViewWhite) {
    const Picture small = Picture::Filled(150, 120, 0, 0, 0);  // tile 1 reaches past its edge
    for (const auto& [atlas, code] : {std::pair{CoordinateAtlas(255), 48},
                                      std::pair{CoordinateAtlas(255), -1}, std::pair{small, 1}}) {
        Picture view = Picture::Filled(200, 200, 0, 0, 0);
        EnlargeTile(atlas, code, view);
        EXPECT_EQ(FirstDifference(view, Picture::Filled(200, 200, 255, 255, 255)), "")
            << "code " << code << " of a " << atlas.width << " x " << atlas.height << " atlas";
    }
}

// ---- Map tint ----

TEST(TintMap, OrsYellowIntoTheInterior) {
    // Land on the border and inside, white around it.
    Picture map = Picture::Filled(6, 5, 255, 255, 255);
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 2}, {3, 4}, {1, 1}, {2, 2}, {4, 3}}) {
        Set(map, x, y, kBlack);
    }
    const Picture before = map;
    TintMap(map);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool border = x == 0 || y == 0 || x == 5 || y == 4;
            const Pixel was = At(before, x, y);
            EXPECT_EQ(At(map, x, y), border || was == kWhite ? was : kYellow)
                << "pixel " << x << "," << y;
        }
    }
}

TEST(TintMap, OrsTheColoursAndLeavesAlpha) {
    const Picture before = Rows({{kWhite, kWhite, kWhite, kWhite},
                                 {kWhite, {0, 0, 128, 0}, {10, 20, 30, 77}, kWhite},
                                 {kWhite, kWhite, kWhite, kWhite}});
    Picture map = before;
    TintMap(map);
    EXPECT_EQ(At(map, 1, 1), (Pixel{255, 255, 128, 0}));  // navy turns pale yellow
    EXPECT_EQ(At(map, 2, 1), (Pixel{255, 255, 30, 77}));
    // Too small to have an inside: nothing changes.
    for (const Picture& tiny : {Picture::Filled(2, 2, 0, 0, 0), Picture::Filled(1, 5, 0, 0, 0)}) {
        Picture tinted = tiny;
        TintMap(tinted);
        EXPECT_EQ(FirstDifference(tinted, tiny), "");
    }
}

// ---- The colour key ----

struct KeyCase {
    const char* name;
    Picture picture;
    Picture keyed;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class KeyOutTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyOutTest, LeavesOutTheBottomLeftColour) {
    EXPECT_EQ(FirstDifference(KeyOut(GetParam().picture), GetParam().keyed), "");
}

// Row by row with red and blue exchanged: the same pixels, B, G, R, A.
TEST_P(KeyOutTest, BlueFirstRowByRow) {
    const Picture& picture = GetParam().picture;
    Picture keyed = picture;
    Picture expected = GetParam().keyed;
    for (int y = 0; y < picture.height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * picture.width * 4;
        kenmei::pictures::KeyOutRow(picture.rgba.data() + at, keyed.rgba.data() + at, picture.width,
                                    kenmei::pictures::KeyColour(picture), true);
        for (int x = 0; x < picture.width; ++x) {
            const Pixel p = At(expected, x, y);
            Set(expected, x, y, {p[2], p[1], p[0], p[3]});
        }
    }
    EXPECT_EQ(FirstDifference(keyed, expected), "");
}

constexpr Pixel kNearWhite{255, 255, 254, 255};
constexpr Pixel kRed{255, 0, 0, 255};

INSTANTIATE_TEST_SUITE_P(
    Pictures, KeyOutTest,
    testing::Values(
        // The key compares red, green and blue exactly, whatever the alpha.
        KeyCase{"WhiteLeftOut",
                Rows({{kWhite, kBlack, kNearWhite}, {kWhite, {255, 0, 0, 0}, {255, 255, 255, 7}}}),
                Rows({{kClear, kBlack, kNearWhite}, {kClear, kRed, kClear}})},
        KeyCase{"NegativeBlackLeftOut",
                Rows({{kWhite, kBlack, kWhite}, {kBlack, kWhite, {0, 0, 0, 0}}}),
                Rows({{kWhite, kClear, kWhite}, {kClear, kWhite, kClear}})},
        KeyCase{"OneRow", Rows({{kRed, kBlack, kRed}}), Rows({{kClear, kBlack, kClear}})},
        KeyCase{"NullStaysNull", Picture(), Picture()}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyOut, KeyTakenFromTheContentAsItIsNow) {
    Picture picture = Picture::Filled(4, 4, 255, 255, 255);
    Set(picture, 2, 1, kBlack);
    EXPECT_EQ(At(KeyOut(picture), 0, 3), kClear);  // white left out
    EXPECT_EQ(At(KeyOut(picture), 2, 1), kBlack);  // black drawn
    // The bottom-left pixel turns black: now black is left out.
    Set(picture, 0, 3, kBlack);
    const Picture keyed = KeyOut(picture);
    EXPECT_EQ(At(keyed, 0, 3), kClear);
    EXPECT_EQ(At(keyed, 2, 1), kClear);
    EXPECT_EQ(At(keyed, 1, 1), kWhite);
}

}  // namespace
