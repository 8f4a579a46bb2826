// Boss stages: their setting files, the catalogue numbers, and scenario runs on fixture game
// folders (the clear by the boss total, the bars, the time limit, the opening and the clear).
#include "stage/boss_stage_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "scene/game_context.h"
#include "stage/fall_test_scene.h"
#include "stage/stage_rig.h"
#include "world/game_object.h"

namespace pendulum {
namespace {

using testing::EventRig;

constexpr auto SC = ObjectCategory::SC, EF = ObjectCategory::EF, EC = ObjectCategory::EC, MO = ObjectCategory::MO;

// ---- The setting files ----

TEST(BossSetting, EveryCommandStoresItsFieldAndAFourthBossIsIgnored) {
  testing::TempGameFolder g;
  // Uses each command once with its own value, so a value stored in the wrong field shows up. The
  // object files get single letters for the same reason.
  g.writeText("DataB\\01_StageSetting.txt",
              "#setmapdata:DataB\\boss.map;\r\n#setimageload:DataB\\img.txt;\r\n#setsoundload:DataB\\snd.txt;\r\n"
              "#setmcspriteid:3;\r\n#setbgimageid:20;\r\n#setbgmusicid:4;\r\n#setstagetitleid:141;\r\n"
              "#setstartpoint:300,900;\r\n#seteventbefore:1901;\r\n#seteventafter:1902;\r\n"
              "#setobjm_ea:a;\r\n#setobjm_eb:b;\r\n#setobjm_ec:c;\r\n#setobjm_ef:f;\r\n"
              "#setobjm_it:i;\r\n#setobjm_mo:m;\r\n#setobjm_sb:s;\r\n#setobjm_sc:p;\r\n#setnextscene:1902;\r\n"
              "#AddBoss:10,60,100,200;\r\n#addboss:11,61,200,210;\r\n#addboss:12,62,300,220;\r\n"
              "#addboss:13,63,400,230;\r\n#settimelimit:600;\r\n");
  StageSetting s;
  BossSetting b;
  readBossStageSetting("DataB\\01_StageSetting.txt", s, b);
  // The surplus addboss is dropped without a message.
  EXPECT_TRUE(g.dialogs().empty());
  EXPECT_EQ(s.mapFile, "DataB\\boss.map");
  EXPECT_EQ(s.imageListFile, "DataB\\img.txt");
  EXPECT_EQ(s.soundListFile, "DataB\\snd.txt");
  EXPECT_EQ(s.mapChipSprite, 3);
  EXPECT_EQ(s.backgroundImage, 20);
  EXPECT_EQ(s.backgroundMusic, 4);
  EXPECT_EQ(s.stageTitleType, 141);
  EXPECT_EQ(s.startX, 300);
  EXPECT_EQ(s.startY, 900);
  EXPECT_EQ(s.eventBefore, 1901);
  EXPECT_EQ(s.eventAfter, 1902);
  EXPECT_EQ(s.nextScene, 1902);
  const char* files[] = {"p", "s", "c", "b", "m", "i", "f", "a"};  // SC SB EC EB MO IT EF EA
  for (int c = 0; c < kObjectCategoryCount; ++c) EXPECT_EQ(s.objectFiles[static_cast<std::size_t>(c)], files[c]);
  EXPECT_EQ(b.count, 3) << "the fourth addboss is ignored";
  // The arguments of addboss are type, name image, x and y. The -1 and the two closing zeros do
  // not come from the file.
  EXPECT_EQ(b.records[0], (BossRecord{10, -1, 60, 100, 200, 0, 0}));
  EXPECT_EQ(b.records[1], (BossRecord{11, -1, 61, 200, 210, 0, 0}));
  EXPECT_EQ(b.records[2], (BossRecord{12, -1, 62, 300, 220, 0, 0}));
  EXPECT_EQ(b.timeLeft, 600);
  // No command in the file sets this, so 7200 is the value a boss stage has on its own.
  EXPECT_EQ(s.timeThreshold, 7200);
}

TEST(BossSetting, EachFileKindReportsTheCommandsItDoesNotKnow) {
  // Pairs a reader with a command it must refuse. The boss stage reader knows no character, time
  // threshold or replay commands; the fall test reader knows no map, start point, title or event
  // commands.
  struct Case {
    bool fallTest;
    std::string command;
  } cases[] = {
      {false, "#setcharacter:5;"},      {false, "#settimethreshold:100;"}, {false, "#loadreplay:DataE\\a.rpl;"},
      {false, "#savereplay:DataE\\a.rpl;"}, {false, "#setreplaytime:60;"},  {true, "#setmapdata:DataB\\m.map;"},
      {true, "#setstartpoint:1,2;"},    {true, "#setmcspriteid:2;"},       {true, "#setstagetitleid:3;"},
      {true, "#seteventbefore:1901;"},  {true, "#seteventafter:1901;"},     {true, "#setcharacter:1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    testing::TempGameFolder g;
    // The valid second statement shows that an unknown command does not stop the reading.
    g.writeText("DataB\\f.txt", c.command + "\r\n#settimelimit:77;\r\n");
    StageSetting s;
    BossSetting b;
    if (c.fallTest) readFallTestSetting("DataB\\f.txt", s, b);
    else readBossStageSetting("DataB\\f.txt", s, b);
    ASSERT_EQ(g.dialogs().size(), 1u);
    EXPECT_EQ(g.dialogs()[0].text, "DataB\\f.txt  1行目 そんなコマンドないです");
    EXPECT_EQ(g.dialogs()[0].caption, "文法エラー");
    EXPECT_EQ(b.timeLeft, 77) << "reading goes on";
    // The refused command must not leave its value behind, so the fields it might have set are
    // still at their defaults.
    EXPECT_EQ(s.character, 0);
    EXPECT_FALSE(s.loadReplay);
    EXPECT_FALSE(s.saveReplay);
    EXPECT_EQ(s.mapFile, "");
    EXPECT_EQ(s.startY, 0);
  }
}

TEST(BossSetting, TheFallTestFileKeepsItsOwnCommands) {
  testing::TempGameFolder g;
  g.writeText("DataB\\FallTest.txt",
              "#setimageload:DataB\\img.txt;\r\n#setsoundload:DataB\\snd.txt;\r\n#setbgimageid:21;\r\n"
              "#setbgmusicid:5;\r\n#addboss:7,70,250,600;\r\n#settimelimit:1200;\r\n#setobjm_ec:c;\r\n"
              "#setnextscene:9000;\r\n");
  StageSetting s;
  BossSetting b;
  // Both readers fill the same two structures, so the fall test differs only in the commands it
  // accepts.
  readFallTestSetting("DataB\\FallTest.txt", s, b);
  EXPECT_TRUE(g.dialogs().empty());
  EXPECT_EQ(s.imageListFile, "DataB\\img.txt");
  EXPECT_EQ(s.soundListFile, "DataB\\snd.txt");
  EXPECT_EQ(s.backgroundImage, 21);
  EXPECT_EQ(s.backgroundMusic, 5);
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(b.records[0], (BossRecord{7, -1, 70, 250, 600, 0, 0}));
  EXPECT_EQ(b.timeLeft, 1200);
  EXPECT_EQ(s.objectFiles[static_cast<std::size_t>(categoryIndex(EC))], "c");
  EXPECT_EQ(s.nextScene, 9000);
}

TEST(BossSetting, TheCatalogueBuildsBossStagesAndTheFallTestFromTheirFiles) {
  struct Case {
    std::int32_t number;
    const char* file;
    bool fallTest;
  } cases[] = {
      {1201, "DataB\\01_StageSetting.txt", false}, {1204, "DataB\\04_StageSetting.txt", false},
      {1206, "DataB\\06_StageSetting.txt", false}, {2201, "DataB\\11_StageSetting.txt", false},
      {2203, "DataB\\13_StageSetting.txt", false}, {2206, "DataB\\16_StageSetting.txt", false},
      {1, "DataB\\FallTest.txt", true},            {3201, "DataB\\FallTest.txt", true},
  };
  SceneCatalogue catalogue;
  // Without this call the catalogue knows its numbers but has no way to build their scenes.
  registerSceneClasses(catalogue);
  GameContext context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    std::unique_ptr<Scene> scene = catalogue.build(c.number, context);
    // The cast succeeds for the fall test too, since it is a kind of boss stage. The second cast
    // below tells the two apart.
    auto* boss = dynamic_cast<BossStageScene*>(scene.get());
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->settingFile, c.file);
    EXPECT_EQ(dynamic_cast<FallTestScene*>(scene.get()) != nullptr, c.fallTest);
  }
  // The neighbours just outside each range: 1201 to 1206, 2201 to 2206, and the single numbers 1
  // and 3201.
  for (std::int32_t n : {1200, 1207, 2200, 2207, 2, 3200, 3202}) EXPECT_FALSE(catalogue.canBuild(n)) << n;
}

// ---- Scenario runs ----

// A boss stage game: scene 1201 with its setting file, a map and the object files. Boss types
// 1-3 of the EC file have no contact rectangle; type 1 and 2 have 1000 life, type 3 500.
struct BossGame {
  std::int32_t startX = 300, startY = 1000;
  // Each entry is type, name image, x and y, so "1,60,100,600" puts a boss of type 1 at (100, 600)
  // with name image 60.
  std::vector<std::string> bosses;  // the arguments of each addboss
  std::string extraSettings;
  std::int32_t nextScene = 1102;

