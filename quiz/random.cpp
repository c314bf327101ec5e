#include "quiz/random.h"

#include <chrono>

namespace kenmei {

void Random::SeedFromClock() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto msOfDay = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
    Seed(static_cast<std::uint32_t>(msOfDay));
}

int Random::Draw(int n) {
    std::uniform_int_distribution<int> pick(0, n - 1);
    return pick(engine_);
}

}  // namespace kenmei
