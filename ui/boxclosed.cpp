/*
 * Tells the visible top-level windows, one after another, that a message box is gone.
 */
#include "ui/boxclosed.h"

#include <QApplication>
#include <QWidget>

namespace kenmei {

void SendBoxClosed() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible()) {
            // Built afresh for each window, so no window sees the accepted flag another one left.
            QEvent closed(kBoxClosedEvent);
            QCoreApplication::sendEvent(window, &closed);
        }
    }
}

}  // namespace kenmei
