/*
 * Runs two small panel screens that share set-up, navigation and closing through PanelMenuScene.
 * Both updates follow the same path: timed creation of the selector and opening of the panel, the
 * first half of the object tick, input, the steps of leaving, and the second half. A choice sets
 * leaving, and leaveCounter starts from 0 in that same update. The flag a screen passes to
 * leaveStep, quitting or givingUp, decides which way it ends.
 */
#include "menu/pause_scene.h"

#include "scene/game_context.h"
#include "util/arith.h"

namespace pendulum {

namespace {
// Entry 0: right 1, down 0, left 0, up 0; entry 1: right 1, down 1, left 0, up 1.
constexpr std::array<MenuTargets, 2> kPanelEntries{{{1, 0, 0, 0}, {1, 1, 0, 1}}};
}  // namespace

PanelMenuScene::PanelMenuScene(GameContext& game, std::string objectFile, std::int32_t firstSelection)
    : MenuScene(game, std::move(objectFile)), selection(firstSelection) {}

int PanelMenuScene::initialize() {
  setUpMenu();
  panel = createEffect(kPanelType, 125, 240);
  entries = kPanelEntries;
  return 0;
}

std::int32_t PanelMenuScene::navigate(std::uint16_t pressed) const {
  if (selection < 0 || selection > 1) return selection;
  const MenuTargets& t = entries[static_cast<std::size_t>(selection)];
  std::int32_t next = selection;
  // From entry 0, right alone gives 1, but right and down together give 0, because down's target
  // overwrites it.
  if ((pressed & kRight) != 0) next = t.right;
  if ((pressed & kDown) != 0) next = t.down;
  if ((pressed & kLeft) != 0) next = t.left;
  if ((pressed & kUp) != 0) next = t.up;
  return next;
}

// The steps are met by equality, so a caller must pass through the leaveCounter values one by one,
// calling this before it adds 1.
void PanelMenuScene::leaveStep(bool toTitle) {
  if (toTitle) {
    if (leaveCounter == kFadeAt) createEffect(kFadeType, 320, 240);
    if (leaveCounter == kTitleAt) game.scenes.returnToTitle();
  } else {
    if (leaveCounter == kPanelCloseAt) setChannel(panel, 2);
    if (leaveCounter == kReturnAt) game.scenes.finish(this);
  }
}

PauseScene::PauseScene(GameContext& game, std::string objectFile) : PanelMenuScene(game, std::move(objectFile), 1) {}

void PauseScene::update() {
  if (tickCounter == 0) playSound(kOpenSound);
  if (tickCounter == kSelectorTick) {
    selector = createEffect(kSelectorType, 240, 240);
    // createEffect leaves channel 0, which marks entry 0, but this screen starts on entry 1.
    setChannel(selector, 1);
  }
  if (tickCounter == kPanelTick) setChannel(panel, 1);
  inputEnabled = tickCounter >= kInputFrom && !leaving;
  tickCounter = arith::add32(tickCounter, 1);
  objectTickFirstPart();

  const InputWord& in = readInput();
  if (inputEnabled) {
    const std::int32_t next = navigate(in.pressed);
    if (next != selection) playSound(kMoveSound);
    setChannel(selector, next == 0 ? 0 : 1);
    if ((in.released & kPauseInput) != 0) {
      leaving = true;
      quitting = false;
      playSound(kResumeSound);
    }
    // Handled after the pause input, so when both are released in one update the decision's value
    // of quitting stands.
    if ((in.released & kDecision) != 0) {
      quitting = next == 0;
      playSound(quitting ? kDecisionSound : kResumeSound);
      leaving = true;
    }
    selection = next;
    if (leaving) inputEnabled = false;
  }

  if (leaving) {
    leaveStep(quitting);
    leaveCounter = arith::add32(leaveCounter, 1);
  }
  objectTickSecondPart();
}

void PauseScene::draw() {
  drawMenu(kNoPicture);
  finishDraw();
}

ContinueScene::ContinueScene(GameContext& game, std::string objectFile)
    : PanelMenuScene(game, std::move(objectFile), 0) {
  // Digit cells lie side by side at a pitch of 20; digit 4 gets {80, 0, 99, 29}.
  for (std::int32_t d = 0; d < 10; ++d) digits_[static_cast<std::size_t>(d)] = {20 * d, 0, 20 * d + 19, 29};
}

void ContinueScene::update() {
  if (tickCounter == kSelectorTick) selector = createEffect(kSelectorType, 240, 240);
  if (tickCounter == kPanelTick) setChannel(panel, 1);
  inputEnabled = tickCounter >= kInputFrom && !leaving;
  tickCounter = arith::add32(tickCounter, 1);
  objectTickFirstPart();

  const InputWord& in = readInput();
  if (inputEnabled) {
    std::int32_t next = navigate(in.pressed);
    // Function 2 overrides the directions and moves to the giving-up entry, but a decision is
    // still needed to leave.
    if ((in.pressed & kFunction2) != 0) next = 1;
    if (next != selection) playSound(kMoveSound);
    setChannel(selector, next == 0 ? 0 : 1);
    if ((in.released & kDecision) != 0) {
      playSound(kDecisionSound);
      givingUp = next == 1;
      leaving = true;
      inputEnabled = false;
    }
    selection = next;
  }

  if (leaving) {
    // The equality test makes this happen once as the counter passes 5: 3 continues become 2, and
    // a negative count becomes 0. Giving up takes none.
    if (!givingUp && leaveCounter == kTakeContinueAt) {
      std::int32_t& continues = game.player.continues;
      continues = continues < 0 ? 0 : arith::sub32(continues, 1);
    }
    leaveStep(givingUp);
    leaveCounter = arith::add32(leaveCounter, 1);
  }
  objectTickSecondPart();
}

void ContinueScene::draw() {
  drawMenu(kNoPicture);
  // Drawn by the next flush, one frame later.
  if (tickCounter > kCountFrom) queueNumber(world.drawQueue, kDigitsPicture, digits_, game.player.continues, kCountX, kCountY);
  finishDraw();
}

}  // namespace pendulum
