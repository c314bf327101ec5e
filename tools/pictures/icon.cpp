#include "tools/pictures/icon.h"

#include <QColor>
#include <QDir>
#include <QPointF>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kenmei::tools {

namespace {

// The face is laid out on a 32 x 32 grid, y downwards; pixel (i, j) of the
// 32-pixel icon has its centre at (i + 0.5, j + 0.5). Features on the
// vertical middle line x = 16 are two pixels wide there, the others one.
constexpr double kGrid = 32.0;
constexpr QPointF kDiscCentre{16.0, 16.0};
constexpr double kDiscRadius = 16.0;
constexpr double kHalfStroke = 0.75;

constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kNavy = 0xFF000080;

struct Segment {
    QPointF a;
    QPointF b;
};

// Part of a circle, angles in degrees counter-clockwise from the right as
// seen on screen (90 is straight up).
struct Arc {
    QPointF centre;
    double radius;
    double from;
    double to;
};

constexpr std::array kLines = {
    // Nose: a Y between and below the eyes.
    Segment{{14.5, 16.0}, {16.0, 17.5}},
    Segment{{17.5, 16.0}, {16.0, 17.5}},
    Segment{{16.0, 17.5}, {16.0, 19.5}},
    // Mouth: an A.
    Segment{{16.0, 21.5}, {11.5, 27.5}},
    Segment{{16.0, 21.5}, {20.5, 27.5}},
    Segment{{13.0, 25.5}, {19.0, 25.5}},
};

constexpr std::array kArcs = {
    // Brows: two arches.
    Arc{{11.0, 13.5}, 5.0, 45.0, 135.0},
    Arc{{21.0, 13.5}, 5.0, 45.0, 135.0},
    // Eyes: two small rings.
    Arc{{11.0, 13.0}, 1.5, 0.0, 360.0},
    Arc{{21.0, 13.0}, 1.5, 0.0, 360.0},
};

double Distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double DistanceToSegment(QPointF p, const Segment& s) {
    const QPointF d = s.b - s.a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t = std::clamp(QPointF::dotProduct(p - s.a, d) / length2, 0.0, 1.0);
    return Distance(p, s.a + d * t);
}

QPointF PointOnArc(const Arc& arc, double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    return arc.centre + QPointF(std::cos(r), -std::sin(r)) * arc.radius;
}

double DistanceToArc(QPointF p, const Arc& arc) {
    const QPointF d = p - arc.centre;
    double angle = std::atan2(-d.y(), d.x()) * 180.0 / std::numbers::pi;
    if (angle < 0) {
        angle += 360.0;
    }
    if (angle >= arc.from && angle <= arc.to) {
        return std::abs(std::hypot(d.x(), d.y()) - arc.radius);
    }
    return std::min(Distance(p, PointOnArc(arc, arc.from)), Distance(p, PointOnArc(arc, arc.to)));
}

// The colour at a point of the grid; 0 (transparent) outside the disc.
QRgb ColourAt(QPointF p) {
    if (Distance(p, kDiscCentre) > kDiscRadius) {
        return 0;
    }
    for (const Segment& line : kLines) {
        if (DistanceToSegment(p, line) <= kHalfStroke) {
            return kNavy;
        }
    }
    for (const Arc& arc : kArcs) {
        if (DistanceToArc(p, arc) <= kHalfStroke) {
            return kNavy;
        }
    }
    return kYellow;
}

// The 16 standard Windows colours, in their usual order.
constexpr std::array<QRgb, 16> kWindowsColours = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
    0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

void Append16(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void Append32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// A number of the SVG document: at most six significant digits, no trailing zeros.
QString Number(double value) {
    return QString::number(value, 'g', 6);
}

QString Point(QPointF p) {
    return Number(p.x()) + QLatin1Char(' ') + Number(p.y());
}

// Smoothing of the desktop icons: samples per axis of each pixel.
constexpr int kDesktopSamples = 8;

}  // namespace

QImage DrawIcon(int size, int samplesPerAxis) {
    QImage icon(size, size, QImage::Format_ARGB32);
    const int n = samplesPerAxis;
    const int samples = n * n;
    const double unit = kGrid / size;
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            int red = 0;
            int green = 0;
            int blue = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const QPointF p((x + (sx + 0.5) / n) * unit, (y + (sy + 0.5) / n) * unit);
                    const QRgb c = ColourAt(p);
                    if (qAlpha(c) != 0) {
                        ++covered;
                        red += qRed(c);
                        green += qGreen(c);
                        blue += qBlue(c);
                    }
                }
            }
            if (covered == 0) {
                line[x] = 0;
                continue;
            }
            auto mean = [covered](int sum) { return (sum + covered / 2) / covered; };
            line[x] =
                qRgba(mean(red), mean(green), mean(blue), (covered * 255 + samples / 2) / samples);
        }
    }
    return icon;
}

