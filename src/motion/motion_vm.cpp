/*
 * Interprets motion scripts: each object has a motion number, an instruction pointer and twelve
 * registers, and a run executes cells of that motion until a stop, a missing or empty motion, or
 * the end of the cell budget. Run is the gate to the loop in execute, which handles control flow
 * and register arithmetic itself and passes the other families of codes to helpers that read their
 * operands through Machine. RunBlock, RunConstructor and RunDestructor look up a label, point the
 * object at it and then go through Run. Object state carries over between runs, while the motion
 * buffer belongs to the sub weapon table.
 */
#include "motion/motion_vm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "motion/random.h"
#include "object/game_object.h"
#include "object/geometry.h"
#include "object/object_manager.h"
#include "object/object_sound.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "scene/scene.h"
#include "stage/player_status.h"
#include "util/arith.h"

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
// Raised only around execute in Run, so it counts the runs now open on this thread.
thread_local int g_runDepth = 0;
// A running total for this thread; a nested run adds its cells before the run that contains it
// adds its own.
thread_local std::uint64_t g_cellsExecuted = 0;

// Operands. Every operation that names a register outside R0-R11 or a buffer entry outside the
// motion buffer does nothing at all.
constexpr bool validRegister(std::int32_t n) { return n >= 0 && n < CMotionState::kRegisterCount; }

// Built afresh for every cell. It holds references, so its const methods still hand out writable
// registers of the object.
struct Machine {
  CGameObject& self;
  const Instruction& cell;

  std::int32_t a(int i) const { return cell.args[static_cast<std::size_t>(i)]; }
  std::int32_t& r(std::int32_t n) const { return self.registers[static_cast<std::size_t>(n)]; }
  // Takes operand positions, not register numbers: regs({0, 2}) asks whether the values in
  // operands 0 and 2 both name registers. Call it before r() or ra(), which index the array
  // without a check.
  bool regs(std::initializer_list<int> argIndices) const {
    for (int i : argIndices)
      if (!validRegister(a(i))) return false;
    return true;
  }
  // The value of register a(i); the caller has checked it with regs().
  std::int32_t ra(int i) const { return r(a(i)); }
};

// Geometry between objects.

std::int32_t pixel(std::int32_t fixed) { return sar32(fixed, 8); }
// A full circle is 512 units and a half turn 256. The mask also brings negative angles into 0-511:
// -1 becomes 511.
std::int32_t masked(std::int32_t angle) { return angle & 511; }

// Both ends use the previous position, so moves still pending in currentX and currentY do not
// affect distances or directions.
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
  // directionTo points from self to other; taking off 256 turns it round to point from other to
  // self, and taking off other's angle makes it relative. With a direction of 0 and other.angle
  // 128 this is -384, which masks to 128.
  return masked(sub32(sub32(directionTo(self, other), 256), masked(other.angle)));
}

// The direction of the velocity, 0 for a velocity of zero.
std::int16_t heading(const CGameObject& o) { return trunc16(geometry::direction(o.velocityX, o.velocityY)); }
// trunc(sqrt(vx^2 + vy^2)) with the sum formed in 32 bits.
std::int32_t speed(const CGameObject& o) {
  // The root is cut, not rounded: a velocity of (3, 4) gives 5, and (1, 1) gives 1.
  const std::int32_t sum = add32(mul32(o.velocityX, o.velocityX), mul32(o.velocityY, o.velocityY));
  return arith::truncToInt32(std::sqrt(static_cast<double>(sum)));
}

// Leaves the base velocity alone, unlike the single-axis codes in velocityOperation; a caller that
// needs both in step must copy it, as createOperation does.
void setVelocity(CGameObject& o, geometry::Vector v) {
  o.velocityX = trunc16(v.x);
  o.velocityY = trunc16(v.y);
}
// Impulses add up beside the velocity. Several cells in one run accumulate, and heading() and
// speed() do not see them, as they read only the velocity.
void addImpulse(CGameObject& o, geometry::Vector v) {
  o.impulseX = trunc16(add32(o.impulseX, v.x));
  o.impulseY = trunc16(add32(o.impulseY, v.y));
}
// Writes both positions, so no movement is left between them and later queries in the same run,
// which read the previous one, already see the new place.
void placeAt(CGameObject& o, std::int32_t x, std::int32_t y) {
  o.previousX = o.currentX = x;
  o.previousY = o.currentY = y;
}

// Control flow.

const Motion* currentMotion(const CGameObject& o) { return motionTable().motion(o.motionNumber); }

// A label the motion lacks (-1) leaves the pointer where execute put it, on the following cell, so
// a failed jump simply falls through.
void jumpToLabel(CGameObject& o, const Motion& m, std::int32_t label) {
  const std::int16_t cell = m.label(trunc16(label));
  if (cell != -1) o.instructionPointer = cell;
}
// Counts from the cell after the skip: at cell 5, next is 6 and a count of 2 leads to cell 8. A
// count of 0 changes nothing and -1 returns to the skip itself.
void skipFrom(CGameObject& o, std::int16_t next, std::int32_t count) {
  o.instructionPointer = trunc16(add32(next, count));
}
// Only the number and the pointer change; registers, channel and velocity carry over into the new
// motion. The run loop must fetch the motion again after this call.
void changeMotion(CGameObject& o, std::int32_t motion) {
  o.motionNumber = trunc16(motion);
  o.instructionPointer = 0;
}
// Callers pass the code's distance from the Low code of its group, so the Low, Up and Equal codes
// of a group must stay adjacent and in that order.
bool compare(int family, std::int32_t value, std::int32_t against) {
  switch (family) {
    case 0: return value < against;
    case 1: return value > against;
    default: return value == against;
  }
}

