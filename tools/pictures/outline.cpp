/*
 * Turns SVG path data into rings of points, measures them on a Mercator map and draws them into
 * bitmaps of land and background. Reading goes from the XML elements through a small tokenizer to
 * rings, and a failure on the way empties the result and leaves a message in `error`. The bitmap
 * code samples rings at pixel centres, which can cut thin necks of land, so further steps flood
 * the pixels into pieces and then drop, join or fill them. Those steps work on what is already
 * drawn: a ring has to be filled before its pieces are joined, and joining comes before filling
 * enclosed background if water closed in by a bridge is to vanish too.
 */
#include "tools/pictures/outline.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <queue>
#include <utility>

namespace kenmei::tools {

namespace {

// Reads the path data one token at a time: a command letter or a number.
class PathTokens {
  public:
    // Keeps a reference, not a copy, so the string must outlive this object.
    explicit PathTokens(const QString& data) : data_(data) {}

    // Skips separators first, so trailing spaces or commas count as the end and not as another
    // token.
    bool AtEnd() {
        SkipSeparators();
        return pos_ >= data_.size();
    }
    bool AtCommand() {
        SkipSeparators();
        return pos_ < data_.size() && data_[pos_].isLetter();
    }
    // Reads without a bounds check; call it just after AtCommand() has returned true, which also
    // leaves pos_ on the letter.
    QChar TakeCommand() { return data_[pos_++]; }

    // Finds the longest run of characters that has the form of a number and converts just that.
    // Numbers therefore need no separator when the next one starts with a sign or a second point:
    // "10-5" gives 10 and -5, "1.5.5" gives 1.5 and .5.
    bool TakeNumber(double* value) {
        SkipSeparators();
        const qsizetype start = pos_;
        // Returns the index of the first character at or after `at` that is not a digit; the same
        // index back means there were no digits.
        auto digitsFrom = [this](qsizetype at) {
            while (at < data_.size() && data_[at].isDigit()) {
                ++at;
            }
            return at;
        };
        qsizetype end = start;
        if (end < data_.size() && (data_[end] == u'-' || data_[end] == u'+')) {
            ++end;
        }
        end = digitsFrom(end);
        if (end < data_.size() && data_[end] == u'.') {
            end = digitsFrom(end + 1);
        }
        if (end < data_.size() && (data_[end] == u'e' || data_[end] == u'E')) {
            qsizetype exponent = end + 1;
            if (exponent < data_.size() && (data_[exponent] == u'-' || data_[exponent] == u'+')) {
                ++exponent;
            }
            const qsizetype afterExponent = digitsFrom(exponent);
            // An exponent counts only with a digit in it. Otherwise the number ends before the
            // "e", which stays behind as the next token.
            if (afterExponent > exponent) {
                end = afterExponent;
            }
        }
        bool ok = false;
        *value = QStringView(data_).mid(start, end - start).toDouble(&ok);
        // Moves on even when the conversion fails, so an error message gives the place where the
        // attempt ended.
        pos_ = end;
        return ok;
    }

    qsizetype position() const { return pos_; }

  private:
    // Any run of spaces and commas separates two tokens, so "1 , 2" reads like "1,2".
    void SkipSeparators() {
        while (pos_ < data_.size() && (data_[pos_].isSpace() || data_[pos_] == u',')) {
            ++pos_;
        }
    }

