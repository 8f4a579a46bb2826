/*
 * Maps scene numbers to a scene class and its data files, and builds scenes from that. The
 * constructor fills the number table and no other method changes it, while factories are added
 * later by class. One factory therefore serves every number of its class and tells the variants
 * apart by the entry it is given. canBuild and build look up the number first and its class
 * second, so a gap at either step means no scene.
 */
#include "scene/catalogue.h"

#include <string>

#include "scene/scene.h"
#include "util/scene_numbers.h"

namespace pendulum {
namespace {
// Matches the two-digit file prefixes: 5 gives "05" and 13 gives "13".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

SceneCatalogue::SceneCatalogue() {
  auto add = [this](std::int32_t n, SceneClass c, std::vector<std::string> files) {
    // Assigning through the map means a number added twice keeps only the later entry.
    entries_[n] = CatalogueEntry{n, c, std::move(files)};
  };
  add(0, SceneClass::ExpEnd,
      {"DataD\\ExpEnd_ObjectSetting.txt", "DataD\\ExpEnd_ImageLoad.txt", "DataD\\ExpEnd_SoundLoad.txt"});
  add(1, SceneClass::FallTest, {"DataB\\FallTest.txt"});
  add(3201, SceneClass::FallTest, {"DataB\\FallTest.txt"});
  add(1001, SceneClass::SceneFile, {"DataC\\90_Scene.txt"});
  add(1002, SceneClass::SceneFile, {"DataC\\91_Scene.txt"});
  add(2001, SceneClass::SceneFile, {"DataC\\92_Scene.txt"});
  add(2002, SceneClass::SceneFile, {"DataC\\93_Scene.txt"});
  // Both number ranges share one run of files: for i = 3, scene 1103 reads the 03 file and scene
  // 2103 the 13 file.
  for (int i = 1; i <= 10; ++i) {
    add(1100 + i, SceneClass::Stage, {"DataA\\" + twoDigits(i) + "_StageSetting.txt"});
    add(2100 + i, SceneClass::Stage, {"DataA\\" + twoDigits(10 + i) + "_StageSetting.txt"});
  }
  // The second range starts at prefix 11, so scene 2201 reads 11_StageSetting.txt and prefixes 07
  // to 10 are not used here.
  for (int i = 1; i <= 6; ++i) {
    add(1200 + i, SceneClass::BossStage, {"DataB\\" + twoDigits(i) + "_StageSetting.txt"});
    add(2200 + i, SceneClass::BossStage, {"DataB\\" + twoDigits(10 + i) + "_StageSetting.txt"});
  }
  auto event = [&](std::int32_t n, int file) {
    add(n, SceneClass::Event, {"DataC\\" + twoDigits(file) + "_Script.txt", "DataC\\" + twoDigits(file) + "_Setting.txt"});
  };
  // Here the second range is offset by 20: scene 1912 reads the 12 files and scene 2912 the 32
  // files.
  for (int i = 1; i <= 12; ++i) {
    event(1900 + i, i);
    event(2900 + i, 20 + i);
  }
  event(1991, 90);
  event(1992, 91);
  event(2991, 92);
  event(2992, 93);
  add(kTitleScene, SceneClass::Title,
      {"DataD\\Title_ObjectSetting.txt", "DataD\\Title_ImageLoad.txt", "DataD\\Title_SoundLoad.txt"});
  add(9001, SceneClass::KeyAssign, {"DataD\\KeyAssign_ObjectSetting.txt", "DataE\\UserKey.dat"});
  add(9002, SceneClass::Continue, {"DataD\\Continue_ObjectSetting.txt"});
  add(9003, SceneClass::Pause, {"DataD\\Pause_ObjectSetting.txt"});
  add(9004, SceneClass::Lecture, {"DataC\\LectScr.txt", "DataC\\LectDef.txt"});
  add(9991, SceneClass::Stage, {"DataE\\Demonstration.txt"});
  add(9999, SceneClass::Loading, {});
}

std::optional<CatalogueEntry> SceneCatalogue::find(std::int32_t number) const {
  auto it = entries_.find(number);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::vector<CatalogueEntry> SceneCatalogue::entries() const {
  std::vector<CatalogueEntry> out;
  for (const auto& [number, entry] : entries_) out.push_back(entry);
  return out;
}

// A second registration for the same class replaces the first.
void SceneCatalogue::registerFactory(SceneClass sceneClass, SceneFactory factory) {
  factories_[sceneClass] = std::move(factory);
}

// True means only that a factory is registered; the factory itself may still return null.
bool SceneCatalogue::canBuild(std::int32_t number) const {
  auto it = entries_.find(number);
  return it != entries_.end() && factories_.count(it->second.sceneClass) != 0;
}

std::unique_ptr<Scene> SceneCatalogue::build(std::int32_t number, GameContext& game) const {
  auto it = entries_.find(number);
  if (it == entries_.end()) return nullptr;
  auto f = factories_.find(it->second.sceneClass);
  if (f == factories_.end()) return nullptr;
  return f->second(it->second, game);
}

}  // namespace pendulum
