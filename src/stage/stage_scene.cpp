/*
 * Runs one stage from its setting file to its ending. initialize reads the settings, loads what
 * they name and spawns the player; from then on update moves the objects, feeds the player
 * controller, tests contacts and the two endings, and steps the opening, clear or game-over
 * events. Two counters time those events: tick counts updates, and sequence starts once cleared or
 * gameOver is set. The clear sequence counts shownBonus up to bonus, then drains bonus into the
 * score. Pictures and numbers are queued on the way, and draw flushes the queue.
 */
#include "stage/stage_scene.h"

#include <algorithm>

#include "scene/game_context.h"
#include "util/arith.h"
#include "util/scene_numbers.h"
#include "world/collision.h"
#include "world/game_object.h"

namespace pendulum {

using arith::add32;
using arith::mul32;
using arith::sar32;
using arith::sub32;
using resource::SubWeaponTable;

namespace {

constexpr ObjectCategory EC = ObjectCategory::EC, EB = ObjectCategory::EB, SC = ObjectCategory::SC,
                         SB = ObjectCategory::SB, MO = ObjectCategory::MO, IT = ObjectCategory::IT,
                         EF = ObjectCategory::EF, EA = ObjectCategory::EA;

// The orders in which the stage walks its managers.
constexpr ObjectCategory kLoadOrder[] = {EC, EB, SC, SB, MO, EF, IT, EA};
constexpr ObjectCategory kVisibilityOrder[] = {EC, EB, SC, SB, MO, IT, EF, EA};
// EF is left out because update runs the effects by themselves, even when the other objects stand
// still; listing it here would move effects twice a tick.
constexpr ObjectCategory kMoveOrder[] = {EC, EB, EA, SC, SB, MO, IT};
constexpr ObjectCategory kPostOrder[] = {EC, EB, EA, SC, SB, MO, IT, EF};
constexpr ObjectCategory kDrawOrder[] = {EC, EB, SC, SB, MO, IT, EF, EA};

constexpr std::int32_t kLoadingScene = 9999;
constexpr std::int32_t kContinueScene = 9002;
constexpr std::uint16_t kSkipBit = 0x10;
constexpr std::int32_t kTallyMusicFadeEnd = 180;  // from this sequence tick only effects move

// Positions are held in 1/256 pixel, so 2560 gives 10.
std::int32_t pixel(std::int32_t fixed) { return sar32(fixed, 8); }

// One step of a tally value counting up towards its target.
std::uint32_t countUp(std::uint32_t shown, std::uint32_t target) {
  // The step is a fifteenth of the gap, at least 10, so the count slows near its target: towards
  // 500 it shows 33, then 64. Once the payout lowers the target below the shown value, the
  // unsigned gap wraps to a huge step and the clamp brings the number down to the target, so the
  // display falls with the payout.
  std::uint32_t step = (target - shown) / 15;
  if (step == 0) step = 10;
  shown += step;
  return shown > target ? target : shown;
}

// The share of a bonus paid out in one tick.
std::uint32_t payment(std::uint32_t bonus) {
  // The argument is what is still unpaid, so the shares shrink: 500 pays 16, then 16 of 484, then
  // 15 of 468. Below 30 a fifth is paid, and below 5 the whole rest, so a bonus reaches exactly 0.
  std::uint32_t p = bonus / 30;
  if (p == 0) p = bonus / 5;
  if (p == 0) p = bonus;
  return p;
}

}  // namespace

std::uint32_t StageScene::bonusOf(std::int32_t value) { return value > 0 ? static_cast<std::uint32_t>(value) : 0u; }

StageScene::StageScene(GameContext& game, std::string file) : Scene(game), settingFile(std::move(file)) {}

StageScene::~StageScene() {
  // Inside a destructor this virtual call runs StageScene's own saveReplay, not an override in a
  // derived stage.
  if (setting.saveReplay) saveReplay(setting.saveReplayFile);
  // The shared pointer is cleared only while it still names this stage's player; a stage that has
  // spawned its own player since keeps its entry.
  if (CGameObject* p = playerObject(); p != nullptr && game.player.playerObject == p) game.player.playerObject = nullptr;
}

int StageScene::initialize() {
  readSettingFile(settingFile);
  // The spawn needs the start point and the object files, so it has to follow the setting file.
  spawnPlayer(setting.startX, setting.startY, 0);
  return 0;
}

void StageScene::loadObjectFiles() {
  for (ObjectCategory c : kLoadOrder) {
    // Files are looked up by category index, so the walking order does not decide which manager
    // gets which file.
    const auto i = static_cast<std::size_t>(categoryIndex(c));
    CObjectManager& m = world.objectManager(c);
    m.categoryWord = stageCategoryWord(c);
    world.objectFileNames[i] = setting.objectFiles[i];
    m.readObjectFile(setting.objectFiles[i]);
  }
}

int StageScene::readSettingFile(std::string_view path) {
  // Comes first because the later steps take their file names and numbers from setting.
  readStageSetting(path, setting);

  loadObjectFiles();
  game.sounds.loadListNow(setting.soundListFile);
  game.images.scheduleList(setting.imageListFile);
  game.scenes.openOverlay(kLoadingScene, this);
  loadMap(setting.mapFile);
  if (setting.loadReplay || setting.saveReplay) {
    // One buffer serves both loading and saving. The result is not needed here, since playingBack
    // and recording ask the buffer itself whether it was allocated.
    allocateReplay(setting.replayTicks);
    if (setting.loadReplay) {
      loadReplay(setting.loadReplayFile);
      // Replaces the setting file's next scene, so a play-back that clears the stage goes on to
      // the title.
      setting.nextScene = kTitleScene;
    }
  }
  game.player.startStage();
  game.subWeapons.clearMotionBuffer();
  return 0;
}

// The qualifier selects the free function; a bare loadMap would find this member instead. The
// sprite number must already have been read from the settings.
int StageScene::loadMap(std::string_view path) { return pendulum::loadMap(path, map, world, setting.mapChipSprite); }

void StageScene::spawnPlayer(std::int32_t x, std::int32_t y, std::int32_t character) {
  spawnCharacter(x, y, character);
  create(EF, 4, 300, 300);
}

void StageScene::spawnCharacter(std::int32_t x, std::int32_t y, std::int32_t character) {
  world.camera.moveTo(mul32(x, 256), mul32(y, 256));
  game.player.characterNumber = character;
  setting.character = character;
  // The slot number is kept rather than a pointer, and playerObject looks the object up again at
  // each use.
  player = world.objectManager(SC).CreateObject(character, x, y, 128, 0);
  CGameObject* p = playerObject();
  // Starting life is the table entry for the player's current level, so the level must be settled
  // before the spawn.
  if (p != nullptr) p->life = game.subWeapons.value(SubWeaponTable::kMaxEnergy + game.player.level);
  game.player.playerObject = p;
  indicator = world.objectManager(EF).CreateObject(
      arith::trunc16(game.subWeapons.value(SubWeaponTable::kIndicatorType + character)), 0, 0, 0, 0);
  indicatorTimer = 0;
}

int StageScene::allocateReplay(std::int32_t ticks) { return replay.allocate(ticks); }
int StageScene::loadReplay(std::string_view path) { return replay.load(path); }
int StageScene::saveReplay(std::string_view path) { return replay.save(path); }

CGameObject* StageScene::playerObject() { return world.objectManager(SC).object(player); }

std::int32_t StageScene::remainingDistance() {
  const CGameObject* p = playerObject();
  return pendulum::remainingDistance(p != nullptr ? p->previousY : 0);
}

CGameObject* StageScene::create(ObjectCategory c, std::int32_t type, std::int32_t x, std::int32_t y) {
  CObjectManager& m = world.objectManager(c);
  // The result can be null, so callers that write to the new object test it first.
  return m.object(m.CreateObject(type, x, y, 0, 0));
}

void StageScene::returnToTitle() { game.scenes.returnToTitle(); }

void StageScene::withdrawPause() {
  Scene* const pause = pauseOpened;
  // Cleared before the pause screen is finished, so a second end or overlay in the same update
  // finds nothing to withdraw.
  pauseOpened = nullptr;
  // Finishing the pause screen makes the stage current and active again.
  if (pause != nullptr && game.scenes.current() == pause) game.scenes.finish(pause);
}

void StageScene::endStage(std::int32_t next) {
  withdrawPause();
  // The successor is pushed before the stage finishes. The sequences still touch members after
  // this returns, so the stage object has to outlive the running update.
  game.scenes.pushNext(next);
  game.scenes.finish(this);
}

void StageScene::openOverlayAbove(std::int32_t number) {
  withdrawPause();
  if (game.scenes.openOverlay(number, this) == 0) visible = true;
}

bool StageScene::playingBack() const { return setting.loadReplay && replay.allocated(); }
bool StageScene::recording() const { return setting.saveReplay && replay.allocated(); }

void StageScene::firstTickEvents() {
  game.sounds.playMusic(setting.backgroundMusic);
  game.sounds.setVolume(setting.backgroundMusic, musicVolume);
  if (CGameObject* o = create(EF, 8, add32(setting.startX, 80), sub32(setting.startY, 300))) o->channel = 2;
}

// A remaining distance of 250 gives 25000; a negative one gives 0.
std::uint32_t StageScene::specialModeBonus() { return bonusOf(mul32(100, remainingDistance())); }

void StageScene::endTests() {
  CGameObject* const p = playerObject();
  // The first ending found is final: once either flag is set, neither test runs again.
  if (cleared || gameOver || p == nullptr) return;
  // Tested before the life, so a player who reaches the top with no life left still clears the
  // stage.
  if (remainingDistance() < 1) {
    cleared = true;
    controlEnabled = false;
    p->velocityY = -3500;
  } else if (p->life <= 0 && game.player.charge <= 0) {
    controlEnabled = false;
    gameOver = true;
  }
}

void StageScene::update() {
  beforeTick();
  // The first tick starts the music and shows the launch effect.
  if (tick == 0) firstTickEvents();

  // Objects move; after the tally has begun only the effects do.
  for (ObjectCategory c : kVisibilityOrder) world.objectManager(c).UpdateVisibility();
  // The sequence value seen here is the one left by the previous update, so the objects still move
  // in the updates that run sequence ticks 0 to 179.
  if (!(cleared && sequence >= kTallyMusicFadeEnd))
    for (ObjectCategory c : kMoveOrder) world.objectManager(c).UpdateAll();
  world.objectManager(EF).UpdateAll();

  // Player status, input and the player controller.
  game.player.tick(world, cleared);
  // Taken after the status tick, so only a mode change made from here to the end of controlPlayer
  // earns the distance bonus.
  const std::uint8_t specialBefore = game.player.specialMode;
  liveInput = game.readInput();
  controlPlayer(liveInput);

  // Any key pressed during a play-back ends it.
  if (playingBack() && liveInput.pressed != 0) returnToTitle();

  // The camera follows the player, who is held in place until the launch.
  CGameObject* const p = playerObject();
  if (cameraFollows && p != nullptr) world.camera.follow(p->previousX, p->previousY, cameraDivisor);
  if (holdsPlayer() && p != nullptr) {
    // Undoes this tick's movement by putting the position back to the previous one.
    p->currentX = p->previousX;
    p->currentY = p->previousY;
  }

  // Changing the special mode rewards the distance still to go.
  if (specialBefore != game.player.specialMode) bonus[kDistance] = specialModeBonus();

  // Contacts.
  contactPass(world);

  // The top of the course clears the stage; no life (and no charge) ends it.
  endTests();

  // Defeated objects go, dead ones free their slots.
  for (ObjectCategory c : kPostOrder) world.objectManager(c).KillDefeated();
  for (ObjectCategory c : kPostOrder) world.objectManager(c).Reap();
  afterPostPass();

  // The opening's events by tick, then the clear or game-over sequence once one has begun.
  openingEvents();
  // The update in which endTests sets a flag already runs sequence tick 0.
  if (cleared) clearSequence();
  else if (gameOver) gameOverSequence();
  ++tick;
  afterTick();
  pauseOpened = nullptr;
}

void StageScene::openingEvents() {
  const std::int32_t x = setting.startX, y = setting.startY;
  const std::int32_t top = sub32(y, 300);
  switch (tick) {
    case 50:
      if (setting.stageTitleType >= 0) create(EF, setting.stageTitleType, sub32(x, 450), top);
      break;
    case 170:
    case 230:
    case 290:
      // The countdown: 3, 2, 1.
      create(EF, tick == 170 ? 2 : tick == 230 ? 1 : 0, x, top);
      game.sounds.playSound(9, 0);
      break;
    case kLaunchTick:
      // The hold has already been applied in this update and ends with this tick, so the speed
      // first carries the player at tick 351.
      if (CGameObject* p = playerObject()) p->velocityY = -4500;
      game.sounds.playSound(10, 0);
      create(EF, 3, x, top);
      create(EC, 44, x, add32(y, 200));
      create(MO, 50, x, sub32(y, 100));
      break;
    case kControlTick:
      controlEnabled = true;
      create(MO, 50, x, sub32(y, 150));
      break;
    case 370:
      create(MO, 50, x, sub32(y, 200));
      break;
    case 410:
      if (setting.eventBefore != -1) openOverlayAbove(setting.eventBefore);
      break;
    default:
      break;
  }
}

void StageScene::fadeMusic() {
  // From full volume the music is silent after about 50 calls, one for each sequence tick.
  musicVolume = std::max(0.0f, musicVolume - 0.02f);
  game.sounds.setVolume(setting.backgroundMusic, musicVolume);
}

void StageScene::clearSequence() {
  const std::int64_t q = sequence;
  const std::int32_t h = pixel(world.camera.centerY);

  // The bonuses of the clear.
  if (q == 0) {
    // Half the ticks left under the threshold, times 10: threshold 10000 at tick 4001 leaves 5999,
    // which gives 29990. The 64-bit subtraction lets a late clear go negative and be cut to 0.
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{setting.timeThreshold} - tick);
    bonus[kTime] = static_cast<std::uint32_t>((left / 2) * 10);
    const CGameObject* p = playerObject();
    const std::int32_t life = p != nullptr ? p->life : 0;
    // Life is rounded up to tens, each worth 50: life 95 gives 10 tens and 500.
    bonus[kEnergy] = bonusOf(mul32(add32(life, 9) / 10, 50));
  }