  // Has to run before the scene starts, because scene 1201 reads these files while it is set up.
  void write(testing::TempGameFolder& g) const {
    std::string s = "#setmapdata:DataB\\map.map;\r\n#setstartpoint:" + std::to_string(startX) + "," +
                    std::to_string(startY) + ";\r\n#setnextscene:" + std::to_string(nextScene) + ";\r\n";
    // One object file per category, named by the same two letters as its command, so the files
    // written below must match this list.
    for (const char* c : {"ec", "eb", "sc", "sb", "mo", "ef", "it", "ea"})
      s += std::string("#setobjm_") + c + ":Object\\" + c + ".txt;\r\n";
    for (const std::string& b : bosses) s += "#addboss:" + b + ";\r\n";
    // extraSettings comes last and has to hold complete statements with their semicolons.
    g.writeText("DataB\\01_StageSetting.txt", s + extraSettings);
    g.writeBytes("DataB\\map.map", testing::mapBytes(30));
    std::string bossTypes;
    // The first character is reused as the type number of the shape, so this works for types with
    // one digit only.
    for (const char* t : {"1,0,1000,1000", "2,0,1000,1000", "3,0,500,500"})
      bossTypes += std::string("#setparam:") + t + ";\r\n#setshape:" + t[0] + ",1,0,0;\r\n";
    g.writeText("Object\\sc.txt", testing::objectFile(4, 4));
    g.writeText("Object\\sb.txt", testing::objectFile(16, 256));
    g.writeText("Object\\ec.txt", testing::objectFile(16, 64, bossTypes));
    g.writeText("Object\\eb.txt", testing::objectFile(16, 16));
    g.writeText("Object\\mo.txt", testing::objectFile(64, 64));
    g.writeText("Object\\ef.txt", testing::objectFile(64, 256));
    g.writeText("Object\\it.txt", testing::objectFile(16, 16));
    g.writeText("Object\\ea.txt", testing::objectFile(4, 4));
  }
};

// `rig.game` is the folder on disk and `game` the description written into it. The result may be
// null when the scene did not start, so callers assert it before use.
BossStageScene* startBoss(EventRig& rig, const BossGame& game, std::string_view script = "") {
  game.write(rig.game);
  return testing::startScene<BossStageScene>(rig, 1201, script);
}

// Gives type, x and y of each living object in whole units; positions carry eight fraction bits,
// so 256000 reads as 1000. Both flags are needed, because a defeated boss that is retained stays
// in use without being alive.
std::vector<std::vector<int>> live(Scene& s, ObjectCategory c) {
  std::vector<std::vector<int>> out;
  for (const CGameObject& o : s.world.objectManager(c))
    if (o.inUse && o.alive) out.push_back({o.typeNumber(), o.previousX >> 8, o.previousY >> 8});
  return out;
}

// Matches type and whole-unit position exactly; an object that has moved one unit is not found.
bool hasObject(Scene& s, ObjectCategory c, int type, int x, int y) {
  for (const auto& o : live(s, c))
    if (o == std::vector<int>{type, x, y}) return true;
  return false;
}

int countType(Scene& s, ObjectCategory c, int type) {
  int n = 0;
  for (const auto& o : live(s, c)) n += o[0] == type;
  return n;
}

// Goes through the index kept in the record, so it returns the slot of that boss even after its
// defeat.
CGameObject* bossObject(BossStageScene& s, int i) {
  return s.world.objectManager(EC).object(s.boss.records[static_cast<std::size_t>(i)].index);
}

// Runs frames while `busy` holds and the stage is current (at most `limit`).
void runWhile(EventRig& rig, Scene* s, const std::function<bool()>& busy, int limit = 5000) {
  // The limit ends the loop when the condition never changes. Reaching the wanted state is
  // therefore not certain on return, and tests that depend on it assert it afterwards.
  for (int i = 0; i < limit && busy() && rig.scenes().current() == s; ++i) rig.frame();
}

TEST(BossStage, TheBossTotalDecidesTheClearFromTheFirstTick) {
  // Without bosses the total life is 0 and the stage counts as cleared at once. One living boss is
  // enough to prevent that.
  struct Case {
    std::vector<std::string> bosses;
    bool cleared;
  } cases[] = {{{}, true}, {{"1,60,100,600"}, false}, {{"3,60,100,600", "2,61,200,600"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bosses.size());
    EventRig rig;
    BossGame game;
    game.bosses = c.bosses;
    BossStageScene* s = startBoss(rig, game);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cleared, c.cleared);
    EXPECT_FALSE(s->gameOver);
    // A clear takes control from the player and sends it upwards, so both effects are visible
    // right after the start.
    if (c.cleared) {
      EXPECT_FALSE(s->controlEnabled);
      EXPECT_EQ(s->playerObject()->velocityY, -3500);
    }
  }
}

TEST(BossStage, BossesAreCreatedRetainedWithTheirLivesAndAFourthIsIgnored) {
  EventRig rig;
  BossGame game;
  game.bosses = {"1,60,100,600", "3,61,200,610", "2,62,400,620", "1,63,450,630"};
  BossStageScene* s = startBoss(rig, game);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->boss.count, 3);
  EXPECT_EQ(countType(*s, EC, 1), 1) << "the fourth boss (type 1 again) is not created";
  // Type, x, y and life of each boss in the order of the file. The lives come from the object
  // file, not from addboss.
  const int expected[3][4] = {{1, 100, 600, 1000}, {3, 200, 610, 500}, {2, 400, 620, 1000}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const BossRecord& r = s->boss.records[static_cast<std::size_t>(i)];
    const CGameObject* o = bossObject(*s, i);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->typeNumber(), expected[i][0]);
    EXPECT_EQ(o->previousX >> 8, expected[i][1]);
    EXPECT_EQ(o->previousY >> 8, expected[i][2]);
    EXPECT_EQ(o->angle, 0);
    EXPECT_EQ(o->channel, 0);
    // Retained objects keep their slot after death, which the record's index relies on.
    EXPECT_EQ(o->retained, 1);
    EXPECT_EQ(r.maxLife, expected[i][3]);
    EXPECT_EQ(r.life, expected[i][3]);
    EXPECT_EQ(r.nameImage, 60 + i);
  }
  // 1000 + 500 + 1000; the ignored fourth boss would have made it 3500.
  EXPECT_EQ(s->bossTotal(), 2500);
  // The same tick at which the opening hands control to the player.
  EXPECT_EQ(s->playTimerStart, 480);
  EXPECT_EQ(s->rects.tinyExtra[0], (SourceRect{66, 0, 76, 11}));
  EXPECT_EQ(s->rects.tinyExtra[1], (SourceRect{75, 0, 78, 11}));
}

