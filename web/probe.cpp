// The program as the browser tests and benchmarks drive it: the player's
// program with the tests' hooks, set from the tests' page (probe.html) by
// its query string:
//   fault=NAME&at=N   the N-th time (1 when not given) the window runs the
//                     handler or operation NAME, it throws the timer's error,
//                     as a platform call inside that handler would;
//   ticks=1           each tick's time (ms since the page began) on the console.
#include <emscripten.h>
#include <emscripten/bind.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/texts.h"
#include "web/page.h"

namespace {

void SetProbe(const std::string& fault, int at, bool ticks) {
    std::printf("probe: fault %s at %d, ticks %d\n", fault.c_str(), at, ticks ? 1 : 0);
    std::fflush(stdout);
    kenmei::web::Window().FaultHook = [fault, at, ticks, seen = 0](std::string_view name) mutable {
        if (ticks && name == "TimerTenTimer") {
            std::printf("tick %.3f\n", emscripten_get_now());
            std::fflush(stdout);
        }
        if (!fault.empty() && name == fault && ++seen == at) {
            throw std::runtime_error(std::string(kenmei::texts::kTimerError));
        }
    };
}

}  // namespace

EMSCRIPTEN_BINDINGS(kenmei_probe) {
    emscripten::function("setProbe", &SetProbe);
}

int main() {
    return 0;
}
