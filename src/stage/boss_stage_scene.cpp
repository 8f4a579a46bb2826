/*
 * Runs a boss fight on top of the stage scene by overriding its hooks. Reading the setting file
 * loads the stage and creates the bosses; timed opening events then launch the player and hand
 * over control. From there the time limit counts down and the end tests look for a clear or a game
 * over. The boss records link these steps: drawing copies each object's life into its record, and
 * the end tests and the bonus read only the records, so they see lives as last drawn.
 */
#include "stage/boss_stage_scene.h"

#include <algorithm>

#include "scene/game_context.h"
#include "util/arith.h"
#include "world/game_object.h"

namespace pendulum {

using arith::add32;
using arith::mul32;
using arith::sar32;
using arith::sub32;

namespace {

constexpr ObjectCategory EC = ObjectCategory::EC, MO = ObjectCategory::MO, EF = ObjectCategory::EF;
constexpr std::int32_t kLoadingScene = 9999;

}  // namespace

BossStageScene::BossStageScene(GameContext& game, std::string file) : StageScene(game, std::move(file)) {
  // The display rectangles of a stage, with the boss stage's own two tiny extra glyphs.
  rects.tinyExtra = {SourceRect{66, 0, 76, 11}, SourceRect{75, 0, 78, 11}};
}

// The settings are read first because the steps after them use the file names and positions found
// there. The bosses come last, after the object files and the map.
int BossStageScene::readSettingFile(std::string_view path) {
  readBossStageSetting(path, setting, boss);

  // The loading of a stage without its replay: a boss stage neither records nor plays back.
  loadObjectFiles();
  game.sounds.loadListNow(setting.soundListFile);
  game.images.scheduleList(setting.imageListFile);
  game.scenes.openOverlay(kLoadingScene, this);
  loadMap(setting.mapFile);
  game.player.startStage();
  game.subWeapons.clearMotionBuffer();

  for (std::int32_t i = 0; i < boss.count; ++i) {
    const BossRecord& r = boss.records[static_cast<std::size_t>(i)];
    createBoss(i, r.x, r.y);
  }
  // The play timer starts at the tick at which the player gets control, 480.
  playTimerStart = static_cast<std::int32_t>(kBossControlTick);
  return 0;
}

// If creation fails, the life in the record stays as it was. For a fresh record that is 0, so such
// a boss adds nothing to bossTotal() and does not hold up the clear.
void BossStageScene::createBoss(std::int32_t i, std::int32_t x, std::int32_t y) {
  if (i < 0 || i >= BossSetting::kMaxBosses) return;
  BossRecord& r = boss.records[static_cast<std::size_t>(i)];
  CObjectManager& enemies = world.objectManager(EC);
  r.index = enemies.CreateObject(r.type, x, y, 0, 0);
  CGameObject* o = enemies.object(r.index);
  if (o == nullptr) {
    r.index = -1;
    return;
  }
  r.maxLife = o->maxLife;
  r.life = o->life;
  // The slot must go on naming this object after its defeat, because readBossLife() looks the boss
  // up by slot number alone.
  o->retained = 1;
}

void BossStageScene::readBossLife(BossRecord& r) {
  if (const CGameObject* o = world.objectManager(EC).object(r.index)) r.life = std::max(o->life, 0);
}

// Negative lives count as 0, so one boss cannot cancel out the life of another: lives of 500 and
// -20 give 500.
std::int32_t BossStageScene::bossTotal() const {
  std::int32_t h = 0;
  for (std::int32_t i = 0; i < boss.count && i < BossSetting::kMaxBosses; ++i)
    h = add32(h, std::max(boss.records[static_cast<std::size_t>(i)].life, 0));
  return h;
}

void BossStageScene::firstTickEvents() {
  // The launch effect only: the stage does not start the music.
  if (CGameObject* o = create(EF, 8, add32(setting.startX, 80), sub32(setting.startY, 300))) o->channel = 2;
}

// Based on the life the bosses still have: a total of 250 passes 25000 to bonusOf.
std::uint32_t BossStageScene::specialModeBonus() { return bonusOf(mul32(100, bossTotal())); }

// The first result stands, as later calls return at once. The clear is tested before the player's
// death, so when both fall together the stage counts as cleared. Game over also needs the player's
// charge to be used up.
void BossStageScene::endTests() {
  if (cleared || gameOver) return;
  CGameObject* const p = playerObject();
  if (bossTotal() < 1) {
    cleared = true;
    controlEnabled = false;
    // Negative y is upward, so this sends the player up at about 13.7 pixels per tick (3500 /
    // 256).
    if (p != nullptr) p->velocityY = -3500;
  } else if (p != nullptr && p->life <= 0 && game.player.charge <= 0) {
    controlEnabled = false;
    gameOver = true;
  }
}

// Each case matches one exact tick, so its event happens once. The player is held up to and
// including tick 400, the tick that also sets the launch speed of about 33 pixels per tick upward.
void BossStageScene::openingEvents() {
  const std::int32_t x = setting.startX, y = setting.startY;
  switch (tick) {
    case 50:
      create(EF, 12, x, sub32(y, 300));
      game.sounds.playSound(52, 0);
      break;
    case kBossLaunchTick:
      if (CGameObject* p = playerObject()) {
        p->velocityY = -8500;
        p->angle = 0;
      }
      game.sounds.playSound(10, 0);
      create(MO, 50, x, sub32(y, 100));
      break;
    case 410:
      create(MO, 50, x, sub32(y, 150));
      break;
    case 420:
      create(MO, 50, x, sub32(y, 200));
      break;
    case 470:
      if (setting.eventBefore != -1) openOverlayAbove(setting.eventBefore);
      break;
    case kBossControlTick:
      controlEnabled = true;
      break;
    default:
      break;
  }
}

void BossStageScene::afterTick() {
  // The time limit runs while the player has control; at 0 it releases its object, once.
  if (timeUp || !controlEnabled) return;
  // The end tests switch control off on a clear or a game over, which stops the countdown too. A
  // limit of 300 reaches 0 on the 300th tick with control; timeUp then keeps it at 0 for the
  // display.
  boss.timeLeft = sub32(boss.timeLeft, 1);
  if (boss.timeLeft == 0) {
    timeUp = true;
    create(EC, kTimeUpType, setting.startX, setting.startY);
  }
}

void BossStageScene::clearEvents(std::int64_t q, std::int32_t h) {
  switch (q) {
    case 270:
      if (setting.eventAfter != -1) openOverlayAbove(setting.eventAfter);
      break;
    case 300:
      create(EF, 5, 300, 550);
      game.sounds.playSound(7, 0);
      break;
    case 440:
      create(EF, 7, 300, h);
      tallyStart = 440;
      break;
    default:
      break;
  }
}

// The continue count stops at kMaxContinues: 8 becomes 9, and 9 stays 9. The camera centre is in
// 1/256 pixels, hence the shift by 8 before the offset in pixels.
void BossStageScene::onAllPaid() {
  game.player.continues = std::min(add32(game.player.continues, 1), kMaxContinues);
  create(EF, 129, 300, add32(sar32(world.camera.centerY, 8), 185));
}

// Refreshes the lives the end tests rely on, so it must keep running even where the bars
// themselves are not wanted. Bars sit 20 pixels apart at y 32, 52 and 72, and the time follows
// below them: three bosses put it at 80.
void BossStageScene::drawBosses() {
  const std::int32_t count = std::clamp(boss.count, 0, BossSetting::kMaxBosses);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    BossRecord& r = boss.records[k];
    readBossLife(r);
    drawBossBar(world.drawQueue, bossRects[k], BossBarState{r.nameImage, r.life, r.maxLife, i == count - 1}, 32 + 20 * i);
  }
  drawTimeLeft(world.drawQueue, rects, boss.timeLeft, 20 * (count + 1));
}

}  // namespace pendulum
