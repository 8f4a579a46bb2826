#include "scene/loading_scene.h"

#include "resource/image_table.h"
#include "scene/scene_manager.h"

namespace pendulum {

LoadingScene::LoadingScene() { imageTable().loadImage(kPicture); }

void LoadingScene::draw() {
  drawQueue.addPlain(kPicture, 0, 0, 0);
  drawQueue.flush();
}

void LoadingScene::update() {
  if (imageTable().loadNextScheduled() == 1) sceneManager().finish(this);
}

}  // namespace pendulum
