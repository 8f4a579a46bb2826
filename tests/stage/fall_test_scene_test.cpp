// The fall-test scene on fixture game folders: the spawn at full power, the falling start, the
// shift of the world around the player, the three object streams, the boss chain, the clear.
#include "stage/fall_test_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "scene/game_context.h"
#include "stage/stage_rig.h"
#include "world/game_object.h"
#include "world/random.h"

namespace pendulum {
namespace {

using testing::EventRig;

constexpr auto SC = ObjectCategory::SC, EF = ObjectCategory::EF, EC = ObjectCategory::EC;

// "DataB\FallTest.txt" with the given bosses, and the object files. EF types 244, 245 and 247 (the
// streams) last 30 ticks; boss types 1 and 2 of EC have 1000 life and no contact rectangle.
struct FallGame {
  // The first number is the object type and the second the image shown for that boss, so
  // "2,61,0,0" is a type 2 boss displayed with image 61.
  std::vector<std::string> bosses;  // the arguments of each addboss
  std::string extraSettings;
  std::int32_t nextScene = 1102;

  void write(testing::TempGameFolder& g) const {
    std::string s = "#setnextscene:" + std::to_string(nextScene) +
                    ";\r\n#setimageload:DataB\\img.txt;\r\n#setsoundload:DataB\\snd.txt;\r\n";
    g.writeText("DataB\\img.txt", "");
    g.writeText("DataB\\snd.txt", "");
    // Each pass adds one settings line that names an object file; "ec" gives
    // "#setobjm_ec:Object\ec.txt;". The same eight names must be written as files below.
    for (const char* c : {"ec", "eb", "sc", "sb", "mo", "ef", "it", "ea"})
      s += std::string("#setobjm_") + c + ":Object\\" + c + ".txt;\r\n";
    for (const std::string& b : bosses) s += "#addboss:" + b + ";\r\n";
    g.writeText("DataB\\FallTest.txt", s + extraSettings);
    g.writeText("Object\\sc.txt", testing::objectFile(4, 4));
    g.writeText("Object\\sb.txt", testing::objectFile(16, 256));
    // Both boss types get the same 1000 life, which the tests read back as maxLife in the boss
    // records.
    g.writeText("Object\\ec.txt", testing::objectFile(16, 64,
                                                      "#setparam:1,0,1000,1000;\r\n#setshape:1,1,0,0;\r\n"
                                                      "#setparam:2,0,1000,1000;\r\n#setshape:2,1,0,0;\r\n"));
    g.writeText("Object\\eb.txt", testing::objectFile(16, 16));
    g.writeText("Object\\mo.txt", testing::objectFile(64, 64));
    g.writeText("Object\\ef.txt", testing::objectFile(400, 256,
                                                      "#setparam:244,30,1,1;\r\n#setparam:245,30,1,1;\r\n#setparam:247,30,1,1;\r\n"));
    g.writeText("Object\\it.txt", testing::objectFile(16, 16));
    g.writeText("Object\\ea.txt", testing::objectFile(4, 4));
  }
};

FallTestScene* startFall(EventRig& rig, const FallGame& game, std::int32_t number = 1) {
  game.write(rig.game);
  return testing::startScene<FallTestScene>(rig, number);
}

// A copy of one object's state, taken so that later frames cannot change it. Positions are in
// whole pixels, while vx and vy stay in 1/256 pixel units.
struct Live {
  int slot, type, x, y, vx, vy, age;
};
// Skips slots that are in use but no longer alive, such as a defeated boss that keeps its slot.
// The shift by 8 drops the 1/256 fraction and rounds down, for negative positions too.
std::vector<Live> live(Scene& s, ObjectCategory c) {
  std::vector<Live> out;
  for (const CGameObject& o : s.world.objectManager(c))
    if (o.inUse && o.alive)
      out.push_back({o.index, o.typeNumber(), o.previousX >> 8, o.previousY >> 8, o.velocityX, o.velocityY, o.age});
  return out;
}

// Valid only once boss i has been created: until then its record holds index -1, as the second
// boss's does at the start.
CGameObject* bossObject(FallTestScene& s, int i) {
  return s.world.objectManager(EC).object(s.boss.records[static_cast<std::size_t>(i)].index);
}

// The condition is tested before each frame, so on return the frame that handles the awaited value
// has not run yet, and the caller's next rig.frame() is the one under test. Reaching the limit
// ends the loop silently, so callers check the state afterwards.
void runWhile(EventRig& rig, Scene* s, const std::function<bool()>& busy, int limit = 5000) {
  for (int i = 0; i < limit && busy() && rig.scenes().current() == s; ++i) rig.frame();
}

TEST(FallTest, SpawnsCharacterTwoAtFullPowerAndStartsFalling) {
  // Both scene numbers must give the same start.
  for (std::int32_t number : {1, 3201}) {
    SCOPED_TRACE(number);
    EventRig rig;
    FallGame game;
    game.bosses = {"1,60,250,600", "2,61,0,0"};
    FallTestScene* s = startFall(rig, game, number);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rig.updates(), 2u) << "no loading screen: the initialisation, then tick 0";
    EXPECT_TRUE(rig.dialogTexts().empty());
    const PlayerStatus& ps = rig.app().context().player;
    EXPECT_EQ(ps.characterNumber, 2);
    EXPECT_EQ(ps.shotLevel, 3);
    EXPECT_EQ(ps.powerCount, 9);
    EXPECT_EQ(ps.slotLevel, (std::array<std::int32_t, 4>{1, 1, 0, 0}));
    EXPECT_EQ(ps.slotStock, (std::array<std::int32_t, 4>{1, 1, 0, 0}));
    const CGameObject* p = s->playerObject();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->typeNumber(), 2);
    // In 1/256 pixel units: 8000 is 31.25 pixels per tick downward.
    EXPECT_EQ(p->velocityY, 8000);
    EXPECT_EQ(p->angle, 384);
    EXPECT_EQ(s->cameraDivisor, 3);
    EXPECT_EQ(s->playTimerStart, 350);
    EXPECT_EQ(s->world.camera.worldWidth, 600 * 256);
    EXPECT_EQ(s->world.camera.worldHeight, 10000 * 256);
    // The effects: the launch effect relative to the spawn point, no fixed effect at (300, 300).
    bool launch = false, fixed = false;
    for (const Live& o : live(*s, EF)) {
      // The spawn point is (300, 200), so (380, -100) lies 80 pixels to the right of it and 300
      // above.
      launch |= o.type == 8 && o.x == 380 && o.y == -100;
      fixed |= o.type == 4 && o.x == 300 && o.y == 300;
    }
    EXPECT_TRUE(launch);
    EXPECT_FALSE(fixed);
    // Only the first boss, retained.
    EXPECT_EQ(s->boss.count, 2);
    ASSERT_NE(bossObject(*s, 0), nullptr);
    EXPECT_EQ(bossObject(*s, 0)->retained, 1);
    EXPECT_EQ(s->boss.records[0].maxLife, 1000);
    // Index -1 marks a boss that is listed but not yet created; count already includes it.
    EXPECT_EQ(s->boss.records[1].index, -1);
    int bosses = 0;
    for (const Live& o : live(*s, EC)) bosses += o.type == 1 || o.type == 2;
    EXPECT_EQ(bosses, 1);
    EXPECT_FALSE(s->controlEnabled);
    // Stops with ticks 0 to 19 done and tick 20 still to run, so the next frame is the first with
    // control.
    testing::runUntil(rig, s, 20);
    EXPECT_FALSE(s->controlEnabled);
    rig.frame();
    EXPECT_TRUE(s->controlEnabled) << "control at tick 20";
  }
}