    const QString& data_;
    qsizetype pos_ = 0;
};

// Mercator of the source map, measured on two capes: Cape Soya (45.52° N) at
// y 0.28 and Cape Sata (30.99° N) at y 365.61, 19.58 units per degree of longitude.
constexpr double kUnitsPerDegree = 19.58;
// Mercator keeps the same scale in both directions at the equator, so the units per degree of
// longitude also fix the vertical scale: 19.58 * 180 / pi is about 1121.9.
constexpr double kUnitsPerRadian = kUnitsPerDegree * 180.0 / std::numbers::pi;
constexpr double kSoyaLatitude = 45.52;
constexpr double kSoyaY = 0.28;
constexpr double kKilometresPerDegree = 40075.017 / 360.0;  // along the equator

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The y of the equator on the source map. The Mercator height ln(tan(pi/4 + latitude/2)) is 0
// there and y grows southwards, so the height of Cape Soya, about 0.894 * 1121.9, is added to its
// y; the result is about 1003.5.
double EquatorY() {
    return kSoyaY +
           kUnitsPerRadian * std::log(std::tan(std::numbers::pi / 4 + Radians(kSoyaLatitude) / 2));
}

}  // namespace

// Follows a pen through the move, line and close commands, in their relative (lower case) and
// absolute forms. "m 1,1 2,0 0,2 z" gives one ring: (1,1), (3,1), (3,3). Any other command or a
// malformed number discards the rings read so far. Empty data gives no rings and leaves `error`
// untouched, so callers must test the result and not the message.
std::vector<Ring> ParsePathData(const QString& data, QString* error) {
    std::vector<Ring> rings;
    PathTokens tokens(data);
    QPointF pen;
    QPointF ringStart;
    QChar command;
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("%1 at character %2").arg(why).arg(tokens.position());
        return std::vector<Ring>{};
    };
    while (!tokens.AtEnd()) {
        // A letter replaces the current command; without one the last command stays in force,
        // which is how a list of pairs after a single "l" is read.
        if (tokens.AtCommand()) {
            command = tokens.TakeCommand();
            if (command == u'z' || command == u'Z') {
                // Closing takes the pen back to the start of the ring, and a relative move that
                // follows counts from there.
                pen = ringStart;
                continue;
            }
            if (command == u'm' || command == u'M') {
                double x = 0;
                double y = 0;
                if (!tokens.TakeNumber(&x) || !tokens.TakeNumber(&y)) {
                    return fail(QStringLiteral("a move without a point"));
                }
                // The pen starts at (0,0), so a relative move at the head of the data acts like an
                // absolute one.
                pen = command == u'm' ? pen + QPointF(x, y) : QPointF(x, y);
                ringStart = pen;
                rings.push_back({pen});
                // Further pairs are line-tos of the same kind.
                command = command == u'm' ? QChar(u'l') : QChar(u'L');
                continue;
            }
            if (command != u'l' && command != u'L') {
                return fail(QStringLiteral("unsupported command '%1'").arg(command));
            }
        }
        // Catches numbers before the first move and numbers straight after a close, when no line
        // command is in force.
        if (rings.empty() || (command != u'l' && command != u'L')) {
            return fail(QStringLiteral("a point outside a ring"));
        }
        double x = 0;
        double y = 0;
        if (!tokens.TakeNumber(&x) || !tokens.TakeNumber(&y)) {
            return fail(QStringLiteral("not a number"));
        }
        pen = command == u'l' ? pen + QPointF(x, y) : QPointF(x, y);
        rings.back().push_back(pen);
    }
    // A last point equal to the first adds nothing to the closed ring.
    for (Ring& ring : rings) {
        // QPointF compares with a tolerance, so a closing point that is off by the rounding of
        // summed relative steps is dropped too. A ring of one point keeps it.
        if (ring.size() > 1 && ring.back() == ring.front()) {
            ring.pop_back();
        }
    }
    return rings;
}

// Collects the rings of each path element under its id. One path without an id or without a usable
// outline fails the whole file, so a caller never gets part of a map. If an id occurs twice, the
// later path replaces the earlier one.
std::map<QString, std::vector<Ring>> ReadSvgOutlines(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(fileName, file.errorString());
        return {};
    }
    std::map<QString, std::vector<Ring>> outlines;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"path") {
            continue;
        }
        const QString id = xml.attributes().value(QLatin1StringView("id")).toString();
        QString why;
        std::vector<Ring> rings =
            ParsePathData(xml.attributes().value(QLatin1StringView("d")).toString(), &why);
        // `why` is still empty when the path data held no rings but no syntax error either; the
        // message then says "no outline".
        if (id.isEmpty() || rings.empty()) {
            *error = QStringLiteral("%1: path '%2': %3")
                         .arg(fileName, id, why.isEmpty() ? QStringLiteral("no outline") : why);
            return {};
        }
        outlines[id] = std::move(rings);
    }
    // The loop also ends on malformed XML, so this check has to follow it; the paths read up to
    // that point are given up.
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(fileName, xml.errorString());
        return {};
    }
    return outlines;
}

