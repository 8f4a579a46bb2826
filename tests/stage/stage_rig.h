#pragma once
// A small stage game for scenario tests: the whole application on a temporary game folder whose
// scene 1101 is a stage with the setting file, map and object files written here. Objects do
// nothing by themselves (no motion scripts, no sprites) unless a test gives them more.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "event/event_rig.h"
#include "stage/map_data.h"
#include "stage/stage_scene.h"

namespace pendulum::testing {

// A map of `lines` empty lines with the given (line, column, cell) entries.
inline std::vector<std::uint8_t> mapBytes(std::uint32_t lines, const std::vector<std::array<std::int32_t, 3>>& cells = {}) {
  std::vector<std::int32_t> grid(static_cast<std::size_t>(lines) * 10, 0);
  for (const auto& c : cells) grid[static_cast<std::size_t>(c[0]) * 10 + static_cast<std::size_t>(c[1])] = c[2];
  return encodeMapFile(lines, grid);
}

struct StageGame {
  std::int32_t startX = 300, startY = 1000;
  std::uint32_t mapLines = 30;
  std::string extraSettings;  // more setting-file lines
  std::string playerType;  // type definitions of the SC file
  std::int32_t nextScene = 1102;
  std::string settingPath = "DataA\\01_StageSetting.txt";  // DataE\Demonstration.txt for scene 9991

  // Writes the stage's files into `g`.
  void write(TempGameFolder& g) const {
    std::string s = "#setmapdata:DataA\\map.map;\r\n#setstartpoint:" + std::to_string(startX) + "," +
                    std::to_string(startY) + ";\r\n#setnextscene:" + std::to_string(nextScene) + ";\r\n";
    for (const char* c : {"ec", "eb", "sc", "sb", "mo", "ef", "it", "ea"})
      s += std::string("#setobjm_") + c + ":Object\\" + c + ".txt;\r\n";
    g.writeText(settingPath, s + extraSettings);
    g.writeBytes("DataA\\map.map", mapBytes(mapLines));
    g.writeText("Object\\sc.txt", objectFile(4, 4, playerType));
    g.writeText("Object\\sb.txt", objectFile(16, 256));
    g.writeText("Object\\ec.txt", objectFile(16, 64));
    g.writeText("Object\\eb.txt", objectFile(16, 16));
    g.writeText("Object\\mo.txt", objectFile(64, 64));
    g.writeText("Object\\ef.txt", objectFile(64, 256));
    g.writeText("Object\\it.txt", objectFile(16, 16));
    g.writeText("Object\\ea.txt", objectFile(4, 4));
  }
};

// Starts scene `number` and runs until its stage (of class T) has run its first update (tick 0),
// once any loading screen above it has finished.
template <class T = StageScene>
T* startScene(EventRig& rig, std::int32_t number, std::string_view inputScript = "") {
  rig.start(number, inputScript);
  for (int i = 0; i < 20; ++i) {
    rig.frame();
    auto* stage = dynamic_cast<T*>(rig.scenes().current());
    if (stage != nullptr && stage->tick == 1) return stage;
  }
  ADD_FAILURE() << "the stage " << number << " never ran";
  return nullptr;
}

// Starts scene 1101 and runs until the stage has run its first update (tick 0) once the loading
// screen above it has finished.
inline StageScene* startStage(EventRig& rig, std::string_view inputScript = "") {
  return startScene<StageScene>(rig, 1101, inputScript);
}

// Runs updates until the stage's tick reaches `tick` (or the stage is no longer current).
inline void runUntil(EventRig& rig, StageScene* stage, std::uint32_t tick) {
  for (int guard = 0; guard < 100000 && stage->tick < tick && rig.scenes().current() == stage; ++guard) rig.frame();
}

}  // namespace pendulum::testing
