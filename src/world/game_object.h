#pragma once
// The object record. Every player, enemy, bullet, item, map chip and effect is one CGameObject
// living in a slot of its category's CObjectManager. The record is made of five parts; each part
// resets its fields to the defaults written beside them; positions are 24.8 fixed point (pixels x 256), velocities 1/256
// pixel per tick, angles 512 units per turn (0 right, 128 down).
#include <array>
#include <cstdint>

namespace pendulum {

class World;
class DrawQueue;
class CObjectManager;
class CGameObject;

// Bits of the category word that a scene hands to a manager. The low 16 bits of an object's
// copy hold the type number it was created from.
inline constexpr std::uint32_t kCategoryBounded = 0x10000;     // refused/killed outside the windows
inline constexpr std::uint32_t kCategoryCharacter = 0x20000;   // defeats score with the combo
inline constexpr std::uint32_t kCategoryUnwrapped = 0x80000;   // never wrapped horizontally
inline constexpr std::uint32_t kCategoryItem = 0x100000;       // picked up by the player
inline constexpr std::uint32_t kCategoryPlayerShot = 0x210000; // both bits: drops items, scores
inline constexpr std::uint32_t kCategoryPlayer = 0x220000;     // both bits: picks up, never auto-killed
inline constexpr std::uint32_t kCategoryTypeMask = 0xFFFF;

// True when every bit of `mask` is set in `word` (the two-bit masks need both bits).
constexpr bool hasCategory(std::uint32_t word, std::uint32_t mask) { return (word & mask) == mask; }

// A contact segment along an edge of the told object, 24.8; all zero when no side applies.
struct ContactSegment {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const ContactSegment&) const = default;
};

struct ObjectPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const ObjectPoint&) const = default;
};

class CObjectBody {
 public:
  void Reset() { *this = CObjectBody{}; }

  std::int32_t previousX = 0, previousY = 0;  // committed at the end of the last tick
  std::int32_t currentX = 0, currentY = 0;    // during the tick
  std::int16_t imageAngle = 0;                // facing rounded to the image directions
  std::int16_t angle = 0;                     // 0-511
  std::int16_t velocityX = 0, velocityY = 0;
  std::int16_t baseVelocityX = 0, baseVelocityY = 0;
  std::int16_t impulseX = 0, impulseY = 0;
  std::int16_t knockBackX = 0, knockBackY = 0;
  std::uint8_t inside = 0;  // previous position within the camera's is-inside window
  std::uint8_t nearby = 0;  // previous position within the camera's is-near window
  std::int32_t blockedLeft = 0, blockedRight = 0, blockedUp = 0, blockedDown = 0;
  std::uint8_t onGround = 0;
  std::int32_t age = 0;
  std::int16_t flash = 0;
  std::int16_t stun = 0;
  std::int16_t invincibility = 0;
  std::int16_t hidden = 0;
  std::int32_t life = 0;
};

class CObjectStatus {
 public:
  void Reset();  // keeps the lifetime and the activity class

  std::int32_t maxLife = 0;
  std::int32_t lifetime = 0;  // not reset; set at creation
  std::int16_t attack = 0, defense = 0, defeat = 0, shock = 0, endurance = 0, recovery = 0, impact = 0,
               weight = 0, sputter = 0, gravity = 0, friction = 0;
  std::int32_t score = 0;
  std::int16_t dropType = -1;
  std::int16_t defeatEffectType = -1;
  std::int16_t vanishEffectType = -1;
  std::int16_t activityClass = 0;  // not reset; set at creation
  std::uint8_t attracts = 0;
  std::uint8_t attractable = 0;
  std::uint8_t retained = 0;
};

class CMotionState {
 public:
  static constexpr int kRegisterCount = 12;
  void Reset() { *this = CMotionState{}; }

  std::int16_t motionNumber = -1;
  std::int16_t currentInstruction = -1;
  std::int16_t instructionPointer = 0;
  std::array<std::int32_t, kRegisterCount> registers{};
};

class CSpriteState {
 public:
  void Reset() { *this = CSpriteState{}; }

  std::int16_t drawKey = 0;
  std::int16_t transparency = 0;
  std::uint32_t colour = 0xFFFFFF;  // added colour; 0xFFFFFF none
  std::int16_t spriteNumber = -1;
  std::int16_t channel = 0;
  std::int16_t frameCounter = 0;
};

class CObjectShape {
 public:
  static constexpr int kCornerCount = 4;
  static constexpr int kHitClasses = 16;
  void Reset() { *this = CObjectShape{}; }

  std::int32_t shapeKind = 0;  // 1 = rectangle; anything else takes part in no contact
  std::int32_t pointCount = 1;
  std::int32_t attractionRadius = 60;  // pixels
  // Pixels relative to the position: left-top, right-top, right-bottom, left-bottom.
  std::array<ObjectPoint, kCornerCount> corners{};
  std::int16_t imageDirections = 1;
  std::int16_t mirrorFacing = 1;
  std::int16_t solidSides = 0;  // bit 1 left, 2 right, 4 bottom, 8 top
  std::int16_t hitClass = -1;
  std::array<std::int16_t, kHitClasses> reactionTable{};

  // The reaction word towards hit class `c`; 0 for a class the table has no entry for.
  std::int16_t reactionTowards(std::int32_t c) const {
    return c >= 0 && c < kHitClasses ? reactionTable[static_cast<std::size_t>(c)] : 0;
  }
};

class CGameObject final : public CObjectBody,
                          public CObjectStatus,
                          public CMotionState,
                          public CSpriteState,
                          public CObjectShape {
 public:
  // The operations in their table order. The class is final, so calls on a CGameObject are
  // direct; behaviour differs between objects through their data, not through subclasses.
  CGameObject() { Reset(); }
  virtual ~CGameObject() = default;
  // Resets the five parts and the object's own fields (all but the draw queue).
  virtual void Reset();
  // Queues the object's pictures in its draw queue.
  virtual void Draw();
  // Runs the script, moves, applies friction and gravity, rounds the image angle, leaves or wraps.
  virtual void Move();
  // Clears the contact results of the last pass.
  virtual void BeginContacts();
  // The contact reactions of this object touching `other`; `segment` is this object's segment.
  // An object outside any world takes part in no contact.
  virtual void Hit(CGameObject& other, const ContactSegment& segment);
  // Applies blocking, commits the position, rebuilds the velocity and counts the timers down.
  virtual void EndTick();
  virtual void Idle() {}

  // The type number the object was created from.
  std::int32_t typeNumber() const { return static_cast<std::int32_t>(categoryWord & kCategoryTypeMask); }
  bool isCategory(std::uint32_t mask) const { return hasCategory(categoryWord, mask); }

  // The object's own fields; Reset gives them their defaults.
  DrawQueue* drawQueue = nullptr;  // the owning world's queue; set by the pool, not reset
  std::uint8_t inUse;
  std::uint8_t alive;
  World* owner;  // the world the object lives in
  CObjectManager* manager;
  std::int16_t index;
  std::int16_t children;
  CGameObject* mother;
  std::uint32_t categoryWord;
  CGameObject* player;  // copied from the player status each time the script runs
};

// The brake rule with factors fx, fy, applied to the impulse: a factor of 256 cancels the
// velocity on that axis at the end of the tick. The move step's friction uses it too.
void applyBrake(CGameObject& object, std::int16_t fx, std::int16_t fy);

}  // namespace pendulum
