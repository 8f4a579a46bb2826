/*
 * Fills one flat record of integers with built-in balance values and lets a file overwrite a few
 * of them. Each group lives at a fixed offset in values_, and the groups follow one another
 * without gaps, so resizing one means moving every offset after it. loadFile writes straight over
 * the current values: loading again keeps earlier changes the new file does not name, unless
 * setDefaults runs first.
 */
#include "resource/subweapon/sub_weapon_table.h"

#include <algorithm>

#include "platform/log.h"
#include "script/command_file_reader.h"
#include "util/scene_numbers.h"

namespace pendulum::resource {

namespace {

constexpr std::int32_t kMaxEnergyDefaults[61] = {
    5000,  5200,  5400,  5600,  5800,  6100,  6400,  6700,  7000,  7400,  7800,  8200,  8600,
    9000,  9500,  10000, 10500, 11000, 11600, 12200, 12800, 13400, 14100, 14800, 15500, 16300,
    17100, 17900, 18700, 19600, 20500, 21500, 22500, 23500, 24600, 25700, 26800, 28000, 29200,
    30400, 31700, 33000, 34300, 35700, 37100, 38500, 40000, 41500, 43000, 45000, 47000, 50000,
    53000, 56000, 60000, 64000, 69000, 74000, 80000, 88000, 99999};

// Threshold entries 1-61 (entry 0 is maximum energy [60]).
constexpr std::int32_t kThresholdDefaults[61] = {
    50000,    120000,   210000,   320000,   450000,   600000,   770000,   960000,   1170000,
    1400000,  1650000,  1920000,  2210000,  2520000,  2850000,  3200000,  3570000,  3960000,
    4370000,  4800000,  5250000,  5720000,  6310000,  6920000,  7550000,  8200000,  8870000,
    9560000,  10270000, 11000000, 11730000, 12480000, 13250000, 14020000, 14810000, 15620000,
    16450000, 17320000, 18210000, 28120000, 29050000, 30000000, 30970000, 31960000, 32970000,
    34000000, 35050000, 36120000, 37210000, 38320000, 39450000, 40600000, 41770000, 42960000,
    44170000, 45400000, 46650000, 47920000, 49210000, 50520000, 52000000};

// Sub-weapon parameters [column][weapon].
constexpr std::int32_t kParamDefaults[11][10] = {
    {34, 37, 40, 43, 194, 197, 200, 203, 220, 235},                  // type
    {40, 40, 40, 40, 40, 40, 40, 40, 40, 40},                        // distance
    {1200, 0, 350, 20, 0, 0, 0, 0, 0, 0},                            // recoil
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                  // stop
    {60, 30, 20, 1, 60, 60, 60, 60, 60, 60},                         // cooldown
    {15, 15, 15, 15, 15, 15, 15, 15, 15, 15},                        // shot cooldown
    {4000, 2800, 1300, 80, 4000, 2800, 1300, 80, 4000, 4000},        // cost
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5},                                  // steering lock
    {15, 15, 15, 0, 15, 15, 15, 15, 15, 15},                         // input lock
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                  // invulnerability
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                  // hidden
};

enum Command { kSetSubWeaponParam, kRewriteStartScene };
constexpr script::CommandSpec kCommands[] = {
    {"setsubweaponparam", kSetSubWeaponParam, script::ArgKind::Integers},
    {"rewritestartscene", kRewriteStartScene, script::ArgKind::Integers},
};

}  // namespace

std::span<const script::CommandSpec> subWeaponKeywords() { return kCommands; }

