#pragma once
// The motion interpreter: runs an object's compiled script from its instruction pointer up to the
// next `stop`, and runs the special blocks of the script (constructor, destructor, hit, no hit,
// damage, no damage) as interrupts.
#include <cstdint>

#include "world/motion_table.h"

namespace pendulum {

class CGameObject;

// A run that reaches no `stop` ends after this many cells, as if it had reached one; the next
// run goes on from where it was cut off.
inline constexpr std::int32_t kMaxCellsPerRun = 100000;

// One run of the object's script: nothing when it has no motion or is stunned; otherwise cells
// are executed from the instruction pointer until a `stop`. Called by `Move` once per tick.
void Run(CGameObject& object);

// Runs the block at label slot `slot` (kLabelHit, kLabelNoHit, kLabelDamage, kLabelNoDamage) as
// an interrupt with a, b, c in R0-R2: stun is lifted for the block, and the current instruction,
// the instruction pointer and R0-R7 come back afterwards. Nothing happens when the label is
// undefined.
void RunBlock(CGameObject& object, int slot, std::int32_t a, std::int32_t b, std::int32_t c);

// The constructor block, run by creation: from the constructor label, with the instruction
// pointer restored afterwards. Nothing happens without the label.
void RunConstructor(CGameObject& object);

// The destructor block, run by `Kill`: stun := 0, R0-R7 := 0, from the destructor label, and
// nothing restored. Nothing happens without the label.
void RunDestructor(CGameObject& object);

// Sees every cell a run on this thread executes, just after it took effect (tools that show a
// script step by step; the game installs none). `motion` is the motion the cell belongs to.
class MotionCellObserver {
 public:
  virtual ~MotionCellObserver() = default;
  virtual void onCell(const CGameObject& object, const Motion& motion, std::int16_t cell) = 0;
};
// Installs `observer` for the calling thread (nullptr: none); returns the one it replaces.
MotionCellObserver* setMotionCellObserver(MotionCellObserver* observer);

// The number of cells executed by all runs on this thread so far (for measurements).
std::uint64_t motionCellsExecuted();

// The cell number of label `slot` in the object's current motion; -1 when the object has no
// motion of the table or the label is undefined.
std::int16_t motionLabel(const CGameObject& object, int slot);

}  // namespace pendulum
