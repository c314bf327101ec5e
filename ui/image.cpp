#include "ui/image.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/inkbounds.h"

namespace kenmei {

TImage::TImage(QWidget* parent, const QString& name, bool stretch)
    : QWidget(parent), stretch_(stretch) {
    setObjectName(name);
}

void TImage::PictureChanged() {
    picture_.Changed();
    drawnFrom_ = 0;
    update();
}

void TImage::SetGround(const QColor& ground) {
    ground_ = ground;
    setAttribute(Qt::WA_OpaquePaintEvent, ground.isValid());
    drawnFrom_ = 0;
    update();
}

void TImage::paintEvent(QPaintEvent* event) {
    if (picture_.isNull() && !ground_.isValid()) {
        return;
    }
    QPainter painter(this);
    painter.setClipRect(event->rect());
    // Pixel repetition only: the silhouette stays crisp at every scale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (ground_.isValid()) {
        // The picture as it stands on its ground, composed once per change
        // of the picture or the control's size: a repaint then copies pixels.
        const qint64 from = picture_.Keyed().cacheKey();
        if (drawnFrom_ != from || drawn_.size() != size()) {
            drawn_ = QImage(size(), QImage::Format_RGB32);
            drawn_.fill(ground_);
            QPainter into(&drawn_);
            picture_.Draw(into, QPoint(0, 0));
            drawnFrom_ = from;
        }
        painter.drawImage(QPoint(0, 0), drawn_);
        return;
    }
    const QImage& keyed = picture_.Keyed();
    if (stretch_ && keyed.size() != size()) {
        painter.drawImage(rect(), keyed);
    } else {
        // Only the part that the key leaves: the rest would blend nothing.
        const QRect ink = InkRect(keyed);
        if (!ink.isEmpty()) {
            painter.drawImage(ink.topLeft(), keyed, ink);
        }
    }
}

QRect TImage::InkRect(const QImage& keyed) {
    if (keyed.cacheKey() != inkFrom_) {
        ink_ = BoundsOf(keyed, [](QRgb pixel) { return qAlpha(pixel) != 0; });
        inkFrom_ = keyed.cacheKey();
    }
    return ink_;
}

}  // namespace kenmei
