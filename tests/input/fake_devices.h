/*
 * In-memory keyboard and joysticks for the input tests. FakeDevices holds the states by shared
 * pointer and hands out device objects over those same states. A test can therefore change keys or
 * buttons after the manager has opened the devices, and can still read the call log after the
 * manager has destroyed them.
 */
#pragma once
// Devices whose state the test sets directly, with a log of what the manager asked of them.
#include <memory>
#include <string>
#include <vector>

#include "platform/input/devices.h"

namespace pendulum::testing {

struct FakeKeyboardState {
  device::KeyState keys{};
  bool readFails = false;
  std::vector<std::string> calls;
};

class FakeKeyboard : public device::KeyboardDevice {
 public:
  explicit FakeKeyboard(std::shared_ptr<FakeKeyboardState> s) : s_(std::move(s)) {}
  bool acquire() override {
    s_->calls.push_back("acquire");
    return true;
  }
  void unacquire() override { s_->calls.push_back("unacquire"); }
  bool readState(device::KeyState& out) override {
    // Returns before touching `out`, so the caller's copy keeps what it held.
    // FailedReadsKeepTheLastState relies on this.
    if (s_->readFails) return false;
    out = s_->keys;
    return true;
  }

 private:
  std::shared_ptr<FakeKeyboardState> s_;
};

struct FakeJoystickState {
  device::JoystickState state;
  bool readFails = false;
  std::vector<std::string> calls;
};

class FakeJoystick : public device::JoystickDevice {
 public:
  explicit FakeJoystick(std::shared_ptr<FakeJoystickState> s) : s_(std::move(s)) {}
  bool setAxisRange(std::int32_t min, std::int32_t max) override {
    // The arguments go into the log text, e.g. "range -1000 1000", so one vector comparison checks
    // values and order together.
    s_->calls.push_back("range " + std::to_string(min) + " " + std::to_string(max));
    return true;
  }
  bool setDeadZone(std::int32_t z) override {
    s_->calls.push_back("deadzone " + std::to_string(z));
    return true;
  }
  bool acquire() override {
    s_->calls.push_back("acquire");
    return true;
  }
  void unacquire() override { s_->calls.push_back("unacquire"); }
  bool poll() override { return true; }
  bool readState(device::JoystickState& out) override {
    if (s_->readFails) return false;
    out = s_->state;
    return true;
  }

 private:
  std::shared_ptr<FakeJoystickState> s_;
};

// A keyboard and `joysticks` joysticks, enumerated in index order.
class FakeDevices : public device::InputDevices {
 public:
  explicit FakeDevices(int joysticks = 0, bool keyboard = true) : hasKeyboard_(keyboard) {
    for (int i = 0; i < joysticks; ++i) joys.push_back(std::make_shared<FakeJoystickState>());
  }
  std::unique_ptr<device::KeyboardDevice> createKeyboard() override {
    // No device is created, but the `keyboard` state still exists, so key() remains callable.
    if (!hasKeyboard_) return nullptr;
    return std::make_unique<FakeKeyboard>(keyboard);
  }
  std::vector<std::unique_ptr<device::JoystickDevice>> openJoysticks() override {
    std::vector<std::unique_ptr<device::JoystickDevice>> out;
    // A second call makes new device objects over the same states, which lets one FakeDevices
    // serve several managers in turn.
    for (auto& j : joys) out.push_back(std::make_unique<FakeJoystick>(j));
    return out;
  }

  void key(std::uint8_t code, bool down) { keyboard->keys[code] = down ? 0x80 : 0; }
  // Button b counted from 1, of the joystick enumerated at `index`.
  void button(std::size_t index, int b, bool down) {
    // `b` must be at least 1: button 13 sets buttons[12], while 0 would wrap round to a huge
    // index.
    joys[index]->state.buttons[static_cast<std::size_t>(b - 1)] = down ? 0x80 : 0;
  }

  std::shared_ptr<FakeKeyboardState> keyboard = std::make_shared<FakeKeyboardState>();
  std::vector<std::shared_ptr<FakeJoystickState>> joys;

 private:
  bool hasKeyboard_;
};

}  // namespace pendulum::testing
