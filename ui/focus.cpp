#include "ui/focus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "ui/boxes.h"
#include "ui/choice.h"
#include "ui/platform.h"
#include "ui/radiogroup.h"

namespace kenmei {

namespace {

bool CanTakeFocus(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled();
}

bool IsAccelerator(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::AltModifier);
    return mods == Qt::NoModifier && (key->key() == Qt::Key_B || key->key() == Qt::Key_X);
}

// Tab, Shift+Tab and the arrow keys: the player picks a control.
bool MovesFocus(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

// Steps from `at` through `order`, round, to the next control that `stop`
// accepts, and gives it the focus.
template <typename Stop>
void FocusNext(const std::vector<QWidget*>& order, int at, bool forward, Stop stop,
               Qt::FocusReason reason) {
    const int n = static_cast<int>(order.size());
    for (int step = 0; step < n; ++step) {
        at = (at + (forward ? 1 : n - 1)) % n;
        if (stop(order[static_cast<std::size_t>(at)])) {
            order[static_cast<std::size_t>(at)]->setFocus(reason);
            return;
        }
    }
}

}  // namespace

FocusRules::FocusRules(QWidget* window, QPushButton* quit, QPushButton* begin, TRadioGroup* choices)
    : QObject(window), window_(window), quit_(quit), begin_(begin), choices_(choices) {
    qApp->installEventFilter(this);
}

FocusRules::~FocusRules() {
    qApp->removeEventFilter(this);
}

bool FocusRules::OwnsWidget(const QObject* object) const {
    if (!object || !object->isWidgetType()) {
        return false;
    }
    // A box drawn inside the window is the box's, not the window's.
    const auto* widget = static_cast<const QWidget*>(object);
    return (widget == window_ || window_->isAncestorOf(widget)) && !InsideMessageBox(widget);
}

std::vector<QWidget*> FocusRules::TabOrder() const {
    std::vector<QWidget*> order{quit_, begin_};
    for (int i = 0; i < choices_->Count(); ++i) {
        order.push_back(choices_->Choice(i));
    }
    return order;
}

std::vector<QWidget*> FocusRules::TabCycle() const {
    std::vector<QWidget*> cycle{quit_, begin_};
    if (choices_->ItemIndex() >= 0) {
        cycle.push_back(choices_->Choice(choices_->ItemIndex()));
    }
    return cycle;
}

void FocusRules::MoveFocusInCycle(bool forward) {
    const std::vector<QWidget*> order = TabOrder();
    const std::vector<QWidget*> stops = TabCycle();
    auto isStop = [&](QWidget* w) {
        return std::find(stops.begin(), stops.end(), w) != stops.end() && CanTakeFocus(w);
    };
    const int n = static_cast<int>(order.size());
    const auto found = std::find(order.begin(), order.end(), window_->focusWidget());
    const int at =
        found == order.end() ? (forward ? n - 1 : 0) : static_cast<int>(found - order.begin());
    FocusNext(order, at, forward, isStop, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void FocusRules::MoveFocusAmongSiblings(QWidget* focused, bool forward) {
    std::vector<QWidget*> siblings;
    if (focused == quit_ || focused == begin_) {
        siblings = {quit_, begin_};
    } else if (qobject_cast<TChoice*>(focused) && choices_->isAncestorOf(focused)) {
        siblings = TabOrder();
        siblings.erase(siblings.begin(), siblings.begin() + 2);
    } else {
        return;
    }
    const auto at = std::find(siblings.begin(), siblings.end(), focused) - siblings.begin();
    auto other = [focused](QWidget* w) { return w != focused && CanTakeFocus(w); };
    FocusNext(siblings, static_cast<int>(at), forward, other, Qt::OtherFocusReason);
}

void FocusRules::TakeFocusFrom(QWidget* control) {
    // The window's own focus control, which it keeps while another window (a
    // message box) is active.
    QWidget* focus = window_->focusWidget();
    if (focus && (focus == control || control->isAncestorOf(focus))) {
        // The window itself holds the focus; no other control takes it.
        window_->setFocus(Qt::OtherFocusReason);
    }
}

void FocusRules::SetEnabled(QWidget* control, bool enabled) {
    if (!enabled) {
        TakeFocusFrom(control);
    }
    control->setEnabled(enabled);
}

// The keys act on the window's own focus control: a key that reaches the
// window has come through the window system's keyboard focus, also where Qt
// does not count the window active (a window manager that counted it active
// all along while a box was up, and said nothing as the box closed: KWin).
bool FocusRules::HandleKey(QWidget* target, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (IsAccelerator(key)) {
        PressAccelerator(key->key() == Qt::Key_B ? begin_ : quit_);
        return true;
    }
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return TabKey(key->key() == Qt::Key_Tab, mods);
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            ArrowKey(key->key() == Qt::Key_Right || key->key() == Qt::Key_Down, mods);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EnterKey(mods);
            return true;
        case Qt::Key_Escape:
            return true;
        default:
            // With the window itself holding the focus no key scrolls it.
            return target == window_;
    }
}

void FocusRules::PressAccelerator(QPushButton* button) {
    if (CanTakeFocus(button)) {
        button->click();
    }
}

// Tab, or Backtab (Shift+Tab): false where Ctrl, Alt or Meta is held, and
// the key is left to others.
bool FocusRules::TabKey(bool tab, Qt::KeyboardModifiers mods) {
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return false;
    }
    MoveFocusInCycle(tab && !(mods & Qt::ShiftModifier));
    return true;
}

// Held Shift or Ctrl change nothing; with Alt or Meta the arrow does nothing.
// Never Qt's own handling: it would leave the siblings or scroll the window.
void FocusRules::ArrowKey(bool forward, Qt::KeyboardModifiers mods) {
    if ((mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) != Qt::NoModifier) {
        return;
    }
    QWidget* focused = window_->focusWidget();
    if (OwnsWidget(focused)) {
        MoveFocusAmongSiblings(focused, forward);
    }
}

// Enter, without a modifier, presses the focused button.
void FocusRules::EnterKey(Qt::KeyboardModifiers mods) {
    if (mods != Qt::NoModifier) {
        return;
    }
    auto* button = qobject_cast<QPushButton*>(window_->focusWidget());
    if (button && OwnsWidget(button) && button->isEnabled()) {
        button->click();
    }
}

bool FocusRules::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The accelerators act typed alone or with Alt, whatever holds the
            // focus; Qt's own mnemonic shortcuts never see them.
            if (OwnsWidget(watched) && IsAccelerator(static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
            if (OwnsWidget(watched)) {
                activation_.Used();
            }
            break;
        case QEvent::KeyPress:
            if (OwnsWidget(watched)) {
                if (MovesFocus(static_cast<QKeyEvent*>(event))) {
                    activation_.Used();
                }
                return HandleKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool FocusRules::ControlHoldsFocus() const {
    const std::vector<QWidget*> controls = TabOrder();
    QWidget* focus = window_->focusWidget();
    return std::find(controls.begin(), controls.end(), focus) != controls.end() &&
           CanTakeFocus(focus);
}

void FocusRules::BecomeActive() {
    // A control that holds the focus keeps it; otherwise the first tab stop
    // that can take it gets it.
    if (ControlHoldsFocus()) {
        window_->focusWidget()->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    for (QWidget* stop : TabCycle()) {
        if (CanTakeFocus(stop)) {
            stop->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void FocusRules::BoxClosed() {
    // The window becomes active again as the box closes, before the game
    // goes on, whenever the window system gets round to telling.
    if (!window_->isVisible()) {
        return;
    }
    BecomeActive();
    activation_.BoxClosed();
    if (Platform().asksForActivation) {
        window_->activateWindow();
    }
}

void FocusRules::Activated() {
    // A box drawn inside the window keeps the focus while it is up.
    if (activation_.Activated() && !InsideMessageBox(window_->focusWidget())) {
        BecomeActive();
    }
}

void FocusRules::Deactivated() {
    activation_.Deactivated();
}

}  // namespace kenmei
