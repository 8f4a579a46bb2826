#pragma once
// The sub-weapon assignment table: one record of 278 game-balance values (level thresholds and
// maximum energy, the gauge, per-character effects, pictures and main-shot values, the weapons in
// each character's four slots, the eleven parameters of the ten sub-weapons, the combo time and the
// start scene), and the 128-value motion buffer that every motion script shares. Built-in defaults,
// of which "DataE\sbwpassign.txt" can change only the sub-weapon parameters and the start scene.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pendulum::script {
struct CommandSpec;
}

namespace pendulum::resource {

// The keywords of the sub-weapon assignment file.
std::span<const script::CommandSpec> subWeaponKeywords();

inline constexpr std::string_view kSubWeaponFilePath = "DataE\\sbwpassign.txt";

class SubWeaponTable {
 public:
  static constexpr int kSize = 278;
  static constexpr int kMotionBufferSize = 128;

  // Where each entry starts; chr is the character 0-2, s the slot 0-3, w the sub-weapon 0-9.
  static constexpr int kMaxEnergy = 0;               // [level 0-60]
  static constexpr int kLevelThreshold = 60;         // [entry k 1-61]; entry 0 is maximum energy [60]
  static constexpr int kGaugeMax = 122;
  static constexpr int kGaugeRegen = 123;
  static constexpr int kChargeEffectType = 124;      // [chr]
  static constexpr int kActivationEffectType = 127;  // [chr]
  static constexpr int kIndicatorType = 130;         // [chr]
  static constexpr int kPowerUpEffectType = 133;     // [chr]
  static constexpr int kStatusPanelPicture = 136;    // [chr]
  static constexpr int kMainShotType = 139;          // [chr]
  static constexpr int kMainShotRecoil = 142;        // [chr]
  static constexpr int kMainShotCooldown = 145;      // [3 * chr + i]
  static constexpr int kSlotWeapon = 154;            // [4 * chr + s]
  static constexpr int kSubWeaponParam = 166;        // [10 * c + w]
  static constexpr int kComboTime = 276;
  static constexpr int kStartScene = 277;

  static constexpr int kWeapons = 10;
  static constexpr int kParamColumns = 11;
  enum ParamColumn {
    kType, kDistance, kRecoil, kStop, kCooldown, kShotCooldown, kCost, kSteeringLock, kInputLock,
    kInvulnerability, kHidden
  };

  static constexpr int paramIndex(int column, int weapon) { return kSubWeaponParam + 10 * column + weapon; }

  SubWeaponTable() { setDefaults(); }

  // Writes every default and clears the motion buffer.
  void setDefaults();
  // Reads the sub-weapon file (a CP932 data path): `setsubweaponparam` and `rewritestartscene`.
  // A missing file and bad statements are reported; every value not named by the file stays.
  void loadFile(std::string_view path = kSubWeaponFilePath);

  // The value at `index`; 0 for an index outside the record.
  std::int32_t value(int index) const { return inRange(index) ? values_[static_cast<std::size_t>(index)] : 0; }
  static constexpr bool inRange(int index) { return index >= 0 && index < kSize; }
  std::span<const std::int32_t, kSize> values() const { return values_; }

  std::int32_t startScene() const { return values_[kStartScene]; }

  std::span<std::int32_t, kMotionBufferSize> motionBuffer() { return motionBuffer_; }
  std::span<const std::int32_t, kMotionBufferSize> motionBuffer() const { return motionBuffer_; }
  void clearMotionBuffer() { motionBuffer_.fill(0); }

 private:
  std::array<std::int32_t, kSize> values_{};
  std::array<std::int32_t, kMotionBufferSize> motionBuffer_{};
};


}  // namespace pendulum::resource
