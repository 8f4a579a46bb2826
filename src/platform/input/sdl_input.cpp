/*
 * Carries keyboard and joystick states from SDL to the game's devices through one mutex-guarded
 * Shared block. The constructor opens the joysticks into slots_, and update() reads SDL into local
 * copies, then publishes them under the lock. handleEvent() adjusts the slots on a plug or unplug
 * before it calls update(). On the other side, the keyboard reads its latch directly, while a
 * joystick copies its entry in poll() and answers readState() from that copy. A slot's index ties
 * together its entry in joys, its button latch and its device.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/input/dik.h"
#include "platform/input/joystick_axis.h"
#include "platform/input/pad_mapping.h"
#include "platform/input/sdl_keymap.h"
#include "platform/input/tap_latch.h"
#include "platform/log.h"

namespace pendulum::device {

// Owned jointly by SdlInput and every device it hands out, so a device can outlive the SdlInput.
// Once devices exist, the other members are touched only with the mutex held.
struct SdlInput::Shared {
  struct Joy {
    bool attached = true;
    std::int32_t x = 0, y = 0;  // raw SDL axis values
    std::array<std::uint8_t, kJoystickButtons> buttons{};
  };
  std::mutex mutex;
  TapLatch<256> keys;  // a tap between two reads of the game still reads as one press
  std::vector<Joy> joys;
  std::vector<TapLatch<kJoystickButtons>> buttons;  // the same for each joystick's buttons
};

namespace {

class SdlKeyboard : public KeyboardDevice {
 public:
  explicit SdlKeyboard(std::shared_ptr<SdlInput::Shared> s) : shared_(std::move(s)) {}
  bool acquire() override { return true; }
  void unacquire() override {}
  bool readState(KeyState& out) override {
    std::lock_guard lock(shared_->mutex);
    out = shared_->keys.read();
    return true;
  }

 private:
  std::shared_ptr<SdlInput::Shared> shared_;
};

class SdlJoystick : public JoystickDevice {
 public:
  SdlJoystick(std::shared_ptr<SdlInput::Shared> s, std::size_t index) : shared_(std::move(s)), index_(index) {}
  bool setAxisRange(std::int32_t min, std::int32_t max) override {
    min_ = min;
    max_ = max;
    return true;
  }
  bool setDeadZone(std::int32_t tenThousandths) override {
    // A refused value leaves the previous dead zone in force.
    if (tenThousandths < 0 || tenThousandths > 10000) return false;
    deadZone_ = tenThousandths;
    return true;
  }
  bool acquire() override { return true; }
  void unacquire() override {}
  // Must run before readState() to bring in new input; until the next poll, repeated reads give
  // the same state.
  bool poll() override {
    std::lock_guard lock(shared_->mutex);
    if (index_ >= shared_->joys.size()) {
      current_ = {};
      current_.attached = false;
    } else {
      current_ = shared_->joys[index_];
      // The latched buttons replace the plain copy, which would miss a press released again before
      // this poll.
      if (index_ < shared_->buttons.size()) current_.buttons = shared_->buttons[index_].read();
    }
    return true;
  }
  bool readState(JoystickState& out) override {
    // A joystick that is gone reads as centred with nothing pressed.
    const std::int32_t x = current_.attached ? current_.x : 0;
    const std::int32_t y = current_.attached ? current_.y : 0;
    // A centred axis reads the middle of the range, not 0: with the initial range 0 to 65535 and
    // no dead zone, x = 0 gives 32768.
    out.x = scaleAxis(x, min_, max_, deadZone_);
    out.y = scaleAxis(y, min_, max_, deadZone_);
    if (current_.attached) out.buttons = current_.buttons;
    else out.buttons.fill(0);
    return true;
  }

 private:
  std::shared_ptr<SdlInput::Shared> shared_;
  std::size_t index_;
  SdlInput::Shared::Joy current_{};
  std::int32_t min_ = 0;
  std::int32_t max_ = 65535;
  std::int32_t deadZone_ = 0;
};

}  // namespace

// update() casts plain loop indices to SDL's enums and joystickFromPad reads the same places by
// PadButton and PadAxis, so the two orders must agree. A mismatch at these points stops the build.
static_assert(static_cast<int>(PadButton::South) == SDL_CONTROLLER_BUTTON_A &&
              static_cast<int>(PadButton::Start) == SDL_CONTROLLER_BUTTON_START &&
              static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
              kPadButtons == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1);
static_assert(static_cast<int>(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT &&
              kPadAxes == SDL_CONTROLLER_AXIS_MAX);

namespace {
constexpr std::uint8_t kScreenshotKey = DIK_F12;

// The player's own pad mappings, in SDL's gamecontrollerdb.txt format.
std::string playerMappingsFile() {
  // Only an absolute path counts; a relative or empty value falls through to HOME. A usable
  // XDG_CONFIG_HOME settles the choice even if no file exists there.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return std::string(xdg) + "/pendulum/gamecontrollerdb.txt";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + "/.config/pendulum/gamecontrollerdb.txt";
  return {};
}
}  // namespace

SdlInput::SdlInput() : shared_(std::make_shared<Shared>()) {
  // DirectInput's background cooperation: joysticks keep reading while the window is not focused.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // On failure slots_ stays empty and subsystem_ false, so the destructor has no subsystem to
  // quit; update() still publishes the keyboard.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::info(std::string("no joysticks: ") + SDL_GetError());
    return;
  }
  subsystem_ = true;
  // The mappings must be added before any device is opened, because open() picks the layer by
  // SDL_IsGameController, which answers from the mappings known at that moment.
  if (const std::string file = playerMappingsFile(); !file.empty() && access(file.c_str(), F_OK) == 0) {
    const int added = SDL_GameControllerAddMappingsFromFile(file.c_str());
    if (added < 0) std::fprintf(stderr, "pendulum: %s: %s (ignored)\n", file.c_str(), SDL_GetError());
    else log::info("pad mappings: " + std::to_string(added) + " from " + file);
  }
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    Slot slot;
    // A device that fails to open gets no slot and so no joystick number.
    if (open(i, slot)) slots_.push_back(slot);
  }
  shared_->joys.resize(slots_.size());
  update();
}

SdlInput::~SdlInput() {
  {
    // Devices are set to idle under the lock, which is released before the SDL handles are closed.
    std::lock_guard lock(shared_->mutex);
    shared_->keys.clear();
    for (auto& j : shared_->joys) j.attached = false;
    for (auto& b : shared_->buttons) b.clear();
  }
  for (Slot& slot : slots_) close(slot);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Tries the game-controller layer first and falls back to a plain joystick when that yields no
// handle. False leaves slot.joystick null, which is what marks a slot as free.
bool SdlInput::open(int deviceIndex, Slot& slot) {
  if (SDL_IsGameController(deviceIndex)) {
    slot.pad = SDL_GameControllerOpen(deviceIndex);
    if (slot.pad) slot.joystick = SDL_GameControllerGetJoystick(slot.pad);
  }
  if (!slot.joystick) slot.joystick = SDL_JoystickOpen(deviceIndex);
  if (!slot.joystick) {
    log::info("joystick " + std::to_string(deviceIndex) + " cannot be opened: " + SDL_GetError());
    return false;
  }
  // Device indices shift as joysticks come and go; the instance id stays with this connection, so
  // detach() can find the slot by it.
  slot.id = SDL_JoystickInstanceID(slot.joystick);
  const char* name = slot.pad ? SDL_GameControllerName(slot.pad) : SDL_JoystickName(slot.joystick);
  log::info("joystick " + std::to_string(deviceIndex) + ": " + (name ? name : "(no name)") +
            (slot.pad ? ", a pad with a known layout"
                      : ", " + std::to_string(SDL_JoystickNumAxes(slot.joystick)) + " axes, " +
                            std::to_string(SDL_JoystickNumButtons(slot.joystick)) + " buttons"));
  return true;
}

void SdlInput::close(Slot& slot) {
  if (slot.pad) SDL_GameControllerClose(slot.pad);  // closes its joystick too
  else if (slot.joystick) SDL_JoystickClose(slot.joystick);
  slot = Slot{};
}

void SdlInput::attach(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const Slot& slot : slots_)
    if (slot.joystick && slot.id == id) return;  // already open (the events of the devices found at start)
  // The free number the game counts first: joystick 1 is the last slot.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    // With two slots, the walk meets slots_[1] first, as joystick 1, then slots_[0], as joystick
    // 2.
    if (it->joystick) continue;
    if (open(deviceIndex, *it))
      log::info("joystick plugged in as the game's joystick " + std::to_string(it - slots_.rbegin() + 1));
    return;
  }
  log::info("joystick plugged in: no free joystick number, the game uses the joysticks it started with");
}

void SdlInput::detach(std::int32_t instanceId) {
  for (Slot& slot : slots_) {
    if (slot.joystick && slot.id == instanceId) {
      close(slot);
      log::info("joystick pulled out");
    }
  }
}

void SdlInput::update() {
  int count = 0;
  const Uint8* sdlKeys = SDL_GetKeyboardState(&count);
  KeyState keys;
  mapKeyboardState(sdlKeys, count, keys);
  keys[kScreenshotKey] = 0;  // the window's screenshot key

  // Starts from zeroed entries, so a slot without a joystick is published centred with nothing
  // pressed. All SDL calls are done before the lock is taken, which keeps the game thread's wait
  // short.
  std::vector<Shared::Joy> joys(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    Shared::Joy& s = joys[i];
    s.attached = slot.joystick && SDL_JoystickGetAttached(slot.joystick) == SDL_TRUE;
    if (!s.attached) continue;
    if (slot.pad) {
      PadState pad;
      for (std::size_t b = 0; b < kPadButtons; ++b)
        pad.buttons[b] = SDL_GameControllerGetButton(slot.pad, static_cast<SDL_GameControllerButton>(b)) != 0;
      for (std::size_t a = 0; a < kPadAxes; ++a)
        pad.axes[a] = SDL_GameControllerGetAxis(slot.pad, static_cast<SDL_GameControllerAxis>(a));
      const JoystickState mapped = joystickFromPad(pad);
      s.x = mapped.x;
      s.y = mapped.y;
      s.buttons = mapped.buttons;
      continue;
    }
    SDL_Joystick* j = slot.joystick;
    const int axes = SDL_JoystickNumAxes(j);
    s.x = axes > 0 ? SDL_JoystickGetAxis(j, 0) : 0;
    s.y = axes > 1 ? SDL_JoystickGetAxis(j, 1) : 0;
    // Buttons beyond kJoystickButtons are dropped; when the joystick has fewer, the rest stay 0.
    const int buttons = std::min(SDL_JoystickNumButtons(j), kJoystickButtons);
    for (int b = 0; b < buttons; ++b) s.buttons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
  }

  std::lock_guard lock(shared_->mutex);
  shared_->keys.publish(keys);
  // slots_ keeps its size after construction, so this grows the list only on the first call and
  // later calls keep each latch's state.
  shared_->buttons.resize(joys.size());
  for (std::size_t i = 0; i < joys.size(); ++i)
    shared_->buttons[i].publish(joys[i].attached ? joys[i].buttons : decltype(joys[i].buttons){});
  shared_->joys = std::move(joys);
}

void SdlInput::handleEvent(const SDL_Event& event) {
  // SDL's `which` is a device index for an added joystick but an instance id for a removed one,
  // hence the different parameters of attach() and detach().
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
      attach(event.jdevice.which);
      update();
      break;
    case SDL_JOYDEVICEREMOVED:
      detach(event.jdevice.which);
      update();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_WINDOWEVENT:
      update();
      break;
    default:
      break;
  }
}

std::unique_ptr<KeyboardDevice> SdlInput::createKeyboard() { return std::make_unique<SdlKeyboard>(shared_); }

std::vector<std::unique_ptr<JoystickDevice>> SdlInput::openJoysticks() {
  std::vector<std::unique_ptr<JoystickDevice>> out;
  // The device holds an index rather than an SDL handle, so a pad later plugged into the same slot
  // drives it without reopening.
  for (std::size_t i = 0; i < slots_.size(); ++i) out.push_back(std::make_unique<SdlJoystick>(shared_, i));
  return out;
}

}  // namespace pendulum::device