  // Events.
  clearEvents(q, h);

  // Counting up, one bonus after the other.
  const std::int64_t countFrom[3] = {tallyStart + 20, tallyStart + 60, tallyStart + 100};
  for (std::size_t b = 0; b < 3; ++b)
    if (q > countFrom[b]) shownBonus[b] = countUp(shownBonus[b], bonus[b]);
  for (std::size_t b = 0; b < 3; ++b)
    if (shownBonus[b] == bonus[b]) shownDone[b] = true;

  // All shown (or skipped to the end).
  if (!allShown) {
    if (skip1) {
      shownDone = {true, true, true};
      shownBonus = bonus;
    }
    if (shownDone[0] && shownDone[1] && shownDone[2]) {
      allShown = true;
      allShownAt = static_cast<std::int32_t>(q);
      // Marks the first skip as used, so the next press speeds up the payout instead of being
      // spent on a finished count.
      skip1 = true;
    }
  }

  // Paying out into the score.
  if (shownDone[kDistance]) {
    // While allShownAt is still kNotYet these times are out of reach, so a distance bonus of 0,
    // which opens this block early, does not start the payments.
    const std::int64_t payFrom[3] = {std::int64_t{allShownAt} + 30, std::int64_t{allShownAt} + 60,
                                     std::int64_t{allShownAt} + 90};
    for (std::size_t b = 0; b < 3; ++b) {
      if (q > payFrom[b]) {
        const std::uint32_t p = payment(bonus[b]);
        bonus[b] -= p;
        game.player.score = add32(game.player.score, static_cast<std::int32_t>(p));
      }
      if (bonus[b] == 0) paidOut[b] = true;
    }
    if (!allPaid) {
      if (skip2) {
        // Adds what is still unpaid in one go, so skipping gives the same score as waiting.
        for (std::size_t b : {std::size_t{kDistance}, std::size_t{kEnergy}, std::size_t{kTime}}) {
          game.player.score = add32(game.player.score, static_cast<std::int32_t>(bonus[b]));
          bonus[b] = 0;
        }
        paidOut = {true, true, true};
      }
      if (paidOut[0] && paidOut[1] && paidOut[2]) {
        allPaid = true;
        allPaidAt = static_cast<std::int32_t>(q);
        onAllPaid();
      }
    }
  }

