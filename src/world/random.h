#pragma once
// The random generator of the motion scripts: MT19937 with the seeding routine of
// its original 1998 publication (a linear congruential fill of the state), so that a stage
// played with the same input draws the same numbers.
#include <cstdint>
#include <random>

namespace pendulum {

// One lives in the world context: seeded with 0 when the run starts and again at every stage start.
class RandomGenerator {
 public:
  RandomGenerator() { seed(0); }

  // Fills the state from s: each word takes the high halves of two successive values of
  // s := 69069 s + 1; the next draw regenerates the whole state.
  void seed(std::uint32_t s);
  std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

}  // namespace pendulum
