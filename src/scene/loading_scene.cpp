/*
 * Loads its own picture at construction so that draw can show it, then calls loadNextScheduled
 * once per update and finishes when that returns 1.
 */
#include "scene/loading_scene.h"

#include "scene/game_context.h"

namespace pendulum {

LoadingScene::LoadingScene(GameContext& g) : Scene(g) { game.images.loadImage(kPicture); }

void LoadingScene::draw() {
  world.drawQueue.addPlain(kPicture, 0, 0, 0);
  world.drawQueue.flush();
}

void LoadingScene::update() {
  if (game.images.loadNextScheduled() == 1) game.scenes.finish(this);
}

}  // namespace pendulum
