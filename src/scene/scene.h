#pragma once
// The base of every scene: its camera, its flags, the scene beneath it when it was opened as an
// overlay, and the per-scene file names. Derived scenes override initialize, draw and update.
#include <array>
#include <cstdint>
#include <string>

#include "object/object_manager.h"
#include "resource/draw_queue.h"
#include "scene/scene_camera.h"

namespace pendulum {

class GameApp;
class BackBuffer;

class Scene : public SceneCamera {
 public:
  virtual ~Scene() = default;
  // Runs once, on the scene's first update, in place of that update.
  virtual int initialize() { return 0; }
  // Frees arrays of the derived class; never called by the manager.
  virtual int release() { return 0; }
  virtual void draw() {}
  virtual void update() {}

  GameApp* owner = nullptr;
  BackBuffer* drawTarget = nullptr;
  std::int32_t sceneNumber = 0;
  bool initialized = false;
  bool alive = true;
  bool visible = true;
  bool active = true;
  Scene* beneath = nullptr;
  std::int32_t tickCounter = 0;
  // One pool per object category, indexed by ObjectCategory (SC, SB, EC, EB, MO, IT, EF, EA).
  std::array<CObjectManager, kObjectCategoryCount> objectManagers;
  CObjectManager& objectManager(ObjectCategory c) { return objectManagers[static_cast<std::size_t>(c)]; }
  const CObjectManager& objectManager(ObjectCategory c) const {
    return objectManagers[static_cast<std::size_t>(c)];
  }
  // Object setting file of each category, in the order SC, SB, EC, EB, MO, IT, EF, EA.
  std::array<std::string, 8> objectFileNames;
  // Pictures queued while the scene draws; flushed into the back buffer in key order.
  DrawQueue drawQueue;
  std::int32_t nextSceneNumber = 0;
  std::string imageListFile;
  std::string soundListFile;
};

}  // namespace pendulum
