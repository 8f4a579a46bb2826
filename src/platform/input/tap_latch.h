#pragma once
// Keeps short presses for the game. The game reads its devices once per update; a key pressed and
// let go between two reads (a very short tap, or a stall of the machine) would never be seen down.
// A latch remembers every key that went down after the last read: the next read sees it down even
// when it is up again, and the read after that sees it up. Keys held across reads read exactly as
// they are, and a key let go before a read reads up at once.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pendulum::device {

template <std::size_t N>
class TapLatch {
 public:
  using State = std::array<std::uint8_t, N>;

  // A new state of the keys (non-zero: down).
  void publish(const State& now) {
    for (std::size_t i = 0; i < N; ++i)
      if (now[i] && !current_[i]) pressed_[i] = now[i];
    current_ = now;
  }
  // The keys as the game sees them: down now, or pressed since the last read. Forgets the presses.
  State read() {
    State out = current_;
    for (std::size_t i = 0; i < N; ++i)
      if (!out[i]) out[i] = pressed_[i];
    pressed_.fill(0);
    return out;
  }
  // Every key up, no press kept.
  void clear() {
    current_.fill(0);
    pressed_.fill(0);
  }

 private:
  State current_{};
  State pressed_{};
};

}  // namespace pendulum::device
