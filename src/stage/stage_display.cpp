#include "stage/stage_display.h"

#include <algorithm>
#include <span>

#include "resource/draw_queue.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "util/arith.h"
#include "world/game_object.h"
#include "world/player_status.h"

namespace pendulum {

using arith::add32;
using arith::div32;
using arith::mul32;
using arith::neg32;
using arith::sub32;
using resource::SubWeaponTable;

namespace {

constexpr std::int32_t kSmallDigitImage = 1;
constexpr std::int32_t kTinyDigitImage = 2;
constexpr std::int32_t kTallyScoreImage = 251;
constexpr std::int32_t kTallyBonusImage = 253;
constexpr std::int32_t kSlash = 10;
constexpr std::uint32_t kBackgroundKey = 0;
constexpr std::uint32_t kPanelKey = 255;
constexpr std::uint32_t kKey = 256;
constexpr std::uint32_t kPipKey = 257;
constexpr std::int32_t kBossImage = 44;  // bars and frames of the bosses
constexpr std::uint32_t kBossFrameKey = 247;
constexpr std::uint32_t kBossBarKey = 248;  // also the time left
constexpr std::uint32_t kBossNameKey = 249;
constexpr std::int32_t kHalf = 50;  // transparency of the maxima beside the current values
constexpr std::int32_t kCharacters = 3;
constexpr std::int32_t kPipGroups = 3;
constexpr std::int32_t kPipsPerGroup = 3;
constexpr std::int32_t kGaugeLeft = 159;  // a right edge of 159 leaves the gauge empty
constexpr std::int32_t kGaugeWidth = 130;

enum Gauge { kExperienceGauge, kComboGauge, kLifeGauge, kSubWeaponGauge };

void add(DrawQueue& queue, std::int32_t image, std::uint32_t key, std::int32_t x, std::int32_t y,
         const SourceRect& source, std::int32_t transparency = 0) {
  queue.add(image, key, x, y, 0, 0, source.data(), transparency, 0xFFFFFF, 0.0, 0.0, 0.0, 1.0, 1.0);
}

enum class Zero { kHidden, kShown };

// Where a number's digits go: the lowest digit at `x`, the next at `x - step2`, every further one
// `step` left of the previous (step2 = step for evenly spaced numbers).
struct DigitPlaces {
  std::int32_t x, step, step2;
  std::int32_t at(int i) const { return i == 0 ? x : x - step2 - step * (i - 1); }
};

// Queues `value` digit by digit from the lowest, right to left; a value of 0 is one 0 or nothing.
// Returns the x after the last digit (where a further digit would go).
template <std::size_t N>
std::int32_t drawNumber(DrawQueue& queue, std::int32_t image, const std::array<SourceRect, N>& digits,
                        std::uint32_t value, DigitPlaces places, std::int32_t y, Zero zero,
                        std::int32_t transparency = 0, std::uint32_t key = kKey) {
  int i = 0;
  if (value == 0 && zero == Zero::kShown) add(queue, image, key, places.at(i++), y, digits[0], transparency);
  for (; value != 0; value /= 10) add(queue, image, key, places.at(i++), y, digits[value % 10], transparency);
  return places.at(i);
}

template <std::size_t N>
std::int32_t drawNumber(DrawQueue& queue, std::int32_t image, const std::array<SourceRect, N>& digits,
                        std::uint32_t value, std::int32_t x, std::int32_t step, std::int32_t y, Zero zero,
                        std::int32_t transparency = 0, std::uint32_t key = kKey) {
  return drawNumber(queue, image, digits, value, DigitPlaces{x, step, step}, y, zero, transparency, key);
}

// A signed value as the display shows it: negative as 0.
std::uint32_t shown(std::int32_t v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v); }

// The decimal digit count of `v` (0 has none).
std::int32_t digitCount(std::uint32_t v) {
  std::int32_t n = 0;
  for (; v != 0; v /= 10) ++n;
  return n;
}

// The one digit of a value shown as a single digit: its lowest, 0 for a negative value.
std::size_t singleDigit(std::int32_t v) { return v < 0 ? 0u : static_cast<std::size_t>(v % 10); }

// Right edge of a gauge filled `amount` of `whole`, in 32-bit machine arithmetic; empty when
// `whole` is 0.
std::int32_t gaugeRight(std::int32_t amount, std::int32_t whole) {
  if (whole == 0) return kGaugeLeft;
  return add32(kGaugeLeft, div32(mul32(kGaugeWidth, amount), whole));
}

void drawGauge(DrawQueue& queue, DisplayRects& rects, std::int32_t panel, Gauge g, std::int32_t right,
               std::int32_t y) {
  SourceRect& r = rects.gauges[static_cast<std::size_t>(g)];
  r[2] = right;
  add(queue, panel, kKey, 494, y, r);
}

// Pips of `count` (at most three groups of three): pip i in group i / 3, at x0 + step * (i mod 3),
// key 257 + group, each group with its own rectangle.
void drawPips(DrawQueue& queue, std::int32_t panel, std::span<const SourceRect, 3> groups, std::int32_t count,
              std::int32_t x0, std::int32_t step, std::int32_t y) {
  const std::int32_t n = std::clamp(count, 0, kPipGroups * kPipsPerGroup);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t g = i / kPipsPerGroup;
    add(queue, panel, kPipKey + static_cast<std::uint32_t>(g), x0 + step * (i % kPipsPerGroup), y,
        groups[static_cast<std::size_t>(g)]);
  }
}

}  // namespace