// Shoelace formula. With y pointing down, a ring that runs clockwise on the screen has a positive
// area: (0,0), (1,0), (1,1), (0,1) gives 1, and the reverse order -1. The index wraps round, which
// supplies the closing edge that the ring does not store.
double SignedArea(const Ring& ring) {
    double twice = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

// Weights each edge by its cross product. Sums and area change sign together, so the direction of
// the ring does not matter. The ring must enclose some area, since the sums are divided by it.
QPointF Centroid(const Ring& ring) {
    double cx = 0;
    double cy = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        const double cross = a.x() * b.y() - b.x() * a.y();
        cx += (a.x() + b.x()) * cross;
        cy += (a.y() + b.y()) * cross;
    }
    const double area = SignedArea(ring);
    return {cx / (6 * area), cy / (6 * area)};
}

QRectF Bounds(const Ring& ring) {
    return Bounds(std::vector<const Ring*>{&ring});
}

// Starts from an inside-out box that the first point turns into a real one, so at least one point
// is needed for a finite result.
QRectF Bounds(const std::vector<const Ring*>& rings) {
    double left = INFINITY;
    double top = INFINITY;
    double right = -INFINITY;
    double bottom = -INFINITY;
    for (const Ring* ring : rings) {
        for (const QPointF& p : *ring) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Compares absolute areas because rings may run either way round. `rings` must not be empty, and
// the result refers into it, so it is valid only as long as that vector is unchanged.
const Ring& LargestRing(const std::vector<Ring>& rings) {
    return *std::max_element(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) {
        return std::abs(SignedArea(a)) < std::abs(SignedArea(b));
    });
}

// Inverts the Mercator formula used in EquatorY(): the y of the equator gives 0 and kSoyaY gives
// 45.52 again.
double LatitudeOfMapY(double y) {
    const double phi =
        2 * std::atan(std::exp((EquatorY() - y) / kUnitsPerRadian)) - std::numbers::pi / 2;
    return phi * 180.0 / std::numbers::pi;
}

// Mercator stretches the map by 1 / cos(latitude), so a unit covers less ground further north:
// about 5.69 km at the equator, but about 3.98 km at Cape Soya.
double KilometresPerUnitAt(double y) {
    return kKilometresPerDegree / kUnitsPerDegree * std::cos(Radians(LatitudeOfMapY(y)));
}

Bitmap::Bitmap(int width, int height)
    : width_(width),
      height_(height),
      bits_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

// Fills row by row under the nonzero winding rule. It sets pixels and never clears any, so
// successive rings add up, and whatever falls outside the bitmap is cut off. The ring needs at
// least one point for its bounds.
void Bitmap::FillRing(const Ring& ring, const Placement& placement) {
    std::vector<QPointF> points;
    points.reserve(ring.size());
    for (const QPointF& p : ring) {
        points.push_back(placement.Map(p));
    }
    const QRectF box = Bounds(points);
    // Row y is sampled at its centre y + 0.5; so is column x.
    const int firstRow = std::max(0, static_cast<int>(std::ceil(box.top() - 0.5)));
    // The last row whose centre lies above the bottom edge: 5.6 gives row 5 (centre 5.5), while
    // 5.5 gives row 4, in step with the crossing test below.
    const int lastRow = std::min(height_ - 1, static_cast<int>(std::ceil(box.bottom() - 0.5)) - 1);
    std::vector<std::pair<double, int>> crossings;  // x and direction of each edge crossing
    for (int row = firstRow; row <= lastRow; ++row) {
        const double yc = row + 0.5;
        crossings.clear();
        for (std::size_t i = 0, n = points.size(); i < n; ++i) {
            const QPointF& a = points[i];
            const QPointF& b = points[(i + 1) % n];
            // An edge includes its upper end but not its lower one. An outline passing through a
            // vertex exactly at yc is thus counted once and not twice, and horizontal edges never
            // count, which also keeps the division below away from zero.
            const bool down = a.y() <= yc && yc < b.y();
            const bool up = b.y() <= yc && yc < a.y();
            if (down || up) {
                const double x = a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                crossings.emplace_back(x, down ? 1 : -1);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        // A closed ring crosses a row as often downwards as upwards, so the winding is back at 0
        // after the last crossing and no span starts there.
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            if (winding == 0) {
                continue;
            }
            // Takes the columns whose centres lie between the two crossings, `to` excluded:
            // crossings at 2.3 and 5.6 give 2 and 6, so columns 2 to 5 are set.
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[i].first - 0.5)));
            const int to =
                std::min(width_, static_cast<int>(std::ceil(crossings[i + 1].first - 0.5)));
            for (int x = from; x < to; ++x) {
                set(x, row);
            }
        }
    }
}

