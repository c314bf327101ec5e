#pragma once

#include <QBasicTimer>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>

class QWidget;

namespace kenmei {

// The main window's outer size, frame included, for the reference client area.
inline constexpr QSize kOuterSize{913, 665};

// Where the window first stands, from the top-left corner of the primary
// monitor: its outer size centred on a desktop of size `desktop`, a negative
// coordinate becoming 0.
QPoint StartPosition(QSize desktop);

// The frame that the window system puts around `window`, once it is known
// (null until then).
QMargins FrameOf(const QWidget* window);

// The part of a frame reported by the window manager that it draws. Some
// (weston's, for X11 programs) count the shadow around the frame in, and
// the program cannot tell how much of it is drawn: a frame wider than any
// drawn border on the sides or the bottom is taken as unknown (null), and the
// window keeps its client size.
QMargins DrawnFrame(const QMargins& reported);

// The width a box needs for its title bar to show `title` in full with its
// close box: the window system draws the caption in a font of its own, often
// bold; where Qt draws the title bar (ToolkitTitleBarWidth), room for its icon
// and buttons too.
int TitleBarWidth(const QString& title);

// The width a box needs for Qt's own title bar on Wayland to show `title` in
// full: the bar centres the title over the whole width and cuts it where the
// icon stands on the left and the three buttons on the right.
int ToolkitTitleBarWidth(const QString& title);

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

// The main window's place: shown first centred on the desktop at its outer
// size, never larger than the screen's free area; once the frame is known the
// client area is fitted inside the outer size, once.
class WindowPlacement {
  public:
    // `client` is the client area's size where the window has no frame.
    WindowPlacement(QWidget* window, QSize client);

    // Shows the window, centred the first time.
    void ShowCentred();

  private:
    void PlaceOnScreen(const QMargins& frame);

    QWidget* window_;
    QSize client_;
    bool shownOnce_ = false;
    FrameWatch* watch_;
};

// A message box's place: the framed box centred on the screen, where the
// program may place its windows. Until the window system reports the box's
// own frame, the frame of the window it comes up over is the best guess.
class BoxPlacement {
  public:
    BoxPlacement(QWidget* box, const QMargins& frameGuess);

    // The box has shown, or changed its size.
    void Shown();
    void Resized();

  private:
    QPoint CentredPosition() const;
    void Centre();

    QWidget* box_;
    QMargins frameGuess_;
    bool framed_ = false;
    FrameWatch* watch_ = nullptr;
};

}  // namespace kenmei
