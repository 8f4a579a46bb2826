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
  bool slotLevels = true;               // the level digits of the sub-weapon slots (not in the fall test)
};

// The side panel and every number, gauge and pip on it, queued into `queue`; `rects` has its
// gauge right edges rewritten.
void drawStageDisplay(DrawQueue& queue, DisplayRects& rects, const DisplayState& state);
// The background window of the scroll at `offset` (minus the window's top), unless `hidden`.
void drawStageBackground(DrawQueue& queue, DisplayRects& rects, std::int32_t image, std::int32_t offset, bool hidden);
// The pieces of image 44 that show one boss: its life bar and the frame around it.
struct BossBarRects {
  SourceRect bar{0, 0, 400, 8};      // right edge set before each draw
  SourceRect frame{0, 8, 400, 28};   // bottom set before each draw
};

// What one boss's row shows: its name picture, its life (current, at least 0) and maximum.
struct BossBarState {
  std::int32_t nameImage = -1;
  std::int32_t life = 0;
  std::int32_t maxLife = 0;
  bool last = false;  // the last row: the frame is 28 rows tall, else 16
};

// One boss row at the height `a` (32 + 20 i for row i): the name at (40, a - 12), the frame of
// image 44 at (240, a) and, when the maximum is not 0, the bar at (240, a - 2) with its right edge
// at life x 400 / maximum - 1; `rects` has the frame bottom and the bar edge rewritten.
void drawBossBar(DrawQueue& queue, BossBarRects& rects, const BossBarState& boss, std::int32_t a);
// The time left in small digits of image 253, lowest digit at x = 155, 13 pixels apart, at `y`;
// 0 (and a negative time) is drawn as one 0.
void drawTimeLeft(DrawQueue& queue, const DisplayRects& rects, std::int32_t time, std::int32_t y);

// The tally over the play field: the score and the three bonuses being counted up.
void drawTally(DrawQueue& queue, const DisplayRects& rects, std::int32_t score, std::uint32_t timeBonus,
               std::uint32_t energyBonus, std::uint32_t distanceBonus);

}  // namespace pendulum