// Registers and buffer.

void setRegisterRandom(const Machine& m) {
  // The range is read as unsigned and zero is refused, since the remainder would divide by it. A
  // base of 10 and a range of 5 give 10 to 14. When the operands are refused no random number is
  // drawn, so the generator's sequence does not move.
  const auto range = static_cast<std::uint32_t>(m.a(2));
  if (!m.regs({0}) || range == 0) return;
  m.r(m.a(0)) = add32(m.a(1), static_cast<std::int32_t>(randomGenerator().next() % range));
}

bool validBuffer(std::int32_t i) { return i >= 0 && i < resource::SubWeaponTable::kMotionBufferSize; }

// For codes with two operands, operand 0 is the destination and, for add and subtract, also the
// left-hand value. Each index is checked before the entry is touched.
void bufferOperation(const Machine& m) {
  auto buffer = resource::subWeaponTable().motionBuffer();
  const auto b = [&](std::int32_t i) -> std::int32_t& { return buffer[static_cast<std::size_t>(i)]; };
  switch (m.cell.code) {
    case op::kSetBuffer:
      if (validBuffer(m.a(0))) b(m.a(0)) = m.a(1);
      break;
    case op::kAddBuffer:
      if (validBuffer(m.a(0))) b(m.a(0)) = add32(b(m.a(0)), m.a(1));
      break;
    case op::kBddBufToBuf:
      if (validBuffer(m.a(0)) && validBuffer(m.a(1))) b(m.a(0)) = add32(b(m.a(0)), b(m.a(1)));
      break;
    case op::kSubBufToBuf:
      if (validBuffer(m.a(0)) && validBuffer(m.a(1))) b(m.a(0)) = sub32(b(m.a(0)), b(m.a(1)));
      break;
    case op::kCopyBufToBuf:
      if (validBuffer(m.a(0)) && validBuffer(m.a(1))) b(m.a(0)) = b(m.a(1));
      break;
    case op::kCopyBufToReg:  // despite its name: the buffer takes the register
      if (validBuffer(m.a(0)) && m.regs({1})) b(m.a(0)) = m.ra(1);
      break;
    case op::kCopyRegToBuf:  // the register takes the buffer
      if (m.regs({0}) && validBuffer(m.a(1))) m.r(m.a(0)) = b(m.a(1));
      break;
  }
}

// Queries on the mother and the player.

// 300-307 and 400-406: the same queries on another object.
void queryOther(const Machine& m, const CGameObject& other, int query) {
  CGameObject& self = m.self;
  // The query is the code's distance from the first code of its family, so the mother and player
  // codes must keep the same order as these cases.
  switch (query) {
    case 0:
      if (m.regs({0})) m.r(m.a(0)) = distanceTo(self, other);
      break;
    case 1:
      if (m.regs({0})) m.r(m.a(0)) = masked(directionTo(self, other));
      break;
    case 2:
      if (m.regs({0})) m.r(m.a(0)) = masked(other.angle);
      break;
    case 3:
      // Both operands are checked before either register is written, so a bad second one leaves
      // the first register untouched. If both name the same register, the bearing is what remains.
      if (m.regs({0, 1})) {
        m.r(m.a(0)) = distanceTo(self, other);
        m.r(m.a(1)) = bearingFrom(self, other);
      }
      break;
    case 4:
      if (m.regs({0, 1})) {
        m.r(m.a(0)) = pixel(other.previousX);
        m.r(m.a(1)) = pixel(other.previousY);
      }
      break;
    case 5:
      if (m.regs({0})) m.r(m.a(0)) = other.maxLife;
      break;
    case 6:
      if (m.regs({0})) m.r(m.a(0)) = other.life;
      break;
    case 7:
      if (m.regs({0})) m.r(m.a(0)) = other.channel;
      break;
  }
}

void motherOperation(const Machine& m) {
  CGameObject* mother = m.self.mother;
  // Without a mother nothing is written, so a query leaves the old register value in place; a
  // script that must notice this can preset the register.
  if (!mother) return;
  const std::int32_t code = m.cell.code;
  // The queries have to lie below the life codes in number for this test to separate the two
  // groups.
  if (code <= op::kGetMotherChannel) {
    queryOther(m, *mother, code - op::kGetMotherDistance);
    return;
  }
  // These change the mother's life at once, so a query later in the same run reads the new value.
  // No limit against maxLife or zero is applied in this step.
  switch (code) {
    case op::kIncreaseMotLife:
      mother->life = add32(mother->life, m.a(0));
      break;
    case op::kIncreaseMotLifeUr:
      if (m.regs({0})) mother->life = add32(mother->life, m.ra(0));
      break;
    case op::kDecreaseMotLife:
      mother->life = sub32(mother->life, m.a(0));
      break;
    case op::kDecreaseMotLifeUr:
      if (m.regs({0})) mother->life = sub32(mother->life, m.ra(0));
      break;
  }
}

