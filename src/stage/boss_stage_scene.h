#pragma once
// A boss fight: a stage read from a `DataB` setting file that is cleared by defeating up to three
// bosses instead of by reaching the top of its course. It shows a health bar per boss and runs a
// time limit whose expiry releases a fixed object (EC type 44) into the stage; a clear gives a
// continue. It keeps the map, objects, player controller, contact pass, side panel and tally of
// the stage it derives from, and neither records nor plays back replays.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "stage/boss_setting.h"
#include "stage/stage_display.h"
#include "stage/stage_scene.h"

namespace pendulum {

class BossStageScene : public StageScene {
 public:
  static constexpr std::uint32_t kBossLaunchTick = 400;   // held until here, then launched
  static constexpr std::uint32_t kBossControlTick = 480;  // control from here; the time limit runs
  static constexpr std::int32_t kMaxContinues = 9;
  static constexpr std::int32_t kTimeUpType = 44;  // EC object released when the time is up

  BossStageScene(GameContext& game, std::string settingFile);

  // The DataB command set; the loading of a stage without its replay step; the bosses; the play
  // timer from tick 480.
  int readSettingFile(std::string_view path) override;
  // The name, frame and bar of each boss, then the time left. Writes each record's current life.
  virtual void drawBosses();

  // Boss total h: the sum of the recorded lives (each at least 0).
  std::int32_t bossTotal() const;

  BossSetting boss;  // boss count, boss records and the time left
  std::array<BossBarRects, BossSetting::kMaxBosses> bossRects{};
  bool timeUp = false;

 protected:
  // Creates boss `i` as an EC object of its type at (x, y), angle 0, channel 0; its record takes
  // the slot, maximum life and life, and the object is retained so that its slot keeps naming it
  // after its defeat. When the object cannot be created the record keeps slot -1.
  void createBoss(std::int32_t i, std::int32_t x, std::int32_t y);
  // The record's current life := its object's life, at least 0 (unchanged without an object).
  void readBossLife(BossRecord& record);

  void firstTickEvents() override;
  bool holdsPlayer() const override { return tick <= kBossLaunchTick; }
  std::uint32_t specialModeBonus() override;
  void endTests() override;
  void openingEvents() override;
  void afterTick() override;
  void clearEvents(std::int64_t q, std::int32_t h) override;
  void onAllPaid() override;
  bool titleInsteadOfContinue() const override { return false; }
  void drawAfterDisplay() override { drawBosses(); }
};

}  // namespace pendulum