  // The next scene follows the payout.
  afterPayout(q, h);

  // The skip presses and the tally on screen.
  if (q > tallyStart) {
    // One press sets one flag, and the flag takes effect in the next update, because the code that
    // reads it has already run.
    if ((liveInput.pressed & kSkipBit) != 0) {
      if (!skip1) skip1 = true;
      else if (!skip2) skip2 = true;
    }
    drawTallyNumbers();
  }

  // The music fades while the sequence runs.
  fadeMusic();
  ++sequence;
}

void StageScene::clearEvents(std::int64_t q, std::int32_t h) {
  switch (q) {
    case 10: create(MO, 50, 300, 350); break;
    case 20: create(MO, 50, 300, 300); break;
    case 30: create(MO, 50, 300, 250); break;
    case 45:
      if (setting.eventAfter != -1) openOverlayAbove(setting.eventAfter);
      break;
    case 50:
      create(EF, 5, 300, 550);
      game.sounds.playSound(7, 0);
      break;
    case 180:
      create(EF, 7, 300, h);
      // Starts the tally: the count times in clearSequence and the skip presses are measured from
      // here.
      tallyStart = 180;
      break;
    default: break;
  }
}

void StageScene::afterPayout(std::int64_t q, std::int32_t h) {
  if (!paidOut[kDistance]) return;
  // The times run from the tick in which the last bonus was paid; the stage ends 99 ticks after
  // it.
  if (q == std::int64_t{allPaidAt} + 30) create(EF, 8, 380, h);
  if (q == std::int64_t{allPaidAt} + 99) endStage(setting.nextScene);
}

