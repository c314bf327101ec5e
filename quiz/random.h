#pragma once

#include <cstdint>
#include <random>

namespace kenmei {

// The time of day, in milliseconds since midnight, as the system clock gives it.
std::uint32_t MillisecondsOfDay();

// The game's pseudo-random generator. The program seeds it once, from the
// time of day to the millisecond; tests seed it with a fixed number.
class Random {
  public:
    Random() = default;
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    void Seed(std::uint32_t seed) { engine_.seed(seed); }
    // Seeds from `Clock`.
    void SeedFromClock();

    // The clock that SeedFromClock reads; tests put one of their own here to
    // see when, and how often, the game seeds.
    static inline std::uint32_t (*Clock)() = &MillisecondsOfDay;

    // A number from 0 to n - 1, each equally likely (n > 0).
    int Draw(int n);

  private:
    std::mt19937 engine_;
};

}  // namespace kenmei
