#include "menu/ending_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/menu_rig.h"
#include "scene/game_context.h"

namespace pendulum {
namespace {

using testing::EventRig;
using testing::runTo;

// The ending started alone: update k runs with script tick k and finds the counter at k - 1, which
// must be above 30 for input: a decision released in update 32 is the first that counts.
TEST(Ending, TheDecisionFadesTheMusicAndTheTitleFollowsAtLeaveTick125) {
  struct Case {
    const char* name;
    std::string script;
    std::uint64_t leaveAt;  // 0: never before update 400
  } cases[] = {
      {"released at the first tick with input", "31 press Z\n", 32},  // released in update 32
      {"released in update 31", "30 press Z\n", 0},
      {"held down: nothing until released", "40 down Z\n100 up Z\n", 100},
      {"function 2 is no decision", "40 press X\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventRig rig;
    testing::writeMenuGame(rig.game);
    rig.start(0, c.script);
    PlayerStatus& status = rig.app().context().player;
    status.score = 12345;
    status.continues = 0;
    rig.frame();
    auto* ending = dynamic_cast<ExpEndScene*>(rig.scenes().current());
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(status.score, 0) << "a new game";
    EXPECT_EQ(status.continues, 3);
    if (c.leaveAt == 0) {
      runTo(rig, 400);
      EXPECT_FALSE(ending->leaving);
      EXPECT_EQ(rig.scenes().current(), ending);
      continue;
    }
    runTo(rig, c.leaveAt);
    EXPECT_FALSE(ending->leaving);
    rig.frame();
    EXPECT_TRUE(ending->leaving);
    runTo(rig, c.leaveAt + 50);
    EXPECT_NEAR(ending->musicVolume, 0.0f, 1e-5) << "silent after 50 leave ticks";
    runTo(rig, c.leaveAt + 60);
    bool fade = false;
    for (const auto& o : rig.liveEffects()) fade = fade || (o[1] == 3 && o[2] == 320 && o[3] == 240);
    EXPECT_FALSE(fade);
    rig.frame();
    for (const auto& o : rig.liveEffects()) fade = fade || (o[1] == 3 && o[2] == 320 && o[3] == 240);
    EXPECT_TRUE(fade) << "leave tick 60";
    runTo(rig, c.leaveAt + 125);
    EXPECT_EQ(rig.scenes().current(), ending);
    rig.frame();
    EXPECT_EQ(rig.scenes().currentNumber(), 9000);
  }
}

}  // namespace
}  // namespace pendulum