void StageScene::gameOverSequence() {
  const std::int32_t h = pixel(world.camera.centerY);
  const bool pressed = (liveInput.pressed & kSkipBit) != 0;

  if (sequence == 0) {
    if (CGameObject* p = playerObject()) {
      // The effect takes its place from the player, so it is created before the player is killed.
      create(EF, 111, pixel(p->previousX), pixel(p->previousY));
      world.objectManager(SC).Kill(player);
    }
  }
  if (sequence == 30) {
    create(EF, 6, 300, h);
    game.sounds.playSound(8, 0);
  }
  // continueShown keeps the stage on the restart branch if the continues reach 0 after the
  // continue screen has opened; otherwise sequence tick 610 would lead to the title before the
  // restart at 630.
  if (game.player.continues == 0 && !continueShown) {
    if (sequence > 240 && sequence < 560 && pressed) sequence = 560;
    if (sequence == 565) create(EF, 8, 380, h);
    if (sequence == 610) returnToTitle();
  } else {
    // A press jumps to 560, just short of the events at 565, so they still run.
    if (sequence > 60 && sequence < 560 && pressed) sequence = 560;
    if (sequence == 565) {
      if (titleInsteadOfContinue()) {
        returnToTitle();
      } else {
        openOverlayAbove(kContinueScene);
        create(EF, 8, 380, h);
        continueShown = true;
      }
    }
    if (sequence == 630) {
      game.sounds.stopSound(8);
      game.player.restoreStageStart();
      // Pushes the stage's own number, so the same stage starts again with the player status put
      // back.
      endStage(sceneNumber);
    }
  }
  fadeMusic();
  ++sequence;
}

