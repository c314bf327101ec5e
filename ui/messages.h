#pragma once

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

}  // namespace kenmei
