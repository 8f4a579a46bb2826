/*
 * Interprets the cell programs, called motions, that drive game objects. Run executes cells from
 * an object's instruction pointer until a stop cell, the end of the cell budget or a missing
 * motion; the pointer and registers live in the object, so the next run carries on from there.
 * Cells act on the object itself, its mother, the player and a buffer shared between objects, and
 * they can create new objects, whose constructor blocks run nested inside the current run.
 * RunBlock, RunConstructor and RunDestructor use the same loop but enter it at a label, and differ
 * in how much state they put back afterwards. The nesting depth, the cell count and the observer
 * are kept per thread.
 */
#include "world/motion_vm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "resource/subweapon/sub_weapon_table.h"
#include "util/arith.h"
#include "world/game_object.h"
#include "world/geometry.h"
#include "world/object_manager.h"
#include "world/world.h"

namespace pendulum {
namespace {

using arith::add32;
using arith::mul32;
using arith::sar32;
using arith::sub32;
using arith::trunc16;

// Nested runs come from constructor blocks of objects created inside a run. A chain of
// constructors that keeps creating is bounded by the pools, but pools can be large enough for
// the chain to exhaust the stack; runs nested deeper than this return at once.
constexpr int kMaxRunNesting = 2048;
// Number of runs now on this thread's stack. Run raises it before execute and lowers it
// afterwards, so it is back at zero once the outermost run has returned.
thread_local int g_runDepth = 0;
// Running total for this thread. The result of execute covers only its own cells; a nested run
// adds its cells through its own call of Run.
thread_local std::uint64_t g_cellsExecuted = 0;

// Operands of the cell being executed. Every operation that names a register outside R0-R11 or
// a buffer entry outside the motion buffer does nothing at all.
struct Operands {
  // A reference, so whatever is written through r() lands directly in the object's registers and
  // later cells see it.
  CGameObject& self;
  const Instruction& cell;

  static constexpr bool validRegister(std::int32_t n) { return n >= 0 && n < CMotionState::kRegisterCount; }

