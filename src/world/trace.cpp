/*
 * Builds one tick's JSON line by appending to the string the writer keeps: the player's values
 * first, then the live objects pool by pool, then the scene numbers. A small helper does the
 * appending through chained calls, and the braces, brackets and separators between objects are
 * written by hand around it, so the order of the calls is the layout of the line.
 */
#include "world/trace.h"

#include <array>
#include <charconv>

#include "world/player_status.h"
#include "util/arith.h"

namespace pendulum {

namespace {

// Categories in the order they appear in a line.
constexpr std::array<ObjectCategory, kObjectCategoryCount> kTraceOrder{
    ObjectCategory::SC, ObjectCategory::SB, ObjectCategory::EC, ObjectCategory::EB,
    ObjectCategory::EA, ObjectCategory::MO, ObjectCategory::IT, ObjectCategory::EF};

// Appends to a string it does not own, which must outlive it. Nothing is escaped, so names and raw
// pieces must already be valid inside JSON.
class Out {
 public:
  explicit Out(std::string& s) : s_(s) {}
  Out& raw(std::string_view t) {
    s_.append(t);
    return *this;
  }
  // The 64-bit parameter takes the unsigned tick as well as the signed 32-bit values without
  // changing their sign.
  Out& num(std::int64_t v) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and its error code is not needed.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s_.append(buf, r.ptr);
    return *this;
  }
  // ,"name":value  (the leading comma is left out for the first field of an object)
  Out& field(std::string_view name, std::int64_t v, bool first = false) {
    if (!first) s_.push_back(',');
    s_.push_back('"');
    s_.append(name);
    s_.append("\":");
    return num(v);
  }
  // The leading comma is fixed, so a list cannot be the first member of an object.
  template <std::size_t N>
  Out& list(std::string_view name, const std::array<std::int32_t, N>& values) {
    s_.append(",\"");
    s_.append(name);
    s_.append("\":[");
    for (std::size_t i = 0; i < N; ++i) {
      if (i) s_.push_back(',');
      num(values[i]);
    }
    s_.push_back(']');
    return *this;
  }

 private:
  std::string& s_;
};

}  // namespace

std::string_view TraceLineWriter::line(std::uint32_t tick, std::int32_t sceneNumber, const PlayerStatus& p,
                                       std::span<const CObjectManager, kObjectCategoryCount> managers,
                                       std::span<const std::int32_t> stack) {
  buffer_.clear();
  Out out(buffer_);
  out.raw("{").field("tick", tick, true).field("scene", sceneNumber);
  out.raw(",\"player\":{")
      .field("score", p.score, true)
      .field("level", p.level)
      .field("nextThreshold", p.nextThreshold)
      .field("currentThreshold", p.currentThreshold)
      .field("shotLevel", p.shotLevel)
      .field("powerCount", p.powerCount)
      .field("slot", p.subWeaponSlot)
      .list("slotLevel", p.slotLevel)
      .list("slotStock", p.slotStock)
      .field("gauge", p.gauge)
      .field("comboTime", p.comboTime)
      .field("comboCount", p.comboCount)
      .field("specialMode", p.specialMode)
      .field("charge", p.charge)
      .field("continues", p.continues)
      .field("character", p.characterNumber)
      .field("directionHold", p.directionHold)
      .list("holds", std::array<std::int32_t, 4>{p.fireHold, p.subHold, p.hold6, p.hold7})
      .list("buffers", std::array<std::int32_t, 4>{p.fireBuffer, p.subBuffer, p.buffer6, p.buffer7})
      .field("inputLock", p.inputLock)
      .field("steeringLock", p.steeringLock)
      .field("shotCooldown", p.shotCooldown)
      .field("subWeaponCooldown", p.subWeaponCooldown)
      .raw("},\"objects\":[");
  bool firstObject = true;
  for (ObjectCategory c : kTraceOrder) {
    // The pools are stored by category index, not in trace order, so the order of the objects in
    // the line comes from kTraceOrder alone.
    const CObjectManager& m = managers[static_cast<std::size_t>(categoryIndex(c))];
    for (const CGameObject& o : m) {
      // Both flags must be set. Skipped slots leave no mark in the line, which is why each object
      // carries its slot number.
      if (!o.inUse || !o.alive) continue;
      // The flag spans all pools: skipped slots and empty pools may come before the first object,
      // so no loop index could decide the comma.
      if (!firstObject) out.raw(",");
      firstObject = false;
      out.raw("{\"cat\":\"").raw(categoryName(c)).raw("\"");
      out.field("slot", o.index)
          .field("type", o.typeNumber())
          .field("x", arith::sar32(o.previousX, 8))
          .field("y", arith::sar32(o.previousY, 8))
          .field("vx", o.velocityX)
          .field("vy", o.velocityY)
          .field("angle", o.angle)
          .field("life", o.life)
          .field("motion", o.motionNumber)
          .field("ip", o.instructionPointer)
          .list("r", o.registers)
          .raw("}");
    }
  }
  out.raw("],\"stack\":[");
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (i) out.raw(",");
    out.num(stack[i]);
  }
  out.raw("]}\n");
  return buffer_;
}

}  // namespace pendulum
