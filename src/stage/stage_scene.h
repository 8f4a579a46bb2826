#pragma once
// A stage of play: reads its setting file and map, spawns the player, plays the opening, runs
// the world one tick at a time, detects the clear (the top of the course) and the game over (no
// life left) and plays their ending sequences: the bonus tally and the next scene, or the
// continue screen, a restart or the title. Replays are recorded and played back through the
// player controller.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input/input_word.h"
#include "scene/scene.h"
#include "stage/map_data.h"
#include "stage/replay.h"
#include "stage/stage_display.h"
#include "stage/stage_setting.h"

namespace pendulum {

class CGameObject;

class StageScene : public Scene {
 public:
  // Ticks of the opening: the player is held until kLaunchTick and takes control at kControlTick.
  static constexpr std::uint32_t kLaunchTick = 350;
  static constexpr std::uint32_t kControlTick = 360;
  static constexpr std::int32_t kNotYet = 30000;  // tally event that has not happened

  // `settingFile` is the data path the scene reads when it is first run.
  StageScene(GameContext& game, std::string settingFile);
  ~StageScene() override;

  int initialize() override;
  void draw() override;
  void update() override;

  // Reads the whole setting file, then loads what it names: object files, sounds, the image
  // list behind the loading screen, the map, the replay, and starts the player status's stage.
  virtual int readSettingFile(std::string_view path);
  // 0, or 1 when the map's line count cannot be read.
  virtual int loadMap(std::string_view path);
  virtual void spawnPlayer(std::int32_t x, std::int32_t y, std::int32_t character);
  virtual int allocateReplay(std::int32_t ticks);
  virtual int loadReplay(std::string_view path);
  virtual int saveReplay(std::string_view path);
  // One tick of the player controller with the tick's input word.
  virtual void controlPlayer(const InputWord& input);
  virtual void drawBackground(std::int32_t offset);
  virtual void drawDisplay();

  // The player object's slot, or null when the player could not be created.
  CGameObject* playerObject();
  // A replay is played back (or recorded) when the setting file asked for it and its buffer exists.
  bool playingBack() const;
  bool recording() const;
  // The remaining distance of the player's previous position (tenths of a cell).
  std::int32_t remainingDistance();
  // Queues the bonus tally's numbers (the stage update does it while the tally runs).
  void drawTallyNumbers();

  std::string settingFile;
  StageSetting setting;
  MapGrid map;
  std::uint32_t tick = 0;
  float musicVolume = 1.0f;
  DisplayRects rects = DisplayRects::build();
  bool controlEnabled = false;
  std::uint32_t sequence = 0;  // ticks since the stage was cleared or lost
  bool gameOver = false;
  bool cleared = false;
  bool continueShown = false;
  // Time, energy and distance bonus: targets, the values being counted up, and their flags.
  enum Bonus { kTime, kEnergy, kDistance };
  std::array<std::uint32_t, 3> bonus{};
  std::array<std::uint32_t, 3> shownBonus{};
  std::array<bool, 3> shownDone{};
  bool allShown = false;
  std::array<bool, 3> paidOut{};
  bool allPaid = false;
  std::int32_t tallyStart = kNotYet;
  std::int32_t allShownAt = kNotYet;
  std::int32_t allPaidAt = kNotYet;
  bool skip1 = false;
  bool skip2 = false;
  std::int32_t indicator = -1;  // slot of the sub-weapon indicator in the EF pool
  std::int32_t indicatorTimer = 0;
  ReplayBuffer replay;
  bool cameraFollows = true;
  std::int32_t cameraDivisor = 1;
  std::int32_t player = -1;  // slot of the player in the SC pool
  std::int32_t playTimerStart = 350;
  InputWord liveInput;  // this tick's input as the devices gave it, before any play-back
  // The pause screen the controller opened in the update that is running; null between updates.
  Scene* pauseOpened = nullptr;

 protected:
  // Parts of the update. The other stage kinds (boss stages, the fall test) replace some of them;
  // the update calls them in the order of the stage loop.
  // The first tick: the music and the launch effect.
  virtual void firstTickEvents();
  // Whether the player is held in place this tick (the opening).
  virtual bool holdsPlayer() const { return tick <= kLaunchTick; }
  // The distance bonus when the special mode changes (100 x the remaining distance).
  virtual std::uint32_t specialModeBonus();
  // The clear and game-over tests.
  virtual void endTests();
  // Between the post-pass and the opening events (nothing for a stage).
  virtual void afterPostPass() {}
  // The opening: title, countdown, launch, control and the event before, by tick.
  virtual void openingEvents();
  // After the tick counter has been increased (nothing for a stage).
  virtual void afterTick() {}
  // Before anything else of the update (nothing for a stage).
  virtual void beforeTick() {}
  // The clear sequence's events at sequence tick q before the tally; `h` is the camera centre y in
  // whole pixels.
  virtual void clearEvents(std::int64_t q, std::int32_t h);
  // Called in the tick in which the last bonus has been paid out (when S3 is set).
  virtual void onAllPaid() {}
  // The end of the clear sequence once the bonuses are paid: the closing effect, the next scene.
  virtual void afterPayout(std::int64_t q, std::int32_t h);
  // Whether the game-over sequence returns to the title instead of opening the continue screen.
  virtual bool titleInsteadOfContinue() const { return playingBack(); }
  // The offset of the background window this frame: -(camY / k), with camY the camera centre y in
  // whole pixels and k = (map lines + 10) / 10, so that longer maps scroll their background slower.
  virtual std::int32_t backgroundOffset();
  // Queued after the side panel (nothing for a stage; the boss bars for a boss stage).
  virtual void drawAfterDisplay() {}

  // A bonus worked out from a value that can be negative (life drained below 0 while charging, a
  // player above the top line) pays nothing rather than wrapping through the unsigned tally.
  static std::uint32_t bonusOf(std::int32_t value);

  // The stage's own ends and overlays in an update in which the controller has already opened the
  // pause screen: the pause screen is withdrawn first, so that the end or the other overlay is
  // carried out and no scene is left outside the chain.
  void withdrawPause();
  // Pushes `next` and finishes the stage.
  void endStage(std::int32_t next);
  // Opens scene `number` above the stage, which stays on screen, frozen, beneath it.
  void openOverlayAbove(std::int32_t number);

  void clearSequence();
  void gameOverSequence();
  void fadeMusic();
  void returnToTitle();
  // The first loading step: hands each manager its category word and reads the object files.
  void loadObjectFiles();
  // The spawn without the fixed effect at (300, 300): camera, character, player, indicator.
  void spawnCharacter(std::int32_t x, std::int32_t y, std::int32_t character);
  // What the side panel shows this frame.
  DisplayState displayState();
  // Creates an object of `type` in category `c` at whole pixels (angle 0, channel 0).
  CGameObject* create(ObjectCategory c, std::int32_t type, std::int32_t x, std::int32_t y);
};

}  // namespace pendulum
