#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

class QWidget;

namespace kenmei {

class FrameWatch;

// The main window's outer size, frame included, for the reference client area.
inline constexpr QSize kOuterSize{913, 665};

// Where the window first stands, from the top-left corner of the primary
// monitor: its outer size centred on a desktop of size `desktop`, a negative
// coordinate becoming 0.
QPoint StartPosition(QSize desktop);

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

}  // namespace kenmei
