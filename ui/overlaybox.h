#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace kenmei {

// A message box drawn inside its window, where the window system cannot be
// told that a box is modal (WindowRules::boxesInsideWindow): a layer over the
// window's whole area holds the box in its middle, framed, under a caption
// bar of its own with the box's title. While the box is up the layer takes
// every input meant for the window beneath: the mouse and the wheel land on
// the layer and go no further, the keys, their shortcuts and the window's
// closing are held back, and the keyboard focus stays with the box, which
// its own keys still reach. As the box hides, the window's focus goes back to
// the control that held it before, and the layer stops taking the input; it
// goes with its window, or sooner when deleted after its box.
class BoxOverlay : public QWidget {
  public:
    explicit BoxOverlay(QWidget* window);
    ~BoxOverlay() override;

    // Takes `box`, not yet shown, into the layer as its child.
    void Hold(QMessageBox* box);

    // The frame around the box: its borders and, on top, the caption bar.
    static QMargins Frame();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void Arrange();
    void BoxShown();
    void BoxHidden();
    void Leave();
    QRect FramedBox() const;
    QRect CloseBox() const;
    bool Blocks(QObject* watched, QEvent* event) const;
    bool OfWindow(const QObject* object) const;
    bool OfBox(const QObject* object) const;
    QWidget* BoxFocus() const;

    QWidget* window_;
    QPointer<QMessageBox> box_;
    QPointer<QWidget> focusBefore_;
    bool up_ = false;
};

}  // namespace kenmei