void playerOperation(const Machine& m) {
  const CGameObject* player = m.self.player;
  // Run refreshes this pointer before executing, so it is the player known to the player status
  // when the run began. With none, registers keep their values.
  if (!player) return;
  if (m.cell.code == op::kGetCharaSetId) {
    if (m.regs({0})) m.r(m.a(0)) = player->typeNumber();
    return;
  }
  queryOther(m, *player, m.cell.code - op::kGetCharaDistance);
}

// Queries on the object itself.

void selfQuery(const Machine& m) {
  CGameObject& o = m.self;
  switch (m.cell.code) {
    case op::kGetSelfAngle:
      if (m.regs({0})) m.r(m.a(0)) = masked(o.angle);
      break;
    case op::kGetSelfMapPosition:
      if (m.regs({0, 1})) {
        m.r(m.a(0)) = pixel(o.previousX);
        m.r(m.a(1)) = pixel(o.previousY);
      }
      break;
    case op::kGetSelfScrPosition:
      // Screen positions are relative to the owner's centre, which lies at (320, 240). An object
      // at pixel 1000 with the centre at pixel 900 reports x = 420. Without an owner the registers
      // stay as they were.
      if (o.owner && m.regs({0, 1})) {
        m.r(m.a(0)) = add32(sub32(pixel(o.previousX), pixel(o.owner->centerX)), 320);
        m.r(m.a(1)) = add32(sub32(pixel(o.previousY), pixel(o.owner->centerY)), 240);
      }
      break;
    case op::kGetSelfMaxLife:
      if (m.regs({0})) m.r(m.a(0)) = o.maxLife;
      break;
    case op::kGetSelfCurLife:
      if (m.regs({0})) m.r(m.a(0)) = o.life;
      break;
    case op::kGetSelfChannel:
      if (m.regs({0})) m.r(m.a(0)) = o.channel;
      break;
    case op::kGetSelfVelocity:
      if (m.regs({0, 1})) {
        m.r(m.a(0)) = trunc16(speed(o));
        m.r(m.a(1)) = heading(o);
      }
      break;
    case op::kGetCannotMoveL:
      if (m.regs({0})) m.r(m.a(0)) = o.blockedLeft;
      break;
    case op::kGetCannotMoveR:
      if (m.regs({0})) m.r(m.a(0)) = o.blockedRight;
      break;
    case op::kGetCannotMoveU:
      if (m.regs({0})) m.r(m.a(0)) = o.blockedUp;
      break;
    case op::kGetCannotMoveD:
      if (m.regs({0})) m.r(m.a(0)) = o.blockedDown;
      break;
    case op::kGetOnGround:
      if (m.regs({0})) m.r(m.a(0)) = o.onGround;
      break;
  }
}

// The world pixel `distance` pixels away from the object in direction (angle + offset).
void positionTarget(const Machine& m, std::int32_t distance, std::int32_t offset, int outX, int outY) {
  // outX and outY are operand positions whose registers the caller has already checked. The
  // displacement is added before the shift to pixels, so the object's fraction of a pixel takes
  // part in the result.
  const CGameObject& o = m.self;
  const std::int32_t t = add32(masked(o.angle), offset);
  const auto d = geometry::polar8(distance, t);
  m.r(m.a(outX)) = pixel(add32(o.previousX, d.x));
  m.r(m.a(outY)) = pixel(add32(o.previousY, d.y));
}

// Velocity and angle.

void brakeOperation(CGameObject& o, std::int32_t fx, std::int32_t fy) { applyBrake(o, trunc16(fx), trunc16(fy)); }

