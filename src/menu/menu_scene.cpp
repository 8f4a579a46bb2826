/*
 * Supplies menu screens with their camera, their effect pool and the steps of an update and a
 * draw. A screen calls setUpMenu first, then runs objectTickFirstPart before objectTickSecondPart
 * in an update, with readInput placed where it needs it. A draw is drawMenu followed by
 * finishDraw. The pool lives in the scene's own world, and its objects are reached by slot number.
 */
#include "menu/menu_scene.h"

#include "resource/draw_queue.h"
#include "scene/game_context.h"
#include "world/object_manager.h"

namespace pendulum {

void queueNumber(DrawQueue& queue, std::int32_t picture, const std::array<std::array<std::int32_t, 4>, 10>& digits,
                 std::int32_t value, std::int32_t rightX, std::int32_t y) {
  std::int32_t v = value < 0 ? 0 : value;
  std::int32_t x = rightX;
  // Runs at least once, so 0 still shows a digit. With 120 and rightX 240 the digits land as 0 at
  // 240, 2 at 222 and 1 at 204.
  do {
    queue.addPlain(picture, 256u, x, y, digits[static_cast<std::size_t>(v % 10)].data());
    v /= 10;
    x -= 18;
  } while (v > 0);
}

MenuScene::MenuScene(GameContext& game, std::string objectFile) : Scene(game), objectFile_(std::move(objectFile)) {
  tickCounter = 0;
}

CObjectManager& MenuScene::effects() { return world.objectManager(ObjectCategory::EF); }

CGameObject* MenuScene::effect(std::int32_t index) { return index < 0 ? nullptr : effects().object(index); }

void MenuScene::setUpMenu() {
  world.camera.configure(640, 480, 640, 480, 640, 480);
  world.camera.moveTo(320 * SceneCamera::kOne, 240 * SceneCamera::kOne);
  CObjectManager& ef = effects();
  ef.owner = &world;
  ef.drawQueue = &world.drawQueue;
  ef.categoryWord = kEffectWord;
  world.objectFileNames[static_cast<std::size_t>(categoryIndex(ObjectCategory::EF))] = objectFile_;
  ef.readObjectFile(objectFile_);
}

std::int32_t MenuScene::createEffect(std::int32_t type, std::int32_t x, std::int32_t y) {
  return effects().CreateObject(type, x, y, 0, 0);
}

void MenuScene::setChannel(std::int32_t index, std::int32_t channel) {
  CGameObject* o = effect(index);
  // Screens call this update after update with the same channel; resetting frameCounter then would
  // hold the animation at its start.
  if (o == nullptr || o->channel == channel) return;
  o->channel = static_cast<std::int16_t>(channel);
  o->frameCounter = 0;
}

void MenuScene::objectTickFirstPart() {
  CObjectManager& ef = effects();
  ef.UpdateVisibility();
  ef.UpdateAll();
}

void MenuScene::objectTickSecondPart() {
  CObjectManager& ef = effects();
  ef.EndTicks();
  ef.KillDefeated();
  ef.Reap();
}

const InputWord& MenuScene::readInput() {
  // The result refers to this stored copy, so the next call overwrites what an earlier caller
  // still holds.
  input_ = game.readInput();
  return input_;
}

void MenuScene::playSound(std::int32_t n) { game.sounds.playSound(n, 0); }

void MenuScene::drawMenu(std::int32_t background) {
  if (background != kNoPicture) world.drawQueue.addPlain(background, 0, 0, 0);
  effects().DrawAll();
  world.drawQueue.flush();
}

void MenuScene::finishDraw() { game.sounds.resetStarted(); }

}  // namespace pendulum
