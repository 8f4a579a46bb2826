#pragma once
// A small world for running motion scripts: a scene whose eight pools hold 16 objects and 16
// types each, a motion table built from scripts given in the test, the camera centred on pixel
// (100, 100), a cleared motion buffer, the random generator seeded with 0, and the sounds played
// recorded instead of sent to the sound table.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "motion/motion_table.h"
#include "motion/motion_vm.h"
#include "motion/random.h"
#include "object/object_manager.h"
#include "object/object_sound.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "scene/scene.h"
#include "stage/player_status.h"
#include "support/game_fixture.h"

namespace pendulum::testing {

class MotionWorld {
 public:
  static constexpr std::int32_t kPool = 16;

  MotionWorld() {
    setMotionTable(&table_);
    scene.centerX = 100 * 256;
    scene.centerY = 100 * 256;
    for (int c = 0; c < kObjectCategoryCount; ++c) {
      CObjectManager& m = scene.objectManagers[static_cast<std::size_t>(c)];
      m.owner = &scene;
      m.categoryWord = stageCategoryWord(static_cast<ObjectCategory>(c));
      m.InitializeList(kPool);
      m.setPatternMax(kPool);
    }
    resource::subWeaponTable().clearMotionBuffer();
    randomGenerator().seed(0);
    playerStatus().playerObject = nullptr;
    playerStatus().specialMode = 0;
    sounds().clear();
    setObjectSoundSink(&recordSound);
  }
  ~MotionWorld() {
    setObjectSoundSink(nullptr);
    playerStatus().playerObject = nullptr;
    playerStatus().specialMode = 0;
    setMotionTable(nullptr);
  }
  MotionWorld(const MotionWorld&) = delete;
  MotionWorld& operator=(const MotionWorld&) = delete;

  // Compiles `script` (UTF-8 text) as the next motion number and returns that number.
  std::int16_t motion(const std::string& script) {
    const std::string path = "Motion\\m" + std::to_string(motions_.size()) + ".txt";
    folder.writeText(path, script);
    motions_.emplace_back();
    compileMotion(motions_.back(), path);
    table_.assign(motions_);
    return static_cast<std::int16_t>(motions_.size() - 1);
  }
  // Adds an already built motion (for cells no keyword produces).
  std::int16_t motion(Motion m) {
    motions_.push_back(std::move(m));
    table_.assign(motions_);
    return static_cast<std::int16_t>(motions_.size() - 1);
  }

  CObjectManager& manager(ObjectCategory c) { return scene.objectManager(c); }
  ObjectType& type(ObjectCategory c, std::int32_t t) { return *manager(c).type(t); }

  // Creates an object of type `t` of category `c` running `motionNumber` at pixel (x, y).
  CGameObject& spawn(std::int16_t motionNumber, ObjectCategory c = ObjectCategory::EC, std::int32_t x = 100,
                     std::int32_t y = 100, std::int32_t t = 1) {
    type(c, t).motionNumber = motionNumber;
    type(c, t).activityClass = 3;
    const std::int32_t index = manager(c).CreateObject(t, x, y, 0, 0);
    return *manager(c).object(index);
  }

  // Live objects of a category, in slot order.
  std::vector<CGameObject*> live(ObjectCategory c) {
    std::vector<CGameObject*> out;
    for (CGameObject& o : manager(c))
      if (o.inUse && o.alive) out.push_back(&o);
    return out;
  }

  static std::vector<std::pair<std::int32_t, std::int32_t>>& sounds() {
    static std::vector<std::pair<std::int32_t, std::int32_t>> played;
    return played;
  }

  TempGameFolder folder;
  Scene scene;

 private:
  static void recordSound(std::int32_t number, std::int32_t loop) { sounds().emplace_back(number, loop); }

  MotionTable table_;
  std::vector<Motion> motions_;
};

}  // namespace pendulum::testing