void velocityOperation(const Machine& m) {
  CGameObject& o = m.self;
  switch (m.cell.code) {
    case op::kSetVelocity:
      setVelocity(o, geometry::polar(m.a(0), m.a(1)));
      break;
    case op::kAccell:
      // The push follows the direction of travel, not the facing. An object at rest has heading 0,
      // so it is pushed in direction 0.
      addImpulse(o, geometry::polar(m.a(0), heading(o)));
      break;
    case op::kAddVelocAbs:
      // The immediate forms cut their operands to 16 bits before the conversion, while the
      // register forms below pass the full 32-bit values.
      addImpulse(o, geometry::polar(trunc16(m.a(0)), trunc16(m.a(1))));
      break;
    case op::kAddVelocRel:
      addImpulse(o, geometry::polar(trunc16(m.a(0)), add32(heading(o), m.a(1))));
      break;
    case op::kBrake:
      brakeOperation(o, m.a(0), m.a(1));
      break;
    case op::kTurn:
      // The mask keeps the stored angle in 0-511: 500 turned by 20 is 520, stored as 8.
      o.angle = static_cast<std::int16_t>(masked(add32(o.angle, m.a(0))));
      break;
    case op::kSetAngle:
      o.angle = static_cast<std::int16_t>(masked(m.a(0)));
      break;
    case op::kSetVelocityX:
      // The single-axis codes set the base velocity together with the velocity, where kSetVelocity
      // changes only the velocity.
      o.velocityX = o.baseVelocityX = trunc16(m.a(0));
      break;
    case op::kSetVelocityY:
      o.velocityY = o.baseVelocityY = trunc16(m.a(0));
      break;
    case op::kInverseVelocityX:
      o.velocityX = o.baseVelocityX = trunc16(arith::neg32(o.velocityX));
      break;
    case op::kInverseVelocityY:
      o.velocityY = o.baseVelocityY = trunc16(arith::neg32(o.velocityY));
      break;
    case op::kSetVelocityUr:
      if (m.regs({0, 1})) setVelocity(o, geometry::polar(m.ra(0), m.ra(1)));
      break;
    case op::kAccellUr:
      if (m.regs({0})) addImpulse(o, geometry::polar(m.ra(0), heading(o)));
      break;
    case op::kAddVelocAbsUr:
      if (m.regs({0, 1})) addImpulse(o, geometry::polar(m.ra(0), m.ra(1)));
      break;
    case op::kAddVelocRelUr:
      if (m.regs({0, 1})) addImpulse(o, geometry::polar(m.ra(0), add32(heading(o), m.ra(1))));
      break;
    case op::kBrakeUr:
      if (m.regs({0, 1})) brakeOperation(o, m.ra(0), m.ra(1));
      break;
    case op::kTurnUr:
      if (m.regs({0})) o.angle = static_cast<std::int16_t>(masked(add32(o.angle, m.ra(0))));
      break;
    case op::kSetAngleUr:
      if (m.regs({0})) o.angle = static_cast<std::int16_t>(masked(m.ra(0)));
      break;
    case op::kSetVelocityXUr:
      if (m.regs({0})) o.velocityX = o.baseVelocityX = trunc16(m.ra(0));
      break;
    case op::kSetVelocityYUr:
      if (m.regs({0})) o.velocityY = o.baseVelocityY = trunc16(m.ra(0));
      break;
  }
}

// Position.

void keepScreenPosition(CGameObject& o, std::int32_t x, std::int32_t y) {
  if (!o.owner) return;
  // Clearing the low eight bits drops the centre's fraction, so the object lands on a whole pixel.
  // A centre of 25700 becomes 25600 (pixel 100), and x = 330 adds 10 * 256, giving 28160, pixel
  // 110.
  placeAt(o, add32(o.owner->centerX & ~255, mul32(sub32(x, 320), 256)),
          add32(o.owner->centerY & ~255, mul32(sub32(y, 240), 256)));
}

// The offset is relative to the mother's facing, so the object swings round as she turns. Her
// current position is used here, not the previous one, which lets it follow a move she has already
// made. Her fraction of a pixel is dropped before the whole-pixel displacement is added.
void keepMotherPosition(CGameObject& o, std::int32_t distance, std::int32_t offset) {
  const CGameObject* mother = o.mother;
  if (!mother) return;
  const auto d = geometry::polar(distance, add32(masked(mother->angle), offset));
  placeAt(o, mul32(add32(pixel(mother->currentX), d.x), 256), mul32(add32(pixel(mother->currentY), d.y), 256));
}

void positionOperation(const Machine& m) {
  CGameObject& o = m.self;
  switch (m.cell.code) {
    case op::kKeepMapPosition:
      // Operands are whole pixels; positions carry eight fraction bits, hence the 256.
      placeAt(o, mul32(m.a(0), 256), mul32(m.a(1), 256));
      break;
    case op::kKeepScrPosition:
      keepScreenPosition(o, m.a(0), m.a(1));
      break;
    case op::kKeepMotPosition:
      keepMotherPosition(o, m.a(0), m.a(1));
      break;
    case op::kKeepMapPositionUr:
      if (m.regs({0, 1})) placeAt(o, mul32(m.ra(0), 256), mul32(m.ra(1), 256));
      break;
    case op::kKeepScrPositionUr:
      if (m.regs({0, 1})) keepScreenPosition(o, m.ra(0), m.ra(1));
      break;
    case op::kKeepMotPositionUr:
      if (m.regs({0, 1})) keepMotherPosition(o, m.ra(0), m.ra(1));
      break;
  }
}

// Facing.

void face(CGameObject& o, std::int32_t direction, bool away) {
  // Facing away is half a turn from the direction: 100 becomes -156, which masks to 356.
  o.angle = static_cast<std::int16_t>(masked(away ? sub32(direction, 256) : direction));
}

