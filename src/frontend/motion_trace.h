#pragma once
// `pendulum --trace-motion CAT:TYPE`: one line for every cell the scripts of objects of that
// category and type execute, with the tick, the object's slot, the file and line of the cell's
// statement, the operation with its operands and the registers after it, so that an author sees
// why an object does what it does.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "world/motion_vm.h"
#include "world/object_manager.h"

namespace pendulum {

struct MotionTraceTarget {
  ObjectCategory category = ObjectCategory::SC;
  std::int32_t type = 0;
};
// "EC:9" (the category in any case); nullopt when the text is not CAT:TYPE.
std::optional<MotionTraceTarget> parseMotionTraceTarget(std::string_view text);
// The file beside the trace file: "t.jsonl" gives "t.motion.txt".
std::string motionTracePath(const std::string& traceFile);

// Writes the lines into `out` (not owned) while it is installed on the game thread.
class MotionTracer : public MotionCellObserver {
 public:
  MotionTracer(MotionTraceTarget target, std::FILE* out) : target_(target), out_(out) {}
  // The tick the next cells belong to (the "tick" of the trace line the update ends with).
  void setTick(std::uint64_t tick) { tick_ = tick; }
  void onCell(const CGameObject& object, const Motion& motion, std::int16_t cell) override;

 private:
  MotionTraceTarget target_;
  std::FILE* out_;
  std::uint64_t tick_ = 0;
  std::string line_;
};

// Installs a tracer on the calling thread for as long as it lives.
class MotionTracerScope {
 public:
  explicit MotionTracerScope(MotionTracer* tracer) : previous_(setMotionCellObserver(tracer)) {}
  ~MotionTracerScope() { setMotionCellObserver(previous_); }
  MotionTracerScope(const MotionTracerScope&) = delete;
  MotionTracerScope& operator=(const MotionTracerScope&) = delete;

 private:
  MotionCellObserver* previous_;
};

}  // namespace pendulum
