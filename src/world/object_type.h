#pragma once
// One object type of a category, as its object file defines it. Creating an object copies these
// fields into the new object.
#include <array>
#include <cstdint>

namespace pendulum {

struct ObjectType {
  std::int16_t spriteNumber = -1;
  std::int16_t drawKey = 0;
  std::int16_t motionNumber = -1;
  std::array<std::int32_t, 8> initialRegisters{};  // R0-R7
  std::int16_t activityClass = 0;
  std::int16_t lifetime = -1;  // 0 or negative: unlimited
  std::int32_t maxLife = 1;
  std::int32_t life = 1;
  std::int16_t attack = 0, defense = 0, shock = 0, endurance = 0, recovery = 0, impact = 0, weight = 0,
               sputter = 0, gravity = 0, friction = 0, defeat = 0;
  std::int16_t hitClass = 0;
  std::array<std::int16_t, 16> reactionTable{};
  std::int16_t imageDirections = 1;
  std::int16_t solidSides = 0;
  std::int16_t shapeKind = 1;
  std::int16_t attractionRadius = 0;
  // Corners in pixels: left-top, right-top, right-bottom, left-bottom; only the first four count.
  std::array<std::int16_t, 8> cornerX{};
  std::array<std::int16_t, 8> cornerY{};
  std::int32_t score = 0;
  std::int16_t dropType = -1;
  std::int16_t vanishEffectType = -1;
  std::int16_t defeatEffectType = -1;
  std::uint8_t attracts = 0;
  std::uint8_t attractable = 0;
};

}  // namespace pendulum
