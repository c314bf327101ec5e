#pragma once

namespace kenmei {
class TFormMain;
}

namespace kenmei::bench {

// Puts the benchmark probe on the main window: the benchmark build of the
// program only. Call before the window is shown.
void ProbeMainWindow(TFormMain& form, int argc, char** argv);

}  // namespace kenmei::bench
