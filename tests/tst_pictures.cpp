/*
 * Checks the pictures built into the program, the outlines they were drawn from, and the Qt side
 * of the picture code. initTestCase loads the atlas, the country map and the source outlines once;
 * the tests after it read these shared members and do their changes on local copies. The content
 * tests turn pixels into numbers with the helpers below, which count exact colours and flood-fill
 * black pieces, and hold them against known sizes, areas or the outline itself. The others run
 * EnlargeTile, TintMap, KeyedPicture and the QImage conversions and compare the result pixel by
 * pixel. A slot whose name ends in _data supplies the rows for the test of the same name.
 */
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include "assets/assets.h"
#include "pictures/qimage.h"
#include "pixels.h"
#include "tools/pictures/outline.h"
#include "tools/pictures/tiles.h"

using kenmei::pictures::FromQImage;
using kenmei::pictures::KeyedPicture;
using kenmei::pictures::Picture;
using kenmei::pictures::ToQImage;

namespace {

// Colours are compared as whole ARGB words, so a pixel has to be fully opaque to count as one of
// these.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kNavy = 0xFF000080;
constexpr QRgb kTeal = 0xFF008080;
constexpr QSize kViewSize{200, 200};

// The tile as a QRect, whose right() and bottom() are the last pixels inside: tile 47 starts at
// 700,500 and ends at 799,599.
QRect TileRect(int code) {
    return kenmei::pictures::ToQRect(kenmei::pictures::TileRect(code));
}

// The picture's own bytes seen as an image, alpha not applied: its colours
// as they are, whatever its alpha says.
QImage Colours(const Picture& picture) {
    // The image borrows the picture's bytes without copying them, so the picture has to outlive it
    // and must not be resized meanwhile. RGBA8888 is not premultiplied, which is why a pixel with
    // alpha 0 still shows its colour.
    return QImage(picture.rgba.data(), picture.width, picture.height, QImage::Format_RGBA8888);
}

// Sizes of the pieces of black in `area`, pixels joined through their 4 or 8
// neighbours, largest first; `boxes` gets each piece's bounding box.
std::vector<int> BlackPieces(const QImage& image, QRect area, int neighbours,
                             std::vector<QRect>* boxes = nullptr) {
    // The four side steps come first, so a count of 4 takes just those and a count of 8 adds the
    // diagonals.
    static constexpr QPoint kSteps[8] = {{1, 0}, {-1, 0},  {0, 1},  {0, -1},
                                         {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    // One mark for each pixel of the area, row by row from the area's own corner: for a tile at
    // 700,500 the pixel 701,502 has index 2 * 100 + 1 = 201.
    std::vector<char> seen(std::size_t(area.width() * area.height()), 0);
    auto index = [&](QPoint p) {
        return std::size_t((p.y() - area.top()) * area.width() + p.x() - area.left());
    };
    std::vector<std::pair<int, QRect>> pieces;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Each black pixel without a mark starts a new piece, and the fill below marks the
            // whole of it before the scan goes on.
            if (image.pixel(x, y) != kBlack || seen[index({x, y})]) {
                continue;
            }
            // Serves as the queue and as the list of the piece's pixels: it grows while the loop
            // walks it by index, and its final size is the piece's pixel count. Iterators would
            // not survive the push_back.
            std::vector<QPoint> todo{{x, y}};
            // Marked when queued, not when visited; otherwise a pixel with two black neighbours
            // would be queued and counted twice.
            seen[index({x, y})] = 1;
            // Starts null; uniting a null rectangle with another gives the other, so the first
            // pixel sets the box.
            QRect box;
            for (std::size_t i = 0; i < todo.size(); ++i) {
                box |= QRect(todo[i], QSize(1, 1));
                for (int k = 0; k < neighbours; ++k) {
                    const QPoint q = todo[i] + kSteps[k];
                    // The contains() check has to come first, since it keeps both the pixel read
                    // and the index in range. It also stops the fill at the edge of the area, so a
                    // neighbouring tile is never joined on.
                    if (area.contains(q) && image.pixel(q) == kBlack && !seen[index(q)]) {
                        seen[index(q)] = 1;
                        todo.push_back(q);
                    }
                }
            }
            pieces.emplace_back(int(todo.size()), box);
        }
    }
    // Size and box are sorted together, so sizes[i] and boxes[i] describe the same piece. Pieces
    // of equal size come in no fixed order.
    std::sort(pieces.begin(), pieces.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> sizes;
    for (const auto& [size, box] : pieces) {
        sizes.push_back(size);
        if (boxes) {
            // Appended without clearing, so the caller hands in an empty vector to keep the two
            // lists in step.
            boxes->push_back(box);
        }
    }
    return sizes;
}

// White pixels of `area` that cannot be reached from its border through
// white 4-neighbours: water closed in by land.
int EnclosedWhite(const QImage& image, QRect area) {
    // The copy moves the area's corner to 0,0, which lets the border test below compare with 0 and
    // with width - 1. Inverting leaves alpha alone, so opaque white becomes exactly kBlack and
    // BlackPieces can be used on water.
    QImage inverted = image.copy(area);
    inverted.invertPixels();
    // White becomes black; the pieces that touch the border are open water.
    std::vector<QRect> boxes;
    // With 4 neighbours, water that meets the open sea only at a pixel's corner counts as closed
    // in.
    const std::vector<int> sizes = BlackPieces(inverted, inverted.rect(), 4, &boxes);
    int enclosed = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const QRect& b = boxes[i];
        // A bounding box reaches a side of the area exactly when one of the piece's pixels lies on
        // that side, so the box is enough to tell.
        const bool touches = b.left() == 0 || b.top() == 0 || b.right() == area.width() - 1 ||
                             b.bottom() == area.height() - 1;
        if (!touches) {
            enclosed += sizes[i];
        }
    }
    return enclosed;
}

// Compares alpha too: the colour 0 finds transparent pixels, and a half-transparent black is not
// kBlack.
int CountColour(const QImage& image, QRect area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == colour;
        }
    }
    return count;
}

