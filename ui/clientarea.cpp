/*
 * Fills just the exposed rectangle with aqua; being opaque, the widget needs nothing painted
 * beneath it first.
 */
#include "ui/clientarea.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/colours.h"

namespace kenmei {

TClientArea::TClientArea() {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TClientArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), kAqua);
}

}  // namespace kenmei