// The scene cancels the fall by moving the world: each tick everything shifts by minus the
// player's speed, so the player's own height is constant while the boss rises.
TEST(FallTest, ThePlayerKeepsItsHeightWhateverItsFallSpeed) {
  for (std::int16_t speed : {0, 2000, 5000, 8000, 12000}) {
    SCOPED_TRACE(speed);
    EventRig rig;
    FallGame game;
    game.bosses = {"1,60,250,600"};
    FallTestScene* s = startFall(rig, game);
    ASSERT_NE(s, nullptr);
    CGameObject* p = s->playerObject();
    // Set before control begins; the checks at tick 20 and later rely on this speed staying in
    // force.
    p->velocityY = speed;
    const CGameObject* b = bossObject(*s, 0);
    testing::runUntil(rig, s, 20);
    const std::int32_t y = p->previousY;
    const std::int32_t bossY = b->previousY;
    for (std::uint32_t t = 20; t < 120; ++t) {
      rig.frame();
      ASSERT_EQ(p->previousY, y) << "tick " << t;
      ASSERT_EQ(s->lastShift, -speed) << "tick " << t;
      // At t = 20 one shift has happened since bossY was read, hence t - 19. At speed 2000 the
      // boss is 2000 units higher after tick 20 and 200000 higher after tick 119.
      ASSERT_EQ(b->previousY, bossY - static_cast<std::int32_t>(t - 19) * speed) << "the world streams upward";
    }
    // The camera (divisor 3) has caught up with the player: its height on screen stays put.
    const std::int32_t screen = p->previousY - s->world.camera.centerY;
    for (int i = 0; i < 20; ++i) {
      rig.frame();
      ASSERT_EQ(p->previousY - s->world.camera.centerY, screen);
    }
  }
}

