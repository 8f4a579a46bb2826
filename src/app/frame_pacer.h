#pragma once
// Fixed logical clock of one update per 16 ms tick. After each presented frame the pacer says
// how many updates to run: it waits for the next tick boundary when the machine is fast and
// catches up by at most three updates when it is slow.
#include <cstdint>

#include "platform/clock.h"

namespace pendulum {

class FramePacer {
 public:
  explicit FramePacer(Clock& clock) : clock_(clock) {}

  // Marks the start of the game thread (the thread clock's zero) and sets the last tick time.
  void start();
  // Milliseconds since start(), unsigned 32-bit.
  std::uint32_t threadClock() const;
  // Number of updates to run, 1 to 3.
  int pace();

  std::uint32_t lastTickTime() const { return last_; }
  void setLastTickTime(std::uint32_t t) { last_ = t; }

 private:
  Clock& clock_;
  std::uint32_t startTime_ = 0;
  std::uint32_t last_ = 0;
};

}  // namespace pendulum