DisplayRects DisplayRects::build() {
  DisplayRects r;
  r.background = {0, 0, 480, 480};
  r.panel = {0, 0, 160, 480};
  for (std::int32_t i = 0; i < 12; ++i) r.largeDigits[static_cast<std::size_t>(i)] = {20 * i, 0, 20 * i + 20, 29};
  for (std::int32_t i = 0; i < 12; ++i) r.smallDigits[static_cast<std::size_t>(i)] = {12 * i, 0, 12 * i + 12, 13};
  for (std::int32_t i = 0; i < 11; ++i) r.tinyDigits[static_cast<std::size_t>(i)] = {6 * i, 0, 6 * i + 6, 11};
  r.tinyExtra = {SourceRect{66, 0, 75, 11}, SourceRect{75, 0, 77, 11}};
  r.gauges = {SourceRect{160, 0, kGaugeLeft, 3}, SourceRect{160, 4, kGaugeLeft, 7},
              SourceRect{160, 8, kGaugeLeft, 22}, SourceRect{160, 23, kGaugeLeft, 35}};
  for (std::int32_t g = 0; g < 3; ++g) r.powerPips[static_cast<std::size_t>(g)] = {272 + 10 * g, 36, 282 + 10 * g, 47};
  for (std::int32_t s = 0; s < 4; ++s) {
    const auto si = static_cast<std::size_t>(s);
    r.plates[si] = {160, 52 + 16 * s, 273, 67 + 16 * s};
    r.smallPlates[si] = {159, 116 + 12 * s, 194, 127 + 12 * s};
    for (std::int32_t g = 0; g < 3; ++g) {
      const auto gi = static_cast<std::size_t>(g);
      r.subPips[si][gi] = {272 + 10 * g, 52 + 16 * s, 283 + 10 * g, 64 + 16 * s};
      r.smallPips[si][gi] = {194 + 2 * g, 116 + 12 * s, 197 + 2 * g, 125 + 12 * s};
    }
  }
  return r;
}

PlayTime playTime(std::int32_t ticks) {
  const std::int32_t t = std::max(ticks, 0);
  return {t / 3600, (t / 60) % 60, ((t % 60) * 100) / 60};
}