std::int32_t StageScene::backgroundOffset() {
  std::uint32_t k = (map.lines + 10u) / 10u;
  if (k == 0) k = 1;  // a line count near 2^32 wraps; the scroll then stands still
  const auto camY = static_cast<std::int64_t>(pixel(world.camera.centerY));
  // Both sides are signed 64-bit, since dividing by the unsigned k would turn a negative camera
  // position into a huge number. With 490 lines k is 50, and camera y 3000 gives -60.
  return static_cast<std::int32_t>(-(camY / static_cast<std::int64_t>(k)));
}

void StageScene::draw() {
  // Before the first update has run there is nothing to show.
  if (tick == 0) return;
  drawBackground(backgroundOffset());
  for (ObjectCategory c : kDrawOrder) world.objectManager(c).DrawAll();
  drawDisplay();
  drawAfterDisplay();
  // Also sends out the tally numbers, which the update queued before this draw.
  world.drawQueue.flush();
  game.sounds.resetStarted();
}

void StageScene::drawBackground(std::int32_t offset) {
  drawStageBackground(world.drawQueue, rects, setting.backgroundImage, offset,
                      cleared && sequence >= kTallyMusicFadeEnd);
}

DisplayState StageScene::displayState() {
  DisplayState state;
  state.status = &game.player;
  state.table = &game.subWeapons;
  state.player = playerObject();
  state.remaining = remainingDistance();
  state.total = totalDistance(map.lines);
  // During a clear, tick and sequence rise together, so the shown time stands still: a clear at
  // tick 4000 with the timer start at 350 stays at 3650.
  state.playTicks = sub32(sub32(static_cast<std::int32_t>(tick), playTimerStart), static_cast<std::int32_t>(sequence));
  return state;
}

void StageScene::drawDisplay() { drawStageDisplay(world.drawQueue, rects, displayState()); }

void StageScene::drawTallyNumbers() {
  drawTally(world.drawQueue, rects, game.player.score, shownBonus[kTime], shownBonus[kEnergy], shownBonus[kDistance]);
}

}  // namespace pendulum