// An atlas in which every pixel's colour tells its own position.
QImage CoordinateAtlas(QImage::Format format, int alpha) {
    // Red and green take the low bytes of x and y, blue their high parts. Pixel 700,500 gets red
    // 188, green 244 and blue (2 << 4) | 1 = 33. No two positions share a colour, so a pixel
    // copied from the wrong place is noticed.
    QImage atlas(800, 600, format);
    for (int y = 0; y < atlas.height(); ++y) {
        // Both formats used here store one 32-bit word per pixel, so the words are written
        // directly; with alpha 0 the colour stays in them.
        auto* line = reinterpret_cast<QRgb*>(atlas.scanLine(y));
        for (int x = 0; x < atlas.width(); ++x) {
            line[x] = qRgba(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8), alpha);
        }
    }
    return atlas;
}

}  // namespace

// Qt Test runs initTestCase first and then the other private slots, once for each row where a
// _data slot exists. As the members are shared by these runs, a test that changed one would alter
// what later tests see.
class TestPictures : public QObject {
    Q_OBJECT

  private:
    Picture atlasPicture_;  // as the program loads them
    Picture mapPicture_;
    QImage atlas_;  // the same, to be read pixel by pixel
    QImage map_;
    kenmei::tools::Outlines outlines_;  // the source map the atlas is drawn from

  private slots:
    // A failure here keeps the tests from running, so they can rely on loaded pictures and
    // outlines without checking again.
    void initTestCase() {
        atlasPicture_ = kenmei::pictures::LoadAtlas();
        mapPicture_ = kenmei::pictures::LoadCountryMap();
        atlas_ = ToQImage(atlasPicture_);
        map_ = ToQImage(mapPicture_);
        QVERIFY2(!atlas_.isNull(), "the embedded atlas does not load");
        QVERIFY2(!map_.isNull(), "the embedded country map does not load");
        QString error;
        // The path is put together at compile time from the source directory, so the tests need
        // the source tree present when they run.
        outlines_ = kenmei::tools::ReadSvgOutlines(
            QStringLiteral(KENMEI_SOURCE_DIR "/assets/source/japan.svg"), &error);
        QVERIFY2(!outlines_.empty(), qPrintable(error));
    }

    // ---- The pictures as the program loads them ----

