#include "app/game_app.h"

namespace pendulum {

// Each subsystem's scene classes are registered here as they are built.
void registerSceneClasses(SceneCatalogue& catalogue) { (void)catalogue; }

}  // namespace pendulum
