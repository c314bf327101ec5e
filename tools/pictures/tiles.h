#pragma once

// Which outline of the source map each atlas tile shows, and at what scale.

#include <QRect>
#include <QString>

#include <array>
#include <map>
#include <vector>

#include "tools/pictures/outline.h"

namespace kenmei::tools {

using Outlines = std::map<QString, std::vector<Ring>>;

// The ids of the source's paths, index = JIS prefecture code.
constexpr std::array<const char*, 48> kPrefectureIds = {
    "",          "hokkaido",  "aomori",   "iwate",    "miyagi",    "akita",     "yamagata",
    "fukushima", "ibaraki",   "tochigi",  "gunma",    "saitama",   "chiba",     "tokyo",
    "kanagawa",  "niigata",   "toyama",   "ishikawa", "fukui",     "yamanashi", "nagano",
    "gifu",      "shizuoka",  "aichi",    "mie",      "shiga",     "kyoto",     "osaka",
    "hyogo",     "nara",      "wakayama", "tottori",  "shimane",   "okayama",   "hiroshima",
    "yamaguchi", "tokushima", "kagawa",   "ehime",    "kochi",     "fukuoka",   "saga",
    "nagasaki",  "kumamoto",  "oita",     "miyazaki", "kagoshima", "okinawa",
};

// The main land of prefecture `code` (1 to 47): the largest ring of its path,
// which must be in `outlines`.
const Ring& MainOutline(const Outlines& outlines, int code);

// Pixels per map unit of the silhouette of `code`. Each is drawn at a scale
// that undoes the Mercator stretch at the latitude of its centre, so that
// pixel counts compare as land areas do; Hokkaido's main island, which would
// not fit its tile at the common scale, at a smaller one.
double SilhouetteScale(int code, const Ring& land);

// Shapes lie in the band x 11..93, y 15..90 of their tile.
constexpr QRect kBand{QPoint(11, 15), QPoint(93, 90)};

// Where the outline of `code` is drawn in its tile, the tile's top-left corner
// at 0, 0: at SilhouetteScale, the middle of its box on the middle of the band.
Placement SilhouettePlacement(int code, const Ring& land);

}  // namespace kenmei::tools
