/*
 * Opens the devices, polls them into stored states and has the mapper make a word of those states.
 * inputStep polls before it composes, so the word shows the current update. The instance flag and
 * the joystick count belong to the process, not to the object, so the count can be read without a
 * manager.
 */
#include "input/joystick_manager.h"

#include <atomic>

#include "input/input_mapper.h"
#include "platform/log.h"

namespace pendulum::input {

namespace {
std::atomic<bool> g_instance{false};
std::atomic<std::uint16_t> g_joystickCount{0};
}  // namespace

JoyStickManager::JoyStickManager() = default;

JoyStickManager::~JoyStickManager() {
  for (JoystickDevice& j : joysticks_)
    if (j.device) j.device->unacquire();
  joysticks_.clear();
  if (keyboard_) keyboard_->unacquire();
  keyboard_.reset();
  users_.clear();
  // Only the manager that took the flag gives it back; one refused with kAlreadyStarted must not
  // free the running one's claim.
  if (started_) g_instance.store(false);
}

int JoyStickManager::start(device::InputDevices* devices, std::int32_t range, std::int32_t deadZone) {
  // The exchange tests and takes the flag in one step. It stays taken after kNoInputSystem too,
  // until this manager is destroyed.
  if (g_instance.exchange(true)) return kAlreadyStarted;
  started_ = true;
  g_joystickCount.store(0);
  if (!devices) return kNoInputSystem;
  devices_ = devices;
  range_ = range;
  deadZone_ = deadZone;

  keyboard_ = devices->createKeyboard();
  if (keyboard_) keyboard_->acquire();
  else log::info("no keyboard: the game has no keyboard input");

  // Each joystick goes to the front of the list, so the last one enumerated is joystick 1.
  auto found = devices->openJoysticks();
  std::vector<JoystickDevice> list;
  list.reserve(found.size());
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    // Empty entries are skipped so that they use up no joystick number.
    if (!*it) continue;
    device::JoystickDevice& d = **it;
    d.setAxisRange(-range, range);
    d.setDeadZone(deadZone);
    d.acquire();
    JoystickDevice j;
    j.device = std::move(*it);
    list.push_back(std::move(j));
  }
  joysticks_ = std::move(list);
  g_joystickCount.store(static_cast<std::uint16_t>(joysticks_.size()));
  log::info("input: " + std::to_string(joysticks_.size()) + " joystick(s)");
  return 0;
}

void JoyStickManager::pollKeyboard() {
  if (!keyboard_) return;
  device::KeyState fresh;
  keyboardReadOk_ = keyboard_->readState(fresh);
  if (keyboardReadOk_) keyState_ = fresh;
}

void JoyStickManager::pollJoystick(JoystickDevice& joystick, std::int32_t range) {
  if (!joystick.device) return;
  joystick.device->poll();
  device::JoystickState s;
  joystick.lastReadOk = joystick.device->readState(s);
  if (!joystick.lastReadOk) return;
  // With range 1000, y = -1000 sets up but -999 sets nothing. The axes are tested separately, so a
  // diagonal needs both at full deflection.
  joystick.state[0] = s.y == -range ? 1 : 0;
  joystick.state[1] = s.y == range ? 1 : 0;
  joystick.state[2] = s.x == -range ? 1 : 0;
  joystick.state[3] = s.x == range ? 1 : 0;
  for (std::size_t k = 0; k < s.buttons.size(); ++k) joystick.state[JoystickDevice::kFirstButton + k] = s.buttons[k];
}

void JoyStickManager::pollJoysticks() {
  for (JoystickDevice& j : joysticks_) pollJoystick(j, range_);
}

const JoystickDevice* JoyStickManager::joystick(std::size_t n) const {
  // Number 0 means the keyboard in a binding; refusing it also keeps n - 1 from wrapping round.
  if (n < 1 || n > joysticks_.size()) return nullptr;
  return &joysticks_[n - 1];
}

InputMapper& JoyStickManager::attach(std::unique_ptr<InputMapper> user) {
  user->setManager(this);
  users_.push_back(std::move(user));
  // The mapper lives on the heap, so this reference stays valid when users_ grows.
  return *users_.back();
}

std::uint16_t JoyStickManager::joystickCount() { return g_joystickCount.load(); }

InputWord inputStep(JoyStickManager& manager, InputMapper& mapper) {
  manager.pollKeyboard();
  manager.pollJoysticks();
  InputWord word;
  if (device::InputDevices* d = manager.devices()) {
    if (auto recorded = d->recordedWord()) {
      // If a composed word follows, its edges are then taken against the recorded held bits rather
      // than older live ones.
      mapper.setPrevious(recorded->held);
      return *recorded;
    }
  }
  mapper.compose(word);
  return word;
}

}  // namespace pendulum::input
