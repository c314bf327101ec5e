#pragma once

#include <QMargins>
#include <QPoint>

class QWidget;

namespace kenmei {

class FrameWatch;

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
