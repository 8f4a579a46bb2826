/*
 * Checks the text that the trace writer builds for one tick: a JSON line with the scene, the
 * player's state, the live objects and the scene stack. The test fills a few fields with distinct
 * values, compares the entire line, then empties the pools and writes again to see that the object
 * list comes out empty.
 */
#include "world/trace.h"

#include <gtest/gtest.h>

#include "world/object_fixture.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

using testing::ObjectWorld;
using testing::TempGameFolder;

TEST(Trace, OneLinePerTickWithThePlayerAndEveryLiveObject) {
  TempGameFolder g;
  ObjectWorld w(4);
  w.status.score = 1230;
  w.status.level = 2;
  w.status.slotLevel = {1, 2, 3, 0};
  w.status.fireBuffer = 7;
  CGameObject& effect = w.create(ObjectCategory::EF, 3, 10, -20, 64);
  // Velocity is printed raw, while positions are reduced to whole pixels.
  effect.velocityX = -256;
  effect.life = 9;
  effect.registers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12};
  effect.motionNumber = 5;
  effect.instructionPointer = 17;
  CGameObject& ended = w.create(ObjectCategory::EF, 3, 0, 0);
  // Kill without Reap leaves the slot in use, yet the ended object must not appear in the line.
  w[ObjectCategory::EF].Kill(ended.index);
  // Created last but printed first, because the line follows the order of the managers, not of
  // creation.
  CGameObject& shot = w.create(ObjectCategory::SB, 1, 300, 5000);
  shot.previousX = -1;  // pixel positions shift arithmetically: -1 is pixel -1

  TraceLineWriter writer;
  // A stage (1101) under its loading screen (9999): the stack from the bottom ends the line.
  const std::int32_t stack[] = {1101, 9999};
  // Copying into a string keeps this line apart from the buffer that the next call reuses.
  const std::string line(writer.line(42, 1001, w.status, w.world.objectManagers, stack));
  EXPECT_EQ(line,
            "{\"tick\":42,\"scene\":1001,\"player\":{\"score\":1230,\"level\":2,\"nextThreshold\":0,"
            "\"currentThreshold\":0,\"shotLevel\":0,\"powerCount\":0,\"slot\":0,\"slotLevel\":[1,2,3,0],"
            "\"slotStock\":[0,0,0,0],\"gauge\":0,\"comboTime\":0,\"comboCount\":0,\"specialMode\":0,\"charge\":0,"
            "\"continues\":0,\"character\":0,\"directionHold\":0,\"holds\":[0,0,0,0],\"buffers\":[7,0,0,0],"
            "\"inputLock\":0,\"steeringLock\":0,\"shotCooldown\":0,\"subWeaponCooldown\":0},\"objects\":["
            "{\"cat\":\"SB\",\"slot\":0,\"type\":1,\"x\":-1,\"y\":5000,\"vx\":0,\"vy\":0,\"angle\":0,\"life\":1,"
            "\"motion\":-1,\"ip\":0,\"r\":[0,0,0,0,0,0,0,0,0,0,0,0]},"
            "{\"cat\":\"EF\",\"slot\":0,\"type\":3,\"x\":10,\"y\":-20,\"vx\":-256,\"vy\":0,\"angle\":64,\"life\":9,"
            "\"motion\":5,\"ip\":17,\"r\":[1,2,3,4,5,6,7,8,9,10,11,-12]}],\"stack\":[1101,9999]}\n");

  // The writer's buffer is reused: an empty scene gives an empty object list.
  for (CObjectManager& m : w.world.objectManagers) m.InitializeList(0);
  const std::string empty(writer.line(43, -1, w.status, w.world.objectManagers, {}));
  EXPECT_NE(empty.find("{\"tick\":43,\"scene\":-1,"), std::string::npos);
  EXPECT_NE(empty.find("\"objects\":[],\"stack\":[]}\n"), std::string::npos);
}

}  // namespace
}  // namespace pendulum
