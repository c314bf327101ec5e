// make_pictures: draws Kenmei's built-in pictures from the open map outlines
// in assets/source/japan.svg (CC BY 4.0, see NOTICE).
//
// To redraw them after a change here or in the source, from the top of the repository:
//
//     cmake -S . -B build && cmake --build build --target update_pictures
//
// or run the generator by hand:
//
//     build/tools/pictures/make_pictures assets/source/japan.svg assets
//
// and commit the changed files. The output depends only on the source file, so
// a rerun reproduces the committed files byte for byte (the test
// make_pictures_reproduces checks this). It writes into the output folder:
//
//   atlas.png     800 x 600, black on white: tile n (x 100 * (n mod 8), y 100 * (n div 8))
//                 holds the main land of the prefecture with JIS code n, tile 0 a small
//                 map of the whole country
//   map.png       440 x 440, black on white: the whole country with its islands
//   icon.ico      the program icon, 32 x 32 in 16 colours with a transparency mask
//   icon-32.png   the same icon as PNG
//   icon-256.png  the same face at 256 x 256, smoothed, for desktop menus
//   icons/        the desktop icons: icon-16.png to icon-256.png, smoothed, and icon.svg
//
// A summary of each tile goes to standard output: its bounding box, black pixels
// and scale, and how many pieces the fill fell into where a neck of land is
// thinner than a pixel, with the pixels added to join them.

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>
#include <cstdio>

#include "tools/pictures/icon.h"
#include "tools/pictures/outline.h"
#include "tools/pictures/tiles.h"

namespace {

using kenmei::tools::Bitmap;
using kenmei::tools::kBand;
using kenmei::tools::kPrefectureIds;
using kenmei::tools::Outlines;
using kenmei::tools::Placement;
using kenmei::tools::Ring;

// Silhouettes, at the scales of SilhouetteScale.
constexpr QSize kAtlasSize{800, 600};
constexpr int kTile = 100;

// Whole-country tile: the main land of every prefecture (the four main islands
// and Okinawa Island), in the source's own projection.
constexpr double kOverviewScale = 0.2;
constexpr QPointF kOverviewCentre{50.0, 50.0};
// The five islands as ranges of codes: Hokkaido, Honshu, Shikoku, Kyushu, Okinawa.
constexpr std::pair<int, int> kIslands[] = {{1, 1}, {2, 35}, {36, 39}, {40, 46}, {47, 47}};

// Country map: everything, islands included, in the source's own projection.
// Centred across the 422 pixels the window shows, the top row left clear;
// the southernmost islands fall below row 413, where the window cuts the map off.
constexpr QSize kMapSize{440, 440};
constexpr double kMapScale = 0.84;
constexpr double kMapMiddle = 211.0;
constexpr double kMapTop = 3.0;

QRect LandBox(const Bitmap& bitmap, QRect area, int* count) {
    QRect box;
    *count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (bitmap.at(x, y)) {
                ++*count;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Moves the land of a tile by whole pixels so that its bounding box is
// centred in the band, rounded up and to the left.
void MoveToMiddleOfBand(Bitmap& atlas, QRect tile) {
    int count = 0;
    const QRect box = LandBox(atlas, tile, &count);
    const int left = tile.left() + kBand.left() + (kBand.width() - box.width()) / 2;
    const int top = tile.top() + kBand.top() + (kBand.height() - box.height()) / 2;
    const QPoint shift(left - box.left(), top - box.top());
    std::vector<QPoint> land;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (atlas.at(x, y)) {
                land.emplace_back(x, y);
                atlas.clear(x, y);
            }
        }
    }
    for (const QPoint& p : land) {
        const QPoint q = p + shift;
        if (tile.contains(q)) {
            atlas.set(q.x(), q.y());
        }
    }
}

// Tile 0: the four main islands and Okinawa Island as five separate pieces,
// even where a strait is narrower than a pixel.
void DrawOverview(const Outlines& outlines, Bitmap& atlas) {
    std::vector<const Ring*> mainLands;
    for (int code = 1; code <= 47; ++code) {
        mainLands.push_back(&kenmei::tools::MainOutline(outlines, code));
    }
    const QPointF centre = kenmei::tools::Bounds(mainLands).center() * kOverviewScale;
    const Placement placement{kOverviewScale, kOverviewCentre - centre};
    const QRect tile(0, 0, kTile, kTile);
    for (const auto& [first, last] : kIslands) {
        Bitmap island(kTile, kTile);
        for (int code = first; code <= last; ++code) {
            island.FillRing(*mainLands[std::size_t(code - 1)], placement);
        }
        // A strait stays open: no pixel of this island touches one drawn before.
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                bool touches = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        touches = touches || atlas.landAt(x + dx, y + dy);
                    }
                }
                if (touches) {
                    island.clear(x, y);
                }
            }
        }
        island.KeepLargestPiece(tile, 8);
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                if (island.at(x, y)) {
                    atlas.set(x, y);
                }
            }
        }
    }
}

