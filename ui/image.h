#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include "pictures/qimage.h"

namespace kenmei {

// A picture control. Unscaled pictures are drawn from the control's top-left
// corner and clipped to it; stretched ones fill the control. Both leave out
// the colour of the picture's bottom-left pixel.
class TImage : public QWidget {
    Q_OBJECT

  public:
    TImage(QWidget* parent, const QString& name, bool stretch);

    pictures::KeyedPicture& Picture() { return picture_; }
    const pictures::KeyedPicture& Picture() const { return picture_; }
    // To be called after the picture has been written to: redraws it with its
    // key colour taken afresh.
    void PictureChanged();

    // For a picture that always stands on one colour (its parent's, which
    // never changes): the control then draws that ground itself where the
    // picture leaves it out, so that nothing beneath needs drawing. Unscaled
    // pictures only.
    void SetGround(const QColor& ground);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The smallest rectangle that holds every pixel of `keyed` the key leaves.
    QRect InkRect(const QImage& keyed);

    pictures::KeyedPicture picture_;
    bool stretch_;
    QRect ink_;
    qint64 inkFrom_ = 0;  // cache key of the picture ink_ was found in
    QColor ground_;
    QImage drawn_;          // with a ground: the control as drawn
    qint64 drawnFrom_ = 0;  // cache key of the keyed picture drawn_ was made from
};

}  // namespace kenmei
