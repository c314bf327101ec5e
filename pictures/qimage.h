#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include "pictures/picture.h"

class QPainter;

// The desktop's side of the pictures: the embedded PNGs decoded with Qt, and
// pictures handed to and from QImage and drawn with their key colour left out.
namespace kenmei::pictures {

// The picture's pixels, RGBA; a null picture for a null image.
Picture FromQImage(const QImage& image);
// The picture premultiplied (QImage::Format_ARGB32_Premultiplied), ready to be
// drawn fast; a null image for a null picture.
QImage ToQImage(const Picture& picture);
// The same into `image`, whose memory is reused where it has the size and the
// form and is not shared.
void ToQImage(const Picture& picture, QImage& image);

inline QRect ToQRect(const Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// Decodes an embedded PNG with Qt's own PNG decoder; a null image when it
// does not decode.
QImage DecodePng(const char* path);

// The built-in pictures, decoded from the embedded assets, black land on
// white. A null picture means the asset did not decode or has the wrong size.
Picture LoadAtlas();
Picture LoadCountryMap();

// A picture that is drawn with the colour of its own bottom-left pixel left
// out (KeyOut). The keyed form is made once per change: by Changed(), or, for
// a picture given by SetPicture and not changed since, when it is first drawn.
// Drawing does no more than copy it.
class KeyedPicture {
  public:
    bool isNull() const { return picture_.isNull(); }
    const Picture& picture() const { return picture_; }
    // After a write through this, Changed() must be called before drawing.
    Picture& picture() { return picture_; }
    void SetPicture(Picture picture);
    // Keys the picture anew, at once, with the key colour taken afresh.
    void Changed();

    // Draws the picture unscaled with its top-left corner at `topLeft`; the
    // painter's clip decides what is seen. Draws nothing while the picture is null.
    void Draw(QPainter& painter, QPoint topLeft) const;

    // The picture with its key colour made transparent (for tests and drawing).
    const QImage& Keyed() const;

  private:
    Picture picture_;
    mutable Picture keyedPixels_;  // kept for the next change, which reuses its memory
    mutable QImage keyed_;
    mutable bool keyedValid_ = false;
};

}  // namespace kenmei::pictures
