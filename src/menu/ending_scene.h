#pragma once
// The ending screen (0): a background picture and objects with the title's music, ended by the
// decision input, after which the music fades and the title follows. The input step comes before
// the object tick here.
#include <cstdint>
#include <string>

#include "menu/menu_scene.h"

namespace pendulum {

class ExpEndScene : public MenuScene {
 public:
  static constexpr std::int32_t kBackground = 7;
  static constexpr std::int32_t kMusic = 5;
  static constexpr std::int32_t kInputAfter = 30;
  static constexpr std::int32_t kFadeType = 3;
  static constexpr std::int32_t kFadeAt = 60;
  static constexpr std::int32_t kTitleAt = 125;

  ExpEndScene(GameContext& game, std::string objectFile, std::string imageList, std::string soundList);

  int initialize() override;
  void update() override;
  void draw() override;

  std::int32_t background = kBackground;
  std::int32_t music = kMusic;
  float musicVolume = 1.0f;
  bool inputEnabled = false;
  bool leaving = false;
  std::int32_t leaveCounter = 0;

 private:
  std::string imageList_;
  std::string soundList_;
};

}  // namespace pendulum