void drawStageDisplay(DrawQueue& queue, DisplayRects& rects, const DisplayState& state) {
  // Without a player status or a table there is nothing to show.
  if (state.status == nullptr || state.table == nullptr) return;
  const PlayerStatus& ps = *state.status;
  const SubWeaponTable& table = *state.table;
  const auto& small = rects.smallDigits;
  const auto& tiny = rects.tinyDigits;

  // Characters outside the table have no panel picture; their pieces draw nothing.
  const std::int32_t panel = ps.characterNumber >= 0 && ps.characterNumber < kCharacters
                                 ? table.value(SubWeaponTable::kStatusPanelPicture + ps.characterNumber)
                                 : -1;
  // Levels outside the maximum energy list have no maximum: its number and the life gauge stay empty.
  const std::int32_t maxEnergy =
      ps.level >= 0 && ps.level <= PlayerStatus::kMaxLevel ? table.value(SubWeaponTable::kMaxEnergy + ps.level) : 0;

  // Panel.
  add(queue, panel, kPanelKey, 480, 0, rects.panel);

  // Score.
  drawNumber(queue, kSmallDigitImage, small, shown(ps.score), 612, 13, 24, Zero::kHidden);

  // Experience: the span of the level, the slash, the amount gained in it; then its gauge.
  const std::int32_t span = sub32(ps.nextThreshold, ps.currentThreshold);
  const std::int32_t gained = sub32(ps.score, ps.currentThreshold);
  std::int32_t x = drawNumber(queue, kTinyDigitImage, tiny, shown(span), 614, 7, 53, Zero::kHidden, kHalf);
  add(queue, kTinyDigitImage, kKey, x - 3, 53, tiny[kSlash]);
  drawNumber(queue, kTinyDigitImage, tiny, shown(gained), x - 13, 7, 53, Zero::kShown);
  drawGauge(queue, rects, panel, kExperienceGauge, gaugeRight(gained, span), 66);

  // Combo: the count centred on its digits, the time with a gap before its lowest digit, the gauge.
  const std::uint32_t comboCount = shown(ps.comboCount);
  drawNumber(queue, kSmallDigitImage, small, comboCount, 521 + 13 * digitCount(comboCount) / 2, 13, 96,
             Zero::kHidden);
  drawNumber(queue, kTinyDigitImage, tiny, shown(ps.comboTime), DigitPlaces{605, 7, 12}, 104, Zero::kHidden);
  drawGauge(queue, rects, panel, kComboGauge, gaugeRight(ps.comboTime, 1000), 115);

  // Life: the maximum in tens, the slash, the life in tens rounded up; then its gauge.
  const std::int32_t maxShown = maxEnergy / 10;
  const std::int32_t life = state.player != nullptr ? state.player->life : 0;
  const std::int32_t lifeShown = std::max(div32(add32(life, 9), 10), 0);
  x = drawNumber(queue, kSmallDigitImage, small, shown(maxShown), 612, 13, 145, Zero::kHidden, kHalf);
  add(queue, kSmallDigitImage, kKey, x - 3, 145, small[kSlash]);
  drawNumber(queue, kSmallDigitImage, small, shown(lifeShown), x - 19, 13, 145, Zero::kShown);
  drawGauge(queue, rects, panel, kLifeGauge, gaugeRight(lifeShown, maxShown), 162);

  // Power pips and shot level (pips beyond three groups have no rectangle and are not drawn).
  drawPips(queue, panel, rects.powerPips, ps.powerCount, 512, 12, 218);
  add(queue, kSmallDigitImage, kPipKey, 579, 215, small[singleDigit(ps.shotLevel)]);

  // The selected slot: plate, stock pips, level.
  const auto slot = [&](std::int32_t k) {
    return static_cast<std::size_t>(((ps.subWeaponSlot + k) % PlayerStatus::kSlots + PlayerStatus::kSlots) %
                                    PlayerStatus::kSlots);
  };
  const std::size_t s = slot(0);
  add(queue, panel, kKey, 494, 246, rects.plates[s]);
  drawPips(queue, panel, rects.subPips[s], ps.slotStock[s], 512, 12, 250);
  if (state.slotLevels) add(queue, kSmallDigitImage, kPipKey, 579, 247, small[singleDigit(ps.slotLevel[s])]);

  // The other three slots, in the order after the selected one.
  constexpr std::array<std::int32_t, 3> kBases = {499, 541, 583};
  for (std::int32_t k = 1; k <= 3; ++k) {
    const std::size_t o = slot(k);
    const std::int32_t base = kBases[static_cast<std::size_t>(k - 1)];
    add(queue, panel, kKey, base, 266, rects.smallPlates[o]);
    drawPips(queue, panel, rects.smallPips[o], ps.slotStock[o], base + 14, 3, 268);
    if (state.slotLevels) add(queue, kTinyDigitImage, kPipKey, base + 24, 266, tiny[singleDigit(ps.slotLevel[o])]);
  }

  // Gauge, against a fixed full value.
  drawGauge(queue, rects, panel, kSubWeaponGauge, gaugeRight(ps.gauge, 10000), 282);

  // Distances in tenths of a cell: the gap after the lowest digit sets the tenths apart.
  const DigitPlaces distance{615, 7, 10};
  const std::int32_t travelled = state.remaining > 0 ? sub32(state.total, state.remaining) : state.total;
  drawNumber(queue, kTinyDigitImage, tiny, shown(state.total), distance, 330, Zero::kHidden);
  drawNumber(queue, kTinyDigitImage, tiny, shown(std::min(travelled, state.total)), distance, 354, Zero::kShown);
  drawNumber(queue, kTinyDigitImage, tiny, shown(state.remaining), distance, 378, Zero::kShown);

  // Play time: two digits each of minutes, seconds and hundredths.
  const PlayTime time = playTime(state.playTicks);
  const auto twoDigits = [&](std::int32_t v, std::int32_t lowX) {
    add(queue, kSmallDigitImage, kKey, lowX, 440, small[static_cast<std::size_t>(v % 10)]);
    add(queue, kSmallDigitImage, kKey, lowX - 13, 440, small[static_cast<std::size_t>(v / 10 % 10)]);
  };
  twoDigits(time.minutes, 536);
  twoDigits(time.seconds, 569);
  twoDigits(time.hundredths, 602);
}