// The cases sit on both sides of each limit. A limit belongs to the slower class: -3800 is still
// class 1 and -3801 is class 2. Zero and downward shifts are class 1, and class 4 has no lower
// end.
TEST(FallTest, SpeedClassesOfTheShift) {
  struct Case {
    std::int32_t d, cls;
  } cases[] = {{0, 1},     {5000, 1},  {-3800, 1}, {-3801, 2}, {-4200, 2},
               {-4201, 3}, {-4600, 3}, {-4601, 4}, {-5000, 4}, {-20000, 4}};
  for (const Case& c : cases) EXPECT_EQ(FallTestScene::speedClass(c.d), c.cls) << c.d;
}

// What the streams create, computed from the random generator as the scene draws from it (the
// fixture has no other user of it after the stage start).
struct Expected {
  std::uint32_t tick;
  int type, x, y, vy;
  // Compares all five fields, so sorting puts equal sets of objects into the same sequence and the
  // two vectors can be compared element by element.
  bool operator<(const Expected& o) const {
    return std::tie(tick, type, x, y, vy) < std::tie(o.tick, o.type, o.x, o.y, o.vy);
  }
  bool operator==(const Expected&) const = default;
};

// Player speeds 5000, 4500, 4000 and 3000 give shifts in classes 4, 3, 2 and 1; the most objects
// per firing is the class plus one. Faster falls also fire more often.
TEST(FallTest, TheStreamsFireByTheFallSpeedWithOneToKObjects) {
  struct Case {
    std::int16_t speed;
    std::array<std::uint32_t, 3> every;  // ticks between two firings of streams 1, 2, 3
    std::uint32_t most;                  // most objects of each firing
  } cases[] = {
      {5000, {4, 4, 7}, 5},
      {4500, {5, 5, 9}, 4},
      {4000, {6, 6, 11}, 3},
      {3000, {7, 7, 13}, 2},
  };
  // One column per stream: its effect type, how many pixels below the player its objects appear,
  // and their upward speed.
  const int types[3] = {244, 245, 247}, below[3] = {450, 250, 350}, speeds[3] = {4000, 3500, 5000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EventRig rig;
    FallGame game;
    game.bosses = {"1,60,250,600"};
    FallTestScene* s = startFall(rig, game);
    ASSERT_NE(s, nullptr);
    s->playerObject()->velocityY = c.speed;
    testing::runUntil(rig, s, 20);
    // This copy must draw in exactly the scene's order: streams 1 to 3, and for each firing one
    // number for the count, then one per object for x. One extra or missing draw would put every
    // later expectation out of step.
    RandomGenerator random;  // re-seeded with 0 at the stage start, as the scene's
    random.seed(0);
    std::vector<Expected> expected, seen;
    std::map<std::uint32_t, std::array<int, 3>> perTick;
    for (std::uint32_t t = 20; t < 80; ++t) {
      rig.frame();
      const std::int32_t ys = s->playerObject()->previousY >> 8;
      ASSERT_EQ(s->streamY, ys);
      for (int k = 0; k < 3; ++k) {
        // All three streams fire at tick 20, the first tick with control, and then at their own
        // intervals.
        if ((t - 20) % c.every[static_cast<std::size_t>(k)] != 0) continue;
        // Gives 1 to most, never 0: with most = 5, a remainder of 0 gives five objects and a
        // remainder of 4 gives one.
        const std::uint32_t n = c.most - random.next() % c.most;
        for (std::uint32_t i = 0; i < n; ++i) {
          // x falls between 100 and 499.
          const int x = static_cast<int>(random.next() % 400u) + 100;
          expected.push_back({t, types[k], x, ys + below[k], -speeds[k]});
        }
      }
      for (const Live& o : live(*s, EF))
        if (o.age == 0 && (o.type == 244 || o.type == 245 || o.type == 247)) {
          seen.push_back({t, o.type, o.x, o.y, o.vy});
          ++perTick[t][o.type == 244 ? 0 : o.type == 245 ? 1 : 2];
          ASSERT_EQ(o.vx, 0);
        }
    }
    // Objects are seen in slot order but predicted in creation order, so both lists are sorted
    // before comparing.
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
    // Stream 1: a firing every `every` ticks, each of 1 ... most objects.
    std::uint32_t firings = 0;
    for (const auto& [t, counts] : perTick) {
      // A tick on which only another stream fired also has an entry, with zero here.
      if (counts[0] == 0) continue;
      ++firings;
      EXPECT_EQ((t - 20) % c.every[0], 0u) << t;
      EXPECT_GE(counts[0], 1);
      EXPECT_LE(counts[0], static_cast<int>(c.most));
    }
    // 60 ticks divided by the interval, rounded up because the first tick fires: 15 for an
    // interval of 4, and 9 for 7 (ticks 20, 27 up to 76).
    EXPECT_EQ(firings, (60 + c.every[0] - 1) / c.every[0]);
  }
}