void facingOperation(const Machine& m) {
  CGameObject& o = m.self;
  const std::int32_t code = m.cell.code;
  const bool away = code == op::kAntiChara || code == op::kAntiMother || code == op::kAntiMapPosition ||
                    code == op::kAntiScrPosition;
  switch (code) {
    case op::kAlignImageAngle:
      // Without movement the heading is 0, so an object at rest turns to angle 0.
      o.angle = static_cast<std::int16_t>(masked(heading(o)));
      break;
    case op::kAlignVelocAngle:
      // Keeps the speed and bends the velocity to the facing. As speed() drops the fraction, a
      // velocity of (1, 1) is rebuilt from a speed of 1.
      setVelocity(o, geometry::polar(trunc16(speed(o)), masked(o.angle)));
      break;
    case op::kAlignMotherAngle:
      if (o.mother) o.angle = static_cast<std::int16_t>(masked(o.mother->angle));
      break;
    case op::kAimChara:
    case op::kAntiChara:
      if (o.player) face(o, directionTo(o, *o.player), away);
      break;
    case op::kAimMother:
    case op::kAntiMother:
      if (o.mother) face(o, directionTo(o, *o.mother), away);
      break;
    case op::kAimMapPosition:
    case op::kAntiMapPosition:
      // Both ends are compared in whole pixels, because the operands are map pixels.
      face(o, geometry::direction(sub32(m.a(0), pixel(o.previousX)), sub32(m.a(1), pixel(o.previousY))), away);
      break;
    case op::kAimScrPosition:
    case op::kAntiScrPosition:
      if (o.owner) {
        // The reverse of kGetSelfScrPosition: with the centre at pixel 900, screen x 420 becomes
        // map pixel 900 - 320 + 420 = 1000.
        const std::int32_t x = add32(sub32(pixel(o.owner->centerX), 320), m.a(0));
        const std::int32_t y = add32(sub32(pixel(o.owner->centerY), 240), m.a(1));
        face(o, geometry::direction(sub32(x, pixel(o.previousX)), sub32(y, pixel(o.previousY))), away);
      }
      break;
  }
}

// Animation.

void setChannel(CGameObject& o, std::int32_t channel) {
  // Asking for the channel already playing must not reset the frame counter, or a script that sets
  // its channel on every run would hold the animation at its start.
  if (channel == o.channel) return;
  o.channel = trunc16(channel);
  o.frameCounter = 0;
}

// Creating objects.

// The category named by the last digit of a create or generate code.
constexpr ObjectCategory kCreateCategory[7] = {ObjectCategory::SB, ObjectCategory::IT, ObjectCategory::EA,
                                               ObjectCategory::EB, ObjectCategory::EC, ObjectCategory::EF,
                                               ObjectCategory::MO};

void createOperation(const Machine& m) {
  const std::int32_t code = m.cell.code;
  // The offset from kCreateFirst holds two choices. Offset 23 gives form 2 and digit 3: create an
  // EB object with operands taken from registers.
  const std::int32_t form = (code - op::kCreateFirst) / 10;  // 0 create, 1 generate, 2 and 3 with registers
  const std::int32_t digit = (code - op::kCreateFirst) % 10;
  // The category table has seven entries, so a larger digit would read past its end.
  if (digit > 6) return;
  CGameObject& o = m.self;
  // The object managers are reached through the owner, so an object without one cannot create
  // anything.
  if (!o.owner) return;

  std::int32_t d, offset, type, s, v;
  if (form >= 2) {
    // In the register forms one bad operand cancels the whole creation, before a slot is taken.
    if (!m.regs({0, 1, 2, 3, 4})) return;
    d = m.ra(0), offset = m.ra(1), type = m.ra(2), s = m.ra(3), v = m.ra(4);
  } else {
    d = m.a(0), offset = m.a(1), type = m.a(2), s = m.a(3), v = m.a(4);
  }
  const bool generate = form == 1 || form == 3;

  // Not masked, so it may lie outside 0-511; the new object is given this same value.
  const std::int32_t t = add32(masked(o.angle), offset);
  // Only `createsb` places from the current position; the rest from the committed one.
  const bool fromCurrent = code == op::kCreateFirst;
  const std::int32_t x = pixel(fromCurrent ? o.currentX : o.previousX);
  const std::int32_t y = pixel(fromCurrent ? o.currentY : o.previousY);
  // The cosine carries 16 fraction bits and the distance is in pixels: 40 * 32768 shifted right by
  // 16 is 20 pixels.
  const std::int32_t px = add32(x, sar32(mul32(d, geometry::cosine(t)), 16));
  const std::int32_t py = add32(y, sar32(mul32(d, geometry::sine(t)), 16));

  CObjectManager& manager = o.owner->objectManager(kCreateCategory[digit]);
  const std::int16_t n = trunc16(type);
  // The generate forms hand this object to CreateChild as the parent; the create forms pass no
  // parent. A negative index means nothing was created.
  const std::int32_t index =
      generate ? manager.CreateChild(&o, n, px, py, t, 0) : manager.CreateObject(n, px, py, t, 0);
  if (index < 0) return;
  if (CGameObject* created = manager.object(index)) {
    // The direction of flight is the facing plus v, independent of the offset used for placement.
    // It is set after creation, so it replaces a velocity that the new object's constructor block
    // may have chosen, and the base velocity follows it.
    const auto velocity = geometry::polar(s, add32(masked(o.angle), v));
    setVelocity(*created, velocity);
    created->baseVelocityX = created->velocityX;
    created->baseVelocityY = created->velocityY;
  }
}

// Sound.

// `sound`: the sound table's playSound, through the objects' sound routing (which tests redirect).
void playSound(std::int32_t number, std::int32_t loop) { playObjectSound(number, loop != 0 ? 1 : 0); }

// Combat parameters.

std::int16_t& combatParameter(CGameObject& o, std::int32_t which) {
  // Returning a reference lets the set and get codes share one mapping. Their case ranges give 0
  // to 8, so the default stands for 8; both ranges must keep this order.
  switch (which) {
    case 0: return o.attack;
    case 1: return o.defense;
    case 2: return o.defeat;
    case 3: return o.shock;
    case 4: return o.endurance;
    case 5: return o.recovery;
    case 6: return o.impact;
    case 7: return o.weight;
    default: return o.sputter;
  }
}

