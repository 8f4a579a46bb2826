#pragma once
// The scene-file scenes (1001, 1002, 2001, 2002): a fixed picture with effect objects that opens an
// event scene above itself on its 21st update, is marked ended on its 61st, shows EF type 8 at the
// screen centre 60 updates later and hands over to its next scene 65 updates after that.
#include <span>
#include <cstdint>
#include <string>

#include "scene/scene.h"
#include "util/scene_numbers.h"

namespace pendulum {

namespace script {
struct CommandSpec;
}

// The keywords of scene files.
std::span<const script::CommandSpec> sceneFileKeywords();

class SceneFileScene : public Scene {
 public:
  static constexpr std::int32_t kPicture = 28;
  static constexpr std::int32_t kOpenEventTick = 20;
  static constexpr std::int32_t kEndTick = 60;
  static constexpr std::int32_t kEffectAt = 60;    // end counter value that creates the effect
  static constexpr std::int32_t kEffectType = 8;
  static constexpr std::int32_t kHandOverAt = 125;  // end counter value that ends the scene
  // Next scene when the file names none.
  static constexpr std::int32_t kDefaultNextScene = kTitleScene;

  // `sceneFile` is a data path such as "DataC\90_Scene.txt".
  SceneFileScene(GameContext& game, std::string sceneFile);

  int initialize() override;
  void draw() override;
  void update() override;

  std::int32_t picture() const { return picture_; }
  std::int32_t eventScene() const { return eventScene_; }
  std::uint8_t ended() const { return ended_; }
  std::int32_t endCounter() const { return endCounter_; }
  const std::string& sceneFile() const { return sceneFile_; }

 private:
  void readSceneFile();
  void loadObjectFiles();

  std::string sceneFile_;
  std::int32_t picture_ = kPicture;
  std::int32_t eventScene_ = -1;
  std::uint8_t ended_ = 0;
  std::int32_t endCounter_ = 0;
};

}  // namespace pendulum
