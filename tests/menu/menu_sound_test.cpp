// Which sounds the menu screens start, update by update: the title music, 21 when the selection
// moves, 20 on a decision, and the pause screen's own 13 and 14.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "menu/menu_rig.h"
#include "menu/title_scene.h"
#include "platform/audio/headless_audio.h"
#include "scene/game_context.h"

namespace pendulum {
namespace {

using testing::EventRig;
using testing::runTo;

constexpr int kSounds = 24;

// Every sound resident from the start: one-frame sounds through `out`.
void installSounds(EventRig& rig) {
  std::string define = "#setsoundmax:" + std::to_string(kSounds) + ";", list;
  for (int n = 0; n < kSounds; ++n) {
    define += "#setsound:Sound\\s.snd;";
    list += "#loadsound:" + std::to_string(n) + ";";
  }
  rig.game.writeText("Sound\\DefineSound.txt", define);
  rig.game.writeText("Sound\\s.snd", "x");
  rig.game.writeText("Sound\\list.txt", list);
  // The title keeps them resident through its own list.
  rig.game.writeText("DataD\\Title_SoundLoad.txt", list);
  rig.beforeScene = [](GameApp& app) {
    app.context().sounds.setDecoder([](std::vector<std::uint8_t>, bool) {
      const std::vector<std::uint8_t> pcm(2, 0);
      return SoundLoad{audio::Player::fromPcm(audio::PcmFormat{1, 16, 44100}, pcm), {}};
    });
    app.context().sounds.loadListNow("Sound\\list.txt");
  };
}

// The sounds started by the last update (the next draw clears the flags).
std::set<int> started(EventRig& rig) {
  std::set<int> out;
  for (int n = 0; n < kSounds; ++n)
    if (rig.app().context().sounds.started(n)) out.insert(n);
  return out;
}

TEST(MenuSound, EachScreenStartsItsSoundsOnItsTicks) {
  struct Case {
    const char* name;
    std::int32_t scene;
    std::string script;
    std::vector<std::pair<std::uint64_t, std::set<int>>> expected;  // update, sounds it started
  } cases[] = {
      {"title: music, move, decision", 9000, "40 press DOWN\n45 press UP\n50 press Z\n",
       {{0, {}}, {1, {5}}, {2, {}}, {40, {21}}, {41, {}}, {45, {21}}, {51, {20}}, {52, {}}}},
      {"title: a held direction moves once", 9000, "40 down DOWN\n60 up DOWN\n", {{40, {21}}, {41, {}}, {60, {}}}},
      {"title: right moves nothing", 9000, "40 press RIGHT\n", {{40, {}}}},
      {"pause: opening, move, quit", 9003, "30 press LEFT\n40 press Z\n", {{1, {13}}, {2, {}}, {30, {21}}, {41, {20}}}},
      {"pause: decision on resume", 9003, "40 press Z\n", {{41, {14}}}},
      {"pause: the pause input resumes", 9003, "40 press ESCAPE\n", {{40, {}}, {41, {14}}}},
      {"continue: function 2, decision", 9002, "30 press X\n40 press Z\n", {{1, {}}, {30, {21}}, {41, {20}}}},
      {"key assignment: move, wait, button", 9001, "40 press DOWN\n50 press Z\n60 press X\n",
       {{1, {}}, {40, {21}}, {51, {20}}, {61, {20}}}},
      {"ending: music, decision", 0, "40 press Z\n", {{1, {5}}, {41, {20}}}},
  };
  audio::HeadlessAudioOutput out;
  audio::setAudioOutput(&out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventRig rig;
    testing::writeMenuGame(rig.game);
    installSounds(rig);
    if (c.scene == 0) {  // the ending keeps them resident through its own list
      std::string list;
      for (int n = 0; n < kSounds; ++n) list += "#loadsound:" + std::to_string(n) + ";";
      rig.game.writeText("DataD\\ExpEnd_SoundLoad.txt", list);
    }
    rig.start(c.scene, c.script);
    for (const auto& [update, sounds] : c.expected) {
      runTo(rig, update + 1);
      EXPECT_EQ(started(rig), sounds) << "update " << update;
    }
  }
  audio::setAudioOutput(nullptr);
}

TEST(MenuSound, TheLastTitleEntryStopsTheMusicWhenTheGameEnds) {
  audio::HeadlessAudioOutput out;
  audio::setAudioOutput(&out);
  {
    EventRig rig;
    testing::writeMenuGame(rig.game);
    installSounds(rig);
    rig.start(9000, "40 press UP\n50 press Z\n");  // leaving from update 51
    runTo(rig, 2);
    const auto music = rig.app().context().sounds.player(TitleScene::kMusic);
    ASSERT_TRUE(music);
    out.advance(100);
    EXPECT_TRUE(out.mixer().isPlaying(*music)) << "it loops";
    runTo(rig, 51 + 100);
    out.advance(100);
    EXPECT_TRUE(out.mixer().isPlaying(*music));
    rig.frame();  // leave counter 100
    EXPECT_EQ(rig.scenes().currentNumber(), -1);
    out.advance(100);
    EXPECT_FALSE(out.mixer().isPlaying(*music));
  }
  audio::setAudioOutput(nullptr);
}

}  // namespace
}  // namespace pendulum
