#pragma once
// A fixture game for the menu screens: every DataD object file with plain types that do nothing by
// themselves (no motion scripts, no sprites), empty image and sound lists, the lecture with an
// empty script and the stage game of the stage tests as scene 1101.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/event_rig.h"
#include "menu/menu_scene.h"
#include "stage/stage_rig.h"
#include "world/game_object.h"

namespace pendulum::testing {

inline void writeMenuGame(TempGameFolder& g) {
  for (const char* name : {"Title", "KeyAssign", "Continue", "Pause", "ExpEnd"})
    g.writeText(std::string("DataD\\") + name + "_ObjectSetting.txt", objectFile(32, 8));
  for (const char* name : {"Title", "ExpEnd"}) {
    g.writeText(std::string("DataD\\") + name + "_ImageLoad.txt", "");
    g.writeText(std::string("DataD\\") + name + "_SoundLoad.txt", "");
  }
  g.makeDir("DataE");  // where the user key file is saved
  writeEventSetting(g, "DataC\\LectDef.txt", "Object\\None.txt");
  g.writeText("DataC\\LectScr.txt", "#waittime:5;\r\n#endscript:;\r\n");
  StageGame stage;
  stage.write(g);
}

// The EF object of a menu screen in `index` as (pixel x, pixel y, channel); empty when none.
inline std::vector<int> menuObject(MenuScene& s, std::int32_t index) {
  const CGameObject* o = s.effect(index);
  if (o == nullptr || !o->inUse) return {};
  return {o->previousX >> 8, o->previousY >> 8, o->channel};
}

// Runs frames until `updates` updates have run in all.
inline void runTo(EventRig& rig, std::uint64_t updates) {
  while (rig.updates() < updates) rig.frame();
}

}  // namespace pendulum::testing
