/*
 * Starts the manager before binding, because bindFromConfiguration reads the joystick count that
 * start sets; the manager owns the mapper handed back through the pointer.
 */
#include "input/input_startup.h"

#include <memory>

#include "input/input_mapper.h"

namespace pendulum::input {

int startInput(JoyStickManager& manager, KeyConfig& config, device::InputDevices* devices, InputMapper*& mapper) {
  const int result = manager.start(devices, kAxisRange, kAxisDeadZone);
  if (result != 0) return result;
  InputMapper& attached = manager.attach(std::make_unique<InputMapper>());
  config.loadUserKeys(kUserKeyPath);
  attached.bindFromConfiguration(config);
  mapper = &attached;
  return 0;
}

}  // namespace pendulum::input
