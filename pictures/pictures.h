#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

namespace kenmei {

inline constexpr int kTileSize = 100;
inline constexpr QSize kAtlasSize{800, 600};
inline constexpr QSize kMapSize{440, 440};

// The atlas rectangle of prefecture code `code`: tile n has its top-left pixel
// at (100 * (n mod 8), 100 * (n div 8)).
QRect TileRect(int code);

// Decodes an embedded PNG with Qt's own PNG decoder; a null image when it
// does not decode.
QImage DecodePng(const char* path);

// The built-in pictures, decoded from the embedded assets, black land on
// white: the atlas in the form it is stored in (only one tile at a time is
// ever widened), the map in QImage::Format_RGB32, ready to be tinted. A null
// image means the asset did not decode or has the wrong size.
QImage LoadAtlas();
QImage LoadCountryMap();

// Copies the tile of `code` into `view`, each atlas pixel becoming a 2 x 2
// block (for a view of 200 x 200; other sizes scale the tile by repetition).
// Every pixel of the view is replaced, opaque. When `view` is null it is first
// made at `viewSize` (QImage::Format_RGB32) and filled white; afterwards its
// size never changes. A code whose tile lies outside the atlas leaves the view white.
void ShowSilhouette(const QImage& atlas, int code, QImage& view, QSize viewSize);

// Tints the land of the country map yellow: every pixel inside the outermost
// rows and columns is ORed with (255, 255, 0); the outermost ones keep their colour.
void TintMap(QImage& map);

// A picture that is drawn with the colour of its own bottom-left pixel left
// out; every other pixel is drawn opaque (an alpha channel is ignored). The
// colour is taken afresh after every change: writes through image() are
// noticed by themselves; Changed() forces it.
class KeyedPicture {
  public:
    bool isNull() const { return image_.isNull(); }
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    void SetImage(QImage image);
    void Changed() { keyedValid_ = false; }

    // Draws the picture unscaled with its top-left corner at `topLeft`; the
    // painter's clip decides what is seen. Draws nothing while the picture is null.
    void Draw(QPainter& painter, QPoint topLeft) const;

    // The picture with its key colour made transparent (for tests and drawing).
    const QImage& Keyed() const;

  private:
    QImage image_;
    mutable QImage keyed_;
    mutable qint64 keyedFrom_ = 0;  // cache key of the picture keyed_ was made from
    mutable bool keyedValid_ = false;
};

}  // namespace kenmei