void drawStageBackground(DrawQueue& queue, DisplayRects& rects, std::int32_t image, std::int32_t offset,
                         bool hidden) {
  const std::int32_t top = neg32(offset);
  rects.background = {0, top, 480, add32(480, top)};
  if (hidden) return;
  add(queue, image, kBackgroundKey, 0, 0, rects.background);
}

void drawBossBar(DrawQueue& queue, BossBarRects& rects, const BossBarState& boss, std::int32_t a) {
  // Name, whole picture, pivot (0, 4).
  queue.add(boss.nameImage, kBossNameKey, 40, a - 12, 0, 4, nullptr, 0, 0xFFFFFF, 0.0, 0.0, 0.0, 1.0, 1.0);
  rects.frame[3] = boss.last ? 28 : 16;
  queue.add(kBossImage, kBossFrameKey, 240, a, 200, 4, rects.frame.data(), 0, 0xFFFFFF, 0.0, 0.0, 0.0, 1.0, 1.0);
  if (boss.maxLife == 0) return;
  rects.bar[2] = sub32(div32(mul32(boss.life, 400), boss.maxLife), 1);
  queue.add(kBossImage, kBossBarKey, 240, a - 2, 200, 4, rects.bar.data(), 0, 0xFFFFFF, 0.0, 0.0, 0.0, 1.0, 1.0);
}

void drawTimeLeft(DrawQueue& queue, const DisplayRects& rects, std::int32_t time, std::int32_t y) {
  drawNumber(queue, kTallyBonusImage, rects.smallDigits, shown(time), 155, 13, y, Zero::kShown, 0, kBossBarKey);
}

void drawTally(DrawQueue& queue, const DisplayRects& rects, std::int32_t score, std::uint32_t timeBonus,
               std::uint32_t energyBonus, std::uint32_t distanceBonus) {
  drawNumber(queue, kTallyScoreImage, rects.largeDigits, shown(score), 420, 20, 330, Zero::kHidden);
  drawNumber(queue, kTallyBonusImage, rects.smallDigits, timeBonus, 420, 13, 140, Zero::kShown);
  drawNumber(queue, kTallyBonusImage, rects.smallDigits, energyBonus, 420, 13, 185, Zero::kShown);
  drawNumber(queue, kTallyBonusImage, rects.smallDigits, distanceBonus, 420, 13, 230, Zero::kShown);
}

}  // namespace pendulum
