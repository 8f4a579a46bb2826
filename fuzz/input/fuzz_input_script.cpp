// A headless --input file on arbitrary bytes (replay or input script, told apart as the runner
// does); input that is accepted is played for a few hundred ticks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/input/headless_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pendulum::device;
  std::string error;
  auto devices = HeadlessInputDevices::fromFile(std::span<const std::uint8_t>(data, size),
                                                HeadlessInputDevices::FileKind::Auto, error);
  if (!devices) return 0;
  auto keyboard = devices->createKeyboard();
  auto joysticks = devices->openJoysticks();
  KeyState keys{};
  JoystickState joy{};
  for (std::uint64_t tick = 0; tick < 300; ++tick) {
    devices->setTick(tick);
    if (keyboard) keyboard->readState(keys);
    for (auto& j : joysticks) {
      j->poll();
      j->readState(joy);
    }
    devices->recordedWord();
  }
  return 0;
}
