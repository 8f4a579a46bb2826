#include "app/game_app.h"
#include "event/event_scene.h"
#include "event/lecture_scene.h"
#include "event/scene_file_scene.h"
#include "input/joystick_manager.h"
#include "menu/ending_scene.h"
#include "menu/key_assign_scene.h"
#include "menu/pause_scene.h"
#include "menu/title_scene.h"
#include "scene/loading_scene.h"
#include "stage/boss_stage_scene.h"
#include "stage/fall_test_scene.h"
#include "stage/stage_scene.h"

namespace pendulum {

// Each subsystem's scene classes are registered here as they are built.
void registerSceneClasses(SceneCatalogue& catalogue) {
  catalogue.registerFactory(SceneClass::Loading,
                            [](const CatalogueEntry&, GameContext& game) { return std::make_unique<LoadingScene>(game); });
  // Event entries list the script, then the setting file.
  catalogue.registerFactory(SceneClass::Event, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.size() < 2) return nullptr;
    return std::make_unique<EventScene>(game, e.files[0], e.files[1]);
  });
  catalogue.registerFactory(SceneClass::SceneFile, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.empty()) return nullptr;
    return std::make_unique<SceneFileScene>(game, e.files[0]);
  });
  // Stage entries name the stage setting file.
  catalogue.registerFactory(SceneClass::Stage, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.empty()) return nullptr;
    return std::make_unique<StageScene>(game, e.files[0]);
  });
  // Boss stages and the fall test name their DataB setting file.
  catalogue.registerFactory(SceneClass::BossStage, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.empty()) return nullptr;
    return std::make_unique<BossStageScene>(game, e.files[0]);
  });
  catalogue.registerFactory(SceneClass::FallTest, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.empty()) return nullptr;
    return std::make_unique<FallTestScene>(game, e.files[0]);
  });
  catalogue.registerFactory(SceneClass::Lecture,
                            [](const CatalogueEntry&, GameContext& game) { return std::make_unique<LectureScene>(game); });
  // The title lists its object file, image list and sound list.
  catalogue.registerFactory(SceneClass::Title, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.size() < 3) return nullptr;
    return std::make_unique<TitleScene>(game, e.files[0], e.files[1], e.files[2], input::JoyStickManager::joystickCount());
  });
  // Key assignment lists its object file, then the user key file it saves.
  catalogue.registerFactory(SceneClass::KeyAssign, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.size() < 2) return nullptr;
    return std::make_unique<KeyAssignScene>(game, e.files[0], e.files[1]);
  });
  // The ending lists its object file, image list and sound list.
  catalogue.registerFactory(SceneClass::ExpEnd, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.size() < 3) return nullptr;
    return std::make_unique<ExpEndScene>(game, e.files[0], e.files[1], e.files[2]);
  });
  catalogue.registerFactory(SceneClass::Pause, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.empty()) return nullptr;
    return std::make_unique<PauseScene>(game, e.files[0]);
  });
  catalogue.registerFactory(SceneClass::Continue, [](const CatalogueEntry& e, GameContext& game) -> std::unique_ptr<Scene> {
    if (e.files.empty()) return nullptr;
    return std::make_unique<ContinueScene>(game, e.files[0]);
  });
}

}  // namespace pendulum
