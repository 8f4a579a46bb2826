#pragma once
// Scene numbers -> scene classes and the files each variant reads. The table of numbers is fixed;
// subsystems register a factory for their class, so a number builds a scene once its class exists.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pendulum {

class Scene;
struct GameContext;

enum class SceneClass {
  Stage,
  BossStage,
  FallTest,
  Event,
  SceneFile,
  Lecture,
  Title,
  KeyAssign,
  Continue,
  Pause,
  ExpEnd,
  Loading,
};

struct CatalogueEntry {
  std::int32_t number = 0;
  SceneClass sceneClass = SceneClass::Title;
  std::vector<std::string> files;  // data paths (ASCII), in the order the class reads them
};

using SceneFactory = std::function<std::unique_ptr<Scene>(const CatalogueEntry&, GameContext&)>;

class SceneCatalogue {
 public:
  // The catalogue with every number the game knows and no factories.
  SceneCatalogue();

  std::optional<CatalogueEntry> find(std::int32_t number) const;
  // Every entry, by ascending scene number.
  std::vector<CatalogueEntry> entries() const;
  void registerFactory(SceneClass sceneClass, SceneFactory factory);
  bool canBuild(std::int32_t number) const;
  // The new scene, or null when the number is unknown or its class has no factory.
  std::unique_ptr<Scene> build(std::int32_t number, GameContext& game) const;

 private:
  std::map<std::int32_t, CatalogueEntry> entries_;
  std::map<SceneClass, SceneFactory> factories_;
};

}  // namespace pendulum
