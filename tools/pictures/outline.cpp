#include "tools/pictures/outline.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kenmei::tools {

namespace {

// Reads the path data one token at a time: a command letter or a number.
class PathTokens {
  public:
    explicit PathTokens(const QString& data) : data_(data) {}

    bool AtEnd() {
        SkipSeparators();
        return pos_ >= data_.size();
    }
    bool AtCommand() {
        SkipSeparators();
        return pos_ < data_.size() && data_[pos_].isLetter();
    }
    QChar TakeCommand() { return data_[pos_++]; }

    bool TakeNumber(double* value) {
        SkipSeparators();
        const qsizetype start = pos_;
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
            if (afterExponent > exponent) {
                end = afterExponent;
            }
        }
        bool ok = false;
        *value = QStringView(data_).mid(start, end - start).toDouble(&ok);
        pos_ = end;
        return ok;
    }

    qsizetype position() const { return pos_; }

  private:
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
constexpr double kUnitsPerRadian = kUnitsPerDegree * 180.0 / std::numbers::pi;
constexpr double kSoyaLatitude = 45.52;
constexpr double kSoyaY = 0.28;
constexpr double kKilometresPerDegree = 40075.017 / 360.0;  // along the equator

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double EquatorY() {
    return kSoyaY +
           kUnitsPerRadian * std::log(std::tan(std::numbers::pi / 4 + Radians(kSoyaLatitude) / 2));
}

}  // namespace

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
        if (tokens.AtCommand()) {
            command = tokens.TakeCommand();
            if (command == u'z' || command == u'Z') {
                pen = ringStart;
                continue;
            }
            if (command == u'm' || command == u'M') {
                double x = 0;
                double y = 0;
                if (!tokens.TakeNumber(&x) || !tokens.TakeNumber(&y)) {
                    return fail(QStringLiteral("a move without a point"));
                }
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
        if (ring.size() > 1 && ring.back() == ring.front()) {
            ring.pop_back();
        }
    }
    return rings;
}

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
        if (id.isEmpty() || rings.empty()) {
            *error = QStringLiteral("%1: path '%2': %3")
                         .arg(fileName, id, why.isEmpty() ? QStringLiteral("no outline") : why);
            return {};
        }
        outlines[id] = std::move(rings);
    }
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(fileName, xml.errorString());
        return {};
    }
    return outlines;
}

double SignedArea(const Ring& ring) {
    double twice = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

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

const Ring& LargestRing(const std::vector<Ring>& rings) {
    return *std::max_element(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) {
        return std::abs(SignedArea(a)) < std::abs(SignedArea(b));
    });
}

double LatitudeOfMapY(double y) {
    const double phi =
        2 * std::atan(std::exp((EquatorY() - y) / kUnitsPerRadian)) - std::numbers::pi / 2;
    return phi * 180.0 / std::numbers::pi;
}

double KilometresPerUnitAt(double y) {
    return kKilometresPerDegree / kUnitsPerDegree * std::cos(Radians(LatitudeOfMapY(y)));
}

Bitmap::Bitmap(int width, int height)
    : width_(width),
      height_(height),
      bits_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

void Bitmap::FillRing(const Ring& ring, const Placement& placement) {
    std::vector<QPointF> points;
    points.reserve(ring.size());
    for (const QPointF& p : ring) {
        points.push_back(placement.Map(p));
    }
    const QRectF box = Bounds(points);
    // Row y is sampled at its centre y + 0.5; so is column x.
    const int firstRow = std::max(0, static_cast<int>(std::ceil(box.top() - 0.5)));
    const int lastRow = std::min(height_ - 1, static_cast<int>(std::ceil(box.bottom() - 0.5)) - 1);
    std::vector<std::pair<double, int>> crossings;  // x and direction of each edge crossing
    for (int row = firstRow; row <= lastRow; ++row) {
        const double yc = row + 0.5;
        crossings.clear();
        for (std::size_t i = 0, n = points.size(); i < n; ++i) {
            const QPointF& a = points[i];
            const QPointF& b = points[(i + 1) % n];
            const bool down = a.y() <= yc && yc < b.y();
            const bool up = b.y() <= yc && yc < a.y();
            if (down || up) {
                const double x = a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                crossings.emplace_back(x, down ? 1 : -1);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            if (winding == 0) {
                continue;
            }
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

constexpr QPoint kNeighbours[8] = {{1, 0}, {-1, 0},  {0, 1},  {0, -1},
                                   {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

// Marks in `seen` (indexed like the bitmap) every pixel of `area` whose land
// value is `land` and that is joined to `start`; returns them.
std::vector<QPoint> Flood(const Bitmap& bitmap, QRect area, QPoint start, bool land, int neighbours,
                          std::vector<std::uint8_t>& seen) {
    auto index = [&](QPoint p) {
        return std::size_t(p.y()) * std::size_t(bitmap.width()) + std::size_t(p.x());
    };
    std::vector<QPoint> piece{start};
    seen[index(start)] = 1;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        for (int k = 0; k < neighbours; ++k) {
            const QPoint q = piece[i] + kNeighbours[k];
            if (area.contains(q) && bitmap.at(q.x(), q.y()) == land && !seen[index(q)]) {
                seen[index(q)] = 1;
                piece.push_back(q);
            }
        }
    }
    return piece;
}

}  // namespace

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
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            image.setPixel(x, y, at(x, y) ? 1 : 0);
        }
    }
    return image;
}

}  // namespace kenmei::tools