void SubWeaponTable::setDefaults() {
  values_.fill(0);
  std::copy(std::begin(kMaxEnergyDefaults), std::end(kMaxEnergyDefaults), values_.begin() + kMaxEnergy);
  // The + 1 is needed because threshold entry 0 shares index 60 with the last maximum energy
  // value. Copying to index 60 would replace 99999 with 50000; as it is, the 61 values fill 61 to
  // 121, just below kGaugeMax at 122.
  std::copy(std::begin(kThresholdDefaults), std::end(kThresholdDefaults), values_.begin() + kLevelThreshold + 1);
  values_[kGaugeMax] = 10000;
  values_[kGaugeRegen] = 30;
  // The row order must match the order of the index constants from kChargeEffectType to
  // kMainShotRecoil, since the loop below finds each row by position alone.
  const std::int32_t perCharacter[][3] = {
      {113, 210, 113},  // charge effect type
      {115, 212, 115},  // activation effect type
      {17, 216, 232},   // indicator type
      {16, 215, 16},    // power-up effect type
      {19, 29, 39},     // status panel picture
      {30, 190, 239},   // main-shot type
      {280, 280, 400},  // main-shot recoil
  };
  // Each row takes three consecutive entries, one for each character. Row 5 (main-shot type),
  // character 1 goes to 124 + 15 + 1 = 140, which is kMainShotType + 1, and gets 190.
  for (int row = 0; row < 7; ++row)
    for (int chr = 0; chr < 3; ++chr) values_[static_cast<std::size_t>(kChargeEffectType + 3 * row + chr)] = perCharacter[row][chr];
  // All three characters get the same cooldowns 6, 4, 3 in consecutive entries; character 2 has
  // them at 151 to 153, right before the slots at 154.
  for (int chr = 0; chr < 3; ++chr) {
    values_[static_cast<std::size_t>(kMainShotCooldown + 3 * chr + 0)] = 6;
    values_[static_cast<std::size_t>(kMainShotCooldown + 3 * chr + 1)] = 4;
    values_[static_cast<std::size_t>(kMainShotCooldown + 3 * chr + 2)] = 3;
  }
  // Four slots for each character in turn: 0-3 for character 0, 4-7 for character 1. Character 2
  // has only weapons 8 and 9, so they repeat in its last two slots.
  const std::int32_t slots[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 9};
  std::copy(std::begin(slots), std::end(slots), values_.begin() + kSlotWeapon);
  // Stored column by column, ten weapons each. The cost (column 6) of weapon 3 goes to 166 + 60 +
  // 3 = 229 and is 80; the last value lands at 275, just before kComboTime.
  for (int c = 0; c < kParamColumns; ++c)
    for (int w = 0; w < kWeapons; ++w) values_[static_cast<std::size_t>(paramIndex(c, w))] = kParamDefaults[c][w];
  values_[kComboTime] = 1000;
  values_[kStartScene] = kTitleScene;
  clearMotionBuffer();
}

void SubWeaponTable::loadFile(std::string_view path) {
  script::CommandFileReader reader(kCommands, script::ReaderVariant::subWeaponFile());
  reader.open(path);
  reader.forEachCommand([&](const script::Statement& st) {
    switch (st.code) {
      case kSetSubWeaponParam: {
        // The first integer picks the weapon; the eleven after it are its parameters in
        // ParamColumn order. A weapon outside the range must be turned away, because its index
        // would fall in another column or another group: weapon 10 in column 0 would be weapon 0
        // in column 1.
        const std::int32_t w = st.ints[0];
        // The record has columns for weapons 0-9 only.
        if (w < 0 || w >= kWeapons) {
          log::info("sub-weapon file: weapon " + std::to_string(w) + " is outside 0-9; statement ignored");
          return;
        }
        // The + 1 skips the weapon number, so column 0 (type) comes from ints[1] and column 10
        // (hidden) from ints[11]. A statement replaces all eleven at once.
        for (int c = 0; c < kParamColumns; ++c)
          values_[static_cast<std::size_t>(paramIndex(c, w))] = st.ints[static_cast<std::size_t>(c + 1)];
        break;
      }
      case kRewriteStartScene:
        // Stored as read, without a check that such a scene exists.
        values_[kStartScene] = st.ints[0];
        break;
    }
  });
}

}  // namespace pendulum::resource
