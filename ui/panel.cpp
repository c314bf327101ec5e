/*
 * Fills the whole widget from its palette, the ground first and the bevel edges over it.
 */
#include "ui/panel.h"

#include <QPaintEvent>
#include <QPainter>

namespace kenmei {

TPanel::TPanel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    // Qt then skips erasing the background, so paintEvent must cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    const QPalette& pal = palette();
    const QRect r = rect();
    painter.fillRect(r, pal.color(QPalette::Button));
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), pal.color(QPalette::Light));
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), pal.color(QPalette::Light));
    // Drawn after the light edges, so dark takes the bottom-left and top-right corners.
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.color(QPalette::Dark));
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), pal.color(QPalette::Dark));
}

}  // namespace kenmei