    void picturesAreBlackAndWhite_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QSize>("size");
        QTest::newRow("atlas") << QStringLiteral("atlas") << QSize(800, 600);
        QTest::newRow("map") << QStringLiteral("map") << QSize(440, 440);
    }
    void picturesAreBlackAndWhite() {
        QFETCH(QString, which);
        QFETCH(QSize, size);
        const QImage& picture = which == u"atlas" ? atlas_ : map_;
        QCOMPARE(picture.size(), size);
        const int black = CountColour(picture, picture.rect(), kBlack);
        const int white = CountColour(picture, picture.rect(), kWhite);
        // If the two counts add up to the whole area, 480000 pixels for the atlas, there is no
        // third colour and no pixel that is not opaque.
        QCOMPARE(black + white, size.width() * size.height());
        // A picture that is white all over would pass the sum above; this rules it out.
        QVERIFY(black > 10000);
    }

    // Also feeds the two outline tests below. Code 0 is left out because its tile holds the whole
    // country in several pieces; wholeCountryTile checks that one.
    void silhouetteTiles_data() {
        QTest::addColumn<int>("code");
        for (int code = 1; code <= 47; ++code) {
            QTest::addRow("%02d", code) << code;
        }
    }
    void silhouetteTiles() {
        QFETCH(int, code);
        const QRect tile = TileRect(code);
        // Both corners are inside the band, which makes it 83 x 76 pixels: x 11 to 93 and y 15 to
        // 90 of the tile. For code 47 that is 711 to 793 and 515 to 590 in the atlas.
        const QRect band = QRect(QPoint(11, 15), QPoint(93, 90)).translated(tile.topLeft());

        // The tile's border is white, its bottom-left pixel included, and so
        // is everything outside the band.
        QCOMPARE(atlas_.pixel(tile.bottomLeft()), kWhite);
        // The band lies within the tile, so equal counts mean that no black pixel is outside the
        // band.
        const int black = CountColour(atlas_, tile, kBlack);
        QCOMPARE(CountColour(atlas_, band, kBlack), black);

        // One solid shape near the middle: a single piece, no water closed in.
        std::vector<QRect> boxes;
        // Four neighbours make the stricter test: two parts that touch only at a corner would
        // count as two pieces.
        const std::vector<int> pieces = BlackPieces(atlas_, tile, 4, &boxes);
        QCOMPARE(pieces.size(), std::size_t{1});
        QCOMPARE(EnclosedWhite(atlas_, tile), 0);
        // boxes[0] exists because the piece count was checked first. QRectF keeps the half pixel:
        // a box from 20 to 49 has its centre at 35, where QRect would round to 34.
        const QPointF middle = QRectF(boxes[0]).center() - tile.topLeft();
        QVERIFY2(middle.x() >= 34 && middle.x() <= 63 && middle.y() >= 38 && middle.y() <= 60,
                 qPrintable(QStringLiteral("centre %1,%2").arg(middle.x()).arg(middle.y())));
        QVERIFY(boxes[0].width() >= 15 && boxes[0].height() >= 15);
    }

    // The map is conformal and each tile drawn at one scale across and down,
    // so a shape keeps its outline's proportions: a peninsula lost behind a
    // thin neck shows up here.
    void silhouetteKeepsItsProportions_data() { silhouetteTiles_data(); }
    // Compares width / height of the black box with that of the outline, so the tile's scale and
    // its position drop out. A box of 30 x 40 gives 0.75; against an outline of 0.78 it is off by
    // about 4 percent and passes, while 0.85 would be off by about 12 and fail.
    void silhouetteKeepsItsProportions() {
        QFETCH(int, code);
        const QRectF outline = kenmei::tools::Bounds(kenmei::tools::MainOutline(outlines_, code));
        std::vector<QRect> boxes;
        BlackPieces(atlas_, TileRect(code), 4, &boxes);
        QRect box;
        for (const QRect& piece : boxes) {
            box |= piece;
        }
        // In a tile without black both sides are 0 and the quotient is not a number, so the
        // comparison below is false and the test fails as it should.
        const double shape = double(box.width()) / box.height();
        const double expected = outline.width() / outline.height();
        QVERIFY2(std::abs(shape / expected - 1) <= 0.06,
                 qPrintable(QStringLiteral("box %1 x %2, width / height %3, the outline's %4")
                                .arg(box.width())
                                .arg(box.height())
                                .arg(shape)
                                .arg(expected)));
    }

    // No land of the main outline is left out: drawn as in the tile, every
    // pixel whose centre lies inside the outline is black, once the drawing is
    // moved by the whole pixels that put the shape in the middle of its tile.
    void silhouetteLeavesNoLandOut_data() { silhouetteTiles_data(); }
    // Fills the outline on a bitmap of its own, collects the filled pixels, and looks for one
    // shift that puts them all on black in the atlas tile. The search is needed because the tile's
    // shape was centred afterwards and the bitmap's was not.
    void silhouetteLeavesNoLandOut() {
        QFETCH(int, code);
        constexpr int kTile = 100;
        constexpr int kMove = 8;  // the furthest move looked for, across and down
        const kenmei::tools::Ring& land = kenmei::tools::MainOutline(outlines_, code);
        kenmei::tools::Bitmap inside(kTile, kTile);
        inside.FillRing(land, kenmei::tools::SilhouettePlacement(code, land));
        std::vector<QPoint> points;
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                if (inside.at(x, y)) {
                    points.emplace_back(x, y);
                }
            }
        }
        // With no points the final comparison would be 0 == 0 and pass without testing anything.
        QVERIFY(points.size() > 100);
        const QRect tile = TileRect(code);
        std::size_t mostBlack = 0;
        // Tries 17 x 17 = 289 shifts. The count starts afresh for each, because a single shift has
        // to cover the land; points covered by different shifts must not be added up.
        for (int dy = -kMove; dy <= kMove; ++dy) {
            for (int dx = -kMove; dx <= kMove; ++dx) {
                std::size_t black = 0;
                for (const QPoint& p : points) {
                    const QPoint q = p + QPoint(dx, dy);
                    // A point shifted out of the tile counts as not black. Without this check it
                    // would read a neighbouring tile, or for a tile at the edge, a place outside
                    // the atlas.
                    black += QRect(0, 0, kTile, kTile).contains(q) &&
                             atlas_.pixel(tile.topLeft() + q) == kBlack;
                }
                mostBlack = std::max(mostBlack, black);
            }
        }
        QVERIFY2(mostBlack == points.size(),
                 qPrintable(QStringLiteral("%1 of the outline's %2 pixels are white")
                                .arg(points.size() - mostBlack)
                                .arg(points.size())));
    }

    // Pixel counts of telling shapes: one common scale for codes 2 to 47
    // (Iwate the largest, Okinawa the smallest), Hokkaido at a smaller scale
    // of its own that gives it about as many pixels as Iwate.
    void shapeSizes_data() {
        // The tolerance is a tenth of these numbers in whole pixels: 181 allows 18 either way, so
        // 163 to 199.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pixels");
        QTest::newRow("01 Hokkaido") << 1 << 1972;
        QTest::newRow("03 Iwate") << 3 << 2011;
        QTest::newRow("13 Tokyo") << 13 << 252;
        QTest::newRow("15 Niigata") << 15 << 1471;
        QTest::newRow("20 Nagano") << 20 << 1645;
        QTest::newRow("27 Osaka") << 27 << 267;
        QTest::newRow("32 Shimane") << 32 << 791;
        QTest::newRow("37 Kagawa") << 37 << 237;
        QTest::newRow("47 Okinawa") << 47 << 181;
    }
    void shapeSizes() {
        QFETCH(int, code);
        QFETCH(int, pixels);
        const int black = CountColour(atlas_, TileRect(code), kBlack);
        QVERIFY2(std::abs(black - pixels) <= pixels / 10,
                 qPrintable(QStringLiteral("%1 black pixels").arg(black)));
        // Checks the largest and the smallest against the rest. The loop starts at 2 because code
        // 1 has a scale of its own, and it meets the tile itself too, hence <= and >= rather than
        // strict comparisons.
        if (code == 3 || code == 47) {
            for (int other = 2; other <= 47; ++other) {
                const int count = CountColour(atlas_, TileRect(other), kBlack);
                QVERIFY(code == 3 ? count <= black : count >= black);
            }
        }
    }

    // Prefectures whose land is one main body: their pixel counts against
    // Iwate's follow their areas (km\xB2). A wrong projection or a swapped tile
    // shows up here.
    void geography_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("area");
        QTest::newRow("09 Tochigi") << 9 << 6408.0;
        QTest::newRow("10 Gunma") << 10 << 6362.0;
        QTest::newRow("11 Saitama") << 11 << 3798.0;
        QTest::newRow("19 Yamanashi") << 19 << 4465.0;
        QTest::newRow("20 Nagano") << 20 << 13562.0;
        QTest::newRow("21 Gifu") << 21 << 10621.0;
        QTest::newRow("25 Shiga, with its lake") << 25 << 4017.0;
        QTest::newRow("29 Nara") << 29 << 3691.0;
        QTest::newRow("05 Akita, with the Oga Peninsula") << 5 << 11638.0;
        QTest::newRow("06 Yamagata") << 6 << 9323.0;
        QTest::newRow("31 Tottori") << 31 << 3507.0;
        QTest::newRow("45 Miyazaki") << 45 << 7735.0;
        QTest::newRow("39 Kochi") << 39 << 7104.0;
        QTest::newRow("36 Tokushima") << 36 << 4147.0;
        QTest::newRow("04 Miyagi, with the Oshika Peninsula") << 4 << 7282.0;
        QTest::newRow("38 Ehime, with the Sadamisaki Peninsula") << 38 << 5676.0;
    }
    // Works on ratios to Iwate, so the common scale cancels out. Tottori has 3507 / 15275 = 0.23
    // of Iwate's area; with 2011 pixels for Iwate that is about 462 pixels, and roughly 416 to 507
    // pass. Hokkaido cannot be a row here, as its scale differs.
    void geography() {
        QFETCH(int, code);
        QFETCH(double, area);
        constexpr double kIwate = 15275.0;
        // A double, so that the division in the next line keeps its fraction.
        const double iwate = CountColour(atlas_, TileRect(3), kBlack);
        const double ratio = CountColour(atlas_, TileRect(code), kBlack) / iwate;
        const double expected = area / kIwate;
        QVERIFY2(std::abs(ratio / expected - 1) <= 0.10,
                 qPrintable(QStringLiteral("%1 of Iwate, expected %2").arg(ratio).arg(expected)));
    }

    // Counted with 8 neighbours, so parts of an island that meet only at a corner stay one piece.
    // An island split in two or two islands run together would both change the count.
    void wholeCountryTile() {
        // The four main islands and Okinawa Island, five separate pieces.
        QCOMPARE(BlackPieces(atlas_, TileRect(0), 8).size(), std::size_t{5});
    }

    // Checks the white margins first, then the pieces. The bottom-left corner matters most, since
    // its colour is the one left out when a picture is drawn keyed.
    void countryMap() {
        const QRect all = map_.rect();
        for (const QPoint corner :
             {all.topLeft(), all.topRight(), all.bottomLeft(), all.bottomRight()}) {
            QCOMPARE(map_.pixel(corner), kWhite);
        }
        QCOMPARE(CountColour(map_, QRect(0, 0, 1, 440), kBlack), 0);
        QCOMPARE(CountColour(map_, QRect(0, 0, 440, 1), kBlack), 0);
        // The 18 columns from 422 to 439, to the right of the part that the window shows.
        QCOMPARE(CountColour(map_, QRect(422, 0, 18, 440), kBlack), 0);

        // The whole country with its islands; the big pieces (the main
        // islands) lie where the window shows the map, 422 x 413.
        std::vector<QRect> boxes;
        const std::vector<int> pieces = BlackPieces(map_, all, 8, &boxes);
        QVERIFY(pieces.size() >= 20);
        QVERIFY(pieces[0] > 5000);
        // The pieces come largest first, so the loop can stop at the first one below 100 pixels.
        // Smaller islands may lie below row 412.
        for (std::size_t i = 0; i < pieces.size() && pieces[i] >= 100; ++i) {
            QVERIFY(QRect(0, 0, 422, 413).contains(boxes[i]));
        }
    }

    void icon() {
        const QImage small(QString::fromLatin1(kenmei::assets::kIcon32));
        const QImage large(QString::fromLatin1(kenmei::assets::kIcon256));
        QCOMPARE(small.size(), QSize(32, 32));
        QCOMPARE(large.size(), QSize(256, 256));
        for (const QImage& icon : {small, large}) {
            // One known format for both sizes, so that a pixel reads as a plain ARGB word whatever
            // the file stores.
            const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
            const QRect r = argb.rect();
            for (const QPoint corner :
                 {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
                QCOMPARE(qAlpha(argb.pixel(corner)), 0);
            }
            // Middle of the width, a tenth of the way down: pixel 16,3 in the small icon and
            // 128,25 in the large one.
            QCOMPARE(argb.pixel(r.width() / 2, r.height() / 10), kYellow);  // forehead
        }
        // The small one holds only yellow, navy and transparent pixels.
        const QImage argb = small.convertToFormat(QImage::Format_ARGB32);
        const int yellow = CountColour(argb, argb.rect(), kYellow);
        const int navy = CountColour(argb, argb.rect(), kNavy);
        const int clear = CountColour(argb, argb.rect(), 0);
        // Adding up to 1024 leaves no room for another colour or for a half-transparent edge
        // pixel. A transparent pixel has to be 0 throughout to be counted.
        QCOMPARE(yellow + navy + clear, 32 * 32);
        QVERIFY(navy >= 60 && yellow > 5 * navy && clear > 0 && clear < 250);
    }

    // The Windows icon file holds the same 32 x 32 picture in 16 colours.
    void iconFileMatchesThePng() {
        QFile file(QStringLiteral(KENMEI_SOURCE_DIR "/assets/icon.ico"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ico = file.readAll();
        const auto* bytes = reinterpret_cast<const uchar*>(ico.constData());
        // Both readers take a byte offset from the start of the file and work at any alignment and
        // on any host byte order.
        auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes + at); };
        auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes + at); };
        // File header, directory entry, bitmap header, 16 palette entries, 32 colour rows of 16
        // bytes and 32 mask rows of 4: 766 bytes. It has to be checked before the reads below,
        // which do no range check of their own.
        QCOMPARE(ico.size(), 6 + 16 + 40 + 16 * 4 + 32 * 16 + 32 * 4);
        QCOMPARE(u16(2), 1);  // icon
        QCOMPARE(u16(4), 1);  // one image
        QCOMPARE(int(bytes[6]), 32);
        QCOMPARE(int(bytes[7]), 32);
        QCOMPARE(u16(12), 4);  // bits per pixel
        // What follows the 22 bytes of file header and directory entry: 766 - 22 = 744. The next
        // field holds the offset 22 at which it begins.
        QCOMPARE(u32(14), quint32(ico.size() - 22));
        QCOMPARE(u32(18), 22u);
        QCOMPARE(u32(22), 40u);
        // The height field counts the picture twice, 32 colour rows plus 32 mask rows.
        QCOMPARE(u32(30), 64u);  // colour rows and mask rows

        const QImage png = QImage(QString::fromLatin1(kenmei::assets::kIcon32))
                               .convertToFormat(QImage::Format_ARGB32);
        const int palette = 22 + 40;
        const int colours = palette + 16 * 4;
        const int mask = colours + 32 * 16;
        for (int y = 0; y < 32; ++y) {
            // Rows are stored bottom up: the top row of the picture is row 31 in the file.
            const int row = 31 - y;
            for (int x = 0; x < 32; ++x) {
                // A set mask bit means transparent, with the leftmost pixel in the highest bit: x
                // = 10 is in byte 1, shifted down by 5.
                const bool transparent = (bytes[mask + row * 4 + x / 8] >> (7 - x % 8)) & 1;
                const int pair = bytes[colours + row * 16 + x / 2];
                // Two pixels share a byte, the left one in the high half: 0x12 gives index 1 for
                // an even x and 2 for the odd one after it.
                const int index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
                const uchar* entry = bytes + palette + 4 * index;
                // Palette entries are stored blue, green, red, so they are read backwards. A
                // transparent pixel becomes 0, the value it has in the PNG, whatever its palette
                // index says.
                const QRgb colour = transparent ? 0 : qRgb(entry[2], entry[1], entry[0]);
                QCOMPARE(colour, png.pixel(x, y));
            }
        }
    }

    // ---- How the generator joins land cut off behind a thin neck ----

    // Two squares joined by a neck 0.2 pixels thin that runs right, then
    // down: the fill leaves the neck out, and the join adds exactly the 16
    // pixels that it runs through, never a shorter way across the water.
    void joinPiecesFollowsTheOutline() {
        // The neck lies between 4.6 and 4.8 going right and between 14.6 and 14.8 going down.
        // Pixel centres are at halves, 4.5 and 14.5, so none falls inside it and the fill gives
        // just the two squares.
        const kenmei::tools::Ring dumbbell = {
            {2, 2},   {8, 2},   {8, 4.6},   {14.8, 4.6}, {14.8, 14}, {18, 14}, {18, 20},
            {12, 20}, {12, 14}, {14.6, 14}, {14.6, 4.8}, {8, 4.8},   {8, 8},   {2, 8},
        };
        kenmei::tools::Bitmap bitmap(24, 24);
        const kenmei::tools::Placement asIs;
        bitmap.FillRing(dumbbell, asIs);
        // Kept because JoinPieces changes the bitmap in place; the loop below needs the state
        // before it.
        const kenmei::tools::Bitmap filled = bitmap;
        const kenmei::tools::Bitmap::Joined joined =
            bitmap.JoinPieces(QRect(0, 0, 24, 24), dumbbell, asIs);
        // The number of pieces found before joining, the two squares.
        QCOMPARE(joined.pieces, 2);
        QCOMPARE(joined.pixelsAdded, 16);
        int added = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                // Joining may add land but must not clear a pixel that the fill had set.
                QVERIFY(bitmap.at(x, y) || !filled.at(x, y));
                if (bitmap.at(x, y) && !filled.at(x, y)) {
                    ++added;
                    // The only pixels allowed: 7 in row 4 and 10 in column 14, with the corner
                    // 14,4 in both, so 7 + 10 - 1 = 16. Since 16 were added, the neck is filled
                    // without a gap.
                    QVERIFY2((y == 4 && x >= 8 && x <= 14) || (x == 14 && y >= 4 && y <= 13),
                             qPrintable(QStringLiteral("pixel %1,%2 off the neck").arg(x).arg(y)));
                }
            }
        }
        QCOMPARE(added, 16);

        // Land all of a piece is left as it is.
        const kenmei::tools::Bitmap whole = bitmap;
        // The second call works on the joined bitmap, so it has to find nothing to add and leave
        // each pixel as it was.
        QCOMPARE(bitmap.JoinPieces(QRect(0, 0, 24, 24), dumbbell, asIs).pixelsAdded, 0);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                QCOMPARE(bitmap.at(x, y), whole.at(x, y));
            }
        }
    }

    // ---- The silhouette view from the pictures as the desktop has them ----

    void showSilhouetteCopiesTheTile_data() {
        QTest::addColumn<QString>("atlas");
        QTest::addColumn<int>("code");
        // A tile in the top row, the first of the second row and the last at the bottom right, so
        // that a slip in the row or column arithmetic shows.
        for (int code : {1, 8, 47}) {
            QTest::addRow("built-in atlas, %02d", code) << QStringLiteral("built-in") << code;
            QTest::addRow("32-bit atlas, %02d", code) << QStringLiteral("32-bit") << code;
        }
        QTest::newRow("32-bit atlas, 47, fourth byte 0 is not opacity")
            << QStringLiteral("alpha 0") << 47;
    }
    void showSilhouetteCopiesTheTile() {
        QFETCH(QString, atlas);
        QFETCH(int, code);
        // The QImage is what the result is compared with. The built-in case enlarges the picture
        // as loaded, while the other two pass through FromQImage and so test that conversion as
        // well.
        const QImage source = atlas == u"built-in" ? atlas_
                              : atlas == u"32-bit" ? CoordinateAtlas(QImage::Format_RGB32, 255)
                                                   : CoordinateAtlas(QImage::Format_ARGB32, 0);
        Picture view;
        kenmei::pictures::EnlargeTile(atlas == u"built-in" ? atlasPicture_ : FromQImage(source),
                                      code, view);
        const QString difference = FirstDifference(view, ExpectedView(source, code));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void showSilhouetteReusesTheView() {
        Picture view;
        kenmei::pictures::EnlargeTile(atlasPicture_, 1, view);
        const std::uint8_t* bitmap = view.rgba.data();
        // The view keeps its own size and memory; nothing of the first
        // silhouette is left.
        kenmei::pictures::EnlargeTile(atlasPicture_, 47, view);
        QCOMPARE(QSize(view.width, view.height), kViewSize);
        // The same address shows that the second call wrote into the existing buffer instead of
        // allocating another.
        QCOMPARE(view.rgba.data(), bitmap);
        const QString difference = FirstDifference(view, ExpectedView(atlas_, 47));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // The bottom-left pixel of the view, which becomes the key when the view is drawn, so it
        // has to stay white.
        QCOMPARE(ToQImage(view).pixel(0, 199), kWhite);
    }

    void showSilhouetteIntoAViewMadeElsewhere() {
        // A view made from an image of another format keeps its size and
        // takes the silhouette in full colour.
        QImage indexed(kViewSize, QImage::Format_Indexed8);
        // A table with one entry, red, and every pixel set to index 0: a pixel that the silhouette
        // misses would stay red and be reported.
        indexed.setColorTable({qRgb(255, 0, 0)});
        indexed.fill(0);
        Picture view = FromQImage(indexed);
        kenmei::pictures::EnlargeTile(atlasPicture_, 20, view);
        QCOMPARE(QSize(view.width, view.height), kViewSize);
        const QString difference = FirstDifference(view, ExpectedView(atlas_, 20));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // ---- Map tint ----

    void tintMapOrsYellowIntoTheInterior() {
        // The built-in map: every land pixel inside the border turns yellow,
        // no white one changes.
        Picture tinted = mapPicture_;
        // Tints in place, hence the copy; mapPicture_ is shared with the other tests.
        kenmei::pictures::TintMap(tinted);
        const QImage country = ToQImage(tinted);
        // Without the outermost row or column on each side, which TintMap leaves alone: 438 x 438
        // pixels.
        const QRect inside = map_.rect().adjusted(1, 1, -1, -1);
        // Or-ing yellow turns black into yellow and leaves white as it is, so the black count
        // before must equal the yellow count after.
        QCOMPARE(CountColour(country, inside, kYellow), CountColour(map_, inside, kBlack));
        QCOMPARE(CountColour(country, country.rect(), kWhite),
                 CountColour(map_, map_.rect(), kWhite));
    }

    // ---- Drawing with the bottom-left colour left out ----

    void keyedPictureLeavesOutTheKey_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("silhouette, white left out") << QStringLiteral("silhouette");
        QTest::newRow("negative, black left out") << QStringLiteral("negative");
        QTest::newRow("alpha channel 0 is not opacity") << QStringLiteral("alpha");
    }
    // Draws a view with an offset onto a teal canvas and works out for each canvas pixel what
    // should be there: the picture's colour, or teal outside the picture and where the key was
    // left out.
    void keyedPictureLeavesOutTheKey() {
        QFETCH(QString, kind);
        Picture view;
        kenmei::pictures::EnlargeTile(atlasPicture_, 3, view);
        for (std::size_t i = 0; i < view.rgba.size(); i += 4) {
            if (kind == u"negative") {
                for (std::size_t c = i; c < i + 3; ++c) {
                    // Inverts the three colour bytes and skips alpha, so black land on white
                    // becomes white land on black and the key changes with it.
                    view.rgba[c] = std::uint8_t(255 - view.rgba[c]);
                }
            } else if (kind == u"alpha") {
                view.rgba[i + 3] = 0;
            }
        }
        // Looks at the bytes of view without a copy, so it is taken after the changes above and
        // view stays as it is from here on.
        const QImage picture = Colours(view);
        // Alpha is forced to opaque on both sides of the comparison, so the key depends on red,
        // green and blue alone, also in the alpha row.
        const QRgb key = picture.pixel(0, 199) | 0xFF000000;
        KeyedPicture keyed;
        keyed.SetPicture(view);

        QImage canvas(260, 250, QImage::Format_RGB32);
        // Teal is neither black nor white, so an untouched canvas pixel cannot be mistaken for a
        // drawn one.
        canvas.fill(kTeal);
        {
            // The block ends the painter before the canvas is read.
            QPainter painter(&canvas);
            keyed.Draw(painter, QPoint(30, 20));
        }
        int shown = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QPoint at = QPoint(x, y) - QPoint(30, 20);
                QRgb expected = kTeal;
                // The range check comes first because the canvas is larger than the picture and
                // pixel() must not be asked for a place outside it.
                if (picture.rect().contains(at) && (picture.pixel(at) | 0xFF000000) != key) {
                    expected = picture.pixel(at) | 0xFF000000;
                    ++shown;
                }
                if (canvas.pixel(x, y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("canvas pixel %1,%2").arg(x).arg(y)));
                }
            }
        }
        // Each tile pixel became 2 x 2 view pixels, so four times the tile's black count is drawn.
        // This holds for the negative too, where the same land is white.
        QCOMPARE(shown, 4 * CountColour(atlas_, TileRect(3), kBlack));
    }

    void keyTakenAfreshAfterEveryChange_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("written through picture(), then Changed()") << QStringLiteral("write");
        QTest::newRow("QPainter, then SetPicture") << QStringLiteral("painter");
        QTest::newRow("SetPicture") << QStringLiteral("SetPicture");
    }
    // Sets a picture whose key is white, then makes the bottom-left pixel black in one of three
    // ways. After each, black must be left out and white drawn, so a key kept from the first
    // picture fails.
    void keyTakenAfreshAfterEveryChange() {
        QFETCH(QString, change);
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(kWhite);
        picture.setPixel(2, 1, kBlack);
        KeyedPicture keyed;
        keyed.SetPicture(FromQImage(picture));
        QCOMPARE(keyed.Keyed().pixel(0, 3), 0u);      // white left out
        QCOMPARE(keyed.Keyed().pixel(2, 1), kBlack);  // black drawn

        // The bottom-left pixel turns black: now black is left out.
        if (change == u"write") {
            // Row 3 of a picture 4 pixels wide with 4 bytes each starts at byte 48; the three
            // bytes from there are red, green and blue of pixel 0,3, and its alpha stays.
            std::fill_n(keyed.picture().rgba.begin() + 3 * 4 * 4, 3, std::uint8_t{0});
            // Writing through picture() does not by itself renew the keyed image, so Changed() has
            // to follow the write.
            keyed.Changed();
        } else if (change == u"painter") {
            QImage painted = picture;
            QPainter painter(&painted);
            painter.fillRect(0, 3, 1, 1, Qt::black);
            // The painter must be finished before the image is read for the conversion.
            painter.end();
            keyed.SetPicture(FromQImage(painted));
        } else {
            picture.setPixel(0, 3, kBlack);
            keyed.SetPicture(FromQImage(picture));
        }
        QCOMPARE(keyed.Keyed().pixel(0, 3), 0u);
        QCOMPARE(keyed.Keyed().pixel(2, 1), 0u);
        QCOMPARE(keyed.Keyed().pixel(1, 1), kWhite);
    }

    void nullPictureDrawsNothing() {
        QImage canvas(8, 8, QImage::Format_RGB32);
        canvas.fill(kTeal);
        const QImage before = canvas;
        KeyedPicture keyed;
        // A KeyedPicture that was never given a picture is null, and drawing it has to leave the
        // canvas as it was.
        QVERIFY(keyed.isNull());
        {
            QPainter painter(&canvas);
            keyed.Draw(painter, QPoint(0, 0));
        }
        QCOMPARE(canvas, before);
    }

    // Drawing copies the keyed picture made at the last change; only a
    // change makes it anew.
    void keyedOncePerChange() {
        Picture view;
        kenmei::pictures::EnlargeTile(atlasPicture_, 3, view);
        KeyedPicture keyed;
        keyed.SetPicture(view);
        // Qt gives an image a new cache key when it is made or altered, and copies that share the
        // data keep it. An equal key therefore means that the keyed image was not built again.
        const qint64 made = keyed.Keyed().cacheKey();
        QImage canvas(kViewSize, QImage::Format_RGB32);
        for (int paint = 0; paint < 3; ++paint) {
            QPainter painter(&canvas);
            keyed.Draw(painter, QPoint(0, 0));
        }
        QCOMPARE(keyed.Keyed().cacheKey(), made);
        keyed.Changed();
        const qint64 changed = keyed.Keyed().cacheKey();
        // Changed() rebuilds even though no pixel differs: the call itself counts as the change.
        QVERIFY(changed != made);
        QCOMPARE(keyed.Keyed().cacheKey(), changed);
    }

    // ---- Pictures to and from QImage ----

    void fromQImageInRgbaOrder_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QList<int>>("rgba");
        // Makes a single pixel of the given format; setPixel stores the colour unpremultiplied in
        // both formats used, so alpha 0 does not wipe it out.
        auto one = [](QImage::Format format, QRgb colour) {
            QImage image(1, 1, format);
            image.setPixel(0, 0, colour);
            return image;
        };
        QImage indexed(1, 1, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(7, 8, 9)});
        indexed.fill(0);
        QImage mono(2, 1, QImage::Format_Mono);  // the built-in pictures' own form
        // Index 0 is white and index 1 black, so the two pixels set below are black, then white. A
        // conversion that used the bits without the colour table would be caught.
        mono.setColorTable({kWhite, kBlack});
        mono.setPixel(0, 0, 1);
        mono.setPixel(1, 0, 0);
        QTest::newRow("RGB32") << one(QImage::Format_RGB32, qRgb(1, 2, 3))
                               << QList<int>{1, 2, 3, 255};
        QTest::newRow("ARGB32, alpha 0 keeps the colour")
            << one(QImage::Format_ARGB32, qRgba(10, 20, 30, 0)) << QList<int>{10, 20, 30, 0};
        QTest::newRow("ARGB32, half opaque") << one(QImage::Format_ARGB32, qRgba(200, 100, 50, 128))
                                             << QList<int>{200, 100, 50, 128};
        QTest::newRow("Indexed8") << indexed << QList<int>{7, 8, 9, 255};
        QTest::newRow("Mono") << mono << QList<int>{0, 0, 0, 255, 255, 255, 255, 255};
        QTest::newRow("null") << QImage() << QList<int>{};
    }
    void fromQImageInRgbaOrder() {
        QFETCH(QImage, image);
        QFETCH(QList<int>, rgba);
        const Picture picture = FromQImage(image);
        // A null image has the size 0 x 0, so the last row expects an empty picture with no bytes.
        QCOMPARE(QSize(picture.width, picture.height), image.size());
        QCOMPARE(QList<int>(picture.rgba.begin(), picture.rgba.end()), rgba);
    }

    void toQImagePremultiplied_data() {
        QTest::addColumn<QList<int>>("rgba");
        QTest::addColumn<uint>("pixel");
        // The premultiplied word has alpha in the top byte: the opaque row keeps its colours, the
        // cleared one becomes 0, and at alpha 128 the colours 200, 100, 50 shrink to 100, 50, 25.
        QTest::newRow("opaque") << QList<int>{1, 2, 3, 255} << uint(0xFF010203);
        QTest::newRow("cleared") << QList<int>{10, 20, 30, 0} << 0u;
        QTest::newRow("half opaque")
            << QList<int>{200, 100, 50, 128} << uint(qPremultiply(qRgba(200, 100, 50, 128)));
    }
    void toQImagePremultiplied() {
        QFETCH(QList<int>, rgba);
        QFETCH(uint, pixel);
        Picture picture;
        picture.width = picture.height = 1;
        // Width and height are set by hand, so the list has to hold width * height * 4 bytes, here
        // 4.
        picture.rgba.assign(rgba.begin(), rgba.end());
        const QImage image = ToQImage(picture);
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        // Reads the stored word itself, which shows the premultiplied colours just as a painter
        // finds them.
        QCOMPARE(reinterpret_cast<const QRgb*>(image.constScanLine(0))[0], QRgb(pixel));
        QVERIFY(ToQImage(Picture()).isNull());
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
