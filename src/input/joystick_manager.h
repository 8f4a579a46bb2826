#pragma once
// The input manager: the keyboard and the attached joysticks, polled once per update, and the
// input users (the InputMapper) that turn their states into the InputWord. One manager per process.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/input/devices.h"
#include "platform/input/input_word.h"

namespace pendulum::input {

class InputMapper;

// One attached joystick: its device and a 36-byte state, index 0 up, 1 down, 2 left, 3 right
// (1 or 0), then the 32 button bytes (non-zero when pressed). Joystick code c reads byte c.
struct JoystickDevice {
  static constexpr std::size_t kStateSize = 36;
  static constexpr std::size_t kFirstButton = 4;

  std::unique_ptr<device::JoystickDevice> device;
  bool lastReadOk = false;
  std::array<std::uint8_t, kStateSize> state{};
};

class JoyStickManager {
 public:
  static constexpr int kAlreadyStarted = -2;
  static constexpr int kNoInputSystem = -3;

  JoyStickManager();
  // Releases the devices and the input users and lets another manager start.
  ~JoyStickManager();
  JoyStickManager(const JoyStickManager&) = delete;
  JoyStickManager& operator=(const JoyStickManager&) = delete;

  // Opens the keyboard and every joystick of `devices` (not owned; must outlive the manager),
  // setting the joysticks' X and Y axes to -range ... +range with the dead zone given (1/10000 of
  // the range). 0 on success; -2 when a manager has already started in this process; -3 when there
  // is no input system (`devices` is null). Device failures are not reported.
  int start(device::InputDevices* devices, std::int32_t range, std::int32_t deadZone);

  // Reads the 256-byte keyboard state; a failed read keeps the previous state.
  void pollKeyboard();
  // Polls the joystick and reads its state: a direction is set only at full deflection (an axis
  // equal to -range or +range). A failed read keeps the previous state.
  void pollJoystick(JoystickDevice& joystick, std::int32_t range);
  // pollJoystick for every joystick with the range given at start.
  void pollJoysticks();

  const device::KeyState& keyState() const { return keyState_; }
  // Joystick n, counted from 1 in list order; nullptr when there is none.
  const JoystickDevice* joystick(std::size_t n) const;
  std::vector<JoystickDevice>& joysticks() { return joysticks_; }
  std::int32_t range() const { return range_; }
  std::int32_t deadZone() const { return deadZone_; }
  device::InputDevices* devices() const { return devices_; }

  // Takes ownership of an input user and points it at this manager.
  InputMapper& attach(std::unique_ptr<InputMapper> user);

  // Number of joysticks found by the last start (0 when none); the title enables its
  // key-assignment entry only when it is not 0.
  static std::uint16_t joystickCount();

 private:
  bool started_ = false;
  device::InputDevices* devices_ = nullptr;
  std::unique_ptr<device::KeyboardDevice> keyboard_;
  bool keyboardReadOk_ = false;
  device::KeyState keyState_{};
  std::vector<JoystickDevice> joysticks_;  // joystick 1 first
  std::vector<std::unique_ptr<InputMapper>> users_;
  std::int32_t range_ = 0;
  std::int32_t deadZone_ = 0;
};

// The per-update input step: poll the keyboard, poll every joystick, compose a fresh InputWord.
// When the devices play back recorded input, the recorded word for this update is returned as it
// stands and becomes the mapper's previous word.
InputWord inputStep(JoyStickManager& manager, InputMapper& mapper);


}  // namespace pendulum::input