TEST(FallTest, DefeatingABossBringsTheNextWhereItStoodAndTheLastClears) {
  EventRig rig;
  FallGame game;
  game.bosses = {"1,60,250,600", "2,61,0,0"};
  FallTestScene* s = startFall(rig, game);
  ASSERT_NE(s, nullptr);
  testing::runUntil(rig, s, 30);
  CGameObject* first = bossObject(*s, 0);
  // The 77/256 fraction shows that the next boss is placed on the whole pixel: it appears at 222 *
  // 256, not at 222 * 256 + 77.
  first->previousX = first->currentX = 222 * 256 + 77;  // not on a whole pixel
  first->life = 0;
  // The frame's draw records life 0; its update brings boss 1 at the place of boss 0, then kills
  // boss 0 in the post-pass (so the shift after it leaves boss 0 where it stood).
  rig.frame();
  EXPECT_FALSE(first->alive);
  EXPECT_EQ(s->currentBoss, 1);
  const std::int32_t stoodX = first->currentX >> 8, stoodY = first->currentY >> 8;
  EXPECT_EQ(stoodX, 222);
  CGameObject* second = bossObject(*s, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->typeNumber(), 2);
  EXPECT_EQ(second->retained, 1);
  EXPECT_EQ(second->previousX, stoodX * 256);
  // Subtracting the negative shift undoes the move that boss 1 has already received in this update
  // and boss 0 has not.
  EXPECT_EQ(second->previousY - s->lastShift, stoodY * 256) << "created where boss 0 stood, then shifted";
  EXPECT_EQ(s->boss.records[1].maxLife, 1000);
  EXPECT_EQ(s->boss.records[1].life, 1000);
  EXPECT_TRUE(first->inUse) << "the defeated boss keeps its slot";
  EXPECT_FALSE(s->cleared);

  // The display follows the current boss.
  s->world.drawQueue.clear();
  s->drawBosses();
  ASSERT_FALSE(s->world.drawQueue.requests().empty());
  EXPECT_EQ(s->world.drawQueue.requests()[0].image, 61);
  EXPECT_EQ(s->world.drawQueue.requests()[0].y, 20);
  s->world.drawQueue.clear();

  rig.frame();
  EXPECT_FALSE(s->cleared);
  second->life = 0;
  rig.frame();
  EXPECT_TRUE(s->cleared) << "the last boss defeated";
  EXPECT_FALSE(s->controlEnabled);
  // One past the last index, which means that no boss is left.
  EXPECT_EQ(s->currentBoss, 2);
  s->drawBosses();
  EXPECT_EQ(s->world.drawQueue.requests()[0].image, 61) << "the last boss stays on display";
  s->world.drawQueue.clear();
}