namespace {

// The four neighbours that share a side come first, so a loop over the first 4 entries leaves out
// the diagonals.
constexpr QPoint kNeighbours[8] = {{1, 0}, {-1, 0},  {0, 1},  {0, -1},
                                   {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

// Marks in `seen` (indexed like the bitmap) every pixel of `area` whose land
// value is `land` and that is joined to `start`; returns them.
std::vector<QPoint> Flood(const Bitmap& bitmap, QRect area, QPoint start, bool land, int neighbours,
                          std::vector<std::uint8_t>& seen) {
    auto index = [&](QPoint p) {
        return std::size_t(p.y()) * std::size_t(bitmap.width()) + std::size_t(p.x());
    };
    // `start` is taken unchecked: it must lie in `area` and have the value `land`.
    std::vector<QPoint> piece{start};
    seen[index(start)] = 1;
    // The list of found pixels is also the queue. It is walked by index because push_back may move
    // its elements.
    for (std::size_t i = 0; i < piece.size(); ++i) {
        for (int k = 0; k < neighbours; ++k) {
            const QPoint q = piece[i] + kNeighbours[k];
            if (area.contains(q) && bitmap.at(q.x(), q.y()) == land && !seen[index(q)]) {
                // Marked when queued, not when visited, so that a pixel with several neighbours in
                // the piece enters the list once.
                seen[index(q)] = 1;
                piece.push_back(q);
            }
        }
    }
    return piece;
}

}  // namespace

// Clears the land in `area` outside its largest piece. Connections that run outside `area` do not
// count, and `area` must lie within the bitmap because `seen` is indexed unchecked.
void Bitmap::KeepLargestPiece(QRect area, int neighbours) {
    std::vector<std::uint8_t> seen(bits_.size(), 0);
    std::vector<std::vector<QPoint>> pieces;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (at(x, y) && !seen[Index(x, y)]) {
                pieces.push_back(Flood(*this, area, QPoint(x, y), true, neighbours, seen));
            }
        }
    }
    if (pieces.empty()) {
        return;
    }
    const auto largest =
        std::max_element(pieces.begin(), pieces.end(),
                         [](const std::vector<QPoint>& a, const std::vector<QPoint>& b) {
                             // Among pieces of equal size max_element picks the first, which is
                             // the one met first in reading order.
                             return a.size() < b.size();
                         });
    for (auto piece = pieces.begin(); piece != pieces.end(); ++piece) {
        if (piece != largest) {
            for (const QPoint& p : *piece) {
                clear(p.x(), p.y());
            }
        }
    }
}

