/*
 * Runs an endless fall without a map by undoing the player's movement on each tick. The player's
 * height is noted before the update; after it, all objects are shifted back by the distance
 * fallen, and that distance also sets how densely effects stream past. Bosses are fought one at a
 * time, each created where the previous one was defeated, and the last defeat clears the stage.
 * The boss stage supplies the countdown, the boss records and their creation.
 */
#include "stage/fall_test_scene.h"

#include <algorithm>

#include "scene/game_context.h"
#include "util/arith.h"
#include "world/game_object.h"
#include "world/geometry.h"

namespace pendulum {

using arith::sar32;
using arith::sub32;
using arith::trunc16;

namespace {

constexpr ObjectCategory EC = ObjectCategory::EC, EF = ObjectCategory::EF;

// One object stream: its reload and most objects per speed class, the effect type, the height
// below the player and the speed (all upward, angle 384).
struct Stream {
  // Both arrays are indexed by speed class minus 1, so a faster fall means shorter pauses and
  // larger bursts.
  std::array<std::int32_t, 4> reload;
  std::array<std::int32_t, 4> most;
  std::int32_t type;
  std::int32_t below;
  std::int32_t speed;
};
constexpr std::array<Stream, FallTestScene::kStreamCount> kStreams{{
    {{6, 5, 4, 3}, {2, 3, 4, 5}, 244, 450, 4000},
    {{6, 5, 4, 3}, {2, 3, 4, 5}, 245, 250, 3500},
    {{12, 10, 8, 6}, {2, 3, 4, 5}, 247, 350, 5000},
}};
constexpr std::int32_t kStreamAngle = 384;

}  // namespace

// The base class places the first-tick effect and the time-up object relative to the start point,
// so it is set here, before the file is read.
FallTestScene::FallTestScene(GameContext& game, std::string file) : BossStageScene(game, std::move(file)) {
  cameraDivisor = 3;
  setting.startX = kSpawnX;
  setting.startY = kSpawnY;
}

int FallTestScene::initialize() {
  readSettingFile(settingFile);
  spawnPlayer(kSpawnX, kSpawnY, kCharacter);
  return 0;
}

int FallTestScene::readSettingFile(std::string_view path) {
  readFallTestSetting(path, setting, boss);

  loadObjectFiles();
  game.sounds.loadListNow(setting.soundListFile);
  game.images.loadListNow(setting.imageListFile);
  // The path is ignored by this class's override; the call is made for its camera setup.
  loadMap(setting.mapFile);
  game.player.startStage();
  game.subWeapons.clearMotionBuffer();
  fallStartY = 0;
  streamY = 0;

  // Only the first boss; the others follow it one by one.
  if (boss.count > 0) createBoss(0, boss.records[0].x, boss.records[0].y);

  // Full power.
  PlayerStatus& ps = game.player;
  // These follow startStage() so that they are the values the stage begins with.
  ps.shotLevel = 3;
  ps.powerCount = 9;
  ps.slotLevel = {1, 1, 0, 0};
  ps.slotStock = {1, 1, 0, 0};
  return 0;
}

int FallTestScene::loadMap(std::string_view) {
  world.camera.configure(600, 960, 480, 480, 600, 10000);
  return 0;
}

void FallTestScene::spawnPlayer(std::int32_t x, std::int32_t y, std::int32_t character) {
  spawnCharacter(x, y, character);
}

// Stores the height from which afterPostPass() measures the fall. Both wait for the same tick, so
// the shift does not use a height from before the settling time.
void FallTestScene::beforeTick() {
  if (tick < kSettleTicks) return;
  if (const CGameObject* p = playerObject()) fallStartY = p->previousY;
}

void FallTestScene::firstTickEvents() {
  BossStageScene::firstTickEvents();
  if (CGameObject* p = playerObject()) {
    // 8000 / 256 is 31.25 pixels per tick. It is set after the base class's first-tick effect has
    // been created.
    p->velocityY = kFallVelocity;
    p->angle = 384;
  }
}

// With two bosses, the first defeat raises currentBoss to 1 and creates record 1; the second
// raises it to 2, which reaches the count and clears the stage. With no bosses, record 0 still has
// life 0, so the first call clears. The player's death is examined only while the current boss
// lives.
void FallTestScene::endTests() {
  if (cleared || gameOver) return;
  const std::int32_t count = std::clamp(boss.count, 0, BossSetting::kMaxBosses);
  const auto current = static_cast<std::size_t>(std::clamp(currentBoss, 0, BossSetting::kMaxBosses - 1));
  if (boss.records[current].life < 1) {
    // The chain: the next boss takes the place of the one just defeated; after the last, the clear.
    ++currentBoss;
    if (currentBoss >= count) {
      cleared = true;
      controlEnabled = false;
      return;
    }
    // `current` was taken before the increment, so it still names the defeated boss.
    const BossRecord& defeated = boss.records[current];
    std::int32_t x = defeated.x, y = defeated.y;
    // The defeated object is retained, so its last position can normally still be read; it is in
    // 1/256 pixels, while createBoss() takes whole pixels. Without an object, the position from
    // the file is used.
    if (const CGameObject* o = world.objectManager(EC).object(defeated.index)) {
      x = sar32(o->currentX, 8);
      y = sar32(o->currentY, 8);
    }
    createBoss(currentBoss, x, y);
    return;
  }
  CGameObject* const p = playerObject();
  if (p != nullptr && p->life <= 0 && game.player.charge <= 0) {
    controlEnabled = false;
    gameOver = true;
  }
}

// A fall from 100000 to 104000 gives d = -4000, which moves the world up by 15.625 pixels. streamY
// must be read after the shift, or the new effects would appear too low by the distance fallen.
void FallTestScene::afterPostPass() {
  if (tick < kSettleTicks) return;
  const CGameObject* p = playerObject();
  if (p == nullptr) return;
  // Every live object moves back by the distance the player fell: the player keeps its height.
  const std::int32_t d = sub32(fallStartY, p->previousY);
  for (CObjectManager& m : world.objectManagers) m.Shift(0, d);
  lastShift = d;
  streamY = sar32(p->previousY, 8);
  fireStreams(d);
}

// More negative means faster, and each limit belongs to the slower class: -3800 is class 1, -4000
// class 2, -4600 class 3 and -4601 class 4.
std::int32_t FallTestScene::speedClass(std::int32_t d) {
  if (d >= -3800) return 1;
  if (d >= -4200) return 2;
  if (d >= -4600) return 3;
  return 4;
}

void FallTestScene::fireStreams(std::int32_t d) {
  const auto c = static_cast<std::size_t>(speedClass(d) - 1);
  CObjectManager& effects = world.objectManager(EF);
  RandomGenerator& random = game.random;
  for (std::size_t s = 0; s < kStreams.size(); ++s) {
    const Stream& stream = kStreams[s];
    std::int32_t& countdown = streamCountdown[s];
    // The firing tick itself is not counted, so a reload of 6 fires on every seventh tick while
    // the class stays the same.
    if (countdown != 0) {
      countdown = sub32(countdown, 1);
      continue;
    }
    countdown = stream.reload[c];
    const auto k = static_cast<std::uint32_t>(stream.most[c]);
    // Gives 1 to k objects, never 0: with k = 5, remainders 0 to 4 give 5 down to 1.
    const std::uint32_t n = k - random.next() % k;
    const geometry::Vector v = geometry::polar(stream.speed, kStreamAngle);
    for (std::uint32_t i = 0; i < n; ++i) {
      // x lies between 100 and 499. It is drawn before the creation is tried, so a failed creation
      // uses up a random number as well.
      const auto x = static_cast<std::int32_t>(random.next() % 400u) + 100;
      CGameObject* o = effects.object(effects.CreateObject(stream.type, x, arith::add32(streamY, stream.below), 0, 0));
      if (o == nullptr) continue;
      o->velocityX = trunc16(v.x);
      o->velocityY = trunc16(v.y);
    }
  }
}

void FallTestScene::openingEvents() {
  if (tick == kSettleTicks) controlEnabled = true;
}

void FallTestScene::clearEvents(std::int64_t q, std::int32_t h) {
  if (q != 600) return;
  create(EF, 7, 300, h);
  tallyStart = 600;
}

// Once all is paid, the effect appears 99 ticks later and the stage ends at 133. The sum is taken
// in 64 bits so that it cannot overflow.
void FallTestScene::afterPayout(std::int64_t q, std::int32_t) {
  if (!allPaid) return;
  if (q == std::int64_t{allPaidAt} + 99) {
    const CGameObject* p = playerObject();
    const std::int32_t y = p != nullptr ? sar32(p->previousY, 8) : 0;
    world.objectManager(EF).CreateObject(8, 410, y, 2, 0);
  }
  if (q == std::int64_t{allPaidAt} + 133) endStage(setting.nextScene);
}

void FallTestScene::drawDisplay() {
  DisplayState state = displayState();
  state.slotLevels = false;
  drawStageDisplay(world.drawQueue, rects, state);
}

void FallTestScene::drawBosses() {
  const std::int32_t count = std::clamp(boss.count, 0, BossSetting::kMaxBosses);
  // Without this guard an empty boss list would give clamp an upper bound of -1, below its lower
  // bound. After the last defeat currentBoss equals count, and the clamp keeps the last boss's bar
  // on screen.
  if (count > 0) {
    const auto shown = static_cast<std::size_t>(std::clamp(currentBoss, 0, count - 1));
    BossRecord& r = boss.records[shown];
    readBossLife(r);
    drawBossBar(world.drawQueue, bossRects[shown], BossBarState{r.nameImage, r.life, r.maxLife, true}, 32);
  }
  drawTimeLeft(world.drawQueue, rects, boss.timeLeft, 40);
}

}  // namespace pendulum
