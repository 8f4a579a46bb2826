#pragma once
// The world of one scene: the camera onto it, the eight object pools and the draw queue their
// objects draw into. A world's pools know it as their owner, so objects reach the camera, the
// other pools and the long-lived tables through it; the world knows nothing of scenes.
#include <array>
#include <string>

#include "resource/draw_queue.h"
#include "world/object_manager.h"
#include "world/scene_camera.h"
#include "world/world_context.h"

namespace pendulum {

class World {
 public:
  explicit World(WorldContext& context);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  CObjectManager& objectManager(ObjectCategory c) { return objectManagers[static_cast<std::size_t>(c)]; }
  const CObjectManager& objectManager(ObjectCategory c) const {
    return objectManagers[static_cast<std::size_t>(c)];
  }

  WorldContext& context;
  SceneCamera camera;
  // One pool per object category, indexed by ObjectCategory (SC, SB, EC, EB, MO, IT, EF, EA).
  std::array<CObjectManager, kObjectCategoryCount> objectManagers;
  // Object setting file of each category, in the order SC, SB, EC, EB, MO, IT, EF, EA.
  std::array<std::string, kObjectCategoryCount> objectFileNames;
  // Pictures queued while the scene draws; flushed into the back buffer in key order.
  DrawQueue drawQueue;
};

}  // namespace pendulum