// The run loop.

// Executes cells from the instruction pointer until a `stop`, the end of the cell budget, or a
// motion that does not exist. Returns the number of cells executed.
std::int32_t execute(CGameObject& o) {
  const Motion* motion = currentMotion(o);
  // Bounds a script that loops without a stop. When it runs out, the pointer stays on the next
  // cell and the following run carries on from there.
  std::int32_t budget = kMaxCellsPerRun;
  for (; budget > 0; --budget) {
    // Checked on every pass, because a cell may just have switched to a motion that does not
    // exist.
    if (!motion || motion->capacity <= 0) break;
    std::int16_t ip = o.instructionPointer;
    // Running past the last cell, or jumping outside the motion, starts again at cell 0.
    if (ip >= motion->capacity || ip < 0) ip = 0;
    const Instruction& cell = motion->cell(ip);
    const std::int16_t next = trunc16(ip + 1);
    o.currentInstruction = ip;
    // Advanced before the cell runs, so control-flow cells can overwrite it and all others fall
    // through. After a stop it already points past the stop, where the next run resumes.
    o.instructionPointer = next;
    const Machine m{o, cell};

    switch (cell.code) {
      case op::kStop:
        // The loop has not yet counted this cell, hence the 1: a stop as the first cell returns 1.
        return kMaxCellsPerRun - budget + 1;

      // Control flow.
      case op::kJumpToCell:
        // No range check is needed here, as the top of the loop sends an outside value to cell 0.
        o.instructionPointer = trunc16(m.a(0));
        break;
      case op::kJumpToFlag:
        jumpToLabel(o, *motion, m.a(0));
        break;
      case op::kJumpCheckRegLow:
      case op::kJumpCheckRegUp:
      case op::kJumpCheckRegEqual:
        if (m.regs({0}) && compare(cell.code - op::kJumpCheckRegLow, m.ra(0), m.a(1)))
          jumpToLabel(o, *motion, m.a(2));
        break;
      case op::kJumpToFlagUr:
        if (m.regs({0})) jumpToLabel(o, *motion, m.ra(0));
        break;
      case op::kJumpCheckRegLowUr:
      case op::kJumpCheckRegUpUr:
      case op::kJumpCheckRegEqualUr:
        // Only the value tested and the target come from registers; the value compared against,
        // operand 1, is still a literal.
        if (m.regs({0, 2}) && compare(cell.code - op::kJumpCheckRegLowUr, m.ra(0), m.a(1)))
          jumpToLabel(o, *motion, m.ra(2));
        break;
      case op::kChangeMotion:
        changeMotion(o, m.a(0));
        // Without fetching the motion again, the loop would read cells of the old motion at the
        // new pointer. If the new one is missing, the run ends on the next pass.
        motion = currentMotion(o);
        break;
      case op::kChangeMotRegLow:
      case op::kChangeMotRegUp:
      case op::kChangeMotRegEqual:
        if (m.regs({0}) && compare(cell.code - op::kChangeMotRegLow, m.ra(0), m.a(1))) {
          changeMotion(o, m.a(2));
          motion = currentMotion(o);
        }
        break;
      case op::kChangeMotionUr:
        if (m.regs({0})) {
          changeMotion(o, m.ra(0));
          motion = currentMotion(o);
        }
        break;
      case op::kChangeMotRegLowUr:
      case op::kChangeMotRegUpUr:
      case op::kChangeMotRegEqualUr:
        if (m.regs({0, 2}) && compare(cell.code - op::kChangeMotRegLowUr, m.ra(0), m.a(1))) {
          changeMotion(o, m.ra(2));
          motion = currentMotion(o);
        }
        break;
      case op::kSkip:
        skipFrom(o, next, m.a(0));
        break;
      case op::kSkipCheckRegLow:
      case op::kSkipCheckRegUp:
      case op::kSkipCheckRegEqual:
        if (m.regs({0}) && compare(cell.code - op::kSkipCheckRegLow, m.ra(0), m.a(1))) skipFrom(o, next, m.a(2));
        break;
      case op::kSkipCheckBurst:
        // The condition is the player's mode, shared by all objects, not a state of this object.
        if (playerStatus().specialMode != 0) skipFrom(o, next, m.a(0));
        break;
      case op::kSkipCheckNoneBurst:
        if (playerStatus().specialMode == 0) skipFrom(o, next, m.a(0));
        break;

      // Registers.
      case op::kSetRegister:
        if (m.regs({0})) m.r(m.a(0)) = m.a(1);
        break;
      case op::kSetRegisterAll:
        for (int i = 0; i < 8; ++i) o.registers[static_cast<std::size_t>(i)] = m.a(i);
        // A cell has eight operands for twelve registers, so operands 4 to 7 are used twice: R8
        // takes operand 4 and R11 operand 7.
        for (int i = 8; i < 12; ++i) o.registers[static_cast<std::size_t>(i)] = m.a(i - 4);
        break;
      case op::kDivRegToReg:
        // A zero divisor leaves the destination register unchanged.
        if (m.regs({0, 1}) && m.ra(1) != 0) m.r(m.a(0)) = arith::div32(m.ra(0), m.ra(1));
        break;
      case op::kDivRegister:
        if (m.regs({0}) && m.a(1) != 0) m.r(m.a(0)) = arith::div32(m.ra(0), m.a(1));
        break;
      case op::kMltRegister:
        if (m.regs({0})) m.r(m.a(0)) = mul32(m.ra(0), m.a(1));
        break;
      case op::kAddRegister:
        if (m.regs({0})) m.r(m.a(0)) = add32(m.ra(0), m.a(1));
        break;
      case op::kAddRegToReg:
        if (m.regs({0, 1})) m.r(m.a(0)) = add32(m.ra(0), m.ra(1));
        break;
      case op::kCopyRegToReg:
        if (m.regs({0, 1})) m.r(m.a(0)) = m.ra(1);
        break;
      case op::kSubRegToReg:
        if (m.regs({0, 1})) m.r(m.a(0)) = sub32(m.ra(0), m.ra(1));
        break;
      case op::kMltRegToReg:
        if (m.regs({0, 1})) m.r(m.a(0)) = mul32(m.ra(0), m.ra(1));
        break;
      case op::kAssignCheckRegLow:
      case op::kAssignCheckRegUp:
      case op::kAssignCheckRegEqual:
        // Operand 0 is the register tested, operand 2 the register assigned and operand 3 a
        // literal value.
        if (m.regs({0, 2}) && compare(cell.code - op::kAssignCheckRegLow, m.ra(0), m.a(1))) m.r(m.a(2)) = m.a(3);
        break;
      case op::kSetRegisterRnd:
        setRegisterRandom(m);
        break;
      case op::kSetBuffer:
      case op::kAddBuffer:
      case op::kBddBufToBuf:
      case op::kSubBufToBuf:
      case op::kCopyBufToBuf:
      case op::kCopyBufToReg:
      case op::kCopyRegToBuf:
        bufferOperation(m);
        break;

      // Queries.
      case op::kGetMotherDistance:
      case op::kGetMotherDirection:
      case op::kGetMotherAngle:
      case op::kGetMotherRelPosition:
      case op::kGetMotherMapPosition:
      case op::kGetMotherMaxLife:
      case op::kGetMotherCurLife:
      case op::kGetMotherChannel:
      case op::kIncreaseMotLife:
      case op::kIncreaseMotLifeUr:
      case op::kDecreaseMotLife:
      case op::kDecreaseMotLifeUr:
        motherOperation(m);
        break;
      case op::kGetCharaDistance:
      case op::kGetCharaDirection:
      case op::kGetCharaAngle:
      case op::kGetCharaRelPosition:
      case op::kGetCharaMapPosition:
      case op::kGetCharaMaxLife:
      case op::kGetCharaCurLife:
      case op::kGetCharaSetId:
        playerOperation(m);
        break;
      case op::kGetSelfAngle:
      case op::kGetSelfMapPosition:
      case op::kGetSelfScrPosition:
      case op::kGetSelfMaxLife:
      case op::kGetSelfCurLife:
      case op::kGetSelfChannel:
      case op::kGetSelfVelocity:
      case op::kGetCannotMoveL:
      case op::kGetCannotMoveR:
      case op::kGetCannotMoveU:
      case op::kGetCannotMoveD:
      case op::kGetOnGround:
        selfQuery(m);
        break;
      case op::kGetPosTarget:
        // Operands 0 and 1 are the distance and offset; 2 and 3 name the registers that receive
        // the pixel.
        if (m.regs({2, 3})) positionTarget(m, m.a(0), m.a(1), 2, 3);
        break;
      case op::kGetPosTargetUr:
        if (m.regs({0, 1, 2, 3})) positionTarget(m, m.ra(0), m.ra(1), 2, 3);
        break;

      // Movement, position and facing.
      case op::kSetVelocity:
      case op::kAccell:
      case op::kAddVelocAbs:
      case op::kAddVelocRel:
      case op::kBrake:
      case op::kTurn:
      case op::kSetAngle:
      case op::kSetVelocityX:
      case op::kSetVelocityY:
      case op::kInverseVelocityX:
      case op::kInverseVelocityY:
      case op::kSetVelocityUr:
      case op::kAccellUr:
      case op::kAddVelocAbsUr:
      case op::kAddVelocRelUr:
      case op::kBrakeUr:
      case op::kTurnUr:
      case op::kSetAngleUr:
      case op::kSetVelocityXUr:
      case op::kSetVelocityYUr:
        velocityOperation(m);
        break;
      case op::kKeepMapPosition:
      case op::kKeepScrPosition:
      case op::kKeepMotPosition:
      case op::kKeepMapPositionUr:
      case op::kKeepScrPositionUr:
      case op::kKeepMotPositionUr:
        positionOperation(m);
        break;
      case op::kAlignImageAngle:
      case op::kAlignVelocAngle:
      case op::kAlignMotherAngle:
      case op::kAimChara:
      case op::kAntiChara:
      case op::kAimMother:
      case op::kAntiMother:
      case op::kAimMapPosition:
      case op::kAntiMapPosition:
      case op::kAimScrPosition:
      case op::kAntiScrPosition:
        facingOperation(m);
        break;

      // Animation, life, creation, parameters, sound.
      case op::kChannel:
        setChannel(o, m.a(0));
        break;
      case op::kChannelUr:
        // Cut to 16 bits before the comparison in setChannel, so a register holding 65539 counts
        // as channel 3.
        if (m.regs({0})) setChannel(o, trunc16(m.ra(0)));
        break;
      case op::kKillSelf:
        // The run does not end here; cells after this one still execute until a stop.
        o.life = 0;
        break;
      // The tens digit is the form and the last digit the category; codes ending in 7 to 9 reach
      // the default case and do nothing.
      case 1000: case 1001: case 1002: case 1003: case 1004: case 1005: case 1006:
      case 1010: case 1011: case 1012: case 1013: case 1014: case 1015: case 1016:
      case 1020: case 1021: case 1022: case 1023: case 1024: case 1025: case 1026:
      case 1030: case 1031: case 1032: case 1033: case 1034: case 1035: case 1036:
        createOperation(m);
        break;
      case 1100: case 1101: case 1102: case 1103: case 1104: case 1105: case 1106: case 1107: case 1108:
        // The value comes from a register and is cut to 16 bits; there is no literal form among
        // these codes.
        if (m.regs({0})) combatParameter(o, cell.code - op::kSetAttack) = trunc16(m.ra(0));
        break;
      case 1110: case 1111: case 1112: case 1113: case 1114: case 1115: case 1116: case 1117: case 1118:
        if (m.regs({0})) m.r(m.a(0)) = combatParameter(o, cell.code - op::kGetAttack);
        break;
      case op::kSound:
        playSound(m.a(0), m.a(1));
        break;

      default:  // markers, empty cells and codes no keyword produces do nothing
        break;
    }
  }
  // Reached without a stop: the full budget if it ran out, or the cells executed before the motion
  // proved missing or empty.
  return kMaxCellsPerRun - budget;
}

}  // namespace

