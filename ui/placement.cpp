/*
 * Sizes and positions the main window and the message boxes around a frame that may become known
 * only after they show. FrameWatch turns a window's events, or timer ticks, into calls of a
 * callback with the current frame margins, until that callback returns true. WindowPlacement sizes
 * the window without a frame first and may refit it once when one is reported, while BoxPlacement
 * recentres its box until it stands at its target. Positions are set only where
 * Platform().placesWindows holds.
 */
#include "ui/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "ui/platform.h"

namespace kenmei {

QPoint StartPosition(QSize desktop) {
    // A 1920 by 1080 desktop gives (503, 207), an 800 by 600 one (0, 0).
    return {std::max(0, (desktop.width() - kOuterSize.width()) / 2),
            std::max(0, (desktop.height() - kOuterSize.height()) / 2)};
}

QMargins FrameOf(const QWidget* window) {
    // A widget has no QWindow until its native window is created; null margins cover that case
    // too.
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

QMargins DrawnFrame(const QMargins& reported) {
    constexpr int kWidestBorder = 16;
    // The top is left out of the test, as a title bar is often taller: a top of 30 passes, a left
    // of 20 does not.
    if (reported.left() > kWidestBorder || reported.right() > kWidestBorder ||
        reported.bottom() > kWidestBorder) {
        return {};
    }
    return reported;
}

// ---- FrameWatch ----

FrameWatch::FrameWatch(QWidget* window, Follow follow, std::function<bool(const QMargins&)> look)
    : QObject(window), window_(window), follow_(follow), look_(std::move(look)) {
    window->installEventFilter(this);
}

bool FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Show:
            if (follow_ == Follow::WhileItSettles) {
                if (Platform().frameComesLate) {
                    timer_.start(20, this);
                }
                break;
            }
            Look();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // The settling mode leaves these events to its timer, so a box moved by its own
            // callback causes no further look.
            if (follow_ == Follow::UntilFramed) {
                Look();
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void FrameWatch::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    Look();
    // With a callback that is never satisfied, the 101st tick is the last.
    if (done_ || ++looks_ > 100) {
        timer_.stop();
    }
}

void FrameWatch::Look() {
    if (!done_ && window_->isVisible()) {
        done_ = look_(FrameOf(window_));
    }
}

// ---- WindowPlacement ----

WindowPlacement::WindowPlacement(QWidget* window, QSize client) : window_(window), client_(client) {
    // The window owns the watch, but the callback captures this: the WindowPlacement must stay at
    // its address while the window can still send events.
    watch_ =
        new FrameWatch(window, FrameWatch::Follow::UntilFramed, [this](const QMargins& reported) {
            // The outer size is set when the frame becomes known, once.
            if (reported.isNull() ||
                (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
                // The watch stays open, so a later event in the normal state tries again.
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
        // Done before show(), so that the window comes up with its size and position already
        // requested.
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
    // With borders of 3 and a top of 30, an outer 913 by 665 leaves a client area of 907 by 632.
    window_->resize(framed.shrunkBy(frame));

    if (!Platform().placesWindows) {
        return;  // the compositor places the window
    }
    // Centred on the desktop by the size the window is meant to have, then
    // kept inside the desktop's free area (it may straddle two screens).
    const QRect desktop = screen->availableVirtualGeometry();
    // Two 1920 by 1080 screens side by side make a desktop 3840 wide, so the window starts at x
    // 1463 and straddles both.
    const QPoint start = screen->geometry().topLeft() + StartPosition(screen->virtualSize());
    auto inside = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
    window_->move(
        inside(start.x(), desktop.left(), desktop.left() + desktop.width() - framed.width()),
        inside(start.y(), desktop.top(), desktop.top() + desktop.height() - framed.height()));
}

// ---- BoxPlacement ----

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
                // Set before CentredPosition() runs, which chooses between the real frame and the
                // guess by it.
                framed_ = !frame.isNull();
                if (framed_ && box_->frameGeometry().topLeft() == CentredPosition()) {
                    return true;
                }
                Centre();
                // The next look checks whether the window manager kept the position just asked
                // for.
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
    // A 300 by 120 box with a frame of 3 and a top of 30 counts as 306 by 153, which puts the
    // frame's corner at (807, 463) on a 1920 by 1080 screen.
    const QSize framed = box_->size().grownBy(framed_ ? FrameOf(box_) : frameGuess_);
    return {area.left() + (area.width() - framed.width()) / 2,
            area.top() + (area.height() - framed.height()) / 2};
}

void BoxPlacement::Centre() {
    box_->move(CentredPosition());
}

}  // namespace kenmei
