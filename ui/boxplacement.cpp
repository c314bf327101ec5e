#include "ui/boxplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/framewatch.h"
#include "ui/platform.h"

namespace kenmei {

BoxPlacement::BoxPlacement(QWidget* box, const QMargins& frameGuess)
    : box_(box), frameGuess_(frameGuess) {
    if (Platform().placesWindows) {
        // The window manager may also place the box itself while taking it:
        // the box is followed until the framed box stands where it should.
        watch_ =
            new FrameWatch(box, FrameWatch::Follow::WhileItSettles, [this](const QMargins& frame) {
                if (!box_->isWindow()) {
                    return true;  // drawn inside its window, which places it
                }
                framed_ = !frame.isNull();
                if (framed_ && box_->frameGeometry().topLeft() == CentredPosition()) {
                    return true;
                }
                Centre();
                return false;
            });
    }
}

void BoxPlacement::Shown() {
    if (Platform().placesWindows && box_->isWindow()) {
        Centre();
    }
}

void BoxPlacement::Resized() {
    if (box_->isVisible() && Platform().placesWindows && box_->isWindow()) {
        Centre();
    }
}

QPoint BoxPlacement::CentredPosition() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return box_->pos();
    }
    const QRect area = screen->geometry();
    const QSize framed = box_->size().grownBy(framed_ ? FrameOf(box_) : frameGuess_);
    return {area.left() + (area.width() - framed.width()) / 2,
            area.top() + (area.height() - framed.height()) / 2};
}

void BoxPlacement::Centre() {
    box_->move(CentredPosition());
}

}  // namespace kenmei
