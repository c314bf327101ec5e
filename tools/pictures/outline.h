#pragma once

// Outlines of the prefectures as read from the SVG map, and a rasteriser that
// draws them into a black-and-white bitmap without antialiasing.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kenmei::tools {

// One closed outline in map units, the closing edge implied.
using Ring = std::vector<QPointF>;

// Every <path> of the SVG file, by its id, split into closed rings. Only the
// commands m, M, l, L, z and Z are understood; anything else is an error.
// On failure the result is empty and `error` says why.
std::map<QString, std::vector<Ring>> ReadSvgOutlines(const QString& fileName, QString* error);

// The rings of one path's data attribute. Coordinates after an "m" are
// relative line-tos; after a "z" the pen is back at the start of the ring.
std::vector<Ring> ParsePathData(const QString& data, QString* error);

double SignedArea(const Ring& ring);
QPointF Centroid(const Ring& ring);
QRectF Bounds(const Ring& ring);
QRectF Bounds(const std::vector<const Ring*>& rings);
const Ring& LargestRing(const std::vector<Ring>& rings);

// The source map is a Mercator projection. Latitude in degrees of a map y.
double LatitudeOfMapY(double y);
// Kilometres covered by one map unit along a parallel at the map's y.
double KilometresPerUnitAt(double y);

// Map units to pixels: p * scale + offset.
struct Placement {
    double scale = 1.0;
    QPointF offset;
    QPointF Map(QPointF p) const { return p * scale + offset; }
};

// A bitmap of land (1) and background (0).
class Bitmap {
  public:
    Bitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool at(int x, int y) const { return bits_[Index(x, y)] != 0; }
    void set(int x, int y) { bits_[Index(x, y)] = 1; }
    void clear(int x, int y) { bits_[Index(x, y)] = 0; }
    // False outside the bitmap.
    bool landAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && at(x, y);
    }

    // Fills the ring as placed: every pixel whose centre lies inside the ring
    // (non-zero winding, so the whole ring is filled even where it crosses
    // itself). Parts outside the bitmap are cut off.
    void FillRing(const Ring& ring, const Placement& placement);

    // Within `area`: keeps the largest piece of land, pixels joined through
    // their 4 or 8 neighbours, and clears the rest (ties go to the first piece
    // met in reading order).
    void KeepLargestPiece(QRect area, int neighbours);

    // Within `area`: joins every piece of land (pixels joined through their 4
    // neighbours) to the largest, so that one piece is left and no land is
    // lost. Each piece is reached from the joined land by the path that adds
    // the fewest pixels, every added pixel one that `ring` as placed passes
    // through; among such paths the one over the pixels most covered by the
    // ring. Returns the number of pieces found and of pixels added.
    struct Joined {
        int pieces = 0;
        int pixelsAdded = 0;
    };
    Joined JoinPieces(QRect area, const Ring& ring, const Placement& placement);

    // Within `area`: turns into land every background pixel that cannot be
    // reached from the border of `area` through background pixels and their 4
    // neighbours, so that no water is left closed in.
    void FillEnclosedBackground(QRect area);

    // Land black, background white, one bit per pixel.
    QImage ToImage() const;

  private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> bits_;
};

}  // namespace kenmei::tools
