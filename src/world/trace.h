#pragma once
// One JSON line per tick describing the player status and every live object of a scene, for
// the --trace option: content authors read it to see why an object does what it does, tests
// and bug reports compare it. The format is described under "Tracing objects" in the README.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "world/object_manager.h"

namespace pendulum {

class PlayerStatus;

class TraceLineWriter {
 public:
  // The line for one tick, ending in '\n'. `managers` are a scene's eight managers indexed by
  // ObjectCategory; `stack` the numbers of the live scenes from the bottom (the "stack" key). The returned text stays valid until the next call; the buffer behind it is
  // kept, so once it has grown to a busy tick's size a line allocates nothing.
  std::string_view line(std::uint32_t tick, std::int32_t sceneNumber, const PlayerStatus& status,
                        std::span<const CObjectManager, kObjectCategoryCount> managers,
                        std::span<const std::int32_t> stack);

 private:
  std::string buffer_;
};

}  // namespace pendulum
