// The program as the browser tests and benchmarks drive it: the real program,
// with what they ask for in its environment (probe.html passes the page's
// query string, its names in capitals):
//   fault=NAME&at=N   the N-th time (1 when not given) the window runs the
//                     handler or operation NAME, it throws the timer's error,
//                     as a platform call inside that handler would;
//   ticks=1           each tick's time (ms since the page began) on the console.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "ui/formmain.h"
#include "ui/startup.h"
#include "ui/texts.h"

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string fault = Setting("FAULT");
    const int at = Setting("AT").empty() ? 1 : std::atoi(Setting("AT").c_str());
    const bool ticks = Setting("TICKS") == "1";
    std::printf("probe: fault %s at %d, ticks %d\n", fault.c_str(), at, ticks ? 1 : 0);
    std::fflush(stdout);
    return kenmei::ProgramMain(argc, argv, [=](kenmei::TFormMain& form) {
        form.FaultHook = [fault, at, ticks, seen = 0](std::string_view name) mutable {
            if (ticks && name == "TimerTenTimer") {
                std::printf("tick %.3f\n", emscripten_get_now());
                std::fflush(stdout);
            }
            if (!fault.empty() && name == fault && ++seen == at) {
                throw std::runtime_error(std::string(kenmei::texts::kTimerError));
            }
        };
    });
}
