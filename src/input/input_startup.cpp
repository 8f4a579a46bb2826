#include "input/input_startup.h"

#include <memory>

#include "input/input_mapper.h"

namespace pendulum::input {

int startInput(JoyStickManager& manager, KeyConfig& config, device::InputDevices* devices) {
  const int result = manager.start(devices, kAxisRange, kAxisDeadZone);
  if (result != 0) return result;
  setInputManager(&manager);
  InputMapper& mapper = manager.attach(std::make_unique<InputMapper>());
  setInputMapper(&mapper);
  setKeyConfig(&config);
  config.loadUserKeys(kUserKeyPath);
  mapper.bindFromConfiguration(config);
  return 0;
}

}  // namespace pendulum::input
