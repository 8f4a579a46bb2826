/*
 * Drives the title menu, from choosing an entry to starting a stage, opening a screen above it or
 * ending the game. update runs inputStep between the halves of the object tick, and a decision
 * there either opens an overlay or sets leaving. From then on leave times the exit with
 * leaveCounter while the music sinks. entryEnabled is shared: initialize places the entries by it,
 * and navigate uses it to skip the disabled ones.
 */
#include "menu/title_scene.h"

#include <algorithm>

#include "scene/game_context.h"
#include "util/arith.h"
#include "world/game_object.h"

namespace pendulum {

namespace {

// Entry table: right, down, left, up; right and left keep the entry.
constexpr std::array<MenuTargets, TitleScene::kEntries> kTitleEntries{{
    {0, 1, 0, 4},
    {1, 2, 1, 0},
    {2, 3, 2, 1},
    {3, 4, 3, 2},
    {4, 0, 4, 3},
}};

// Expects a single direction bit; whatever is not right, down or left counts as up.
std::int32_t target(const MenuTargets& t, std::uint16_t direction) {
  switch (direction) {
    case MenuScene::kRight:
      return t.right;
    case MenuScene::kDown:
      return t.down;
    case MenuScene::kLeft:
      return t.left;
    default:
      return t.up;
  }
}

}  // namespace

TitleScene::TitleScene(GameContext& game, std::string objectFile, std::string imageList, std::string soundList,
                       int joysticks)
    : MenuScene(game, std::move(objectFile)),
      imageList_(std::move(imageList)),
      soundList_(std::move(soundList)),
      joysticks_(joysticks) {}

int TitleScene::initialize() {
  setUpMenu();
  game.images.loadListNow(imageList_);
  game.sounds.loadListNow(soundList_);
  background = kBackground;
  music = kMusic;
  game.player.newGame();  // starts the stage values too

  entries = kTitleEntries;
  entryEnabled = {true, false, joysticks_ != 0, true, true};
  selection = 0;
  std::int32_t y = kFirstEntryY;
  for (int i = 0; i < kEntries; ++i) {
    const auto e = static_cast<std::size_t>(i);
    // Disabled entries get an object too, so entryObjects stays indexed by entry, but it sits off
    // the left edge and takes no row. Without a joystick, entries 0, 3 and 4 stand at y 350, 380
    // and 410.
    entryObjects[e] = createEffect(i, entryEnabled[e] ? 320 : -100, y);
    if (entryEnabled[e]) y += kEntryPitch;
  }
  leftCursor = createEffect(kCursorType, 170, kFirstEntryY);
  rightCursor = createEffect(kCursorType, 470, kFirstEntryY);
  return 0;
}

std::int32_t TitleScene::navigate(std::int32_t from, std::uint16_t pressed) const {
  std::uint16_t direction = 0;
  // The first pressed direction in this order wins, so right together with down stays on the
  // entry.
  for (std::uint16_t d : {kRight, kDown, kLeft, kUp}) {
    if ((pressed & d) != 0) {
      direction = d;
      break;
    }
  }
  if (direction == 0) return from;
  std::int32_t at = from;
  // Entries 0, 3 and 4 are always enabled, so a few steps always reach one.
  for (int step = 0; step < kEntries; ++step) {
    // Down from 0 without a joystick passes 1 and 2 and returns 3.
    at = target(entries[static_cast<std::size_t>(at)], direction);
    if (at < 0 || at >= kEntries) return from;
    if (entryEnabled[static_cast<std::size_t>(at)]) return at;
  }
  return from;
}

void TitleScene::inputStep() {
  const InputWord& in = readInput();
  if (!inputEnabled) return;

  const std::int32_t next = navigate(selection, in.pressed);
  if (next != selection) playSound(kMoveSound);
  for (int i = 0; i < kEntries; ++i) setChannel(entryObjects[static_cast<std::size_t>(i)], i == next ? 1 : 0);
  if (const CGameObject* selected = effect(entryObjects[static_cast<std::size_t>(next)])) {
    if (CGameObject* c = effect(leftCursor)) {
      c->currentX = 170 * SceneCamera::kOne;
      c->currentY = selected->previousY;
    }
    if (CGameObject* c = effect(rightCursor)) {
      c->currentX = 460 * SceneCamera::kOne;
      c->currentY = selected->previousY;
    }
  }
  selection = next;

  if ((in.released & kDecision) != 0) {
    const std::int32_t object = entryObjects[static_cast<std::size_t>(selection)];
    if (selection == 2 || selection == 3) {
      game.scenes.openOverlay(selection == 2 ? kKeyAssignScene : kLectureScene, this);
    } else {
      leaving = true;
      inputEnabled = false;
    }
    // For an overlay entry the loop above puts this back to 1 at the next enabled input step; when
    // leaving, input is off and channel 2 stays.
    setChannel(object, 2);
    playSound(kDecisionSound);
  } else if ((in.released & kDemonstration) != 0 || tickCounter == kDemonstrationTick) {
    // Out of reach once leaving is set, since inputStep then returns early.
    game.scenes.pushNext(kDemonstrationScene);
    game.scenes.finish(this);
  }
}

void TitleScene::leave() {
  if (leaveCounter == kFadeAt) createEffect(kFadeType, 320, 240);
  // Starting a stage finishes at 99, one count before the step that clears the queue and ends the
  // game.
  if (leaveCounter == kNextSceneAt && (selection == 0 || selection == 1)) {
    game.scenes.pushNext(selection == 0 ? kFirstStage : kSecondEntryScene);
    game.scenes.finish(this);
  }
  if (leaveCounter == kEndGameAt) {
    // Nothing may follow: finishing with an empty queue ends the game.
    game.sounds.stopSound(music);
    game.scenes.clearQueue();
    game.scenes.finish(this);
  }
  game.sounds.setVolume(music, musicVolume);
  musicVolume = std::max(0.0f, musicVolume - 0.02f);
  leaveCounter = arith::add32(leaveCounter, 1);
}

void TitleScene::update() {
  if (tickCounter == 0) {
    game.sounds.playMusic(music);
    game.sounds.setVolume(music, musicVolume);
  }
  // Stays set once raised, until a decision that leaves the title clears it.
  if (tickCounter > kInputAfter && !leaving) inputEnabled = true;
  tickCounter = arith::add32(tickCounter, 1);
  objectTickFirstPart();
  inputStep();
  if (leaving) leave();
  objectTickSecondPart();
}

void TitleScene::draw() {
  drawMenu(background);
  finishDraw();
}

}  // namespace pendulum
