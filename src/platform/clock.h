#pragma once
// Millisecond clock and 1 ms sleeps behind an interface, so the frame pacer can run on a fake
// or virtual clock in tests and headless runs.
#include <cstdint>

namespace pendulum {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic clock; wraps at 32 bits.
  virtual std::uint32_t nowMs() = 0;
  virtual void sleepMs(std::uint32_t ms) = 0;
};

class SystemClock : public Clock {
 public:
  std::uint32_t nowMs() override;
  void sleepMs(std::uint32_t ms) override;
};

// Time moves only when someone sleeps or advances it: headless runs never wait.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t nowMs() override { return now_; }
  void sleepMs(std::uint32_t ms) override { now_ += ms; }
  void advance(std::uint32_t ms) { now_ += ms; }

 private:
  std::uint32_t now_;
};

}  // namespace pendulum