  // Value i of the statement.
  std::int32_t k(int i) const { return cell.args[static_cast<std::size_t>(i)]; }
  // Register R[k(i)]; the caller has checked it with regs().
  std::int32_t& r(int i) const { return self.registers[static_cast<std::size_t>(k(i))]; }
  // Whether the values at these positions all name registers.
  bool regs(std::initializer_list<int> positions) const {
    // Callers put this test first in an && chain or return early on it, so r() is not evaluated
    // with a bad index. A statement whose value is 12 where a register is expected fails here and
    // the whole operation is dropped.
    for (int i : positions)
      if (!validRegister(k(i))) return false;
    return true;
  }
};

// Buffer indexes come straight from the cell's values, so each access to the motion buffer is
// guarded by this test.
bool validBuffer(std::int32_t i) { return i >= 0 && i < resource::SubWeaponTable::kMotionBufferSize; }

// Geometry between objects.

std::int32_t pixel(std::int32_t fixed) { return sar32(fixed, 8); }
// A full turn is 512 steps. The mask also brings negative angles into 0 to 511: -1 becomes 511,
// -256 becomes 256, and 520 becomes 8.
std::int32_t masked(std::int32_t angle) { return angle & 511; }
std::int16_t angle16(std::int32_t angle) { return static_cast<std::int16_t>(masked(angle)); }

// Both ends are the previous, committed positions, so movement still pending in currentX and
// currentY does not affect distances or directions. The difference stays in fixed-point units, 256
// to the pixel.
geometry::Vector towards(const CGameObject& from, const CGameObject& to) {
  return {sub32(to.previousX, from.previousX), sub32(to.previousY, from.previousY)};
}
std::int32_t distanceTo(const CGameObject& from, const CGameObject& to) {
  const auto d = towards(from, to);
  return geometry::distance(d.x, d.y);
}
std::int32_t directionTo(const CGameObject& from, const CGameObject& to) {
  const auto d = towards(from, to);
  return geometry::direction(d.x, d.y);
}
// Where `self` lies as seen from `other`, relative to other's facing.
std::int32_t bearingFrom(const CGameObject& self, const CGameObject& other) {
  // Subtracting 256, half a turn, reverses the direction so that it points from other to self;
  // other's facing is then taken off. With a direction of 128 from self to other and other facing
  // 0, 128 - 256 - 0 = -128, which masks to 384.
  return masked(sub32(sub32(directionTo(self, other), 256), masked(other.angle)));
}
// The direction from the object to the world pixel (x, y).
std::int32_t directionToPixel(const CGameObject& o, std::int32_t x, std::int32_t y) {
  // The object's position is reduced to whole pixels before the subtraction, so its fraction has
  // no influence here, unlike in towards().
  return geometry::direction(sub32(x, pixel(o.previousX)), sub32(y, pixel(o.previousY)));
}

// The direction of the velocity, 0 for a velocity of zero.
std::int16_t heading(const CGameObject& o) { return trunc16(geometry::direction(o.velocityX, o.velocityY)); }
// trunc(sqrt(vx^2 + vy^2)) with the sum formed in 32 bits.
std::int32_t speed(const CGameObject& o) {
  // A velocity of (300, 400) gives 90000 + 160000 = 250000, and so a speed of 500.
  const std::int32_t sum = add32(mul32(o.velocityX, o.velocityX), mul32(o.velocityY, o.velocityY));
  return arith::truncToInt32(std::sqrt(static_cast<double>(sum)));
}

// Velocity and position.

void setVelocity(CGameObject& o, geometry::Vector v) {
  // Velocity components are cut to 16 bits here. The base velocity is left alone; callers that
  // need both to agree set it themselves.
  o.velocityX = trunc16(v.x);
  o.velocityY = trunc16(v.y);
}
// Impulses add up across the cells of a run and leave velocityX and velocityY untouched, so
// heading() and speed() in later cells of the same run do not see them yet.
void addImpulse(CGameObject& o, geometry::Vector v) {
  o.impulseX = trunc16(add32(o.impulseX, v.x));
  o.impulseY = trunc16(add32(o.impulseY, v.y));
}
void brake(CGameObject& o, std::int32_t fx, std::int32_t fy) { applyBrake(o, trunc16(fx), trunc16(fy)); }
// Previous and current are written together, so no displacement is left pending between them, and
// queries later in the run, which read the previous position, already see the new place.
void placeAt(CGameObject& o, std::int32_t x, std::int32_t y) {
  o.previousX = o.currentX = x;
  o.previousY = o.currentY = y;
}
void placeAtPixel(CGameObject& o, std::int32_t x, std::int32_t y) { placeAt(o, mul32(x, 256), mul32(y, 256)); }
// The screen pixel (x, y) as a world position: relative to the camera centre's whole pixel.
void placeOnScreen(CGameObject& o, const SceneCamera& camera, std::int32_t x, std::int32_t y) {
  // Masking with ~255 drops the camera's fraction, so the object lands on a whole pixel. Screen x
  // 320 is the camera centre itself; x 0 gives an offset of -320 * 256 = -81920 from it.
  placeAt(o, add32(camera.centerX & ~255, mul32(sub32(x, 320), 256)),
          add32(camera.centerY & ~255, mul32(sub32(y, 240), 256)));
}
// `distance` pixels from the mother's current whole pixel, in direction (mother's angle + offset).
void placeByMother(CGameObject& o, std::int32_t distance, std::int32_t offset) {
  const CGameObject* mother = o.mother;
  // Without a mother the object stays where it is.
  if (!mother) return;
  // The components of polar are added to whole pixels here, whereas targetPosition adds those of
  // polar8 to fixed-point coordinates and converts afterwards. The two calls are not
  // interchangeable.
  const auto d = geometry::polar(distance, add32(masked(mother->angle), offset));
  placeAtPixel(o, add32(pixel(mother->currentX), d.x), add32(pixel(mother->currentY), d.y));
}
// The world pixel `distance` pixels away in direction (angle + offset), into R[k(2)] and R[k(3)].
void targetPosition(const Operands& x, std::int32_t distance, std::int32_t offset) {
  // The caller must have checked values 2 and 3 as registers. Distance and offset arrive by value,
  // so a result register may be the same one that supplied them.
  const CGameObject& o = x.self;
  const auto d = geometry::polar8(distance, add32(masked(o.angle), offset));
  x.r(2) = pixel(add32(o.previousX, d.x));
  x.r(3) = pixel(add32(o.previousY, d.y));
}

// Facing `direction`, or away from it.
void face(CGameObject& o, std::int32_t direction, bool away) {
  // Away means half a turn back: direction 100 gives 100 - 256 = -156, which angle16 stores as
  // 356.
  o.angle = angle16(away ? sub32(direction, 256) : direction);
}
// Facing the screen pixel (x, y) or away from it.
void faceScreenPixel(CGameObject& o, const SceneCamera& camera, std::int32_t x, std::int32_t y, bool away) {
  // Turns the screen pixel into a world pixel first: with the camera centre at pixel 1000, screen
  // x 0 is world x 680.
  face(o, directionToPixel(o, add32(sub32(pixel(camera.centerX), 320), x), add32(sub32(pixel(camera.centerY), 240), y)),
       away);
}

// Control flow.

void jumpToLabel(CGameObject& o, const Motion& m, std::int32_t label) {
  // The label number is cut to 16 bits before the lookup. An answer of -1 means there is no such
  // label; the pointer then keeps the value execute gave it, and the run goes on with the next
  // cell.
  const std::int16_t cell = m.label(trunc16(label));
  if (cell != -1) o.instructionPointer = cell;
}
// The count is relative to the cell after the skip. For a skip in cell 10, next is 11, so a count
// of 2 leads to cell 13, 0 has no effect and -1 repeats the skip itself.
void skipFrom(CGameObject& o, std::int16_t next, std::int32_t count) { o.instructionPointer = trunc16(add32(next, count)); }

// The three comparisons of the check operations, in their code order: lower, greater, equal.
enum class Compare { Lower, Upper, Equal };
bool compare(Compare c, std::int32_t value, std::int32_t against) {
  return c == Compare::Lower ? value < against : c == Compare::Upper ? value > against : value == against;
}

// Queries that read another object (the mother or the player) into registers.

void queryDistance(const Operands& x, const CGameObject* other) {
  // Without the other object the register keeps its old value, so a motion cannot tell from the
  // register alone that the query did nothing. The other queries behave the same way.
  if (other && x.regs({0})) x.r(0) = distanceTo(x.self, *other);
}
void queryDirection(const Operands& x, const CGameObject* other) {
  if (other && x.regs({0})) x.r(0) = masked(directionTo(x.self, *other));
}
void queryAngle(const Operands& x, const CGameObject* other) {
  if (other && x.regs({0})) x.r(0) = masked(other->angle);
}
void queryRelativePosition(const Operands& x, const CGameObject* other) {
  if (!other || !x.regs({0, 1})) return;
  // The distance is written first and the bearing second; if both values name the same register,
  // the bearing remains.
  x.r(0) = distanceTo(x.self, *other);
  x.r(1) = bearingFrom(x.self, *other);
}
void queryMapPosition(const Operands& x, const CGameObject* other) {
  if (!other || !x.regs({0, 1})) return;
  x.r(0) = pixel(other->previousX);
  x.r(1) = pixel(other->previousY);
}
void queryMaxLife(const Operands& x, const CGameObject* other) {
  if (other && x.regs({0})) x.r(0) = other->maxLife;
}
void queryLife(const Operands& x, const CGameObject* other) {
  if (other && x.regs({0})) x.r(0) = other->life;
}
void queryChannel(const Operands& x, const CGameObject* other) {
  if (other && x.regs({0})) x.r(0) = other->channel;
}

// Animation.

void setChannel(CGameObject& o, std::int32_t channel) {
  // Setting the channel already in use does not touch the frame counter, so a motion may repeat
  // the operation in every run without restarting its animation.
  if (channel == o.channel) return;
  o.channel = trunc16(channel);
  o.frameCounter = 0;
}

// Creation: `createsb` ... `generatemour`. The code's last digit names the category, its tens
// whether the new object is a child and whether the values come from registers.

constexpr ObjectCategory kCreateCategory[7] = {ObjectCategory::SB, ObjectCategory::IT, ObjectCategory::EA,
                                               ObjectCategory::EB, ObjectCategory::EC, ObjectCategory::EF,
                                               ObjectCategory::MO};

void create(const Operands& x, World& world) {
  const std::int32_t code = x.cell.code;
  // The offset from the first creation code splits into tens and units: an offset of 12 gives form
  // 1 and category 2, an EA child with immediate values.
  const std::int32_t form = (code - op::kCreateSb) / 10;  // 0 create, 1 generate, 2 and 3 from registers
  const std::int32_t category = (code - op::kCreateSb) % 10;
  CGameObject& o = x.self;

  std::int32_t d, offset, type, s, v;
  if (form >= 2) {
    // All five registers are checked before the first is read, so a single bad register number
    // means that nothing is created.
    if (!x.regs({0, 1, 2, 3, 4})) return;
    // In order: distance in pixels, angle offset of the place, type number, speed, and angle
    // offset of the velocity. Both offsets are relative to the creator's facing, so an object can
    // appear on one side and fly off towards another.
    d = x.r(0), offset = x.r(1), type = x.r(2), s = x.r(3), v = x.r(4);
  } else {
    d = x.k(0), offset = x.k(1), type = x.k(2), s = x.k(3), v = x.k(4);
  }
  const bool child = form == 1 || form == 3;

  const std::int32_t t = add32(masked(o.angle), offset);
  // Only `createsb` places from the current position; the rest from the committed one.
  const bool fromCurrent = code == op::kCreateSb;
  // The shift by 16 removes the scale of the cosine: a distance of 40 with a cosine value of 32768
  // gives 1310720 >> 16 = 20 pixels. The result is in whole pixels, as the position was converted
  // before the sum.
  const std::int32_t px = add32(pixel(fromCurrent ? o.currentX : o.previousX), sar32(mul32(d, geometry::cosine(t)), 16));
  const std::int32_t py = add32(pixel(fromCurrent ? o.currentY : o.previousY), sar32(mul32(d, geometry::sine(t)), 16));

  CObjectManager& manager = world.objectManager(kCreateCategory[category]);
  const std::int16_t n = trunc16(type);
  // Only the child form passes the creator along. The angle handed over is t, the facing plus the
  // offset, not masked to one turn.
  const std::int32_t index = child ? manager.CreateChild(&o, n, px, py, t, 0) : manager.CreateObject(n, px, py, t, 0);
  // The velocity is written after creation, so it replaces whatever velocity creation left in the
  // object. If the manager has no object at the index, the step is skipped and the motion goes on.
  if (CGameObject* created = manager.object(index)) {
    setVelocity(*created, geometry::polar(s, add32(masked(o.angle), v)));
    // Copied from the stored fields rather than from the polar result, so the base holds the same
    // 16-bit values as the velocity.
    created->baseVelocityX = created->velocityX;
    created->baseVelocityY = created->velocityY;
  }
}

// Combat parameter i in the order of the set and get codes: attack, defense, defeat, shock,
// endurance, recovery, impact, weight, sputter.
std::int16_t& combatParameter(CGameObject& o, std::int32_t i) {
  // The index is a difference of operation codes, so this order has to match both the set and the
  // get codes. The case lists in execute keep it within 0 to 8; there is no range check here.
  std::int16_t* const fields[] = {&o.attack,   &o.defense,  &o.defeat, &o.shock,  &o.endurance,
                                  &o.recovery, &o.impact,   &o.weight, &o.sputter};
  return *fields[i];
}

// The run loop: one switch over the operation codes, grouped by family. Executes cells from the
// instruction pointer until a `stop`, the end of the cell budget, or a motion that does not
// exist. Returns the number of cells executed.
thread_local MotionCellObserver* cellObserver = nullptr;

std::int32_t execute(CGameObject& o, World& world) {
  WorldContext& context = world.context;
  // Read once per run: an observer installed while a run is in progress is seen by nested runs
  // that start later, but not by this one.
  MotionCellObserver* const observer = cellObserver;
  const Motion* motion = context.motions.motion(o.motionNumber);
  // A new motion starts at its first cell, within the same run and the same budget. A number
  // without a motion leaves `motion` null, which ends the run at the next turn of the loop, with
  // motionNumber already changed.
  auto changeMotion = [&](std::int32_t number) {
    o.motionNumber = trunc16(number);
    o.instructionPointer = 0;
    motion = context.motions.motion(o.motionNumber);
  };
  // Bounds motions that loop without a stop. When it runs out, the pointer in the object already
  // names the next cell, so a later run can continue there.
  std::int32_t budget = kMaxCellsPerRun;
  for (; budget > 0; --budget) {
    // Leaving here happens before the budget is lowered for this turn, so only cells that really
    // ran are counted.
    if (!motion || motion->capacity <= 0) break;
    std::int16_t ip = o.instructionPointer;
    // Jumps and skips do not check their targets; this line does it for them. Running past the
    // last cell therefore starts the motion again at cell 0, which exists because the capacity is
    // above zero.
    if (ip >= motion->capacity || ip < 0) ip = 0;
    const Instruction& cell = motion->cell(ip);
    const std::int16_t next = trunc16(ip + 1);
    o.currentInstruction = ip;
    // The pointer moves on before the operation runs, so jumps, skips and motion changes simply
    // overwrite it, and operations that do nothing fall through to the next cell.
    o.instructionPointer = next;
    const Operands x{o, cell};
    const std::int32_t code = cell.code;
    // An operation may replace `motion`, but the observer must receive the one this cell was read
    // from.
    const Motion* const fetched = motion;

    switch (code) {
      case op::kStop:
        if (observer) observer->onCell(o, *fetched, ip);
        // The loop has not yet lowered the budget for the stop cell, hence the added 1: three
        // cells followed by a stop return 4.
        return kMaxCellsPerRun - budget + 1;

      // ---- Control flow: jumps to a cell or a label, motion changes, skips.
      case op::kJumpToCell:
        o.instructionPointer = trunc16(x.k(0));
        break;
      case op::kJumpToFlag:
        jumpToLabel(o, *motion, x.k(0));
        break;
      case op::kJumpToFlagUr:
        if (x.regs({0})) jumpToLabel(o, *motion, x.r(0));
        break;
      case op::kJumpCheckRegLow:
      case op::kJumpCheckRegUp:
      case op::kJumpCheckRegEqual:
        // The three codes of such a family follow each other as lower, upper, equal, so their
        // distance from the first is the Compare value. The upper code, one above the first,
        // becomes Compare::Upper.
        if (x.regs({0}) && compare(Compare(code - op::kJumpCheckRegLow), x.r(0), x.k(1))) jumpToLabel(o, *motion, x.k(2));
        break;
      case op::kJumpCheckRegLowUr:
      case op::kJumpCheckRegUpUr:
      case op::kJumpCheckRegEqualUr:
        // In this form the label comes from a register as well, while the value compared against
        // is still immediate, so only values 0 and 2 have to name registers.
        if (x.regs({0, 2}) && compare(Compare(code - op::kJumpCheckRegLowUr), x.r(0), x.k(1)))
          jumpToLabel(o, *motion, x.r(2));
        break;
      case op::kChangeMotion:
        changeMotion(x.k(0));
        break;
      case op::kChangeMotionUr:
        if (x.regs({0})) changeMotion(x.r(0));
        break;
      case op::kChangeMotRegLow:
      case op::kChangeMotRegUp:
      case op::kChangeMotRegEqual:
        if (x.regs({0}) && compare(Compare(code - op::kChangeMotRegLow), x.r(0), x.k(1))) changeMotion(x.k(2));
        break;
      case op::kChangeMotRegLowUr:
      case op::kChangeMotRegUpUr:
      case op::kChangeMotRegEqualUr:
        if (x.regs({0, 2}) && compare(Compare(code - op::kChangeMotRegLowUr), x.r(0), x.k(1))) changeMotion(x.r(2));
        break;
      case op::kSkip:
        skipFrom(o, next, x.k(0));
        break;
      case op::kSkipCheckRegLow:
      case op::kSkipCheckRegUp:
      case op::kSkipCheckRegEqual:
        if (x.regs({0}) && compare(Compare(code - op::kSkipCheckRegLow), x.r(0), x.k(1))) skipFrom(o, next, x.k(2));
        break;
      case op::kSkipCheckBurst:
        if (context.player.specialMode != 0) skipFrom(o, next, x.k(0));
        break;
      case op::kSkipCheckNoneBurst:
        if (context.player.specialMode == 0) skipFrom(o, next, x.k(0));
        break;

      // ---- Registers.
      case op::kSetRegister:
        if (x.regs({0})) x.r(0) = x.k(1);
        break;
      case op::kSetRegisterAll:
        for (int i = 0; i < 8; ++i) o.registers[static_cast<std::size_t>(i)] = x.k(i);
        // R8 to R11 take values 4 to 7 a second time: i - 4 maps 8 to 4 and 11 to 7.
        for (int i = 8; i < 12; ++i) o.registers[static_cast<std::size_t>(i)] = x.k(i - 4);
        break;
      case op::kDivRegToReg:
        // A zero divisor leaves the register as it was; the run continues.
        if (x.regs({0, 1}) && x.r(1) != 0) x.r(0) = arith::div32(x.r(0), x.r(1));
        break;
      case op::kDivRegister:
        if (x.regs({0}) && x.k(1) != 0) x.r(0) = arith::div32(x.r(0), x.k(1));
        break;
      case op::kMltRegister:
        if (x.regs({0})) x.r(0) = mul32(x.r(0), x.k(1));
        break;
      case op::kAddRegister:
        if (x.regs({0})) x.r(0) = add32(x.r(0), x.k(1));
        break;
      case op::kAddRegToReg:
        if (x.regs({0, 1})) x.r(0) = add32(x.r(0), x.r(1));
        break;
      case op::kCopyRegToReg:
        if (x.regs({0, 1})) x.r(0) = x.r(1);
        break;
      case op::kSubRegToReg:
        if (x.regs({0, 1})) x.r(0) = sub32(x.r(0), x.r(1));
        break;
      case op::kMltRegToReg:
        if (x.regs({0, 1})) x.r(0) = mul32(x.r(0), x.r(1));
        break;
      case op::kAssignCheckRegLow:
      case op::kAssignCheckRegUp:
      case op::kAssignCheckRegEqual:
        if (x.regs({0, 2}) && compare(Compare(code - op::kAssignCheckRegLow), x.r(0), x.k(1))) x.r(2) = x.k(3);
        break;
      case op::kSetRegisterRnd: {
        // The result lies from value 1 up to value 1 plus range minus 1: a base of 10 and a range
        // of 5 give 10 to 14. Taken as unsigned, a negative range becomes a very large one. The
        // test comes before next(), so a dropped operation does not advance the random sequence.
        const auto range = static_cast<std::uint32_t>(x.k(2));
        if (x.regs({0}) && range != 0) x.r(0) = add32(x.k(1), static_cast<std::int32_t>(context.random.next() % range));
        break;
      }

      // ---- The motion buffer shared by every object.
      case op::kSetBuffer:
        // The buffer does not belong to the object, so a value stored here remains for other
        // objects to read after this run.
        if (validBuffer(x.k(0))) context.subWeapons.motionBuffer()[x.k(0)] = x.k(1);
        break;
      case op::kAddBuffer:
        if (validBuffer(x.k(0))) {
          std::int32_t& b = context.subWeapons.motionBuffer()[x.k(0)];
          b = add32(b, x.k(1));
        }
        break;
      case op::kBddBufToBuf:
        if (validBuffer(x.k(0)) && validBuffer(x.k(1))) {
          auto b = context.subWeapons.motionBuffer();
          b[x.k(0)] = add32(b[x.k(0)], b[x.k(1)]);
        }
        break;
      case op::kSubBufToBuf:
        if (validBuffer(x.k(0)) && validBuffer(x.k(1))) {
          auto b = context.subWeapons.motionBuffer();
          b[x.k(0)] = sub32(b[x.k(0)], b[x.k(1)]);
        }
        break;
      case op::kCopyBufToBuf:
        if (validBuffer(x.k(0)) && validBuffer(x.k(1))) {
          auto b = context.subWeapons.motionBuffer();
          b[x.k(0)] = b[x.k(1)];
        }
        break;
      case op::kCopyBufToReg:  // despite its name: the buffer takes the register
        if (validBuffer(x.k(0)) && x.regs({1})) context.subWeapons.motionBuffer()[x.k(0)] = x.r(1);
        break;
      case op::kCopyRegToBuf:  // the register takes the buffer
        if (x.regs({0}) && validBuffer(x.k(1))) x.r(0) = context.subWeapons.motionBuffer()[x.k(1)];
        break;

      // ---- Queries on the mother and the player (the same queries on either), and the
      // mother's life.
      case op::kGetMotherDistance:
      case op::kGetCharaDistance:
        // Each pair of codes shares one body, and the code only decides which object is queried.
        queryDistance(x, code == op::kGetCharaDistance ? o.player : o.mother);
        break;
      case op::kGetMotherDirection:
      case op::kGetCharaDirection:
        queryDirection(x, code == op::kGetCharaDirection ? o.player : o.mother);
        break;
      case op::kGetMotherAngle:
      case op::kGetCharaAngle:
        queryAngle(x, code == op::kGetCharaAngle ? o.player : o.mother);
        break;
      case op::kGetMotherRelPosition:
      case op::kGetCharaRelPosition:
        queryRelativePosition(x, code == op::kGetCharaRelPosition ? o.player : o.mother);
        break;
      case op::kGetMotherMapPosition:
      case op::kGetCharaMapPosition:
        queryMapPosition(x, code == op::kGetCharaMapPosition ? o.player : o.mother);
        break;
      case op::kGetMotherMaxLife:
      case op::kGetCharaMaxLife:
        queryMaxLife(x, code == op::kGetCharaMaxLife ? o.player : o.mother);
        break;
      case op::kGetMotherCurLife:
      case op::kGetCharaCurLife:
        queryLife(x, code == op::kGetCharaCurLife ? o.player : o.mother);
        break;
      case op::kGetMotherChannel:
        queryChannel(x, o.mother);
        break;
      case op::kGetCharaSetId:
        if (o.player && x.regs({0})) x.r(0) = o.player->typeNumber();
        break;
      case op::kIncreaseMotLife:
        if (o.mother) o.mother->life = add32(o.mother->life, x.k(0));
        break;
      case op::kIncreaseMotLifeUr:
        if (o.mother && x.regs({0})) o.mother->life = add32(o.mother->life, x.r(0));
        break;
      case op::kDecreaseMotLife:
        if (o.mother) o.mother->life = sub32(o.mother->life, x.k(0));
        break;
      case op::kDecreaseMotLifeUr:
        if (o.mother && x.regs({0})) o.mother->life = sub32(o.mother->life, x.r(0));
        break;

      // ---- Queries on the object itself.
      case op::kGetSelfAngle:
        if (x.regs({0})) x.r(0) = masked(o.angle);
        break;
      case op::kGetSelfMapPosition:
        queryMapPosition(x, &o);
        break;
      case op::kGetSelfScrPosition:
        if (x.regs({0, 1})) {
          // The reverse of placeOnScreen, on whole pixels: an object on the camera's centre pixel
          // reads 320 and 240.
          x.r(0) = add32(sub32(pixel(o.previousX), pixel(world.camera.centerX)), 320);
          x.r(1) = add32(sub32(pixel(o.previousY), pixel(world.camera.centerY)), 240);
        }
        break;
      case op::kGetSelfMaxLife:
        queryMaxLife(x, &o);
        break;
      case op::kGetSelfCurLife:
        queryLife(x, &o);
        break;
      case op::kGetSelfChannel:
        queryChannel(x, &o);
        break;
      case op::kGetSelfVelocity:
        if (x.regs({0, 1})) {
          x.r(0) = trunc16(speed(o));
          x.r(1) = heading(o);
        }
        break;
      case op::kGetCannotMoveL:
        if (x.regs({0})) x.r(0) = o.blockedLeft;
        break;
      case op::kGetCannotMoveR:
        if (x.regs({0})) x.r(0) = o.blockedRight;
        break;
      case op::kGetCannotMoveU:
        if (x.regs({0})) x.r(0) = o.blockedUp;
        break;
      case op::kGetCannotMoveD:
        if (x.regs({0})) x.r(0) = o.blockedDown;
        break;
      case op::kGetOnGround:
        if (x.regs({0})) x.r(0) = o.onGround;
        break;
      case op::kGetPosTarget:
        // Here distance and offset are immediate, so only the two result registers are checked;
        // the register form has to check all four.
        if (x.regs({2, 3})) targetPosition(x, x.k(0), x.k(1));
        break;
      case op::kGetPosTargetUr:
        if (x.regs({0, 1, 2, 3})) targetPosition(x, x.r(0), x.r(1));
        break;

      // ---- Velocity and angle.
      case op::kSetVelocity:
        // The direction is absolute and independent of the object's angle. The base velocity stays
        // as it was, unlike with the operations that set a single axis.
        setVelocity(o, geometry::polar(x.k(0), x.k(1)));
        break;
      case op::kSetVelocityUr:
        if (x.regs({0, 1})) setVelocity(o, geometry::polar(x.r(0), x.r(1)));
        break;
      case op::kAccell:
        // Pushes along the direction of travel, not the facing. An object at rest has heading 0
        // and is pushed that way.
        addImpulse(o, geometry::polar(x.k(0), heading(o)));
        break;
      case op::kAccellUr:
        if (x.regs({0})) addImpulse(o, geometry::polar(x.r(0), heading(o)));
        break;
      case op::kAddVelocAbs:
        addImpulse(o, geometry::polar(trunc16(x.k(0)), trunc16(x.k(1))));
        break;
      case op::kAddVelocAbsUr:
        if (x.regs({0, 1})) addImpulse(o, geometry::polar(x.r(0), x.r(1)));
        break;
      case op::kAddVelocRel:
        addImpulse(o, geometry::polar(trunc16(x.k(0)), add32(heading(o), x.k(1))));
        break;
      case op::kAddVelocRelUr:
        if (x.regs({0, 1})) addImpulse(o, geometry::polar(x.r(0), add32(heading(o), x.r(1))));
        break;
      case op::kBrake:
        brake(o, x.k(0), x.k(1));
        break;
      case op::kBrakeUr:
        if (x.regs({0, 1})) brake(o, x.r(0), x.r(1));
        break;
      case op::kTurn:
        o.angle = angle16(add32(o.angle, x.k(0)));
        break;
      case op::kTurnUr:
        if (x.regs({0})) o.angle = angle16(add32(o.angle, x.r(0)));
        break;
      case op::kSetAngle:
        o.angle = angle16(x.k(0));
        break;
      case op::kSetAngleUr:
        if (x.regs({0})) o.angle = angle16(x.r(0));
        break;
      case op::kSetVelocityX:
        // Velocity and base velocity receive the same 16-bit value, so the two agree on this axis
        // afterwards.
        o.velocityX = o.baseVelocityX = trunc16(x.k(0));
        break;
      case op::kSetVelocityXUr:
        if (x.regs({0})) o.velocityX = o.baseVelocityX = trunc16(x.r(0));
        break;
      case op::kSetVelocityY:
        o.velocityY = o.baseVelocityY = trunc16(x.k(0));
        break;
      case op::kSetVelocityYUr:
        if (x.regs({0})) o.velocityY = o.baseVelocityY = trunc16(x.r(0));
        break;
      case op::kInverseVelocityX:
        // The new base comes from the negated velocity, not from the old base, so any difference
        // between the two on this axis is gone afterwards.
        o.velocityX = o.baseVelocityX = trunc16(arith::neg32(o.velocityX));
        break;
      case op::kInverseVelocityY:
        o.velocityY = o.baseVelocityY = trunc16(arith::neg32(o.velocityY));
        break;

      // ---- Position.
      case op::kKeepMapPosition:
        placeAtPixel(o, x.k(0), x.k(1));
        break;
      case op::kKeepMapPositionUr:
        if (x.regs({0, 1})) placeAtPixel(o, x.r(0), x.r(1));
        break;
      case op::kKeepScrPosition:
        placeOnScreen(o, world.camera, x.k(0), x.k(1));
        break;
      case op::kKeepScrPositionUr:
        if (x.regs({0, 1})) placeOnScreen(o, world.camera, x.r(0), x.r(1));
        break;
      case op::kKeepMotPosition:
        placeByMother(o, x.k(0), x.k(1));
        break;
      case op::kKeepMotPositionUr:
        if (x.regs({0, 1})) placeByMother(o, x.r(0), x.r(1));
        break;

      // ---- Facing.
      case op::kAlignImageAngle:
        // Turns the facing to the direction of travel; an object at rest ends up with angle 0.
        o.angle = angle16(heading(o));
        break;
      case op::kAlignVelocAngle:
        // The opposite alignment: the velocity is turned to the facing and keeps its speed as a
        // whole number, so (1, 1), with a length of about 1.41, comes out with speed 1.
        setVelocity(o, geometry::polar(trunc16(speed(o)), masked(o.angle)));
        break;
      case op::kAlignMotherAngle:
        if (o.mother) o.angle = angle16(o.mother->angle);
        break;
      case op::kAimChara:
      case op::kAntiChara:
        if (o.player) face(o, directionTo(o, *o.player), code == op::kAntiChara);
        break;
      case op::kAimMother:
      case op::kAntiMother:
        if (o.mother) face(o, directionTo(o, *o.mother), code == op::kAntiMother);
        break;
      case op::kAimMapPosition:
      case op::kAntiMapPosition:
        face(o, directionToPixel(o, x.k(0), x.k(1)), code == op::kAntiMapPosition);
        break;
      case op::kAimScrPosition:
      case op::kAntiScrPosition:
        faceScreenPixel(o, world.camera, x.k(0), x.k(1), code == op::kAntiScrPosition);
        break;

      // ---- Animation and life.
      case op::kChannel:
        setChannel(o, x.k(0));
        break;
      case op::kChannelUr:
        // The register is cut to 16 bits before setChannel compares it with the current channel.
        if (x.regs({0})) setChannel(o, trunc16(x.r(0)));
        break;
      case op::kKillSelf:
        // Only the life changes. The run does not end here, so the cells that follow still
        // execute.
        o.life = 0;
        break;

      // ---- Creating objects.
      case op::kCreateSb: case op::kCreateIt: case op::kCreateEa: case op::kCreateEb:
      case op::kCreateEc: case op::kCreateEf: case op::kCreateMo:
      case op::kGenerateSb: case op::kGenerateIt: case op::kGenerateEa: case op::kGenerateEb:
      case op::kGenerateEc: case op::kGenerateEf: case op::kGenerateMo:
      case op::kCreateSbUr: case op::kCreateItUr: case op::kCreateEaUr: case op::kCreateEbUr:
      case op::kCreateEcUr: case op::kCreateEfUr: case op::kCreateMoUr:
      case op::kGenerateSbUr: case op::kGenerateItUr: case op::kGenerateEaUr: case op::kGenerateEbUr:
      case op::kGenerateEcUr: case op::kGenerateEfUr: case op::kGenerateMoUr:
        create(x, world);
        break;

      // ---- Combat parameters, from and into registers.
      case op::kSetAttack: case op::kSetDefense: case op::kSetDefeat: case op::kSetShock: case op::kSetEndurance:
      case op::kSetRecovery: case op::kSetImpact: case op::kSetWeight: case op::kSetSputter:
        // Subtracting the first code of the family gives the index for combatParameter, which
        // returns a reference, so the assignment writes the object's field.
        if (x.regs({0})) combatParameter(o, code - op::kSetAttack) = trunc16(x.r(0));
        break;
      case op::kGetAttack: case op::kGetDefense: case op::kGetDefeat: case op::kGetShock: case op::kGetEndurance:
      case op::kGetRecovery: case op::kGetImpact: case op::kGetWeight: case op::kGetSputter:
        if (x.regs({0})) x.r(0) = combatParameter(o, code - op::kGetAttack);
        break;

      // ---- Sound.
      case op::kSound:
        context.sounds.playSound(x.k(0), x.k(1) != 0 ? 1 : 0);
        break;

      default:  // markers, empty cells and codes no keyword produces do nothing
        break;
    }
    // Called after the operation, so the observer sees its effects on the object, together with
    // the motion and cell index from before it.
    if (observer) observer->onCell(o, *fetched, ip);
  }
  return kMaxCellsPerRun - budget;
}

// Gives null both for an object without an owner and for a number that has no motion, so callers
// need a single test.
const Motion* currentMotion(const CGameObject& o) {
  return o.owner != nullptr ? o.owner->context.motions.motion(o.motionNumber) : nullptr;
}

}  // namespace

void Run(CGameObject& object) {
  // A stunned object, one without a motion or one without an owner does not run at all, and its
  // pointer stays where it was.
  if (object.motionNumber < 0 || object.stun > 0 || object.owner == nullptr) return;
  // Fetched anew for each run, so the player queries do not work with a pointer left from an
  // earlier run.
  object.player = object.owner->context.player.playerObject;
  if (g_runDepth >= kMaxRunNesting) return;
  ++g_runDepth;
  g_cellsExecuted += static_cast<std::uint64_t>(execute(object, *object.owner));
  --g_runDepth;
}

std::uint64_t motionCellsExecuted() { return g_cellsExecuted; }

// Returns the observer it replaces, so a caller can put that one back when done. Null switches
// observation off, and only the calling thread is affected.
MotionCellObserver* setMotionCellObserver(MotionCellObserver* observer) {
  MotionCellObserver* previous = cellObserver;
  cellObserver = observer;
  return previous;
}

void RunBlock(CGameObject& object, int slot, std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int16_t savedStun = object.stun;
  // Run refuses stunned objects, yet a block has to run regardless. The old value returns at the
  // end, which also discards any stun set during the block.
  object.stun = 0;
  const std::int16_t label = motionLabel(object, slot);
  if (label != -1) {
    const std::int16_t savedInstruction = object.currentInstruction;
    const std::int16_t savedPointer = object.instructionPointer;
    std::array<std::int32_t, 8> savedRegisters;
    // Only R0 to R7 are kept. What a block writes to R8 to R11 stays after it and is visible to
    // the object's normal run.
    std::copy_n(object.registers.begin(), 8, savedRegisters.begin());

    object.currentInstruction = object.instructionPointer = label;
    object.registers[0] = a;
    object.registers[1] = b;
    object.registers[2] = c;
    // R0 to R2 carry the three arguments and R3 to R7 start at zero, so a block does not see what
    // the interrupted motion had in these registers.
    std::fill_n(object.registers.begin() + 3, 5, 0);
    Run(object);

    // Puts the interrupted position back so that the motion resumes where it was. Apart from this,
    // R0 to R7 and the stun, changes made by the block remain in the object.
    object.currentInstruction = savedInstruction;
    object.instructionPointer = savedPointer;
    std::copy_n(savedRegisters.begin(), 8, object.registers.begin());
  }
  object.stun = savedStun;
}

void RunConstructor(CGameObject& object) {
  const std::int16_t label = motionLabel(object, kLabelConstructor);
  if (label == -1) return;
  // Only the pointer is restored. Registers are neither cleared nor saved, so values the
  // constructor block leaves in them are there when the normal run starts.
  const std::int16_t saved = object.instructionPointer;
  object.instructionPointer = label;
  Run(object);
  object.instructionPointer = saved;
}

void RunDestructor(CGameObject& object) {
  const std::int16_t label = motionLabel(object, kLabelDestructor);
  if (label == -1) return;
  // Nothing is saved or restored here: the stun is cleared so that Run accepts the object, R0 to
  // R7 start at zero, and the object keeps the state in which the block ends.
  object.stun = 0;
  object.currentInstruction = object.instructionPointer = label;
  std::fill_n(object.registers.begin(), 8, 0);
  Run(object);
}

// An answer of -1 stands for every way of having no block: a negative motion number, no owner, an
// unknown motion or a slot without a label. Callers then leave out the run.
std::int16_t motionLabel(const CGameObject& object, int slot) {
  if (object.motionNumber < 0) return -1;
  const Motion* motion = currentMotion(object);
  return motion ? motion->label(slot) : std::int16_t(-1);
}

}  // namespace pendulum
