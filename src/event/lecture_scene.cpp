/*
 * Sets up an event scene from two fixed files, filling the world's object settings before reading
 * the script, then loads its pictures.
 */
#include "event/lecture_scene.h"

#include "scene/game_context.h"
#include "world/object_files.h"

namespace pendulum {

LectureScene::LectureScene(GameContext& game) : EventScene(game, kScriptFile, kSettingFile) {}

int LectureScene::initialize() {
  readObjectSettingFile(world, settingPath());
  loadScript(scriptPath());
  for (std::int32_t n = kFirstPicture; n <= kLastPicture; ++n) game.images.loadImage(n);
  return 0;
}

}  // namespace pendulum