QByteArray IconSvg() {
    // The strokes are the pixel drawing's: every point within kHalfStroke of a
    // line or an arc, which is a stroke with round ends.
    QString svg;
    svg += QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
               "viewBox=\"0 0 %1 %1\">\n")
               .arg(Number(kGrid));
    svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
               .arg(Number(kDiscCentre.x()), Number(kDiscCentre.y()), Number(kDiscRadius),
                    QColor(kYellow).name());
    svg += QStringLiteral(
               "  <g fill=\"none\" stroke=\"%1\" stroke-width=\"%2\" "
               "stroke-linecap=\"round\">\n")
               .arg(QColor(kNavy).name(), Number(2 * kHalfStroke));
    for (const Segment& line : kLines) {
        svg += QStringLiteral("    <path d=\"M %1 L %2\"/>\n").arg(Point(line.a), Point(line.b));
    }
    for (const Arc& arc : kArcs) {
        if (arc.to - arc.from >= 360.0) {
            svg += QStringLiteral("    <circle cx=\"%1\" cy=\"%2\" r=\"%3\"/>\n")
                       .arg(Number(arc.centre.x()), Number(arc.centre.y()), Number(arc.radius));
            continue;
        }
        // Counter-clockwise on screen is SVG's negative sweep.
        const int largeArc = arc.to - arc.from > 180.0 ? 1 : 0;
        svg += QStringLiteral("    <path d=\"M %1 A %2 %2 0 %3 0 %4\"/>\n")
                   .arg(Point(PointOnArc(arc, arc.from)), Number(arc.radius))
                   .arg(largeArc)
                   .arg(Point(PointOnArc(arc, arc.to)));
    }
    svg += QStringLiteral("  </g>\n</svg>\n");
    return svg.toUtf8();
}

bool WriteDesktopIcons(const QString& folder) {
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        return false;
    }
    for (int size : kDesktopIconSizes) {
        if (!DrawIcon(size, kDesktopSamples)
                 .save(dir.filePath(QStringLiteral("icon-%1.png").arg(size)), "PNG")) {
            return false;
        }
    }
    const QByteArray svg = IconSvg();
    QSaveFile file(dir.filePath(QStringLiteral("icon.svg")));
    return file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size() && file.commit();
}

QByteArray WindowsIconFile(const QImage& icon) {
    constexpr int kSize = 32;
    if (icon.size() != QSize(kSize, kSize)) {
        return {};
    }
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    constexpr int kColourRow = kSize / 2;  // two pixels a byte
    constexpr int kMaskRow = kSize / 8;    // one bit a pixel, rows already 32-bit aligned
    QByteArray colours(kColourRow * kSize, '\0');
    QByteArray mask(kMaskRow * kSize, '\0');
    for (int y = 0; y < kSize; ++y) {
        const int row = kSize - 1 - y;  // stored bottom row first
        for (int x = 0; x < kSize; ++x) {
            const QRgb c = argb.pixel(x, y);
            int index = 0;
            if (qAlpha(c) == 0) {
                mask[row * kMaskRow + x / 8] =
                    char(mask[row * kMaskRow + x / 8] | (0x80 >> (x % 8)));
            } else {
                const auto* found = std::find(kWindowsColours.begin(), kWindowsColours.end(), c);
                if (found == kWindowsColours.end()) {
                    return {};
                }
                index = int(found - kWindowsColours.begin());
            }
            char& pair = colours[row * kColourRow + x / 2];
            pair = char(pair | (x % 2 == 0 ? index << 4 : index));
        }
    }

    constexpr quint32 kDirectorySize = 6 + 16;
    constexpr quint32 kHeaderSize = 40;
    const quint32 imageSize =
        kHeaderSize + 4 * kWindowsColours.size() + quint32(colours.size()) + quint32(mask.size());
    QByteArray out;
    // Icon directory with a single entry.
    Append16(out, 0);
    Append16(out, 1);  // icon
    Append16(out, 1);  // one image
    out.append(char(kSize));
    out.append(char(kSize));
    out.append(char(kWindowsColours.size()));
    out.append('\0');
    Append16(out, 1);  // planes
    Append16(out, 4);  // bits per pixel
    Append32(out, imageSize);
    Append32(out, kDirectorySize);
    // Bitmap header: the height counts the colour rows and the mask rows.
    Append32(out, kHeaderSize);
    Append32(out, kSize);
    Append32(out, 2 * kSize);
    Append16(out, 1);
    Append16(out, 4);
    Append32(out, 0);  // uncompressed
    Append32(out, quint32(colours.size() + mask.size()));
    Append32(out, 0);
    Append32(out, 0);
    Append32(out, quint32(kWindowsColours.size()));
    Append32(out, 0);
    for (QRgb c : kWindowsColours) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    out.append(colours);
    out.append(mask);
    return out;
}

}  // namespace kenmei::tools
