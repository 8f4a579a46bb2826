#pragma once
// The pattern every menu screen shares: the camera sees the whole 640 x 480 world, the EF object
// pool (owned by the screen, filled from its object file) holds the entries, cursors and fades,
// the object tick is split around the screen's input step, and drawing queues the background,
// the objects, flushes, then clears the sound table's started flags.
#include <array>
#include <cstdint>
#include <string>

#include "platform/input/input_word.h"
#include "scene/scene.h"

namespace pendulum {

class CGameObject;
class CObjectManager;
class DrawQueue;

// The entries reached from a menu entry by right, down, left and up.
struct MenuTargets {
  std::int32_t right = 0, down = 0, left = 0, up = 0;
};

// Queues `value` right-aligned with its last digit at (rightX, y), each further digit 18 pixels to
// the left, cut out of `picture` by `digits`; values below 0 are shown as 0.
// The key is 256.
void queueNumber(DrawQueue& queue, std::int32_t picture, const std::array<std::array<std::int32_t, 4>, 10>& digits,
                 std::int32_t value, std::int32_t rightX, std::int32_t y);

class MenuScene : public Scene {
 public:
  static constexpr std::uint16_t kUp = 1u << 0;
  static constexpr std::uint16_t kDown = 1u << 1;
  static constexpr std::uint16_t kLeft = 1u << 2;
  static constexpr std::uint16_t kRight = 1u << 3;
  static constexpr std::uint16_t kDecision = 1u << 4;  // function 1
  static constexpr std::uint16_t kFunction2 = 1u << 5;
  static constexpr std::uint16_t kDemonstration = 1u << 14;  // function 11
  static constexpr std::uint16_t kPauseInput = 1u << 15;     // function 12
  static constexpr std::int32_t kMoveSound = 21;
  static constexpr std::int32_t kDecisionSound = 20;
  static constexpr std::int32_t kNoPicture = -1;
  static constexpr std::uint32_t kEffectWord = 0x80000;

  // `objectFile` is the data path of the EF pool's object file.
  MenuScene(GameContext& game, std::string objectFile);

  CObjectManager& effects();
  // The EF object in `index`, or null for -1 and indices outside the pool.
  CGameObject* effect(std::int32_t index);
  const std::string& objectFile() const { return objectFile_; }
  // The word the last input step of this screen read.
  const InputWord& input() const { return input_; }

 protected:
  // Camera on the whole 640 x 480 world; the EF pool set up and read from the object file.
  void setUpMenu();
  // An EF object at whole pixels with angle 0 and channel 0; its slot or -1.
  std::int32_t createEffect(std::int32_t type, std::int32_t x, std::int32_t y);
  // Sets the object's channel; the animation restarts (frame counter 0) only when it changes.
  void setChannel(std::int32_t index, std::int32_t channel);
  // UpdateVisibility, UpdateAll.
  void objectTickFirstPart();
  // EndTicks, KillDefeated, Reap.
  void objectTickSecondPart();
  // The per-update input step; the word is kept for input().
  const InputWord& readInput();
  void playSound(std::int32_t n);
  // Background (kNoPicture: none), objects, flush. The started flags are cleared by
  // finishDraw, after what a screen queues for the next flush.
  void drawMenu(std::int32_t background);
  void finishDraw();

 private:
  std::string objectFile_;
  InputWord input_;
};

}  // namespace pendulum
