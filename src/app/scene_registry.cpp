#include "app/game_app.h"
#include "scene/loading_scene.h"

namespace pendulum {

// Each subsystem's scene classes are registered here as they are built.
void registerSceneClasses(SceneCatalogue& catalogue) {
  catalogue.registerFactory(SceneClass::Loading, [](const CatalogueEntry&) { return std::make_unique<LoadingScene>(); });
}

}  // namespace pendulum
