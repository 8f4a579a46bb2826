#pragma once
// The fall-test scene (scene numbers 1 and 3201): a stage without a map in which the player,
// character 2 at full power, falls endlessly through three streams of passing effects and fights
// a chain of bosses, one after another. Every tick the whole world is shifted back by the distance
// the player fell, so the player keeps its height and the world streams upward. It reads
// "DataB\FallTest.txt" and derives its time limit, game over and boss bars from the boss stage.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "stage/boss_stage_scene.h"

namespace pendulum {

class FallTestScene : public BossStageScene {
 public:
  // The fixed spawn; the file has no start point, so the tick-0 effect and the time-up object are
  // placed relative to this point too.
  static constexpr std::int32_t kSpawnX = 300, kSpawnY = 200;
  static constexpr std::int32_t kCharacter = 2;
  static constexpr std::uint32_t kSettleTicks = 20;  // control, the shift and the streams start here
  static constexpr std::int32_t kFallVelocity = 8000;  // 1/256 pixel per tick, downward
  static constexpr std::int32_t kStreamCount = 3;

  FallTestScene(GameContext& game, std::string settingFile);

  // Reads the file, then spawns character 2 at (300, 200).
  int initialize() override;
  // The fall test's command set; object files, sounds, the image list loaded at once (no loading
  // screen), the camera, the player status at full power and the first boss.
  int readSettingFile(std::string_view path) override;
  // Reads nothing: configures the camera with (600, 960, 480, 480, 600, 10000).
  int loadMap(std::string_view path) override;
  // The spawn of a stage without the fixed effect at (300, 300).
  void spawnPlayer(std::int32_t x, std::int32_t y, std::int32_t character) override;
  // The side panel without the sub-weapon slots' level digits.
  void drawDisplay() override;
  // Only the current boss (the last one once all are defeated), then the time left.
  void drawBosses() override;

  // The speed class (1-4) of a tick in which the world was shifted by `d` (24.8, negative while falling).
  static std::int32_t speedClass(std::int32_t d);

  std::int32_t currentBoss = 0;
  std::array<std::int32_t, kStreamCount> streamCountdown{};
  std::int32_t fallStartY = 0;  // y0: the player's previous y at the start of the update (24.8)
  std::int32_t streamY = 0;     // ys: the player's previous y after the shift, whole pixels
  std::int32_t lastShift = 0;   // d of the last shift (24.8)

 protected:
  void beforeTick() override;
  void firstTickEvents() override;
  bool holdsPlayer() const override { return false; }
  void endTests() override;
  void afterPostPass() override;
  void openingEvents() override;
  void clearEvents(std::int64_t q, std::int32_t h) override;
  void onAllPaid() override {}
  void afterPayout(std::int64_t q, std::int32_t h) override;
  std::int32_t backgroundOffset() override { return 0; }

 private:
  void fireStreams(std::int32_t d);
};

}  // namespace pendulum
