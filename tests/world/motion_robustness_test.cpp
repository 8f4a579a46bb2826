// Scripts made of random cells with random operands, including register numbers, labels, buffer
// indices, motion and type numbers far outside their tables, run for many ticks in a full world.
// Under the sanitizer build any read or write outside a table, or any undefined arithmetic, fails.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "motion_world.h"

namespace pendulum {
namespace {

using testing::MotionWorld;

std::int32_t randomOperand(std::mt19937& rng) {
  static constexpr std::int32_t kEdges[] = {INT_MIN, INT_MIN + 1, -65536, -32769, -32768, -513, -129, -1, 0,
                                            1,       11,          12,     21,     22,     127,  128,  511,
                                            512,     32767,       32768,  65535,  65536,  INT_MAX};
  switch (rng() % 4) {
    case 0: return kEdges[rng() % std::size(kEdges)];
    case 1: return static_cast<std::int32_t>(rng());
    default: return static_cast<std::int32_t>(rng() % 40) - 8;
  }
}

// A code from the keyword table, a code no keyword produces, or garbage.
std::int32_t randomCode(std::mt19937& rng) {
  const auto keywords = motionKeywords();
  switch (rng() % 10) {
    case 0: return op::kJumpToCell;
    case 1: return static_cast<std::int32_t>(rng() % 2100) - 50;
    default: {
      std::int32_t code;
      do code = keywords[rng() % keywords.size()].code;
      while (code < 0);
      return code;
    }
  }
}

Motion randomMotion(std::mt19937& rng) {
  Motion m;
  m.capacity = static_cast<std::int32_t>(rng() % 24);
  if (rng() % 8 == 0) m.capacity = -static_cast<std::int32_t>(rng() % 5);
  const std::int32_t written = m.capacity > 0 ? m.capacity - static_cast<std::int32_t>(rng() % 2) : 0;
  for (std::int32_t i = 0; i < written; ++i) {
    Instruction cell;
    cell.code = rng() % 6 == 0 ? op::kStop : randomCode(rng);
    for (auto& a : cell.args) a = randomOperand(rng);
    m.cells.push_back(cell);
  }
  for (auto& l : m.labels) l = static_cast<std::int16_t>(static_cast<std::int32_t>(rng() % 30) - 3);
  return m;
}

TEST(MotionRobustness, RandomScriptsStayInsideTheirTables) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 8; ++round) {
    MotionWorld w;
    for (int i = 0; i < 12; ++i) w.motion(randomMotion(rng));
    // Every category runs random motions; some types name motions beyond the table.
    for (int c = 0; c < kObjectCategoryCount; ++c) {
      CObjectManager& m = w.world.objectManagers[static_cast<std::size_t>(c)];
      for (std::int32_t t = 0; t < MotionWorld::kPool; ++t) {
        m.type(t)->motionNumber = static_cast<std::int16_t>(static_cast<std::int32_t>(rng() % 16) - 2);
        m.type(t)->activityClass = static_cast<std::int16_t>(rng() % 5);
      }
    }
    CGameObject& player = w.spawn(0, ObjectCategory::SC);
    w.context.player.playerObject = &player;
    for (int i = 0; i < 6; ++i)
      w.manager(ObjectCategory::EC).CreateObject(static_cast<std::int32_t>(rng() % 16), 100, 100, 0, 0);

    for (int tick = 0; tick < 40; ++tick) {
      w.context.player.specialMode = static_cast<std::uint8_t>(tick & 1);
      for (CObjectManager& m : w.world.objectManagers) {
        m.UpdateVisibility();
        m.UpdateAll();
      }
      for (CObjectManager& m : w.world.objectManagers) {
        for (CGameObject& o : m) {
          if (!o.inUse || !o.alive) continue;
          if (rng() % 4 == 0) RunBlock(o, static_cast<int>(rng() % 26) - 2, randomOperand(rng), randomOperand(rng), randomOperand(rng));
          ASSERT_GE(o.angle, 0);
          ASSERT_LE(o.angle, 511);
        }
        m.EndTicks();
      }
      for (CObjectManager& m : w.world.objectManagers) m.KillDefeated();
      for (CObjectManager& m : w.world.objectManagers) m.Reap();
    }
  }
}

// A constructor that creates another object of its own type makes one nested run per object.
// In the largest pool the chain would overflow the stack long before the pool is full; nested
// runs beyond a fixed depth do not run, which ends the chain.
TEST(MotionRobustness, SelfReplicatingConstructorsEndBeforeTheStackRunsOut) {
  MotionWorld w;
  CObjectManager& ef = w.manager(ObjectCategory::EF);
  ef.InitializeList(32767);
  ef.setPatternMax(2);
  ef.type(1)->activityClass = 3;
  ef.type(1)->motionNumber = w.motion("#setcellmaxauto:;\n#stop:;\n#flagconstructor:;\n#createef:0,0,1,0,0;\n#stop:;\n");
  EXPECT_GE(ef.CreateObject(1, 100, 100, 0, 0), 0);
  std::int32_t live = 0;
  for (const CGameObject& o : ef) live += o.inUse && o.alive;
  EXPECT_GT(live, 1000);
  EXPECT_LT(live, 32767);
}

}  // namespace
}  // namespace pendulum
