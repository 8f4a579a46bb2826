#pragma once
// The source rectangles of a stage's drawing: the background window, the side panel, the digit
// strips and the pieces of the character's panel picture (gauges, plates, pips). Each is (left,
// top, right, bottom) in picture pixels, as draw requests take them.
#include <array>
#include <cstdint>

namespace pendulum {

class CGameObject;
class DrawQueue;
class PlayerStatus;
namespace resource {
class SubWeaponTable;
}

using SourceRect = std::array<std::int32_t, 4>;

struct DisplayRects {
  SourceRect background{};  // rebuilt by every background draw
  SourceRect panel{};
  std::array<SourceRect, 12> largeDigits{};
  std::array<SourceRect, 12> smallDigits{};  // entry 10 is the slash
  std::array<SourceRect, 11> tinyDigits{};   // entry 10 is the slash
  std::array<SourceRect, 2> tinyExtra{};
  std::array<SourceRect, 4> gauges{};  // experience, combo, life, gauge; right edge set before each draw
  std::array<SourceRect, 3> powerPips{};
  std::array<SourceRect, 4> plates{};
  std::array<std::array<SourceRect, 3>, 4> subPips{};
  std::array<SourceRect, 4> smallPlates{};
  std::array<std::array<SourceRect, 3>, 4> smallPips{};

  // The fixed table of every set.
  static DisplayRects build();
};

// The play time shown for `ticks` ticks: minutes, seconds and hundredths.
struct PlayTime {
  std::int32_t minutes = 0, seconds = 0, hundredths = 0;
};
PlayTime playTime(std::int32_t ticks);

// What the side panel shows, as the stage knows it this frame.
struct DisplayState {
  const PlayerStatus* status = nullptr;
  const resource::SubWeaponTable* table = nullptr;
  const CGameObject* player = nullptr;  // null: no player object (its life reads as 0)
  std::int32_t remaining = 0;           // remaining distance D of the player
  std::int32_t total = 0;               // total distance T of the course
  std::int32_t playTicks = 0;           // tick - play-timer start - sequence counter, not yet limited
};

// The side panel and every number, gauge and pip on it, queued into `queue`; `rects` has its
// gauge right edges rewritten.
void drawStageDisplay(DrawQueue& queue, DisplayRects& rects, const DisplayState& state);
// The background window of the scroll at `offset` (minus the window's top), unless `hidden`.
void drawStageBackground(DrawQueue& queue, DisplayRects& rects, std::int32_t image, std::int32_t offset, bool hidden);
// The tally over the play field: the score and the three bonuses being counted up.
void drawTally(DrawQueue& queue, const DisplayRects& rects, std::int32_t score, std::uint32_t timeBonus,
               std::uint32_t energyBonus, std::uint32_t distanceBonus);

}  // namespace pendulum
