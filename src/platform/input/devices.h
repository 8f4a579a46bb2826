#pragma once
// What the input manager needs from the machine: a keyboard giving the 256-byte key state indexed
// by DirectInput key codes, joysticks with two axes scaled to a chosen range and 32 buttons, and a
// provider that opens them. Backends: SDL (sdl_input.h) and headless (headless_input.h).
//
// The devices are read on the game thread only; a backend whose events arrive on another thread
// keeps its own lock between that thread and these reads.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/input/input_word.h"

namespace pendulum::device {

// A non-zero byte means the key is down (DirectInput reports 0x80).
using KeyState = std::array<std::uint8_t, 256>;

class KeyboardDevice {
 public:
  virtual ~KeyboardDevice() = default;
  virtual bool acquire() = 0;
  virtual void unacquire() = 0;
  // Copies the current key state; false (and `out` untouched) when the state cannot be read.
  virtual bool readState(KeyState& out) = 0;
};

inline constexpr int kJoystickButtons = 32;

// The part of DirectInput's standard joystick state the game reads.
struct JoystickState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::array<std::uint8_t, kJoystickButtons> buttons{};  // non-zero when pressed
};

class JoystickDevice {
 public:
  virtual ~JoystickDevice() = default;
  // The values reported for the X and Y axes run from `min` to `max` (0 to 65535 until set).
  virtual bool setAxisRange(std::int32_t min, std::int32_t max) = 0;
  // Dead zone of the X and Y axes around the centre, in 1/10000 of the range (100 is 1 %).
  virtual bool setDeadZone(std::int32_t tenThousandths) = 0;
  virtual bool acquire() = 0;
  virtual void unacquire() = 0;
  // Brings the device's state up to date for the next readState.
  virtual bool poll() = 0;
  // false (and `out` untouched) when the state cannot be read.
  virtual bool readState(JoystickState& out) = 0;
};

class InputDevices {
 public:
  virtual ~InputDevices() = default;
  // The system keyboard; nullptr when there is none.
  virtual std::unique_ptr<KeyboardDevice> createKeyboard() = 0;
  // Every attached joystick that could be opened, in enumeration order (oldest first). The
  // input manager numbers them from the last one: the newest joystick is joystick 1.
  virtual std::vector<std::unique_ptr<JoystickDevice>> openJoysticks() = 0;
  // Recorded input played back as it stands: when this gives a word for the current update, the
  // input step returns it instead of composing one from the devices.
  virtual std::optional<InputWord> recordedWord() { return std::nullopt; }
};

}  // namespace pendulum::device
