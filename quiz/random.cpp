/*
 * Seeds and draws the game's pseudo-random numbers; the same seed repeats the same sequence.
 */
#include "quiz/random.h"

#include <chrono>

namespace kenmei {

std::uint32_t MillisecondsOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(now).count() %
                                      (24LL * 60 * 60 * 1000));
}

void Random::SeedFromClock() {
    Seed(Clock());
}

int Random::Draw(int n) {
    // Both bounds are inclusive: n = 47 gives 0 to 46.
    std::uniform_int_distribution<int> pick(0, n - 1);
    return pick(engine_);
}

}  // namespace kenmei
