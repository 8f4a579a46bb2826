/*
 * Ties each object pool to its world and that world's draw queue.
 */
#include "world/world.h"

namespace pendulum {

World::World(WorldContext& ctx) : context(ctx), drawQueue(ctx.images) {
  for (CObjectManager& m : objectManagers) {
    m.owner = this;
    m.drawQueue = &drawQueue;
  }
}

}  // namespace pendulum
