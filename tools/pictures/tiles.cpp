/*
 * Picks a prefecture's largest ring and derives the scale and offset that centre it in the tile's
 * band.
 */
#include "tools/pictures/tiles.h"

namespace kenmei::tools {

namespace {

constexpr double kKilometresPerPixel = 2.77;
constexpr double kHokkaidoScale = 0.44;
// QRect's edges are inclusive pixels, hence the + 1: x is (11 + 93 + 1) / 2 = 52.5.
constexpr QPointF kBandCentre{(kBand.left() + kBand.right() + 1) / 2.0,
                              (kBand.top() + kBand.bottom() + 1) / 2.0};

}  // namespace

const Ring& MainOutline(const Outlines& outlines, int code) {
    return LargestRing(outlines.at(QString::fromLatin1(kPrefectureIds[std::size_t(code)])));
}

double SilhouetteScale(int code, const Ring& land) {
    // Kilometres per unit over kilometres per pixel leaves pixels per unit.
    const double scale = KilometresPerUnitAt(Centroid(land).y()) / kKilometresPerPixel;
    return code == 1 ? scale * kHokkaidoScale : scale;
}

Placement SilhouettePlacement(int code, const Ring& land) {
    const double scale = SilhouetteScale(code, land);
    // Placement::Map adds the offset after scaling, so the box's centre lands exactly on
    // kBandCentre.
    return {scale, kBandCentre - Bounds(land).center() * scale};
}

}  // namespace kenmei::tools
