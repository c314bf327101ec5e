#pragma once

namespace kenmei {

// When the window applies its activation rule (a control that holds the focus
// keeps it; with none, the first tab stop gets it).
//
// The rule is applied at once when a message box over the window closes. What
// the window system says afterwards changes nothing until the player uses the
// window again: its report of that activation may come at once, seconds
// later, twice, after a deactivation or never, and window managers answer the
// program's own request for activation with a deactivation and another
// activation. Once the player has used the window, an activation is the player
// coming back to it from elsewhere and applies the rule.
class ActivationRule {
  public:
    // A message box over the window has closed; the caller applies the rule.
    void BoxClosed() { settling_ = true; }

    // The window system reports the window active. True when the rule is to
    // be applied now.
    bool Activated() {
        if (active_) {
            return false;  // said twice
        }
        active_ = true;
        return !settling_;
    }

    // The window system reports the window inactive.
    void Deactivated() { active_ = false; }

    // The player clicked in the window or moved the focus with the keyboard.
    void Used() { settling_ = false; }

  private:
    bool active_ = false;
    bool settling_ = false;
};

}  // namespace kenmei
