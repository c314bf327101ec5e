#pragma once

#include <QString>

namespace kenmei {

// Holds Qt's messages while the application object connects to the window
// system. Should that fail, the program prints one line on standard error and
// ends with exit code 1, where Qt would abort.
class StartupMessages {
  protected:
    StartupMessages();
    // Start-up went through: passes on what was held and gives Qt its own
    // message handler back, less the one message of the platform plugin that
    // says nothing (IsIdlePlatformMessage).
    void Release();
};

// Whether a message of the platform plugin is one that says nothing to the
// player and is left off standard error. Only one is: as a box closes on
// Wayland, the compositor's text input leaves the box's surface after Qt has
// destroyed it, and Qt 6.8 warns that it left "surface 0x0" (mutter 48, once
// per box).
bool IsIdlePlatformMessage(const char* category, const QString& text);

}  // namespace kenmei
