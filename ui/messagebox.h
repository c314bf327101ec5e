#pragma once

#include <QMessageBox>
#include <QMetaObject>

#include "ui/boxplacement.h"

class QWindow;

namespace kenmei {

class BoxOverlay;

// The message box of the program: a fixed dialog border with a close box and
// no other title-bar button, the caption readable in full, one button centred
// under the text, and the framed box centred on the screen where the program
// may place its windows.
class TMessageBox : public QMessageBox {
  public:
    // With an `overlay` the box is drawn in it, inside the owner.
    TMessageBox(QWidget* owner, BoxOverlay* overlay);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Arrange();
    void FitCaption();
    void ReclaimKeyboard(QWindow* focus);

    BoxPlacement placement_;
    QMetaObject::Connection keyboardWatch_;
};

}  // namespace kenmei