void Run(CGameObject& object) {
  // A stunned object or one without a motion keeps its pointer, so its script resumes where it
  // left off.
  if (object.motionNumber < 0 || object.stun > 0) return;
  // Set before the nesting check, so the object gets the current player even when the run itself
  // is refused.
  object.player = playerStatus().playerObject;
  if (g_runDepth >= kMaxRunNesting) return;
  ++g_runDepth;
  g_cellsExecuted += static_cast<std::uint64_t>(execute(object));
  --g_runDepth;
}

// Covers only the calling thread and is not reset between runs.
std::uint64_t motionCellsExecuted() { return g_cellsExecuted; }

// Calls a labelled block like a subroutine in the middle of the object's script: a, b and c arrive
// in R0 to R2, and the pointers and R0 to R7 are put back afterwards. R8 to R11 are not saved, so
// a block can leave results there for the main script.
void RunBlock(CGameObject& object, int slot, std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int16_t savedStun = object.stun;
  // Run refuses a stunned object, so the stun is lifted for the block and put back at the end,
  // also when the label is missing.
  object.stun = 0;
  const std::int16_t label = motionLabel(object, slot);
  if (label != -1) {
    const std::int16_t savedInstruction = object.currentInstruction;
    const std::int16_t savedPointer = object.instructionPointer;
    std::array<std::int32_t, 8> savedRegisters;
    std::copy_n(object.registers.begin(), 8, savedRegisters.begin());

    object.currentInstruction = object.instructionPointer = label;
    object.registers[0] = a;
    object.registers[1] = b;
    object.registers[2] = c;
    // Clears R3 to R7 so the block does not see leftovers from the interrupted script.
    std::fill_n(object.registers.begin() + 3, 5, 0);
    Run(object);

    object.currentInstruction = savedInstruction;
    object.instructionPointer = savedPointer;
    std::copy_n(savedRegisters.begin(), 8, object.registers.begin());
  }
  object.stun = savedStun;
}

