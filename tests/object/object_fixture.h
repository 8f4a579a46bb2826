#pragma once
// Small worlds for the object tests: a scene set up like a stage (or an event scene) whose eight
// managers have pools and type tables, a player status and motion table of the test's own, and
// a record of the sounds objects play.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "motion/motion_table.h"
#include "object/object_manager.h"
#include "object/object_sound.h"
#include "scene/scene.h"
#include "stage/player_status.h"

namespace pendulum::testing {

inline std::vector<std::pair<std::int32_t, std::int32_t>>& playedSounds() {
  static std::vector<std::pair<std::int32_t, std::int32_t>> sounds;
  return sounds;
}

class ObjectWorld {
 public:
  enum class Kind { Stage, Event };

  explicit ObjectWorld(std::int32_t pool = 16, std::int32_t types = 256, Kind kind = Kind::Stage) {
    if (kind == Kind::Stage) scene.configure(600, 960, 480, 480, 600, 10000);
    else scene.configure(640, 480, 640, 480, 640, 480);
    for (int i = 0; i < kObjectCategoryCount; ++i) {
      const auto c = static_cast<ObjectCategory>(i);
      CObjectManager& m = scene.objectManager(c);
      m.owner = &scene;
      m.drawQueue = &scene.drawQueue;
      m.categoryWord = kind == Kind::Stage ? stageCategoryWord(c) : eventCategoryWord(c);
      m.InitializeList(pool);
      m.setPatternMax(types);
    }
    setPlayerStatus(&status);
    setMotionTable(&motions);
    playedSounds().clear();
    setObjectSoundSink([](std::int32_t n, std::int32_t loop) { playedSounds().emplace_back(n, loop); });
  }
  ~ObjectWorld() {
    setObjectSoundSink(nullptr);
    setMotionTable(nullptr);
    setPlayerStatus(nullptr);
  }
  ObjectWorld(const ObjectWorld&) = delete;
  ObjectWorld& operator=(const ObjectWorld&) = delete;

  CObjectManager& operator[](ObjectCategory c) { return scene.objectManager(c); }
  ObjectType& type(ObjectCategory c, std::int32_t t) { return *scene.objectManager(c).type(t); }

  // Creates an object and fails the test when the pool refuses it.
  CGameObject& create(ObjectCategory c, std::int32_t type, std::int32_t x, std::int32_t y, std::int32_t angle = 0) {
    const std::int32_t i = scene.objectManager(c).CreateObject(type, x, y, angle, 0);
    EXPECT_GE(i, 0) << "no room for type " << type;
    return *scene.objectManager(c).object(i < 0 ? 0 : i);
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
    for (const CGameObject& o : scene.objectManager(c))
      if (o.inUse && o.alive) out.emplace_back(o.typeNumber(), o.previousX >> 8, o.previousY >> 8);
    return out;
  }

  Scene scene;
  PlayerStatus status;
  MotionTable motions;
};

}  // namespace pendulum::testing