bool DrawAtlas(const Outlines& outlines, Bitmap& atlas, QTextStream& report) {
    for (int code = 1; code <= 47; ++code) {
        const QString id = QString::fromLatin1(kPrefectureIds[std::size_t(code)]);
        const Ring& land = kenmei::tools::MainOutline(outlines, code);
        const QPoint origin(kTile * (code % 8), kTile * (code / 8));
        Placement placement = kenmei::tools::SilhouettePlacement(code, land);
        placement.offset += origin;
        atlas.FillRing(land, placement);
        // One solid shape: land cut off where a neck is thinner than a pixel
        // is joined on again along the outline, and any water that the shape
        // closes in is filled.
        const QRect tile(origin, QSize(kTile, kTile));
        const Bitmap::Joined joined = atlas.JoinPieces(tile, land, placement);
        atlas.FillEnclosedBackground(tile);
        MoveToMiddleOfBand(atlas, tile);

        int count = 0;
        const QRect inTile = LandBox(atlas, tile, &count).translated(-origin);
        report << QStringLiteral(
                      "%1 %2  box %3,%4 %5 x %6  pixels %7  scale %8  "
                      "pieces %9 joined by %10 pixels\n")
                      .arg(code, 2, 10, QLatin1Char('0'))
                      .arg(id, -10)
                      .arg(inTile.left(), 2)
                      .arg(inTile.top(), 2)
                      .arg(inTile.width(), 2)
                      .arg(inTile.height(), 2)
                      .arg(count, 4)
                      .arg(placement.scale, 0, 'f', 4)
                      .arg(joined.pieces, 2)
                      .arg(joined.pixelsAdded, 2);
        if (!kBand.contains(inTile)) {
            report << "  shape leaves the band x 11..93, y 15..90\n";
            return false;
        }
    }

    DrawOverview(outlines, atlas);
    return true;
}

void DrawMap(const Outlines& outlines, Bitmap& map) {
    std::vector<const Ring*> all;
    for (const auto& [id, rings] : outlines) {
        for (const Ring& ring : rings) {
            all.push_back(&ring);
        }
    }
    const QRectF bounds = kenmei::tools::Bounds(all);
    const Placement placement{kMapScale, QPointF(kMapMiddle - bounds.center().x() * kMapScale,
                                                 kMapTop - bounds.top() * kMapScale)};
    for (const Ring* ring : all) {
        map.FillRing(*ring, placement);
    }
}

bool Write(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size() &&
           file.commit();
}

bool WritePng(const QString& path, const QImage& image) {
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: make_pictures <japan.svg> <output folder>\n";
        return 2;
    }
    QString error;
    const Outlines outlines = kenmei::tools::ReadSvgOutlines(args[1], &error);
    if (outlines.empty()) {
        err << error << '\n';
        return 1;
    }
    for (int code = 1; code <= 47; ++code) {
        if (!outlines.contains(QString::fromLatin1(kPrefectureIds[std::size_t(code)]))) {
            err << args[1] << ": no path with id " << kPrefectureIds[std::size_t(code)] << '\n';
            return 1;
        }
    }

    Bitmap atlas(kAtlasSize.width(), kAtlasSize.height());
    if (!DrawAtlas(outlines, atlas, out)) {
        out.flush();
        err << "the atlas does not fit its tiles\n";
        return 1;
    }
    Bitmap map(kMapSize.width(), kMapSize.height());
    DrawMap(outlines, map);

    const QImage icon = kenmei::tools::DrawIcon(32, 1);
    const QDir dir(args[2]);
    const bool written =
        WritePng(dir.filePath(QStringLiteral("atlas.png")), atlas.ToImage()) &&
        WritePng(dir.filePath(QStringLiteral("map.png")), map.ToImage()) &&
        Write(dir.filePath(QStringLiteral("icon.ico")), kenmei::tools::WindowsIconFile(icon)) &&
        WritePng(dir.filePath(QStringLiteral("icon-32.png")), icon) &&
        WritePng(dir.filePath(QStringLiteral("icon-256.png")), kenmei::tools::DrawIcon(256, 8));
    if (!written) {
        err << "cannot write the pictures into " << args[2] << '\n';
        return 1;
    }

    // The icons that an installed Kenmei puts into the desktop's icon theme.
    if (!kenmei::tools::WriteDesktopIcons(dir.filePath(QStringLiteral("icons")))) {
        err << "cannot write the desktop icons into " << args[2] << "/icons\n";
        return 1;
    }
    return 0;
}
