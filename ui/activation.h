#pragma once

namespace kenmei {

// When the window applies its activation rule (a control that holds the focus
// keeps it; with none, the first tab stop gets it).
//
// The rule is applied at once when a message box over the window closes. The
// window system's own report of that activation may come at once, seconds
// later, after a deactivation, or never; it changes nothing. Any later
// activation, after the window had been active or had been used, is the user
// coming back to the window and applies the rule.
class ActivationRule {
  public:
    // A message box over the window has closed; the caller applies the rule.
    void BoxClosed() { awaitingReport_ = true; }

    // The window system reports the window active. True when the rule is to
    // be applied now.
    bool Activated() {
        if (active_) {
            return false;  // said twice
        }
        active_ = true;
        if (awaitingReport_) {
            awaitingReport_ = false;
            return false;
        }
        return true;
    }

    // The window system reports the window inactive.
    void Deactivated() { active_ = false; }

    // A key or a mouse button was pressed in the window: it is in use, so a
    // report still awaited from a box that closed is no longer expected.
    void Used() { awaitingReport_ = false; }

  private:
    bool active_ = false;
    bool awaitingReport_ = false;
};

}  // namespace kenmei
