#include "scene/loading_scene.h"

#include <gtest/gtest.h>

#include "platform/draw/back_buffer.h"
#include "scene/game_context.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

// A one-byte "picture format": a 4 x 4 opaque picture of grey level = the byte.
std::optional<Picture> fakeDecode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 1) return std::nullopt;
  return Picture(4, 4, false, 0xFF000000u | (bytes[0] * 0x010101u));
}

class StageProbe : public Scene {
 public:
  using Scene::Scene;
  int updates = 0, draws = 0;
  void update() override {
    if (++updates == 1) {
      game.images.scheduleList("DataA\\List.txt");
      game.scenes.openOverlay(9999, this);
    }
  }
  void draw() override { ++draws; }
};

TEST(LoadingScene, LoadsOnePicturePerUpdateWhileTheStageWaits) {
  testing::TempGameFolder g;
  g.writeText("Image\\DefineImage.txt",
              "#setimagemax:6;\r\n#setimage:Image\\0.eri;\r\n#setimage:Image\\1.eri;\r\n#setimage:Image\\2.eri;\r\n"
              "#setimage:Image\\3.eri;\r\n#setimage:Image\\4.eri;\r\n#setimage:Image\\5.eri;\r\n");
  for (int i = 0; i < 6; ++i) g.writeBytes("Image\\" + std::to_string(i) + ".eri", {static_cast<std::uint8_t>(0x10 * (i + 1))});
  g.writeText("DataA\\List.txt", "#loadimage:1;\r\n#loadimage:2;\r\n#loadimage:5;\r\n");
  GameContext game;
  ImageTable& images = game.images;
  images.setDecoder(fakeDecode);
  images.loadDefinitions("Image\\DefineImage.txt");

  BackBuffer bb;
  bb.create(640, 480);
  bb.clear();
  SceneManager& mgr = game.scenes;
  mgr.setDrawTarget(&bb);
  StageProbe* stage = nullptr;
  mgr.catalogue().registerFactory(SceneClass::Stage, [&](const CatalogueEntry&, GameContext& context) {
    auto s = std::make_unique<StageProbe>(context);
    stage = s.get();
    return s;
  });
  mgr.catalogue().registerFactory(SceneClass::Loading, [](const CatalogueEntry&, GameContext& context) { return std::make_unique<LoadingScene>(context); });
  mgr.pushNext(1101);
  mgr.createNext();

  auto frame = [&] {
    bb.clear();
    mgr.removeFinished();
    mgr.draw();
    mgr.update();
  };
  frame();  // stage initialised
  frame();  // stage update 1: schedules and opens the loading screen
  EXPECT_EQ(mgr.currentNumber(), 9999);
  EXPECT_TRUE(images.resident(4));  // loaded by the loading screen's constructor
  int loadingUpdates = 0;
  while (mgr.current() != stage && loadingUpdates < 20) {
    frame();
    ++loadingUpdates;
  }
  // One update initialises the loading screen, three load a picture each, one finds the end.
  EXPECT_EQ(loadingUpdates, 5);
  EXPECT_EQ(stage->updates, 1);
  EXPECT_EQ(stage->draws, 1);
  EXPECT_EQ(bb.picture().at(0, 0), 0xFF505050u);  // image 4 drawn at (0, 0) in the last frame
  EXPECT_TRUE(images.resident(1) && images.resident(2) && images.resident(5));
  EXPECT_FALSE(images.resident(0));
  EXPECT_TRUE(g.dialogs().empty());
  frame();
  EXPECT_EQ(stage->updates, 2);  // the stage resumes
}

}  // namespace
}  // namespace pendulum