TEST(BossStage, TwoBossesOfAThousandOneDefeatedTheOtherAt250) {
  EventRig rig;
  BossGame game;
  game.bosses = {"1,60,100,600", "2,61,200,600"};
  BossStageScene* s = startBoss(rig, game);
  ASSERT_NE(s, nullptr);
  // Lives are set on the objects, not in the records, because the records are refreshed from the
  // objects.
  bossObject(*s, 0)->life = 0;
  bossObject(*s, 1)->life = 250;
  rig.frame();  // the draw writes the lives into the records; the update kills boss 0
  EXPECT_EQ(s->boss.records[0].life, 0);
  EXPECT_EQ(s->boss.records[1].life, 250);
  EXPECT_EQ(s->bossTotal(), 250);
  // A quarter of the 400 wide bar is 100, and the right edge is one less. With no life left the
  // same sum gives -1.
  EXPECT_EQ(s->bossRects[1].bar[2], 99);
  EXPECT_EQ(s->bossRects[0].bar[2], -1);
  EXPECT_FALSE(s->cleared);

  // The defeated boss keeps its slot: the record goes on naming it.
  const CGameObject* first = bossObject(*s, 0);
  // Dead but still in use: this is the state that keeps the slot from being handed out again.
  EXPECT_TRUE(first->inUse);
  EXPECT_FALSE(first->alive);
  // Five new objects would be likely to land in the slot if it had been released. Type 3 is not
  // among this game's bosses, so the loop below sees only these.
  for (int i = 0; i < 5; ++i) s->world.objectManager(EC).CreateObject(3, 300, 700, 0, 0);
  for (const CGameObject& o : s->world.objectManager(EC))
    if (o.alive && o.typeNumber() == 3) {
      EXPECT_NE(o.index, first->index);
    }
  rig.frames(3);
  EXPECT_TRUE(bossObject(*s, 0)->inUse);
  EXPECT_EQ(s->boss.records[0].life, 0);

  // The draw: name, frame and bar of each boss, then the time left (300) below the last.
  s->world.drawQueue.clear();
  // Called directly on an emptied queue, so the requests compared below are those of the boss
  // display alone.
  s->drawBosses();
  struct Request {
    int image;
    unsigned key;
    int x, y, pivotX, pivotY;
    SourceRect source;  // all -9: the whole picture
  };
  const SourceRect whole{-9, -9, -9, -9};
  // Each boss takes a row of 20: names at y 20 and 40, frames 12 and bars 10 below them, and the
  // digits at 60. The time is drawn from the right, two zeros at 155 and 142 and then the 3 at
  // 129, whose picture starts at 3 * 12 = 36. It still reads 300 because the limit does not count
  // during the opening.
  const std::vector<Request> expected = {
      {60, 249, 40, 20, 0, 4, whole},   {44, 247, 240, 32, 200, 4, {0, 8, 400, 16}}, {44, 248, 240, 30, 200, 4, {0, 0, -1, 8}},
      {61, 249, 40, 40, 0, 4, whole},   {44, 247, 240, 52, 200, 4, {0, 8, 400, 28}}, {44, 248, 240, 50, 200, 4, {0, 0, 99, 8}},
      {253, 248, 155, 60, 0, 0, {0, 0, 12, 13}}, {253, 248, 142, 60, 0, 0, {0, 0, 12, 13}},
      {253, 248, 129, 60, 0, 0, {36, 0, 48, 13}},
  };
  const auto& requests = s->world.drawQueue.requests();
  ASSERT_EQ(requests.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const DrawRequest& r = requests[i];
    const Request& e = expected[i];
    EXPECT_EQ(r.image, e.image);
    EXPECT_EQ(r.key, e.key);
    EXPECT_EQ(r.x, e.x);
    EXPECT_EQ(r.y, e.y);
    EXPECT_EQ(r.pivotX, e.pivotX);
    EXPECT_EQ(r.pivotY, e.pivotY);
    // A null source stands for the whole picture, which the table marks with -9 since it cannot
    // hold a null rectangle.
    if (e.source == whole) {
      EXPECT_EQ(r.source, nullptr);
    } else {
      ASSERT_NE(r.source, nullptr);
      EXPECT_EQ((SourceRect{r.source[0], r.source[1], r.source[2], r.source[3]}), e.source);
    }
  }
  s->world.drawQueue.clear();

  // Defeating the second clears the stage.
  bossObject(*s, 1)->life = -5;
  // One frame is enough: the draw copies the life into the record, raised from -5 to 0, and the
  // update after it finds a total of 0.
  rig.frame();
  EXPECT_EQ(s->boss.records[1].life, 0) << "at least 0";
  EXPECT_TRUE(s->cleared);
}