namespace {

// Calls mark(x, y) for every pixel that the segment from a to b passes
// through, pixel (x, y) being the square from (x, y) to (x + 1, y + 1); each
// pixel shares a side with the one before.
template <typename Mark>
void TraceSegment(QPointF a, QPointF b, Mark mark) {
    // Rounds down instead of towards zero, so that a point at -0.5 falls into pixel -1 and not
    // into pixel 0.
    int x = static_cast<int>(std::floor(a.x()));
    int y = static_cast<int>(std::floor(a.y()));
    const int endX = static_cast<int>(std::floor(b.x()));
    const int endY = static_cast<int>(std::floor(b.y()));
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const int stepX = endX > x ? 1 : -1;
    const int stepY = endY > y ? 1 : -1;
    // Where along the segment (0 at a, 1 at b) it next crosses a column or row border.
    double nextX = dx != 0 ? ((stepX > 0 ? x + 1 : x) - a.x()) / dx : INFINITY;
    double nextY = dy != 0 ? ((stepY > 0 ? y + 1 : y) - a.y()) / dy : INFINITY;
    // The share of the segment that it takes to cross one whole column.
    const double acrossColumn = dx != 0 ? std::abs(1 / dx) : INFINITY;
    const double acrossRow = dy != 0 ? std::abs(1 / dy) : INFINITY;
    mark(x, y);
    // The number of side steps between the two end pixels is fixed beforehand, so rounding in
    // nextX and nextY can change the route a little but never the end. From (0.5,0.5) to (2.5,1.5)
    // there are 3 steps, through (0,0), (1,0), (1,1) and (2,1).
    for (int steps = std::abs(endX - x) + std::abs(endY - y); steps > 0; --steps) {
        // Once one coordinate has arrived, only the other may still move; until then the nearer
        // border is crossed first.
        if (y == endY || (x != endX && nextX < nextY)) {
            x += stepX;
            nextX += acrossColumn;
        } else {
            y += stepY;
            nextY += acrossRow;
        }
        mark(x, y);
    }
}

// The pieces of land in `area`, pixels joined through their 4 neighbours: for
// each pixel of `area` (row by row) the number of its piece, or -1 for
// background; `sizes` gets each piece's pixel count, pieces numbered in
// reading order.
std::vector<int> LabelPieces(const Bitmap& bitmap, QRect area, std::vector<int>* sizes) {
    // `labels` is indexed from the corner of `area`, but `seen` over the whole bitmap, as Flood
    // expects.
    std::vector<int> labels(std::size_t(area.width()) * std::size_t(area.height()), -1);
    std::vector<std::uint8_t> seen(std::size_t(bitmap.width()) * std::size_t(bitmap.height()), 0);
    sizes->clear();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (bitmap.at(x, y) &&
                !seen[std::size_t(y) * std::size_t(bitmap.width()) + std::size_t(x)]) {
                const std::vector<QPoint> piece = Flood(bitmap, area, QPoint(x, y), true, 4, seen);
                for (const QPoint& p : piece) {
                    labels[std::size_t(p.y() - area.top()) * std::size_t(area.width()) +
                           std::size_t(p.x() - area.left())] = int(sizes->size());
                }
                // Added after the labels are written, so that a piece's number is also its index
                // in `sizes`.
                sizes->push_back(int(piece.size()));
            }
        }
    }
    return labels;
}

}  // namespace

