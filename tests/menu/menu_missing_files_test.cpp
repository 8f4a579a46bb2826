// Menu screens whose files are missing: each is reported, the screen runs with an empty object
// pool and still answers its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "event/event_rig.h"
#include "menu/menu_rig.h"

namespace pendulum {
namespace {

using testing::EventRig;
using testing::runTo;

TEST(MenuMissingFiles, EachScreenReportsItsObjectFileAndStillWorks) {
  struct Case {
    std::int32_t scene;
    const char* objectFile;
    std::string script;
    std::int32_t after;  // the scene current once the script has run
  } cases[] = {
      {9000, "DataD\\Title_ObjectSetting.txt", "joysticks 1\n40 press UP\n50 press Z\n", -1},
      {9000, "DataD\\Title_ObjectSetting.txt", "40 press Z\n", 9999},  // the stage, under its loading screen's number
      {9003, "DataD\\Pause_ObjectSetting.txt", "30 press LEFT\n40 press Z\n", 9000},
      {9002, "DataD\\Continue_ObjectSetting.txt", "30 press X\n40 press Z\n", 9000},
      {9001, "DataD\\KeyAssign_ObjectSetting.txt", "40 press UP\n50 press Z\n", -1},
      {0, "DataD\\ExpEnd_ObjectSetting.txt", "40 press Z\n", 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectFile);
    EventRig rig;
    testing::StageGame().write(rig.game);
    rig.start(c.scene, c.script);
    runTo(rig, 200);
    const auto texts = rig.dialogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(c.objectFile) + "を開けませんでした。"), texts.end());
    EXPECT_EQ(rig.scenes().currentNumber(), c.after);
    if (c.after == 9999) {
      EXPECT_NE(dynamic_cast<StageScene*>(rig.scenes().current()), nullptr);
    }
  }
}

}  // namespace
}  // namespace pendulum
