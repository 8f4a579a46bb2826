#pragma once
// The loading screen (scene 9999), opened over a stage that has scheduled its image list: shows
// image 4 and loads one scheduled picture per update, then gives the stage back.
#include "scene/scene.h"

namespace pendulum {

class LoadingScene : public Scene {
 public:
  static constexpr std::int32_t kPicture = 4;
  explicit LoadingScene(GameContext& game);
  void draw() override;
  void update() override;
};

}  // namespace pendulum