// Puts back only the instruction pointer, so the main script starts at its usual cell but finds
// the registers as the constructor block left them. The stun is not lifted here: a stunned object
// skips the block.
void RunConstructor(CGameObject& object) {
  const std::int16_t label = motionLabel(object, kLabelConstructor);
  if (label == -1) return;
  const std::int16_t saved = object.instructionPointer;
  object.instructionPointer = label;
  Run(object);
  object.instructionPointer = saved;
}

// Nothing is saved or restored: the stun stays cleared and the pointer stays where the block
// ended. R0 to R7 start at zero, while R8 to R11 still hold the script's values for the block to
// read.
void RunDestructor(CGameObject& object) {
  const std::int16_t label = motionLabel(object, kLabelDestructor);
  if (label == -1) return;
  object.stun = 0;
  object.currentInstruction = object.instructionPointer = label;
  std::fill_n(object.registers.begin(), 8, 0);
  Run(object);
}

// Gives -1 for an object without a motion, an unknown motion or a missing label alike, so callers
// need only one test before moving the pointer.
std::int16_t motionLabel(const CGameObject& object, int slot) {
  if (object.motionNumber < 0) return -1;
  const Motion* motion = currentMotion(object);
  return motion ? motion->label(slot) : std::int16_t(-1);
}

}  // namespace pendulum
