#pragma once

#include <QObject>
#include <vector>

#include "ui/activation.h"

class QKeyEvent;
class QPushButton;
class QWidget;

namespace kenmei {

class TRadioGroup;

// The window's keyboard and focus, for a window of two buttons, the quit
// button and the start button, and a choice list:
// - B and X press the start and the quit button, typed alone or with Alt,
//   whatever holds the focus.
// - Tab and Shift+Tab move between the two buttons and the marked choice (the
//   tab cycle); the arrow keys move among the buttons or among the choices,
//   with Shift or Ctrl too, never out of them; Space marks the focused choice
//   and Enter presses the focused button. No other key moves anything, and
//   none scrolls the window.
// - A disabled control that held the focus gives it to the window itself,
//   and no other control takes it.
// - When the window becomes active (a box over it closed, or the player came
//   back to it), the control that holds the focus keeps it; when none holds
//   it, the first tab stop that can take it gets it (ActivationRule says when).
//
// Installed on the application, so that it sees the keys before the controls.
class FocusRules : public QObject {
    Q_OBJECT

  public:
    FocusRules(QWidget* window, QPushButton* quit, QPushButton* begin, TRadioGroup* choices);
    ~FocusRules() override;

    // The tab cycle: the controls that Tab visits, in order.
    std::vector<QWidget*> TabCycle() const;

    // Enables or disables `control`; a disabled control that held the focus
    // leaves it with the window.
    void SetEnabled(QWidget* control, bool enabled);
    // What disabling `control` does to the focus: if it or a control in it
    // holds the focus, the window itself takes it.
    void TakeFocusFrom(QWidget* control);

    // What the window system and the boxes tell the window.
    void BoxClosed();
    void Activated();
    void Deactivated();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool HandleKey(QWidget* target, QKeyEvent* key);
    void PressAccelerator(QPushButton* button);
    bool TabKey(bool tab, Qt::KeyboardModifiers mods);
    void ArrowKey(bool forward, Qt::KeyboardModifiers mods);
    void EnterKey(Qt::KeyboardModifiers mods);
    void MoveFocusInCycle(bool forward);
    void MoveFocusAmongSiblings(QWidget* focused, bool forward);
    void BecomeActive();
    bool ControlHoldsFocus() const;
    bool OwnsWidget(const QObject* object) const;
    // The controls in tab order: the buttons, then every choice.
    std::vector<QWidget*> TabOrder() const;

    QWidget* window_;
    QPushButton* quit_;
    QPushButton* begin_;
    TRadioGroup* choices_;
    ActivationRule activation_;
};

}  // namespace kenmei
