/*
 * Turns Qt's timer events into timeout signals, starting and stopping the timer through two
 * replaceable functions, with timerId_ at 0 while none runs.
 */
#include "ui/timer.h"

#include <QTimerEvent>

namespace kenmei {

TTimer::TTimer(QObject* parent, const QString& name, int interval)
    : QObject(parent), interval_(interval) {
    setObjectName(name);
    StartSystemTimer = [](QObject* owner, int ms) {
        return owner->startTimer(ms, Qt::PreciseTimer);
    };
    StopSystemTimer = [](QObject* owner, int id) { owner->killTimer(id); };
}

TTimer::~TTimer() {
    Stop();
}

void TTimer::Stop() {
    if (timerId_ != 0) {
        StopSystemTimer(this, timerId_);
        timerId_ = 0;
    }
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    // Stored before the start, so it stays true when Unavailable is thrown.
    enabled_ = enabled;
    Stop();
    if (enabled) {
        timerId_ = StartSystemTimer(this, interval_);
        if (timerId_ == 0) {
            throw Unavailable();
        }
    }
}

void TTimer::timerEvent(QTimerEvent* event) {
    // Events with another id are ignored, a stopped timer's included.
    if (event->timerId() == timerId_) {
        emit timeout();
    }
}

}  // namespace kenmei
