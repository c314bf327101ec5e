#pragma once

#include <functional>
#include "pictures/picture.h"

namespace kenmei {

class TFormMain;

// The program once its application object exists: registers the fonts and
// the icon, loads the pictures, builds the window, shows it and runs the
// message loop. Returns the exit code: 0 when the window has been closed, 1
// after an error during start-up outside the window's creation handler, which
// is shown in the error box first.
int RunProgram(const std::function<pictures::Picture()>& loadAtlas,
               const std::function<pictures::Picture()>& loadMap,
               const std::function<void(TFormMain&)>& beforeShow = {});

// The program from its entry point: makes the application object, handing Qt
// the program's name only (the program takes no command line), and runs the
// program on the built-in pictures. `beforeShow` is called with the window
// just before it is first shown, as in RunProgram.
int ProgramMain(int argc, char** argv, const std::function<void(TFormMain&)>& beforeShow = {});

}  // namespace kenmei
