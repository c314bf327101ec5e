/*
 * Hands a window's frame margins to a callback until it returns true. Under UntilFramed the
 * window's events, seen through the event filter, prompt the looks; under WhileItSettles a
 * repeating timer does. Both end in Look(), which done_ then shuts for good.
 */
#include "ui/framewatch.h"

#include <QEvent>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include "ui/platform.h"

namespace kenmei {

QMargins FrameOf(const QWidget* window) {
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

QMargins DrawnFrame(const QMargins& reported) {
    constexpr int kWidestBorder = 16;
    // The top is left out, since a title bar makes it wide. A left of 17 gives a null frame; 16
    // passes.
    if (reported.left() > kWidestBorder || reported.right() > kWidestBorder ||
        reported.bottom() > kWidestBorder) {
        return {};
    }
    return reported;
}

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
    // Without success the 101st tick stops the timer, about two seconds in.
    if (done_ || ++looks_ > 100) {
        timer_.stop();
    }
}

void FrameWatch::Look() {
    if (!done_ && window_->isVisible()) {
        // done_ changes only after look_ returns, so a callback that moves the window can re-enter
        // here through eventFilter.
        done_ = look_(FrameOf(window_));
    }
}

}  // namespace kenmei
