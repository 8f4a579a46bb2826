#pragma once
// Everything long-lived that scenes use, owned once by the application: the world's tables and
// the player status, the input manager with its mapper and the key configuration, and the scene
// manager. Scenes reach it through Scene::game, objects the tables through their world.
#include "input/joystick_manager.h"
#include "input/key_config.h"
#include "platform/input/input_word.h"
#include "scene/scene_manager.h"
#include "world/world_context.h"

namespace pendulum {

struct GameContext : WorldContext {
  GameContext() = default;

  // The per-update input step (poll the keyboard and joysticks, compose the InputWord); an empty
  // word until the input has been started.
  InputWord readInput();
  // The word the last input step composed, and how many steps have run (for recording a run).
  InputWord lastInput;
  std::uint64_t inputSteps = 0;

  input::JoyStickManager input;
  input::InputMapper* inputMapper = nullptr;  // attached to `input` when the input starts
  input::KeyConfig keyConfig;
  // Declared last: scenes go before the tables and the input they use.
  SceneManager scenes{*this};
};

}  // namespace pendulum
