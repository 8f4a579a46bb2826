#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <mutex>

#include "platform/input/joystick_axis.h"
#include "platform/input/sdl_keymap.h"
#include "platform/log.h"

namespace pendulum::device {

struct SdlInput::Shared {
  struct Joy {
    bool attached = true;
    std::int32_t x = 0, y = 0;  // raw SDL axis values
    std::array<std::uint8_t, kJoystickButtons> buttons{};
  };
  std::mutex mutex;
  KeyState keys{};
  std::vector<Joy> joys;
};

namespace {

class SdlKeyboard : public KeyboardDevice {
 public:
  explicit SdlKeyboard(std::shared_ptr<SdlInput::Shared> s) : shared_(std::move(s)) {}
  bool acquire() override { return true; }
  void unacquire() override {}
  bool readState(KeyState& out) override {
    std::lock_guard lock(shared_->mutex);
    out = shared_->keys;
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
    if (tenThousandths < 0 || tenThousandths > 10000) return false;
    deadZone_ = tenThousandths;
    return true;
  }
  bool acquire() override { return true; }
  void unacquire() override {}
  bool poll() override {
    std::lock_guard lock(shared_->mutex);
    if (index_ >= shared_->joys.size()) {
      current_ = {};
      current_.attached = false;
    } else {
      current_ = shared_->joys[index_];
    }
    return true;
  }
  bool readState(JoystickState& out) override {
    // A joystick that is gone reads as centred with nothing pressed.
    const std::int32_t x = current_.attached ? current_.x : 0;
    const std::int32_t y = current_.attached ? current_.y : 0;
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

SdlInput::SdlInput() : shared_(std::make_shared<Shared>()) {
  // DirectInput's background cooperation: joysticks keep reading while the window is not focused.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
    log::info(std::string("no joysticks: ") + SDL_GetError());
    return;
  }
  joystickSubsystem_ = true;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    SDL_Joystick* j = SDL_JoystickOpen(i);
    if (!j) {
      log::info("joystick " + std::to_string(i) + " cannot be opened: " + SDL_GetError());
      continue;
    }
    const char* name = SDL_JoystickName(j);
    log::info("joystick " + std::to_string(i) + ": " + (name ? name : "(no name)") + ", " +
              std::to_string(SDL_JoystickNumAxes(j)) + " axes, " + std::to_string(SDL_JoystickNumButtons(j)) +
              " buttons");
    joysticks_.push_back(j);
  }
  shared_->joys.resize(joysticks_.size());
  update();
}

SdlInput::~SdlInput() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->keys.fill(0);
    for (auto& j : shared_->joys) j.attached = false;
  }
  for (SDL_Joystick* j : joysticks_) SDL_JoystickClose(j);
  if (joystickSubsystem_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlInput::update() {
  int count = 0;
  const Uint8* sdlKeys = SDL_GetKeyboardState(&count);
  KeyState keys;
  mapKeyboardState(sdlKeys, count, keys);

  std::vector<Shared::Joy> joys(joysticks_.size());
  for (std::size_t i = 0; i < joysticks_.size(); ++i) {
    SDL_Joystick* j = joysticks_[i];
    Shared::Joy& s = joys[i];
    s.attached = SDL_JoystickGetAttached(j) == SDL_TRUE;
    if (!s.attached) continue;
    const int axes = SDL_JoystickNumAxes(j);
    s.x = axes > 0 ? SDL_JoystickGetAxis(j, 0) : 0;
    s.y = axes > 1 ? SDL_JoystickGetAxis(j, 1) : 0;
    const int buttons = std::min(SDL_JoystickNumButtons(j), kJoystickButtons);
    for (int b = 0; b < buttons; ++b) s.buttons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
  }

  std::lock_guard lock(shared_->mutex);
  shared_->keys = keys;
  shared_->joys = std::move(joys);
}

void SdlInput::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYDEVICEREMOVED:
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
  for (std::size_t i = 0; i < joysticks_.size(); ++i) out.push_back(std::make_unique<SdlJoystick>(shared_, i));
  return out;
}

}  // namespace pendulum::device
