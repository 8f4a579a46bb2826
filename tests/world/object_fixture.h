#pragma once
// Small worlds for the object tests: a world set up like a stage's (or an event scene's) whose
// eight managers have pools and type tables, a context of the test's own (player status, motion
// table, ...), and a probe of the sounds objects play.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/sound_probe.h"
#include "world/motion_table.h"
#include "world/object_manager.h"
#include "world/world.h"

namespace pendulum::testing {

class ObjectWorld {
 public:
  enum class Kind { Stage, Event };

  explicit ObjectWorld(std::int32_t pool = 16, std::int32_t types = 256, Kind kind = Kind::Stage) {
    if (kind == Kind::Stage) world.camera.configure(600, 960, 480, 480, 600, 10000);
    else world.camera.configure(640, 480, 640, 480, 640, 480);
    for (int i = 0; i < kObjectCategoryCount; ++i) {
      const auto c = static_cast<ObjectCategory>(i);
      CObjectManager& m = world.objectManager(c);
      m.categoryWord = kind == Kind::Stage ? stageCategoryWord(c) : eventCategoryWord(c);
      m.InitializeList(pool);
      m.setPatternMax(types);
    }
    sounds.install(context.sounds);
  }
  ObjectWorld(const ObjectWorld&) = delete;
  ObjectWorld& operator=(const ObjectWorld&) = delete;

  CObjectManager& operator[](ObjectCategory c) { return world.objectManager(c); }
  ObjectType& type(ObjectCategory c, std::int32_t t) { return *world.objectManager(c).type(t); }

  // Creates an object and fails the test when the pool refuses it.
  CGameObject& create(ObjectCategory c, std::int32_t type, std::int32_t x, std::int32_t y, std::int32_t angle = 0) {
    const std::int32_t i = world.objectManager(c).CreateObject(type, x, y, angle, 0);
    EXPECT_GE(i, 0) << "no room for type " << type;
    return *world.objectManager(c).object(i < 0 ? 0 : i);
  }

  // Compiles script texts into motions 0, 1, ... of this world's motion table.
  void setMotions(const std::vector<std::u16string>& scripts) {
    std::vector<Motion> compiled(scripts.size());
    for (std::size_t i = 0; i < scripts.size(); ++i) compileMotionText(compiled[i], "test.txt", scripts[i]);
    motions.assign(std::move(compiled));
  }

  // Live objects of a category as (type, pixel x, pixel y), in slot order.
  std::vector<std::tuple<int, int, int>> live(ObjectCategory c) {
    std::vector<std::tuple<int, int, int>> out;
    for (const CGameObject& o : world.objectManager(c))
      if (o.inUse && o.alive) out.emplace_back(o.typeNumber(), o.previousX >> 8, o.previousY >> 8);
    return out;
  }

  // Sounds played since the last call, as (number, loops).
  std::vector<std::pair<std::int32_t, std::int32_t>> playedSounds() {
    auto played = sounds.played(context.sounds);
    sounds.clear(context.sounds);
    return played;
  }

  SoundProbe sounds;
  WorldContext context{sounds.output};
  World world{context};
  PlayerStatus& status = context.player;
  MotionTable& motions = context.motions;
};

}  // namespace pendulum::testing