TEST(BossStage, TheOpeningHoldsThePlayerUntil400AndGivesControlAt480) {
  EventRig rig;
  BossGame game;
  game.bosses = {"1,60,100,600"};
  BossStageScene* s = startBoss(rig, game);
  ASSERT_NE(s, nullptr);
  CGameObject* p = s->playerObject();
  ASSERT_NE(p, nullptr);
  // Tick 0: the launch effect; no title, no countdown, no fixed effect of a stage.
  const CGameObject* launch = nullptr;
  for (const CGameObject& o : s->world.objectManager(EF))
    if (o.inUse && o.alive && o.typeNumber() == 8) launch = &o;
  ASSERT_NE(launch, nullptr);
  // The offset from the start point (300, 1000) is 80 to the right and 300 up.
  EXPECT_EQ(launch->previousX >> 8, 380);
  EXPECT_EQ(launch->previousY >> 8, 700);
  EXPECT_EQ(launch->channel, 2);
  EXPECT_TRUE(hasObject(*s, EF, 4, 300, 300)) << "the player's spawn is that of a stage";
  p->velocityY = -1000;  // would move it, but the opening holds it

  // A check to run after the update of the given tick. The steps must be in rising order, because
  // the one game runs on from step to step.
  struct Step {
    std::uint32_t tick;  // after the update of this tick
    std::function<void()> check;
  };
  // The held player keeps its y of 1000 * 256 through tick 400, where it gets its upward speed,
  // and moves first in tick 401. From 400 on one MO object of type 50 appears every ten ticks. The
  // time limit, 300 when the file sets none, first drops in the update of tick 480, together with
  // the release of control.
  const std::vector<Step> steps = {
      {49, [&] { EXPECT_FALSE(hasObject(*s, EF, 12, 300, 700)); }},
      {50, [&] { EXPECT_TRUE(hasObject(*s, EF, 12, 300, 700)); EXPECT_EQ(countType(*s, EF, 140), 0); }},
      {230, [&] { EXPECT_EQ(countType(*s, EF, 1) + countType(*s, EF, 2) + countType(*s, EF, 0), 0); }},
      {350, [&] { EXPECT_EQ(countType(*s, EC, 44), 0); EXPECT_EQ(p->previousY, 1000 * 256); }},
      {400,
       [&] {
         EXPECT_EQ(p->previousY, 1000 * 256) << "held through tick 400";
         EXPECT_EQ(p->velocityY, -8500);
         EXPECT_EQ(p->angle, 0);
         EXPECT_TRUE(hasObject(*s, MO, 50, 300, 900));
       }},
      {401, [&] { EXPECT_LT(p->previousY, 1000 * 256); }},
      {410, [&] { EXPECT_EQ(countType(*s, MO, 50), 2); }},
      {420, [&] { EXPECT_EQ(countType(*s, MO, 50), 3); }},
      {479, [&] { EXPECT_FALSE(s->controlEnabled); EXPECT_EQ(s->boss.timeLeft, 300); }},
      {480, [&] { EXPECT_TRUE(s->controlEnabled); EXPECT_EQ(s->boss.timeLeft, 299); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tick);
    // The counter is raised at the end of an update, so a value of tick + 1 means that the update
    // of that tick has run.
    testing::runUntil(rig, s, step.tick + 1);
    ASSERT_EQ(s->tick, step.tick + 1);
    step.check();
  }
}

TEST(BossStage, TimeLimitOf600ReleasesItsObjectInTheUpdateOfTick1079) {
  EventRig rig;
  BossGame game;
  game.bosses = {"1,60,100,600"};
  game.extraSettings = "#settimelimit:600;\r\n";
  BossStageScene* s = startBoss(rig, game);
  ASSERT_NE(s, nullptr);
  // The count starts in the update of tick 480, so after tick t there are 1079 - t left: 1 after
  // tick 1078 and 0 after tick 1079.
  testing::runUntil(rig, s, 1079);  // the updates of ticks 0 ... 1078
  EXPECT_EQ(s->boss.timeLeft, 1);
  EXPECT_FALSE(s->timeUp);
  EXPECT_EQ(countType(*s, EC, 44), 0);
  rig.frame();  // the update of tick 1079
  EXPECT_EQ(s->tick, 1080u);
  EXPECT_EQ(s->boss.timeLeft, 0);
  EXPECT_TRUE(s->timeUp);
  EXPECT_TRUE(hasObject(*s, EC, 44, 300, 1000)) << "at the start point";
  // The count stops at 0 instead of going negative, so the object is released a single time.
  rig.frames(5);
  EXPECT_EQ(s->boss.timeLeft, 0) << "the limit runs out once";
  EXPECT_EQ(countType(*s, EC, 44), 1);
  EXPECT_FALSE(s->cleared) << "the expiry does not end the stage";
  EXPECT_FALSE(s->gameOver);
}

TEST(BossStage, AClearAwardsAContinueUpToNine) {
  struct Case {
    // The 8 and 9 cases stand on both sides of the cap: 8 still rises to 9, while 9 stays.
    std::int32_t before, after;
  } cases[] = {{3, 4}, {8, 9}, {9, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    EventRig rig;
    BossGame game;  // no boss: cleared in the update of tick 0
    BossStageScene* s = startBoss(rig, game);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->cleared);
    PlayerStatus& status = rig.app().context().player;
    // Set before the payout, which is the moment the award is added to it.
    status.continues = c.before;
    runWhile(rig, s, [&] { return !s->allPaid; });
    ASSERT_TRUE(s->allPaid);
    EXPECT_EQ(status.continues, c.after);
    EXPECT_EQ(s->tallyStart, 440);
    // The sequence has already moved on when the frame returns, so the tick that did the work is
    // one less.
    EXPECT_EQ(s->sequence - 1, static_cast<std::uint32_t>(s->allPaidAt)) << "awarded in the tick S3 is set";
    // The effect is placed relative to the camera, so its expected y is computed from the camera
    // centre in whole units.
    const std::int32_t h = s->world.camera.centerY >> 8;
    EXPECT_TRUE(hasObject(*s, EF, 129, 300, h + 185));
    // Once only; then the next scene 99 ticks after the payout.
    runWhile(rig, s, [&] { return s->sequence < static_cast<std::uint32_t>(s->allPaidAt) + 99; });
    // The count is read again just before the scene changes, to show that the remaining ticks of
    // the sequence add nothing more.
    EXPECT_EQ(status.continues, c.after);
    EXPECT_EQ(countType(*s, EF, 129), 1);
    // This frame runs the pass with sequence tick allPaidAt + 99, the one that leaves for the next
    // scene.
    rig.frame();
    EXPECT_EQ(rig.scenes().currentNumber(), 1102);
  }
}

TEST(BossStage, TheClearSequenceHasItsOwnTimings) {
  EventRig rig;
  BossGame game;
  BossStageScene* s = startBoss(rig, game);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->cleared);
  struct Step {
    std::uint32_t q;  // after the clear pass with this sequence tick
    std::function<void()> check;
  };
  // With no boss the sequence starts at once. Each change is bracketed by the tick before it: the
  // EF object of type 5 is absent at 299 and present at 300, the tally is unset at 439 and starts
  // at 440, and the time bonus is still 0 at 460 and grows from 461.
  const std::vector<Step> steps = {
      {30, [&] { EXPECT_EQ(countType(*s, MO, 50), 0) << "no MO objects at q = 10, 20, 30"; }},
      {50, [&] { EXPECT_EQ(countType(*s, EF, 5), 0); }},
      {299, [&] { EXPECT_EQ(countType(*s, EF, 5), 0); }},
      {300, [&] { EXPECT_TRUE(hasObject(*s, EF, 5, 300, 550)); }},
      {439, [&] { EXPECT_EQ(countType(*s, EF, 7), 0); EXPECT_EQ(s->tallyStart, StageScene::kNotYet); }},
      {440, [&] { EXPECT_EQ(countType(*s, EF, 7), 1); EXPECT_EQ(s->tallyStart, 440); }},
      {460, [&] { EXPECT_EQ(s->shownBonus[StageScene::kTime], 0u); }},
      {461, [&] { EXPECT_GT(s->shownBonus[StageScene::kTime], 0u); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.q);
    // The pass with tick q leaves the sequence at q + 1, so this stops right after the pass to be
    // checked.
    runWhile(rig, s, [&] { return s->sequence < step.q + 1; });
    ASSERT_EQ(s->sequence, step.q + 1);
    step.check();
  }
}

TEST(BossStage, TheEventAfterOpensAt270AndTheStageStaysVisible) {
  EventRig rig;
  BossGame game;
  game.extraSettings = "#seteventafter:9003;\r\n";  // the pause screen stands in for an event scene
  BossStageScene* s = startBoss(rig, game);
  ASSERT_NE(s, nullptr);
  // Stops with the passes 0 to 269 done. The stage is still current here, and the single frame
  // below runs pass 270, which opens the event.
  runWhile(rig, s, [&] { return s->sequence < 270; });
  EXPECT_EQ(rig.scenes().current(), s);
  rig.frame();
  EXPECT_EQ(rig.scenes().currentNumber(), 9003);
  // The event is current now, yet the stage below keeps its visible flag.
  EXPECT_TRUE(s->visible);
}

}  // namespace
}  // namespace pendulum
