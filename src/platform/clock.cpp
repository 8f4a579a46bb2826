/*
 * Real-time clock over std::chrono; its origin is arbitrary, so only unsigned differences between
 * two readings mean anything.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace pendulum {

std::uint32_t SystemClock::nowMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::sleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace pendulum
