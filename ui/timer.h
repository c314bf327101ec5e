#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

namespace kenmei {

// The 100 ms timer. Turning it on starts a fresh period; turning it off stops
// it at once; setting the value it has does nothing. Turning it on throws
// Unavailable when the system gives no timer: it then counts as on but never
// ticks.
class TTimer : public QObject {
    Q_OBJECT

  public:
    struct Unavailable : std::runtime_error {
        Unavailable() : std::runtime_error("the system gave no timer") {}
    };

    TTimer(QObject* parent, const QString& name, int interval);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Running() const { return timerId_ != 0; }
    int TimerId() const { return timerId_; }
    int Interval() const { return interval_; }

    // The system's timer service: start returns the timer's id, or 0 when the
    // system has no timer to give; stop ends a timer that start gave.
    std::function<int(QObject*, int)> StartSystemTimer;
    std::function<void(QObject*, int)> StopSystemTimer;

  signals:
    // A period has passed while the timer is on.
    void timeout();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    void Stop();

    int interval_;
    int timerId_ = 0;
    bool enabled_ = false;
};

}  // namespace kenmei
