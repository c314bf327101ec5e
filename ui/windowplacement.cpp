#include "ui/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/framewatch.h"
#include "ui/platform.h"

namespace kenmei {

QPoint StartPosition(QSize desktop) {
    return {std::max(0, (desktop.width() - kOuterSize.width()) / 2),
            std::max(0, (desktop.height() - kOuterSize.height()) / 2)};
}

WindowPlacement::WindowPlacement(QWidget* window, QSize client) : window_(window), client_(client) {
    watch_ =
        new FrameWatch(window, FrameWatch::Follow::UntilFramed, [this](const QMargins& reported) {
            // The outer size is set when the frame becomes known, once.
            if (reported.isNull() ||
                (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
                return false;
            }
            const QMargins frame = DrawnFrame(reported);
            if (!frame.isNull()) {
                PlaceOnScreen(frame);
            }
            return true;
        });
}

void WindowPlacement::ShowCentred() {
    if (!shownOnce_) {
        shownOnce_ = true;
        PlaceOnScreen(QMargins());
    }
    window_->show();
    watch_->Look();
}

void WindowPlacement::PlaceOnScreen(const QMargins& frame) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window_->resize(client_);
        return;
    }
    // The outer size is fixed; without a frame the client area keeps the
    // reference size. Never larger than the screen's free area, though.
    const QRect available = screen->availableGeometry();
    const QSize outer = frame.isNull() ? client_ : kOuterSize;
    const QSize framed = outer.boundedTo(available.size());
    window_->resize(framed.shrunkBy(frame));

    if (!Platform().placesWindows) {
        return;  // the compositor places the window
    }
    // Centred on the desktop by the size the window is meant to have, then
    // kept inside the desktop's free area (it may straddle two screens).
    const QRect desktop = screen->availableVirtualGeometry();
    const QPoint start = screen->geometry().topLeft() + StartPosition(screen->virtualSize());
    auto inside = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
    window_->move(
        inside(start.x(), desktop.left(), desktop.left() + desktop.width() - framed.width()),
        inside(start.y(), desktop.top(), desktop.top() + desktop.height() - framed.height()));
}

}  // namespace kenmei
