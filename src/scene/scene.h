#pragma once
// The base of every scene: its world (camera, object pools, draw queue), its flags, the scene
// beneath it when it was opened as an overlay, and the per-scene file names. Derived scenes
// override initialize, draw and update.
#include <cstdint>
#include <string>

#include "world/world.h"

namespace pendulum {

struct GameContext;
class BackBuffer;

class Scene {
 public:
  explicit Scene(GameContext& game);
  virtual ~Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  // Runs once, on the scene's first update, in place of that update.
  virtual int initialize() { return 0; }
  virtual void draw() {}
  virtual void update() {}

  // The tables, the scene manager and the input of the whole run.
  GameContext& game;
  World world;
  BackBuffer* drawTarget = nullptr;
  std::int32_t sceneNumber = 0;
  bool initialized = false;
  bool alive = true;
  bool visible = true;
  bool active = true;
  Scene* beneath = nullptr;
  std::int32_t tickCounter = 0;
  std::int32_t nextSceneNumber = 0;
  std::string imageListFile;
  std::string soundListFile;
};

}  // namespace pendulum
