#include "event/lecture_scene.h"

#include "object/object_files.h"
#include "resource/image_table.h"

namespace pendulum {

LectureScene::LectureScene() : EventScene(kScriptFile, kSettingFile) {}

int LectureScene::initialize() {
  readObjectSettingFile(*this, settingPath());
  loadScript(scriptPath());
  for (std::int32_t n = kFirstPicture; n <= kLastPicture; ++n) imageTable().loadImage(n);
  return 0;
}

}  // namespace pendulum