TEST(FallTest, TheClearHasItsOwnTimingsAndAwardsNoContinue) {
  EventRig rig;
  FallGame game;  // no boss: the chain clears at once
  FallTestScene* s = startFall(rig, game);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->cleared);
  PlayerStatus& status = rig.app().context().player;
  status.continues = 3;
  auto count = [&](int type) {
    int n = 0;
    for (const Live& o : live(*s, EF)) n += o.type == type;
    return n;
  };
  // Leaves sequence at 600 with that pass still to run; the next frame starts the tally.
  runWhile(rig, s, [&] { return s->sequence < 600; });
  EXPECT_EQ(count(5), 0) << "no events before q = 600";
  EXPECT_EQ(s->tallyStart, StageScene::kNotYet);
  rig.frame();
  EXPECT_EQ(count(7), 1);
  EXPECT_EQ(s->tallyStart, 600);
  runWhile(rig, s, [&] { return !s->allPaid; });
  ASSERT_TRUE(s->allPaid);
  EXPECT_EQ(status.continues, 3);
  EXPECT_EQ(count(129), 0);
  const auto paid = static_cast<std::uint32_t>(s->allPaidAt);
  auto lastEffect = [&]() -> const CGameObject* {
    // The launch effect at the start is also type 8, but at x = 380; x = 410 tells the closing
    // effect apart from it.
    for (const CGameObject& o : s->world.objectManager(EF))
      if (o.inUse && o.alive && o.typeNumber() == 8 && (o.previousX >> 8) == 410) return &o;
    return nullptr;
  };
  runWhile(rig, s, [&] { return s->sequence < paid + 99; });
  EXPECT_EQ(lastEffect(), nullptr);
  rig.frame();
  const CGameObject* effect = lastEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->previousX >> 8, 410);
  EXPECT_EQ(effect->previousY >> 8, s->playerObject()->previousY >> 8);
  EXPECT_EQ(effect->angle, 2);
  EXPECT_EQ(effect->channel, 0);
  // The scene changes in pass paid + 133, 34 passes after the effect created in pass paid + 99.
  runWhile(rig, s, [&] { return s->sequence < paid + 133; });
  EXPECT_EQ(rig.scenes().current(), s);
  rig.frame();
  EXPECT_EQ(rig.scenes().currentNumber(), 1102);
}

TEST(FallTest, TheTimeUpObjectComesAtTheSpawnPoint) {
  EventRig rig;
  FallGame game;
  game.bosses = {"1,60,250,600"};
  game.extraSettings = "#settimelimit:30;\r\n";
  FallTestScene* s = startFall(rig, game);
  ASSERT_NE(s, nullptr);
  testing::runUntil(rig, s, 49);  // control from tick 20: thirty decrements end in tick 49
  EXPECT_FALSE(s->timeUp);
  rig.frame();
  EXPECT_TRUE(s->timeUp);
  bool found = false;
  for (const Live& o : live(*s, EC)) found |= o.type == 44 && o.age == 0;
  EXPECT_TRUE(found);
  // Created at (300, 200) after the update's shift.
  for (const CGameObject& o : s->world.objectManager(EC))
    if (o.inUse && o.alive && o.typeNumber() == 44) {
      EXPECT_EQ(o.previousX >> 8, 300);
      // Compared in full 1/256 units, since an object caught by this update's shift would be 8000
      // units higher, at 43200 instead of 51200.
      EXPECT_EQ(o.previousY, 200 * 256);
    }
}

}  // namespace
}  // namespace pendulum
