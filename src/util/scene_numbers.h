#pragma once
// The scene numbers the engine itself names: the title, where the game starts and returns to,
// and -1, the number that ends the game.
#include <cstdint>

namespace pendulum {

inline constexpr std::int32_t kTitleScene = 9000;
inline constexpr std::int32_t kNoScene = -1;

}  // namespace pendulum
