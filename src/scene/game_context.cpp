#include "scene/game_context.h"

#include "scene/scene.h"

namespace pendulum {

Scene::Scene(GameContext& g) : game(g), world(g) {}

InputWord GameContext::readInput() {
  if (inputMapper == nullptr) return {};
  return input::inputStep(input, *inputMapper);
}

}  // namespace pendulum
