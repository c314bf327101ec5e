#pragma once

#include <QBasicTimer>
#include <QMargins>
#include <QObject>
#include <functional>

class QWidget;

namespace kenmei {

// The frame that the window system puts around `window`, once it is known
// (null until then).
QMargins FrameOf(const QWidget* window);

// The part of a frame reported by the window manager that it draws. Some
// (weston's, for X11 programs) count the shadow around the frame in, and
// the program cannot tell how much of it is drawn: a frame wider than any
// drawn border on the sides or the bottom is taken as unknown (null), and the
// window keeps its client size.
QMargins DrawnFrame(const QMargins& reported);

// Waits for the window system to report the frame around a window, then
// places the window by it. A window manager reports the frame only once it has
// taken the window, and Qt sends no event for it: the watch looks each time
// the window shows, moves, resizes or becomes active, and where the frame
// comes late (X11) and the window is to be followed, every 20 ms for two
// seconds after it shows. Each look hands `look` the frame as now reported;
// `look` places the window and says whether it is done.
class FrameWatch : public QObject {
  public:
    enum class Follow { UntilFramed, WhileItSettles };
    FrameWatch(QWidget* window, Follow follow, std::function<bool(const QMargins&)> look);

    // Looks now: the window system may have framed the window by the time
    // the call that showed it returns, after its show event.
    void Look();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    QWidget* window_;
    Follow follow_;
    std::function<bool(const QMargins&)> look_;
    bool done_ = false;
    QBasicTimer timer_;
    int looks_ = 0;
};

}  // namespace kenmei
