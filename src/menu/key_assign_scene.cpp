/*
 * Lets the player hand joystick buttons to functions by swapping bytes in game.keyConfig. update
 * runs inputStep between the two halves of the object tick, so the cursor position written by
 * easeCursor comes after the objects' own update. inputStep has two modes, moving over the entries
 * and waiting for a button, and waitingForButton chooses between them. Edits reach the shared
 * configuration at once, while this screen rebinds the live input when the save entry is chosen.
 */
#include "menu/key_assign_scene.h"

#include "input/input_mapper.h"
#include "scene/game_context.h"
#include "util/arith.h"
#include "world/game_object.h"

namespace pendulum {

KeyAssignScene::KeyAssignScene(GameContext& game, std::string objectFile, std::string userKeyFile)
    : MenuScene(game, std::move(objectFile)), userKeyFile_(std::move(userKeyFile)) {
  // The screen is worked with the default keys and buttons, whatever the assignment.
  if (game.inputMapper != nullptr) game.inputMapper->bindDefaults();
}

int KeyAssignScene::initialize() {
  setUpMenu();
  game.player.newGame();  // starts the stage values too
  game.subWeapons.clearMotionBuffer();
  // The list wraps: up from entry 0 gives (0 + 6) % 7 = 6, and down from entry 6 gives 0.
  for (int i = 0; i < kEntries; ++i)
    entries[static_cast<std::size_t>(i)] = {(i + kEntries - 1) % kEntries, (i + 1) % kEntries};
  for (std::int32_t d = 0; d < 10; ++d) digits_[static_cast<std::size_t>(d)] = {16 * d, 0, 16 * d + 15, 17};
  selection = 0;
  cursor = createEffect(kCursorType, 65, kEntryY[0]);
  return 0;
}

void KeyAssignScene::assign(std::uint8_t n) {
  // Entries 5 and 6 have no byte to edit, and using them as an index would run past the five
  // elements of kEditedByte.
  if (selection < 0 || static_cast<std::size_t>(selection) >= kEditedByte.size()) return;
  auto& bytes = game.keyConfig.bytes;
  const std::size_t edited = kEditedByte[static_cast<std::size_t>(selection)];
  for (std::size_t b = input::KeyConfig::kJoystickBase; b < input::KeyConfig::kSize; ++b) {
    if (bytes[b] == n) {
      // The swap keeps the old button in use: with 4 in the edited byte and 7 in the one found,
      // assign(7) leaves 7 and 4. If the edited byte itself is found first, nothing changes.
      bytes[b] = bytes[edited];
      break;
    }
  }
  bytes[edited] = n;
}

void KeyAssignScene::easeCursor() {
  CGameObject* c = effect(cursor);
  if (c == nullptr) return;
  const std::int32_t target = kEntryY[static_cast<std::size_t>(selection)];
  const std::int32_t d = arith::sub32(arith::sar32(c->previousY, 8), target);
  std::int32_t step = arith::sar32(d, 2);  // a quarter, rounded towards minus infinity
  // For d from 1 to 3 the shift gives 0 and the cursor would stop short, so it moves one pixel.
  // Negative d needs no such case, as -1 shifted is still -1. With d = 40 the step is 10.
  if (d > 0 && d < 4) step = 1;
  c->currentX = c->previousX;
  c->currentY = arith::sub32(c->previousY, arith::mul32(step, SceneCamera::kOne));
}

void KeyAssignScene::inputStep() {
  const InputWord& in = readInput();
  if (!inputEnabled) return;

  // Directions are ignored while waiting. The update that starts the wait has already taken the
  // other branch, so it does not assign its own release as the new button.
  if (waitingForButton) {
    if (CGameObject* c = effect(cursor)) c->colour = kWaitingColour;
    for (std::uint8_t n = 4; n < 16; ++n) {
      if ((in.released & (1u << n)) != 0) {
        // With the default bindings bit n is the joystick code of the released button.
        assign(n);
        playSound(kDecisionSound);
        waitingForButton = false;
        break;
      }
    }
  } else {
    std::int32_t next = selection;
    if ((in.pressed & kUp) != 0) next = entries[static_cast<std::size_t>(selection)].up;
    else if ((in.pressed & kDown) != 0) next = entries[static_cast<std::size_t>(selection)].down;
    if ((in.released & kDecision) != 0) {
      playSound(kDecisionSound);
      // The test uses next, so a move and a decision in one update act on the entry just reached.
      if (next == kSaveEntry) {
        if (game.inputMapper != nullptr) game.inputMapper->bindFromConfiguration(game.keyConfig);
        game.keyConfig.saveUserKeys(userKeyFile_);
        leaving = true;
        inputEnabled = false;
      } else if (next == kResetEntry) {
        game.keyConfig.setDefaults();
      } else {
        waitingForButton = true;
      }
    }
    if (next != selection) playSound(kMoveSound);
    selection = next;
  }
  easeCursor();
}

void KeyAssignScene::update() {
  if (tickCounter == 0) game.sounds.playMusic(music);
  inputEnabled = tickCounter > kInputAfter && !leaving;
  tickCounter = arith::add32(tickCounter, 1);
  objectTickFirstPart();
  inputStep();
  if (leaving) {
    if (leaveCounter == kCloseAt) {
      createEffect(kFadeType, 320, 240);
      game.scenes.finish(this);
    }
    leaveCounter = arith::add32(leaveCounter, 1);
  }
  objectTickSecondPart();
}

void KeyAssignScene::draw() {
  drawMenu(kBackground);
  // The button numbers as the player counts them (code 4 is button 1), drawn by the next flush.
  const auto& bytes = game.keyConfig.bytes;
  for (std::size_t k = 0; k < kEditedByte.size(); ++k)
    queueNumber(world.drawQueue, kDigitsPicture, digits_, static_cast<std::int32_t>(bytes[kEditedByte[k]]) - 3, kNumberX,
                kNumberY[k]);
  finishDraw();
}

}  // namespace pendulum
