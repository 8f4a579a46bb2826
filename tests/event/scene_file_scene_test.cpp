#include "event/scene_file_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/event_rig.h"
#include "event/lecture_scene.h"
#include "resource/raw_picture.h"

namespace pendulum {
namespace {

using testing::EventRig;

constexpr std::uint32_t kBackground = 0x336699;

// An image table of `count` entries, all of them "Image\pN.raw"; `present` pictures exist (2 x 2,
// opaque, of the background colour). Pictures are read with the raw test format.
void writeImages(EventRig& rig, int count, const std::vector<int>& present) {
  std::string def = "#setimagemax:" + std::to_string(count) + ";\r\n";
  for (int i = 0; i < count; ++i) def += "#setimage:Image\\p" + std::to_string(i) + ".raw;\r\n";
  rig.game.writeText("Image\\DefineImage.txt", def);
  for (int i : present)
    rig.game.writeBytes("Image\\p" + std::to_string(i) + ".raw", testing::rawPicture(2, 2, 0xFF000000u | kBackground));
  rig.beforeScene = [](GameApp& app) { app.context().images.setDecoder(testing::decodeRaw); };
}

// Scene file 90 (scene 1001) with `sceneFile` as its text, picture 28, the eight fixed object
// files (EF: a pool of 4 and 9 types), and event scene 1901 running `eventScript`.
void writeSceneFileGame(EventRig& rig, std::string_view sceneFile, std::string_view eventScript = "#endscript:;") {
  rig.game.writeText("DataC\\90_Scene.txt", sceneFile);
  writeImages(rig, 29, {28});
  for (const char* c : {"EC", "EB", "SC", "SB", "MO", "IT", "EA"})
    rig.game.writeText(std::string("Object\\Obj_") + c + ".txt", "");
  rig.game.writeText("Object\\Obj_EF.txt", testing::objectFile(4, 9));
  testing::writeEventSetting(rig.game, "DataC\\01_Setting.txt", "Object\\Obj_EF.txt");
  rig.game.writeText("DataC\\01_Script.txt", eventScript);
}

TEST(SceneFileScene, WithOnlyANextSceneShowsPicture28MakesTheEffectAndHandsOver) {
  EventRig rig;
  writeSceneFileGame(rig, "#setnextscene:1902;");
  rig.start(1001);
  rig.frame();  // initialise
  auto* scene = dynamic_cast<SceneFileScene*>(rig.scenes().current());
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(rig.app().context().images.resident(28));
  EXPECT_TRUE(rig.dialogTexts().empty());
  rig.draw();
  EXPECT_EQ(rig.picture().at(0, 0) & 0xFFFFFFu, kBackground);
  EXPECT_EQ(rig.picture().at(1, 1) & 0xFFFFFFu, kBackground);
  EXPECT_EQ(rig.picture().at(2, 2) & 0xFFFFFFu, 0u);

  rig.update();
  rig.frames(119);  // updates 1-120
  EXPECT_TRUE(rig.liveEffects().empty());
  EXPECT_EQ(scene->ended(), 1);
  rig.frame();  // update 121
  EXPECT_EQ(rig.liveEffects(), (std::vector<std::vector<int>>{{0, 8, 320, 240}}));
  rig.frames(64);  // updates 122-185
  EXPECT_EQ(rig.scenes().current(), scene);
  rig.frame();  // update 186
  EXPECT_EQ(rig.scenes().currentNumber(), 1902);
  EXPECT_NE(rig.scenes().current(), scene);
}

TEST(SceneFileScene, MissingFileIsReportedAndTheNextSceneIsTheTitle) {
  EventRig rig;
  writeSceneFileGame(rig, "");
  std::filesystem::remove(rig.game.root() / "DataC" / "90_Scene.txt");
  rig.game.folder().refresh();
  rig.start(1001);
  rig.frame();
  EXPECT_EQ(rig.dialogTexts(), (std::vector<std::string>{"DataC\\90_Scene.txtを開けませんでした。"}));
  rig.frames(186);
  // The title is not built in this test's application; its number is what was queued.
  EXPECT_EQ(rig.scenes().currentNumber(), 9000);
}

TEST(SceneFileScene, OpensItsEventSceneOnThe21stUpdateAndWaitsBeneathIt) {
  EventRig rig;
  // The event scene takes 8 updates: initialisation, 5 waiting, `endscript`, the finish.
  writeSceneFileGame(rig, "#seteventscene:1901;#setnextscene:1902;", "#waittime:5;#endscript:;");
  rig.start(1001);
  rig.frame();
  Scene* scene = rig.scenes().current();
  rig.frames(20);
  EXPECT_EQ(rig.scenes().current(), scene);
  rig.frame();  // update 21 opens the overlay
  ASSERT_EQ(rig.scenes().currentNumber(), 1901);
  EXPECT_EQ(rig.scenes().current()->beneath, scene);
  EXPECT_TRUE(scene->visible);
  EXPECT_FALSE(scene->active);
  rig.frame();
  rig.draw();  // the frozen scene is still drawn beneath the event scene
  EXPECT_EQ(rig.picture().at(0, 0) & 0xFFFFFFu, kBackground);

  rig.update();
  rig.frames(6);  // the event scene's updates 1-7
  EXPECT_EQ(rig.scenes().currentNumber(), 1901);
  rig.frame();  // it finishes; the scene-file scene is current again, frozen where it was
  EXPECT_EQ(rig.scenes().current(), scene);
  EXPECT_EQ(scene->tickCounter, 21);
  EXPECT_TRUE(scene->active);

  rig.frames(164);  // its own updates 22-185
  EXPECT_EQ(rig.scenes().current(), scene);
  rig.frame();
  EXPECT_EQ(rig.scenes().currentNumber(), 1902);
}

TEST(SceneFileScene, EventSceneNumbersThatBuildNothingOpenNothing) {
  for (const char* number : {"0", "0FFFFFFFBh", "1950", "3000"}) {
    SCOPED_TRACE(number);
    EventRig rig;
    writeSceneFileGame(rig, std::string("#seteventscene:") + number + ";");
    rig.start(1001);
    rig.frame();
    Scene* scene = rig.scenes().current();
    rig.frames(25);
    EXPECT_EQ(rig.scenes().current(), scene);
    EXPECT_EQ(scene->tickCounter, 25);
    EXPECT_TRUE(rig.dialogTexts().empty());
  }
}

// A title that opens the lecture on its third update and counts its own updates.
class TitleProbe : public Scene {
 public:
  using Scene::Scene;
  void update() override {
    ++tickCounter;
    if (tickCounter == 3) game.scenes.openOverlay(9004, this);
  }
};

TEST(LectureScene, PreloadsItsPicturesRunsItsScriptAndGivesTheTitleBack) {
  EventRig rig;
  writeImages(rig, 268, {260, 261, 262, 263, 264, 265, 266});  // 267 is missing
  rig.beforeScene = [](GameApp& app) {
    app.context().images.setDecoder(testing::decodeRaw);
    app.scenes().catalogue().registerFactory(SceneClass::Title,
                                             [](const CatalogueEntry&, GameContext& game) { return std::make_unique<TitleProbe>(game); });
  };
  rig.game.writeText("Object\\Obj_EF.txt", testing::objectFile(4, 1));
  testing::writeEventSetting(rig.game, "DataC\\LectDef.txt", "Object\\Obj_EF.txt");
  rig.game.writeText("DataC\\LectScr.txt", "#setobjectmax:1;#objectcreate:0,0,10,20;#waittime:2;#endscript:;");
  rig.start(9000);
  rig.frames(4);  // the title's initialisation and updates 1-3: the lecture is opened
  Scene* title = rig.scenes().current()->beneath;
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(title->visible);
  EXPECT_FALSE(title->active);

  rig.frame();  // the lecture's initialisation
  auto* lecture = dynamic_cast<LectureScene*>(rig.scenes().current());
  ASSERT_NE(lecture, nullptr);
  for (int n = 260; n <= 266; ++n) EXPECT_TRUE(rig.app().context().images.resident(n)) << n;
  EXPECT_FALSE(rig.app().context().images.resident(267));
  EXPECT_EQ(rig.dialogTexts(), (std::vector<std::string>{"Image\\p267.rawを開けませんでした。"}));

  rig.frame();
  EXPECT_EQ(rig.liveEffects(), (std::vector<std::vector<int>>{{0, 0, 10, 20}}));
  rig.frames(4);  // `endscript` on update 4, the finish on update 5
  EXPECT_EQ(rig.scenes().current(), title);
  EXPECT_TRUE(title->visible);
  EXPECT_TRUE(title->active);
  EXPECT_EQ(title->tickCounter, 3);
  rig.frame();
  EXPECT_EQ(title->tickCounter, 4);
  for (int n = 260; n <= 266; ++n) EXPECT_TRUE(rig.app().context().images.resident(n)) << n;
}

}  // namespace
}  // namespace pendulum
