/*
 * Runs short event scripts through the whole application and checks what one scene does update by
 * update: timing, input, statement syntax, object slots and sound. A test writes a script into a
 * temporary game folder, lets the rig start scene 1901 and spend one frame on initialisation, then
 * compares state after counted frames. Since the initialising update is tick 0, tick numbers in an
 * input script equal the scene's own update numbers. Game files must be written before the start,
 * and the scene pointer is usable only until the frame that removes the ended scene.
 */
#include "event/event_scene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "event/event_rig.h"
#include "world/game_object.h"
#include "platform/audio/headless_audio.h"
#include "platform/text.h"
#include "platform/text_render/fake_font.h"

namespace pendulum {
namespace {

using testing::EventRig;

// Ten characters, long enough that a message typed at one glyph per two updates is still
// incomplete when the input tests press a key.
constexpr const char* kTen = "あいうえおかきくけこ";

// Scene 1901 runs `script`. Its EF file has a pool of `pool`; type 0 stands still, type 1 moves
// one pixel right on every update (motion 0).
void writeEventScene(EventRig& rig, std::string_view script, int pool = 8) {
  // The setting file must name the same EF path that the next write fills; the other seven
  // categories get an empty object file.
  testing::writeEventSetting(rig.game, "DataC\\01_Setting.txt", "Object\\Obj_EF.txt");
  rig.game.writeText("Object\\Obj_EF.txt", testing::objectFile(pool, 4, "#setbase:1,0,-1,0;\r\n"));
  rig.game.writeText("Motion\\DefineMotion.txt", "#setmotionmax:1;\r\n#setmotion:Motion\\right.txt;\r\n");
  // Positions and velocities carry 8 fraction bits, so 256 is one pixel. `stop` ends the run for
  // an update, and the jump back to the flag sets the same velocity again on the next one.
  rig.game.writeText("Motion\\right.txt",
                     "#setcellmaxauto:;\r\n#flag:0;\r\n#setvelocity:256,0;\r\n#stop:;\r\n#jumptoflag:0;\r\n");
  rig.game.writeText("DataC\\01_Script.txt", script);
}

// Starts scene 1901 and runs its initialising update; the next frame runs the script's update 1.
void startEvent(EventRig& rig, std::string_view input = "") {
  // ASSERT macros return from the enclosing function without a value, so this helper has to stay
  // void.
  rig.start(1901, input);
  rig.frame();
  ASSERT_NE(rig.event(), nullptr);
}

// Gives the whole text of the current message, however few of its glyphs have been typed. It needs
// a current event scene, as it uses the scene pointer unchecked.
std::string message(EventRig& rig) { return text::utf16ToUtf8(rig.event()->typing().message); }

// Draws the frame that follows the last update and returns how many glyphs the window showed.
std::size_t shownAfterDraw(EventRig& rig) {
  // The count belongs to the last drawing, so a draw must come first. It advances no tick, but it
  // does remove a finished scene, so call this only while the scene goes on.
  rig.draw();
  return rig.event()->messageWindow().lastShown();
}

// A wait of 5 set on update 1 lets the message run on update 1 + 5 + 1 = 7. Zero and negative
// values do not wait at all, so the message runs in the same update.
TEST(EventTiming, WaitTimeLetsTheNextStatementRunNPlusOneUpdatesLater) {
  // The wait is written on update 1; the value is the update on which the message appears.
  for (auto [wait, runsOn] : std::vector<std::pair<std::string, int>>{
           {"0", 1}, {"1", 3}, {"5", 7}, {"0FFFFFFFDh", 1} /* -3 */}) {
    SCOPED_TRACE(wait);
    EventRig rig;
    writeEventScene(rig, "#waittime:" + wait + ";#message:後;");
    startEvent(rig);
    int seenOn = 0;
    // Stopping at the first sighting matters: the script has nothing after its message, so one
    // frame later the scene is gone and there is no message to read.
    for (int k = 1; k <= 10 && seenOn == 0; ++k) {
      rig.frame();
      if (message(rig) == "後") seenOn = k;
    }
    EXPECT_EQ(seenOn, runsOn);
  }
}

// A count of 9 gives 10 moving updates, one more than the number written. Speed 256 is one pixel
// and direction 128 is down, so y goes from 100 to 110.
TEST(EventTiming, SlowMoveMovesOnePixelOnTenUpdatesAndTheSceneEndsElevenUpdatesLater) {
  EventRig rig;
  // `endscript` already runs on update 1; the unfinished slow move is what keeps the scene
  // current.
  writeEventScene(rig, "#setobjectmax:1;#objectcreate:0,0,100,100;#objectmoveslow:0,9,256,128;#endscript:;");
  startEvent(rig);
  Scene* scene = rig.scenes().current();
  for (int k = 1; k <= 11; ++k) {
    rig.frame();
    ASSERT_EQ(rig.scenes().current(), scene) << "update " << k;
    EXPECT_EQ(rig.liveEffects(), (std::vector<std::vector<int>>{{0, 0, 100, 100 + std::min(k, 10)}})) << k;
    // The finished move is still counted on update 10, which makes the last step, and is dropped
    // on update 11.
    EXPECT_EQ(rig.event()->slowMoveCount(), k <= 10 ? 1 : 0) << k;
  }
  rig.frame();  // update 12: ended, no slow move left, nothing queued
  EXPECT_EQ(rig.scenes().currentNumber(), kNoScene);
}

TEST(EventTiming, SlowMovesOnOneObjectAddUp) {
  EventRig rig;
  // Counts 4, 2 and 0 act on 5, 3 and 1 updates, all starting on update 1. The closing `waitinput`
  // keeps the scene alive for the later checks.
  writeEventScene(rig,
                  "#setobjectmax:1;#objectcreate:0,0,100,100;"
                  "#objectmoveslow:0,4,256,0;#objectmoveslow:0,2,512,128;#objectmoveslow:0,0,256,256;#waitinput:;");
  startEvent(rig);
  for (int k = 1; k <= 7; ++k) {
    rig.frame();
    // Right 1 on 5 updates, down 2 on 3 updates, left 1 on 1 update.
    const int x = 100 + std::min(k, 5) - 1;
    // Update 1 gives (100, 102) because the right and left steps cancel; update 3 gives (102,
    // 106), and from update 5 on the object rests at (104, 106).
    const int y = 100 + 2 * std::min(k, 3);
    EXPECT_EQ(rig.liveEffects(), (std::vector<std::vector<int>>{{0, 0, x, y}})) << k;
  }
}

TEST(EventTiming, ObjectMovePlacesAnObjectThatGoesOnWithItsOwnVelocity) {
  EventRig rig;
  // The wait of 3 puts the move on update 5, when the object would otherwise have reached x = 104.
  writeEventScene(rig, "#setobjectmax:1;#objectcreate:0,1,100,100;#waittime:3;#objectmove:0,300,50,99;#waitinput:;");
  startEvent(rig);
  // The object starts moving on the update after its creation. On the update that places it, it
  // stands exactly at (300, 50), with no step added.
  const std::vector<std::pair<int, int>> want{{100, 100}, {101, 100}, {102, 100}, {103, 100},
                                              {300, 50},  {301, 50},  {302, 50}};
  for (int k = 1; k <= 7; ++k) {
    rig.frame();
    const auto live = rig.liveEffects();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(std::make_pair(live[0][2], live[0][3]), want[static_cast<std::size_t>(k - 1)]) << k;
  }
  EXPECT_EQ(rig.event()->slotObject(0)->velocityX, 256);
}

// One key press tried against one script. Ten glyphs mean that the release completed the message;
// a smaller number means that typing went on at its own pace.
struct IgnoredInputCase {
  const char* name;
  std::string script;
  int pressTick;   // Z goes down on this tick and is released on the next update
  std::size_t shown;  // glyphs in the frame after that update
};

TEST(EventInput, FunctionOneCompletesTypingOnlyWhileInputIsEnabled) {
  // Inside this test the string hides the helper function of the same name.
  const std::string message = std::string("#message:") + kTen + ";";
  // Written on update 1, the message shows (k - 1) / 2 glyphs after update k, rounded down: 5
  // after update 11 and 7 after update 15. In the last case the slow move with speed 0 shifts
  // nothing and only keeps the scene from ending before the check.
  const std::vector<IgnoredInputCase> cases{
      {"AcceptedFromUpdateTwelve", message + "#waitinput:;", 11, 10},
      {"IgnoredInTheFirstElevenUpdates", message + "#waitinput:;", 10, 5},
      {"IgnoredWhileAWaitRuns", message + "#waittime:40;", 14, 7},
      {"IgnoredAfterEndscript",
       "#setobjectmax:1;#objectcreate:0,0,10,10;#objectmoveslow:0,40,0,0;" + message + "#endscript:;", 14, 7},
  };
  for (const IgnoredInputCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventRig rig;
    writeEventScene(rig, c.script);
    startEvent(rig, std::to_string(c.pressTick) + " press Z");
    rig.frames(c.pressTick);  // updates 1 ... pressTick; the release is seen by the next one
    // Pressing alone completes nothing; the key acts when its release is seen.
    EXPECT_EQ(rig.event()->typing().showAll, 0);
    rig.update();
    EXPECT_EQ(shownAfterDraw(rig), c.shown);
  }
}

TEST(EventInput, FunctionOneCompletesTheMessageThenReleasesTheWait) {
  EventRig rig;
  // The first release is used up by completing the text, so going on to the second message takes
  // another one.
  writeEventScene(rig, std::string("#message:") + kTen + ";#waitinput:;#message:次;");
  startEvent(rig, "13 press Z\n19 press Z");
  rig.frames(14);  // the first release is seen on update 14
  // Typing alone would have reached only 6 glyphs by update 14.
  EXPECT_EQ(shownAfterDraw(rig), 10u);
  EXPECT_EQ(message(rig), kTen);
  EXPECT_EQ(rig.event()->waitingForInput(), 1);
  // The count above has already drawn this frame, so only its update is left to run.
  rig.update();    // update 15
  rig.frames(4);  // updates 16-19
  EXPECT_EQ(message(rig), kTen);
  rig.frame();  // update 20 sees the second release; the statements after the wait run in it
  EXPECT_EQ(message(rig), "次");
  EXPECT_EQ(rig.event()->waitingForInput(), 0);
}

TEST(EventInput, HoldingFunctionTwoFastForwards) {
  EventRig rig;
  // The first message is still typing when X goes down on update 13, so that update completes it
  // and update 14 moves on to the second.
  writeEventScene(rig, std::string("#message:") + kTen +
                           ";#waitinput:;#message:二;#waitinput:;#message:三;#waitinput:;#message:四;#waitinput:;");
  startEvent(rig, "13 down X");
  rig.frames(12);
  std::vector<std::string> seen;
  for (int k = 13; k <= 18; ++k) {
    rig.frame();
    seen.push_back(message(rig));
  }
  // Each message: one update completes it, the next releases its wait.
  EXPECT_EQ(seen, (std::vector<std::string>{kTen, "二", "二", "三", "三", "四"}));
}

TEST(EventInput, ReleaseAndHoldInOneUpdateCompleteAndContinue) {
  EventRig rig;
  writeEventScene(rig, std::string("#message:") + kTen + ";#waitinput:;#message:二;");
  // The release of Z and the held X both reach update 14. Together they do in one update what
  // either key alone needs two for: complete the text and release the wait.
  startEvent(rig, "13 press Z\n14 down X");
  rig.frames(14);
  EXPECT_EQ(message(rig), "二");
}

// One script fragment with the state expected after a single update. Cases that leave out the wait
// expect 0.
struct SyntaxCase {
  // Also becomes part of the test's name in GoogleTest, so it must be unique and free of spaces
  // and punctuation.
  const char* name;
  std::string script;
  std::vector<std::string> dialogs;  // "Command = " messages, in order
  std::string message;               // after update 1
  std::int32_t wait = 0;             // after update 1
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct;
// without it a parameter would be printed as raw bytes.
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class EventSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(EventSyntax, FirstUpdateRunsWhatTheStatementsSay) {
  const SyntaxCase& c = GetParam();
  EventRig rig;
  writeEventScene(rig, c.script + "#waitinput:;");  // the scene stays, and so does the wait
  startEvent(rig);
  rig.frame();
  std::vector<std::string> texts;
  // Start-up messages were cleared before the scene was entered, so these come from the scene
  // alone. The reported keyword is in lower case, whatever its spelling in the script.
  for (const Dialog& d : rig.game.dialogs()) {
    texts.push_back(d.text);
    EXPECT_EQ(d.caption, "そんなコマンドありません");
    EXPECT_EQ(d.icon, DialogIcon::None);
  }
  EXPECT_EQ(texts, c.dialogs);
  EXPECT_EQ(message(rig), c.message);
  // The wait still holds the number as written after the update that set it; nothing has been
  // counted down yet.
  EXPECT_EQ(rig.event()->wait(), c.wait);
  EXPECT_EQ(rig.event()->typing().textSpeed, 2);
}

// A statement runs up to its semicolon, so in `#waittime:2 #message:無視;` the second command is
// swallowed. Punctuation directly after the colon joins it: `:-` is no longer a plain colon, so
// `#waittime:-5;` is reported as an unknown command and sets no wait. In these literals `\\n` puts
// a backslash and an n into the script, not a line feed.
INSTANTIATE_TEST_SUITE_P(
    EventScene, EventSyntax,
    ::testing::Values(
        SyntaxCase{"ColonlessWaitInputIsReportedAndDoesNotWait", "#waitinput;#message:後;", {"Command = waitinput"}, "後"},
        SyntaxCase{"KeywordsIgnoreCase", "#WaitTime:30;#message:後;", {}, "", 30},
        SyntaxCase{"PunctuationAfterTheColonFusesWithIt", "#message:!注意;", {"Command = message"}, ""},
        SyntaxCase{"NegativeFirstIntegerFusesWithTheColon", "#waittime:-5;#message:後;", {"Command = waittime"}, "後"},
        SyntaxCase{"BackslashNIsALineFeed", "#message:上の段\\n下の段;", {}, "上の段\n下の段"},
        SyntaxCase{"BackslashBeforeAnythingElseIsDropped", "#message:あ\\い\\(う);", {}, "あい(う)"},
        SyntaxCase{"BackslashAfterPunctuationStays", "#message:あ!\\nい;", {}, "あ!\\nい"},
        SyntaxCase{"WhitespaceInsideAStatementIsDropped", "#  message :\r\n あ い ;", {}, "あい"},
        SyntaxCase{"CommentDropsTheRestOfItsLineOnly", "#message:前 // 注釈;#waittime:9;\r\n後;", {}, "前後"},
        SyntaxCase{"CommentLineBetweenStatements", "#message:一;\r\n// #message:二;\r\n#waittime:3;", {}, "一", 3},
        SyntaxCase{"StatementsWithoutHashAreSkippedSilently", "message:無視;#message:有効;", {}, "有効"},
        SyntaxCase{"UnknownKeywordIsReportedAndSkipped", "#FadeOut:1;#message:後;", {"Command = fadeout"}, "後"},
        SyntaxCase{"FontAndSpeedCommandsAreReportedAndHaveNoEffect",
                   "#settextspeed:5;#setfontcolor:255;#setfontsize:30;#message:後;",
                   {"Command = settextspeed", "Command = setfontcolor", "Command = setfontsize"},
                   "後"},
        SyntaxCase{"IntegerCommandsIgnoreTheRestOfTheStatement", "#waittime:2 #message:無視;", {}, "", 2},
        SyntaxCase{"MissingIntegersReadAsZero", "#waittime:;#message:後;", {}, "後"}),
    [](const ::testing::TestParamInfo<SyntaxCase>& i) { return std::string(i.param.name); });

TEST(EventScript, LineFeedBetweenJapaneseWordsShowsTwoLines) {
  EventRig rig;
  writeEventScene(rig, "#message:上の段\\n下の段;#waitinput:;");
  startEvent(rig);
  // Twenty updates leave time for 9 characters, more than the 7 of this message with its line
  // feed.
  rig.frames(20);
  rig.draw();
  const TextLayout* layout = rig.event()->messageWindow().lastLayout();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(testing::lines(*layout), (std::vector<std::string>{"上の段", "下の段"}));
}

TEST(EventScript, EndOfTheTextEndsTheScriptLikeEndscript) {
  // A script without `endscript`, an empty one and a missing one: the scene ends on update 2.
  for (std::optional<std::string> script : {std::optional<std::string>("#message:終わり;"),
                                             std::optional<std::string>("\r\n// 空\r\n"), std::optional<std::string>()}) {
    SCOPED_TRACE(script.value_or("(missing)"));
    EventRig rig;
    writeEventScene(rig, "");
    // Replaces the empty script written above, or deletes it for the case without a file.
    if (script) rig.game.writeText("DataC\\01_Script.txt", *script);
    else std::filesystem::remove(rig.game.root() / "DataC" / "01_Script.txt");
    // The deletion went straight to the disk, so the folder has to be read again before the start.
    rig.game.folder().refresh();
    rig.start(1901);
    rig.frame();
    // Checked before the script's update 1: a script that cannot be opened is reported during
    // initialisation.
    EXPECT_EQ(rig.dialogTexts(), script ? std::vector<std::string>{}
                                        : std::vector<std::string>{"DataC\\01_Script.txtを開けませんでした。"});
    rig.frame();
    // The flag is set on update 1, while the scene is still current; the next frame removes it.
    EXPECT_EQ(rig.event()->ended(), 1);
    rig.frame();
    EXPECT_EQ(rig.scenes().currentNumber(), kNoScene);
  }
}

TEST(EventScript, SetNextSceneQueuesTheNumberWhenItRuns) {
  EventRig rig;
  // With a wait of 3, `endscript` runs on update 5.
  writeEventScene(rig, "#setnextscene:1902;#waittime:3;#endscript:;");
  startEvent(rig);
  rig.frame();
  // Queuing does not cut the running scene short; 1902 is entered only after 1901 has ended.
  EXPECT_EQ(rig.scenes().queue(), (std::deque<std::int32_t>{1902}));
  rig.frames(4);  // update 5 ends the script
  EXPECT_EQ(rig.scenes().currentNumber(), 1901);
  rig.frame();
  EXPECT_EQ(rig.scenes().currentNumber(), 1902);
}

TEST(EventObjects, SlotsOutsideTheTableOrEmptyTouchNothing) {
  EventRig rig;
  // Slot 1 exists but is empty, 2 lies just past the table, 0FFFFFFFFh reads as -1 and 80000000h
  // as the lowest 32-bit integer. Both ends of the range need checking, since the numbers are
  // signed.
  writeEventScene(rig,
                  "#setobjectmax:2;#objectcreate:0,0,10,10;"
                  "#objectmove:1,300,300,0;#objectmove:2,300,300,0;#objectmove:0FFFFFFFFh,300,300,0;"
                  "#objectchannel:5,3;#objectpriority:1,3;#objectmoveslow:9,3,256,0;#objectmoveslow:1,3,256,0;"
                  "#objectmoveslow:80000000h,3,256,0;#waitinput:;");
  startEvent(rig);
  // A slow move with count 3 acts on updates 1 to 4, so any shift would be visible by now.
  rig.frames(6);
  EXPECT_EQ(rig.liveEffects(), (std::vector<std::vector<int>>{{0, 0, 10, 10}}));
  const CGameObject* o = rig.event()->slotObject(0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->channel, 0);
  EXPECT_EQ(o->drawKey, 0);
  EXPECT_EQ(rig.event()->slowMoveCount(), 0);
}

TEST(EventObjects, CreationIntoASlotOutsideTheTableStillCreatesTheObject) {
  EventRig rig;
  writeEventScene(rig, "#setobjectmax:1;#objectcreate:3,0,50,60;");
  startEvent(rig);
  // Just one frame: the script has no wait, so the scene would be gone after another.
  rig.frame();
  EXPECT_EQ(rig.liveEffects(), (std::vector<std::vector<int>>{{0, 0, 50, 60}}));
  // -1 marks an empty place. The object lives, but no slot refers to it, so later object commands
  // cannot reach it.
  EXPECT_EQ(rig.event()->slots(), (std::vector<std::int32_t>{-1}));
}

TEST(EventObjects, AFailedCreationLeavesTheSlotEmpty) {
  EventRig rig;
  // With a pool of one, the second and third creations fail. The third also overwrites slot 0 with
  // -1, although the object it referred to lives on, so neither move finds anything and the object
  // stays at (10, 10).
  writeEventScene(rig,
                  "#setobjectmax:2;#objectcreate:0,0,10,10;#objectcreate:1,0,20,20;#objectcreate:0,0,30,30;"
                  "#objectmove:0,200,200,0;#objectmove:1,200,200,0;",
                  /*pool=*/1);
  startEvent(rig);
  rig.frame();
  EXPECT_EQ(rig.liveEffects(), (std::vector<std::vector<int>>{{0, 0, 10, 10}}));
  EXPECT_EQ(rig.event()->slots(), (std::vector<std::int32_t>{-1, -1}));
}

TEST(EventObjects, SetObjectMaxResizesTheSlotTable) {
  {
    // Places beyond a smaller size are dropped; places added later are empty.
    EventRig rig;
    // Shrinking to 1 forgets slot 1, and growing to 3 does not bring it back. The object itself
    // survives, but the move through slot 1 no longer reaches it.
    writeEventScene(rig,
                    "#setobjectmax:2;#objectcreate:1,0,10,10;#setobjectmax:1;#setobjectmax:3;"
                    "#objectmove:1,200,200,0;");
    startEvent(rig);
    rig.frame();
    EXPECT_EQ(rig.event()->slots(), (std::vector<std::int32_t>{-1, -1, -1}));
    EXPECT_EQ(rig.liveEffects(), (std::vector<std::vector<int>>{{0, 0, 10, 10}}));
  }

  // Negative counts give an empty table, and a huge one is held to the maximum instead of being
  // allocated as asked.
  for (auto [count, places] : std::vector<std::pair<std::string, std::size_t>>{
           {"0", 0}, {"0FFFFFFFFh", 0}, {"7FFFFFFFh", EventScene::kMaxSlots}}) {
    SCOPED_TRACE(count);
    EventRig r;
    writeEventScene(r, "#setobjectmax:" + count + ";");
    startEvent(r);
    r.frame();
    EXPECT_EQ(r.event()->slots().size(), places);
  }
}

TEST(EventObjects, ChannelAndPriorityAreStoredAsSixteenBitValues) {
  EventRig rig;
  // 65539 is 65536 + 3, so its low 16 bits give 3; 0FFFFh read as a signed 16-bit value is -1.
  writeEventScene(rig, "#setobjectmax:1;#objectcreate:0,0,10,10;#objectchannel:0,65539;#objectpriority:0,0FFFFh;");
  startEvent(rig);
  rig.frame();
  const CGameObject* o = rig.event()->slotObject(0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->channel, 3);
  EXPECT_EQ(o->drawKey, -1);
}

TEST(EventScene, SettingFileLoadsTheEightCategoriesWithTheEventCategoryWords) {
  EventRig rig;
  writeEventScene(rig, "#waitinput:;");
  startEvent(rig);
  EventScene& s = *rig.event();
  // Eight is the default pool size that `writeEventScene` puts into the EF file.
  EXPECT_EQ(s.world.objectManager(ObjectCategory::EF).count(), 8);
  EXPECT_EQ(s.world.objectManager(ObjectCategory::EF).categoryWord, 0x80000u);
  EXPECT_EQ(s.world.objectManager(ObjectCategory::EA).categoryWord, 0x80000u);
  EXPECT_EQ(s.world.objectManager(ObjectCategory::EC).categoryWord, 0x420000u);
  // The camera centre also has 8 fraction bits: pixel (320, 240), the middle of a 640 by 480
  // picture.
  EXPECT_EQ(s.world.camera.centerX, 320 * 256);
  EXPECT_EQ(s.world.camera.centerY, 240 * 256);
  EXPECT_EQ(s.typing().textSpeed, 2);
  EXPECT_EQ(s.typing().typeCounter, 0);
  EXPECT_TRUE(rig.dialogTexts().empty());
}

TEST(EventSound, EffectsPlayOnceMusicLoopsAndStopCommandsStopEither) {
  // Sound 0 is played as an effect, sounds 1 and 2 as music; each is 100 frames long.
  audio::HeadlessAudioOutput out;
  // The output is registered globally by address, so it has to outlive the rig and be unregistered
  // before it goes out of scope.
  audio::setAudioOutput(&out);
  {
    // The inner block destroys the rig, with its scenes and sounds, while the output still exists.
    EventRig rig;
    // Music 1 is stopped by `stopbgm` and music 2 by `stopsound`, which shows that the stop
    // commands do not depend on how a sound was started.
    writeEventScene(rig, "#playsound:0;#playbgm:1;#playbgm:2;#waittime:3;#stopbgm:1;#stopsound:2;#waitinput:;");
    rig.game.writeText("Sound\\DefineSound.txt",
                       "#setsoundmax:3;#setsound:Sound\\a.snd;#setsound:Sound\\b.snd;#setsound:Sound\\c.snd;");
    // The content is irrelevant, because the decoder installed below ignores the bytes it is
    // given.
    for (const char* f : {"Sound\\a.snd", "Sound\\b.snd", "Sound\\c.snd"}) rig.game.writeText(f, "x");
    rig.game.writeText("Sound\\list.txt", "#loadsound:0;#loadsound:1;#loadsound:2;");
    // Must be assigned before the start, which calls it once the sound table is loaded. The
    // decoder has to be in place before the list is loaded through it.
    rig.beforeScene = [](GameApp& app) {
      app.context().sounds.setDecoder([](std::vector<std::uint8_t>, bool) {
        // 200 bytes of 16-bit mono are 100 frames of silence.
        const std::vector<std::uint8_t> pcm(200, 0);
        return SoundLoad{audio::Player::fromPcm(audio::PcmFormat{1, 16, 44100}, pcm), {}};
      });
      app.context().sounds.loadListNow("Sound\\list.txt");
    };
    startEvent(rig);
    const auto effect = rig.app().context().sounds.player(0);
    const auto musicA = rig.app().context().sounds.player(1);
    const auto musicB = rig.app().context().sounds.player(2);
    ASSERT_TRUE(effect && musicA && musicB);
    rig.frame();
    EXPECT_TRUE(out.mixer().isPlaying(*effect));
    // Twice the length of a sound: the effect has run out, while music goes on only if it loops.
    out.advance(200);  // far past the end of every sound
    EXPECT_FALSE(out.mixer().isPlaying(*effect));
    EXPECT_TRUE(out.mixer().isPlaying(*musicA));
    EXPECT_TRUE(out.mixer().isPlaying(*musicB));
    // Updates 2 to 4 lie within the wait, so the music must still be playing.
    rig.frames(3);
    EXPECT_TRUE(out.mixer().isPlaying(*musicA));
    rig.frame();  // update 5 runs both stop commands
    EXPECT_FALSE(out.mixer().isPlaying(*musicA));
    EXPECT_FALSE(out.mixer().isPlaying(*musicB));
    EXPECT_TRUE(rig.dialogTexts().empty());
  }
  audio::setAudioOutput(nullptr);
}

}  // namespace
}  // namespace pendulum
