#include "app/frame_pacer.h"

namespace pendulum {

void FramePacer::start() {
  startTime_ = clock_.nowMs();
  last_ = threadClock();
}

std::uint32_t FramePacer::threadClock() const { return clock_.nowMs() - startTime_; }

int FramePacer::pace() {
  // Tick numbers are unsigned; their difference is read as a signed count.
  auto ticksBetween = [](std::uint32_t t, std::uint32_t l) {
    return static_cast<std::int32_t>((t >> 4) - (l >> 4));
  };
  const std::uint32_t t0 = threadClock();
  std::uint32_t t;
  std::int32_t n;
  if (t0 % 16 >= 9) {
    // Late in the tick: one short sleep, then round up to the boundary if it has not passed.
    clock_.sleepMs(1);
    t = threadClock();
    if ((t >> 4) == (t0 >> 4)) t = t + 16 - (t % 16);
    n = ticksBetween(t, last_);
  } else {
    t = threadClock();
    n = ticksBetween(t, last_);
    while (n == 0) {
      clock_.sleepMs(1);
      t = threadClock();
      n = ticksBetween(t, last_);
    }
  }
  last_ = t;
  if (n > 0) return n < 3 ? n : 3;
  return 1;
}

}  // namespace pendulum
