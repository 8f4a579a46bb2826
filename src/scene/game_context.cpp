/*
 * Runs one input step for each call and records its word and count; without a mapper, both stay
 * unchanged.
 */
#include "scene/game_context.h"

#include "scene/scene.h"

namespace pendulum {

Scene::Scene(GameContext& g) : game(g), world(g) {}

InputWord GameContext::readInput() {
  if (inputMapper == nullptr) return {};
  lastInput = input::inputStep(input, *inputMapper);
  ++inputSteps;
  return lastInput;
}

}  // namespace pendulum
