#pragma once
// A small world for running motion scripts: a world whose eight pools hold 16 objects and 16
// types each, a context of its own with a motion table built from scripts given in the test, the
// camera centred on pixel (100, 100), a cleared motion buffer, the random generator seeded with 0,
// and a probe of the sounds played.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/game_fixture.h"
#include "support/sound_probe.h"
#include "world/motion_table.h"
#include "world/motion_vm.h"
#include "world/object_manager.h"
#include "world/world.h"

namespace pendulum::testing {

class MotionWorld {
 public:
  static constexpr std::int32_t kPool = 16;

  MotionWorld() {
    world.camera.centerX = 100 * 256;
    world.camera.centerY = 100 * 256;
    for (int c = 0; c < kObjectCategoryCount; ++c) {
      CObjectManager& m = world.objectManagers[static_cast<std::size_t>(c)];
      m.categoryWord = stageCategoryWord(static_cast<ObjectCategory>(c));
      m.InitializeList(kPool);
      m.setPatternMax(kPool);
    }
    probe.install(context.sounds);
  }
  MotionWorld(const MotionWorld&) = delete;
  MotionWorld& operator=(const MotionWorld&) = delete;

  // Compiles `script` (UTF-8 text) as the next motion number and returns that number.
  std::int16_t motion(const std::string& script) {
    const std::string path = "Motion\\m" + std::to_string(motions_.size()) + ".txt";
    folder.writeText(path, script);
    motions_.emplace_back();
    compileMotion(motions_.back(), path);
    context.motions.assign(motions_);
    return static_cast<std::int16_t>(motions_.size() - 1);
  }
  // Adds an already built motion (for cells no keyword produces).
  std::int16_t motion(Motion m) {
    motions_.push_back(std::move(m));
    context.motions.assign(motions_);
    return static_cast<std::int16_t>(motions_.size() - 1);
  }

  CObjectManager& manager(ObjectCategory c) { return world.objectManager(c); }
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

  // Sounds played so far, as (number, loops), in number order.
  std::vector<std::pair<std::int32_t, std::int32_t>> sounds() { return probe.played(context.sounds); }

  TempGameFolder folder;
  testing::SoundProbe probe;
  WorldContext context{probe.output};
  World world{context};

 private:
  std::vector<Motion> motions_;
};

}  // namespace pendulum::testing
