/*
 * Holds a picture with music until the decision input is released, then lowers the volume and
 * queues the title scene, timed by tickCounter before the decision and by leaveCounter after it.
 */
#include "menu/ending_scene.h"

#include <algorithm>

#include "scene/game_context.h"
#include "util/arith.h"
#include "util/scene_numbers.h"

namespace pendulum {

ExpEndScene::ExpEndScene(GameContext& game, std::string objectFile, std::string imageList, std::string soundList)
    : MenuScene(game, std::move(objectFile)), imageList_(std::move(imageList)), soundList_(std::move(soundList)) {}

int ExpEndScene::initialize() {
  setUpMenu();
  game.images.loadListNow(imageList_);
  game.sounds.loadListNow(soundList_);
  music = kMusic;
  background = kBackground;
  game.player.newGame();  // starts the stage values too
  return 0;
}

void ExpEndScene::update() {
  if (tickCounter == 0) {
    game.sounds.playMusic(music);
    game.sounds.setVolume(music, musicVolume);
  }
  // Tested before the counter advances, so the updates at 0 to 30 take no input.
  inputEnabled = tickCounter > kInputAfter && !leaving;
  const InputWord& in = readInput();
  if (inputEnabled && (in.released & kDecision) != 0) {
    leaving = true;
    inputEnabled = false;
    playSound(kDecisionSound);
  }
  tickCounter = arith::add32(tickCounter, 1);
  objectTickFirstPart();
  if (leaving) {
    if (leaveCounter == kFadeAt) createEffect(kFadeType, 320, 240);
    if (leaveCounter == kTitleAt) {
      game.sounds.stopSound(music);
      // Queued before finish, because finishing with an empty queue ends the game.
      game.scenes.pushNext(kTitleScene);
      game.scenes.finish(this);
    }
    game.sounds.setVolume(music, musicVolume);
    // Falling by 0.02 an update, 1 reaches 0 after about 50 updates, well before the stop at 125.
    musicVolume = std::max(0.0f, musicVolume - 0.02f);
    leaveCounter = arith::add32(leaveCounter, 1);
  }
  objectTickSecondPart();
}

void ExpEndScene::draw() {
  drawMenu(background);
  finishDraw();
}

}  // namespace pendulum