// Joins the largest piece to its cheapest neighbour by a shortest path search (Dijkstra) and
// repeats this until one piece is left. `pieces` reports the count before joining, `pixelsAdded`
// the background pixels turned into land.
Bitmap::Joined Bitmap::JoinPieces(QRect area, const Ring& ring, const Placement& placement) {
    area &= QRect(0, 0, width_, height_);
    const int width = area.width();
    const std::size_t size = std::size_t(width) * std::size_t(area.height());
    auto index = [&](QPoint p) {
        return std::size_t(p.y() - area.top()) * std::size_t(width) +
               std::size_t(p.x() - area.left());
    };
    Joined joined;
    std::vector<int> sizes;
    std::vector<int> labels = LabelPieces(*this, area, &sizes);
    joined.pieces = int(sizes.size());
    if (sizes.size() <= 1) {
        return joined;
    }

    // How much of each pixel the ring covers, counted at kSamples x kSamples
    // points; and the pixels that a bridge may use: those covered at any
    // point or crossed by the outline. Together with the land they form one
    // piece, since the inside of the ring is all of a piece.
    constexpr int kSamples = 8;
    // Draws the ring again, 8 times larger and with the corner of `area` at (0,0). Fine pixel
    // (17,9) therefore belongs to area pixel (2,1), and the count for a pixel runs from 0 to 64.
    Bitmap fine(width * kSamples, area.height() * kSamples);
    fine.FillRing(ring, {placement.scale * kSamples,
                         (placement.offset - QPointF(area.topLeft())) * kSamples});
    std::vector<int> covered(size, 0);
    for (int y = 0; y < fine.height(); ++y) {
        for (int x = 0; x < fine.width(); ++x) {
            covered[std::size_t(y / kSamples) * std::size_t(width) + std::size_t(x / kSamples)] +=
                fine.at(x, y);
        }
    }
    std::vector<std::uint8_t> usable(size, 0);
    for (std::size_t i = 0; i < size; ++i) {
        usable[i] = covered[i] > 0;
    }
    // A neck can be so thin that it slips between the sample points. The outline still runs along
    // it, and its traced pixels join by their sides, so the way across stays open.
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        TraceSegment(placement.Map(ring[i]), placement.Map(ring[(i + 1) % n]), [&](int x, int y) {
            if (area.contains(x, y)) {
                usable[index({x, y})] = 1;
            }
        });
    }

    // Each added pixel costs kPixel, plus the part of it that the ring leaves
    // uncovered, which together stays below kPixel on any path: fewest pixels
    // first, the most covered among those.
    constexpr std::int64_t kPixel = std::int64_t{1} << 32;
    using Step = std::pair<std::int64_t, std::size_t>;
    // Each round merges at least two pieces, so the loop comes to an end.
    for (;;) {
        const int main = int(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
        // The largest value means not reached yet; `size`, which is no valid index, means no
        // predecessor.
        std::vector<std::int64_t> cost(size, std::numeric_limits<std::int64_t>::max());
        std::vector<std::size_t> from(size, size);
        std::priority_queue<Step, std::vector<Step>, std::greater<Step>> todo;
        // Every pixel of the main piece starts at cost 0, so the search leaves from whichever spot
        // is best.
        for (std::size_t i = 0; i < size; ++i) {
            if (labels[i] == main) {
                cost[i] = 0;
                todo.emplace(0, i);
            }
        }
        std::size_t reached = size;
        while (!todo.empty() && reached == size) {
            // A copy, since pop() destroys the top element.
            const auto [here, i] = todo.top();
            todo.pop();
            // A pixel that becomes cheaper is queued again and its older entry stays behind; this
            // skips the outdated one.
            if (here > cost[i]) {
                continue;
            }
            // Entries come off the queue in order of cost, so the first pixel of another piece
            // ends a cheapest bridge.
            if (labels[i] >= 0 && labels[i] != main) {
                reached = i;
                continue;
            }
            const QPoint p(area.left() + int(i % std::size_t(width)),
                           area.top() + int(i / std::size_t(width)));
            // Bridges step through sides alone, because LabelPieces does not count a diagonal
            // contact as joined.
            for (int k = 0; k < 4; ++k) {
                const QPoint q = p + kNeighbours[k];
                if (!area.contains(q) || !usable[index(q)]) {
                    continue;
                }
                const std::size_t j = index(q);
                // A background pixel covered at 40 of its 64 points costs kPixel + 24. Two
                // uncovered pixels cost 2 * kPixel + 128, still less than three fully covered ones
                // at 3 * kPixel.
                const std::int64_t there =
                    here + (labels[j] >= 0 ? 0 : kPixel + kSamples * kSamples - covered[j]);
                if (there < cost[j]) {
                    cost[j] = there;
                    from[j] = i;
                    todo.emplace(there, j);
                }
            }
        }
        if (reached == size) {
            break;  // cannot happen: the usable pixels are all of a piece
        }
        // Walks back from the piece that was reached to the main piece and turns the background
        // between them into land.
        for (std::size_t i = from[reached]; labels[i] != main; i = from[i]) {
            if (labels[i] < 0) {
                set(area.left() + int(i % std::size_t(width)),
                    area.top() + int(i / std::size_t(width)));
                ++joined.pixelsAdded;
            }
        }
        // Numbered afresh because the bridge merges pieces, and may touch more of them than the
        // one it was meant for.
        labels = LabelPieces(*this, area, &sizes);
        if (sizes.size() <= 1) {
            break;
        }
    }
    return joined;
}

// Floods the background inwards from the border of `area`; what the flood does not reach is
// enclosed and becomes land. The flood moves through sides only, so a pixel whose four side
// neighbours are land is filled even if its diagonal ones are background.
void Bitmap::FillEnclosedBackground(QRect area) {
    std::vector<std::uint8_t> seen(bits_.size(), 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool onBorder =
                x == area.left() || x == area.right() || y == area.top() || y == area.bottom();
            if (onBorder && !at(x, y) && !seen[Index(x, y)]) {
                Flood(*this, area, QPoint(x, y), false, 4, seen);
            }
        }
    }
    // Needs the finished flood: before that, an unmarked pixel could still turn out to be open to
    // the border.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!at(x, y) && !seen[Index(x, y)]) {
                set(x, y);
            }
        }
    }
}

QImage Bitmap::ToImage() const {
    QImage image(width_, height_, QImage::Format_Mono);
    // In a one-bit image setPixel takes an index into this table and not a colour: 0 is white
    // background, 1 black land.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            image.setPixel(x, y, at(x, y) ? 1 : 0);
        }
    }
    return image;
}

}  // namespace kenmei::tools
