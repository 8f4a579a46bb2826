#pragma once
// What each motion-script operation takes and does, for the tools: the operands of every
// operation code in order, with their kind, meaning and unit, and a sentence on its effect. The
// checker reads the operand kinds (register numbers, labels, motions, object types); pendulum-docs
// prints the whole table as the operation reference. A test keeps it complete against the
// compiler's keyword table.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "world/game_object.h"
#include "world/object_manager.h"

namespace pendulum {

enum class OperandKind {
  Value,     // a number used as it stands
  Register,  // a register number, 0-11
  Label,     // a label number, 0-15 (16-21: the special blocks)
  Motion,    // a motion number
  Type,      // an object type number of the operation's category
  Buffer,    // an index of the shared buffer, 0-127
  Count,     // a number of cells to skip
  Sound,     // a sound number
};

struct MotionOperand {
  OperandKind kind = OperandKind::Value;
  std::string_view meaning;  // what it is, with its unit
  std::int32_t sample = 0;   // the value the example uses
};

struct MotionOperation {
  std::int32_t code = 0;
  std::string_view family;
  std::vector<MotionOperand> operands;  // a0, a1, ... in order
  std::string_view effect;
  // The category the created objects belong to (create and generate operations), else none.
  bool creates = false;
  ObjectCategory category = ObjectCategory::SC;
};

// Every operation the compiler can put into a cell, and the two directives, in code order.
std::span<const MotionOperation> motionOperations();
// The entry of an operation code; nullptr for a code no keyword produces.
const MotionOperation* motionOperation(std::int32_t code);

inline constexpr std::int32_t kRegisterCount = CGameObject::kRegisterCount;

}  // namespace pendulum
