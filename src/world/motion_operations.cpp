/*
 * Builds the catalogue that describes the motion script operations as data: code, family, operands
 * and effect, without running any of them. build appends the rows by topic, generates the texts of
 * the regular groups in loops and sorts the result by code. motionOperations keeps that one table
 * for the rest of the program, and motionOperation searches it for a code. In the effect texts a0,
 * a1 and so on are the operands in order, R is the register array and B the shared buffer, so
 * operand order and text must change together.
 */
#include "world/motion_operations.h"

#include <algorithm>
#include <string>

#include "world/motion_table.h"

namespace pendulum {
namespace {

using K = OperandKind;

// These helpers pair an operand's kind with its meaning and a sample value. Rows with several
// register operands give them different samples, such as 0 and 1, so that a sample instruction
// does not use one register for two purposes. The meaning is passed as a view, so hand in text
// that outlives the table, such as a literal.
MotionOperand reg(std::string_view meaning, std::int32_t sample = 0) { return {K::Register, meaning, sample}; }
MotionOperand val(std::string_view meaning, std::int32_t sample) { return {K::Value, meaning, sample}; }
MotionOperand label(std::int32_t sample = 0) { return {K::Label, "label number (0-15)", sample}; }
MotionOperand motion(std::int32_t sample = 0) { return {K::Motion, "motion number", sample}; }
MotionOperand buffer(std::string_view meaning, std::int32_t sample) { return {K::Buffer, meaning, sample}; }
MotionOperand count(std::int32_t sample = 2) { return {K::Count, "number of cells to skip", sample}; }

constexpr std::string_view kAngle = "angle (512 per turn; 0 right, 128 down)";
constexpr std::string_view kSpeed = "speed (1/256 pixel per tick)";

// Must run once per program: it clears and refills the static string vectors below, so a second
// call would pull the text from under any views an earlier table still holds. The static local in
// motionOperations sees to that.
std::vector<MotionOperation> build() {
  std::vector<MotionOperation> t;
  // Appends a row from the four common fields. The creating rows also set creates and category, so
  // they are put together separately further down. A code given twice is not rejected; both rows
  // would stay in the table.
  auto add = [&](std::int32_t code, std::string_view family, std::vector<MotionOperand> operands,
                 std::string_view effect) { t.push_back(MotionOperation{code, family, std::move(operands), effect}); };

  // Directives and markers.
  add(kDirectiveSetCellMax, "directives", {val("number of cells", 32)},
      "Sizes the script to N cells; takes no cell itself. Write it first.");
  add(kDirectiveSetCellMaxAuto, "directives", {val("ignored", 0)},
      "Sizes the script by the lines that begin with `#` in the first column; takes one (empty) cell.");
  // Both lists are read in step, and the position also gives the code: entry 0 is code 1, entry 5
  // is code 6. Reordering one list alone would attach the wrong text to a code.
  const char* markers[] = {"constructor", "destructor", "hit", "no-hit", "damage", "no-damage"};
  const char* when[] = {"the object is created", "the object is killed", "a contact reaction asks for the hit block",
                        "a contact reaction asks for the no-hit block", "a contact reaction asks for the damage block",
                        "a contact reaction asks for the no-damage block"};
  // Static, and complete before the second loop takes views of the strings: a growing vector moves
  // its elements, which can leave earlier views dangling.
  static std::vector<std::string> markerTexts;
  markerTexts.clear();
  // An object has 12 registers and a contact block gives back only R0-R7, so what such a block
  // writes to R8-R11 remains for the main run.
  for (int i = 0; i < 6; ++i)
    markerTexts.push_back(std::string("Marks the start of the ") + markers[i] + " block, run at once when " + when[i] +
                          "; R0-R7 are saved around a hit, no-hit, damage or no-damage block and restored after it. "
                          "Does nothing when run.");
  for (int i = 0; i < 6; ++i) add(1 + i, "labels", {}, markerTexts[static_cast<std::size_t>(i)]);
  add(op::kFlag, "labels", {label()}, "Marks label L at this cell; a jump to L goes on with the cell after it.");
  add(op::kStop, "control", {}, "Ends this tick's run; the next tick goes on with the next cell.");

  // Jumps.
  add(op::kJumpToFlag, "control", {label(1)}, "Jumps to label L (an undefined label: goes on with the next cell).");
  // The three comparisons are strict and do not overlap: against the value 10, a register of 9
  // takes the Low form, 11 the Up form and 10 the Equal form. The same triple returns below for
  // motions, skips and assignments.
  add(op::kJumpCheckRegLow, "control", {reg("register"), val("value", 10), label(1)}, "Jumps to label L when R[a0] < a1.");
  add(op::kJumpCheckRegUp, "control", {reg("register"), val("value", 10), label(1)}, "Jumps to label L when R[a0] > a1.");
  add(op::kJumpCheckRegEqual, "control", {reg("register"), val("value", 10), label(1)},
      "Jumps to label L when R[a0] = a1.");
  add(op::kChangeMotion, "control", {motion()}, "Switches to motion M, from its cell 0, in the same run.");
  add(op::kChangeMotRegLow, "control", {reg("register"), val("value", 10), motion()},
      "Switches to motion M when R[a0] < a1.");
  add(op::kChangeMotRegUp, "control", {reg("register"), val("value", 10), motion()},
      "Switches to motion M when R[a0] > a1.");
  add(op::kChangeMotRegEqual, "control", {reg("register"), val("value", 10), motion()},
      "Switches to motion M when R[a0] = a1.");
  // A skip counts cells, not labels: at cell 5 a count of 2 passes over 6 and 7 and goes on at
  // cell 8. Inserting a cell inside the skipped stretch therefore changes where it lands.
  add(op::kSkip, "control", {count()}, "Skips the next N cells (a skip past the last cell restarts at cell 0).");
  add(op::kSkipCheckRegLow, "control", {reg("register"), val("value", 10), count()}, "Skips N cells when R[a0] < a1.");
  add(op::kSkipCheckRegUp, "control", {reg("register"), val("value", 10), count()}, "Skips N cells when R[a0] > a1.");
  add(op::kSkipCheckRegEqual, "control", {reg("register"), val("value", 10), count()}, "Skips N cells when R[a0] = a1.");
  add(op::kSkipCheckBurst, "control", {count()}, "Skips N cells when the player's special mode is on.");
  add(op::kSkipCheckNoneBurst, "control", {count()}, "Skips N cells when the player's special mode is off.");
  // In the Ur rows from here to the end of this group the target comes from a register, so its
  // operand has the Register kind instead of Label or Motion. Where there is a comparison, its
  // value a1 stays a literal.
  add(op::kJumpToFlagUr, "control", {reg("register holding the label")}, "Jumps to label R[a0].");
  add(op::kJumpCheckRegLowUr, "control", {reg("register"), val("value", 10), reg("register holding the label", 1)},
      "Jumps to label R[a2] when R[a0] < a1.");
  add(op::kJumpCheckRegUpUr, "control", {reg("register"), val("value", 10), reg("register holding the label", 1)},
      "Jumps to label R[a2] when R[a0] > a1.");
  add(op::kJumpCheckRegEqualUr, "control", {reg("register"), val("value", 10), reg("register holding the label", 1)},
      "Jumps to label R[a2] when R[a0] = a1.");
  add(op::kChangeMotionUr, "control", {reg("register holding the motion")}, "Switches to motion R[a0].");
  add(op::kChangeMotRegLowUr, "control", {reg("register"), val("value", 10), reg("register holding the motion", 1)},
      "Switches to motion R[a2] when R[a0] < a1.");
  add(op::kChangeMotRegUpUr, "control", {reg("register"), val("value", 10), reg("register holding the motion", 1)},
      "Switches to motion R[a2] when R[a0] > a1.");
  add(op::kChangeMotRegEqualUr, "control", {reg("register"), val("value", 10), reg("register holding the motion", 1)},
      "Switches to motion R[a2] when R[a0] = a1.");

  // Registers.
  add(op::kSetRegister, "registers", {reg("register"), val("value", 60)}, "R[a0] := a1.");
  // Eight operands fill twelve registers, the last four of them twice. The samples leave R3 = 4,
  // R4 = R8 = 5 and R7 = R11 = 8. Run inside a contact block, the upper copies outlast the
  // restoring of R0-R7.
  add(op::kSetRegisterAll, "registers",
      {val("R0", 1), val("R1", 2), val("R2", 3), val("R3", 4), val("R4 and R8", 5), val("R5 and R9", 6),
       val("R6 and R10", 7), val("R7 and R11", 8)},
      "R0-R7 := a0-a7, and R8-R11 := a4-a7.");
  add(op::kDivRegToReg, "registers", {reg("register"), reg("divisor register", 1)},
      "R[a0] := R[a0] / R[a1] (towards zero; by 0: unchanged).");
  // Rounding towards zero differs from a right shift for negative values: -7 / 2 gives -3, where
  // -7 >> 1 gives -4.
  add(op::kDivRegister, "registers", {reg("register"), val("divisor", 2)}, "R[a0] := R[a0] / a1 (towards zero).");
  add(op::kMltRegister, "registers", {reg("register"), val("factor", 3)}, "R[a0] := R[a0] x a1.");
  add(op::kAddRegister, "registers", {reg("register"), val("amount", -1)}, "R[a0] := R[a0] + a1.");
  add(op::kAddRegToReg, "registers", {reg("register"), reg("register", 1)}, "R[a0] := R[a0] + R[a1].");
  add(op::kCopyRegToReg, "registers", {reg("register"), reg("register", 1)}, "R[a0] := R[a1].");
  add(op::kSubRegToReg, "registers", {reg("register"), reg("register", 1)}, "R[a0] := R[a0] - R[a1].");
  add(op::kMltRegToReg, "registers", {reg("register"), reg("register", 1)}, "R[a0] := R[a0] x R[a1].");
  add(op::kAssignCheckRegLow, "registers", {reg("register"), val("value", 10), reg("register", 1), val("value", 0)},
      "R[a2] := a3 when R[a0] < a1.");
  add(op::kAssignCheckRegUp, "registers", {reg("register"), val("value", 10), reg("register", 1), val("value", 0)},
      "R[a2] := a3 when R[a0] > a1.");
  add(op::kAssignCheckRegEqual, "registers", {reg("register"), val("value", 10), reg("register", 1), val("value", 0)},
      "R[a2] := a3 when R[a0] = a1.");
  add(op::kSetBuffer, "shared buffer", {buffer("buffer index (0-127)", 0), val("value", 1)}, "B[a0] := a1.");
  add(op::kAddBuffer, "shared buffer", {buffer("buffer index (0-127)", 0), val("amount", 1)}, "B[a0] := B[a0] + a1.");
  add(op::kBddBufToBuf, "shared buffer", {buffer("buffer index", 0), buffer("buffer index", 1)},
      "B[a0] := B[a0] + B[a1].");
  add(op::kSubBufToBuf, "shared buffer", {buffer("buffer index", 0), buffer("buffer index", 1)},
      "B[a0] := B[a0] - B[a1].");
  add(op::kCopyBufToBuf, "shared buffer", {buffer("buffer index", 0), buffer("buffer index", 1)}, "B[a0] := B[a1].");
  // The destination comes first, as in the other copy rows, so the samples mean B[3] := R[1]. The
  // operand kinds follow the effect and not the operation's name; swapping them would describe
  // each index as belonging to the wrong array.
  add(op::kCopyBufToReg, "shared buffer", {buffer("buffer index", 3), reg("register", 1)},
      "B[a0] := R[a1] (despite its name, it writes the buffer).");
  add(op::kCopyRegToBuf, "shared buffer", {reg("register", 3), buffer("buffer index", 1)},
      "R[a0] := B[a1] (despite its name, it writes the register).");
  // The upper end is exclusive: base 10 and range 5 give 10 to 14, and a range of 1 gives the base
  // itself.
  add(op::kSetRegisterRnd, "registers", {reg("register"), val("base", 10), val("range", 5)},
      "R[a0] := a1 + a random number from 0 to a2 - 1 (the generator is reseeded at every stage start).");

  // Queries: mother, player, self.
  add(op::kGetMotherDistance, "mother", {reg("register")}, "R[a0] := distance to the mother in pixels.");
  add(op::kGetMotherDirection, "mother", {reg("register")}, "R[a0] := direction to the mother (0-511).");
  add(op::kGetMotherAngle, "mother", {reg("register")}, "R[a0] := the mother's facing (0-511).");
  // The bearing runs from the mother towards this object, the reverse of the direction query
  // above. For an object straight below a mother that faces right, the bearing is 128 while the
  // direction to the mother is 384. Distance and bearing mean the same as the operands of
  // keepmotposition, so its Ur form can put the object back in this place, up to rounding.
  add(op::kGetMotherRelPosition, "mother", {reg("register for the distance"), reg("register for the bearing", 1)},
      "R[a0] := distance to the mother; R[a1] := where this object lies seen from the mother, relative to its facing.");
  add(op::kGetMotherMapPosition, "mother", {reg("register for x"), reg("register for y", 1)},
      "R[a0], R[a1] := the mother's position in world pixels.");
  add(op::kGetMotherMaxLife, "mother", {reg("register")}, "R[a0] := the mother's maximum life.");
  add(op::kGetMotherCurLife, "mother", {reg("register")}, "R[a0] := the mother's life.");
  add(op::kGetMotherChannel, "mother", {reg("register")}, "R[a0] := the mother's sprite channel.");
  add(op::kIncreaseMotLife, "mother", {val("amount of life", 10)}, "The mother's life rises by a0.");
  add(op::kIncreaseMotLifeUr, "mother", {reg("register holding the amount")}, "The mother's life rises by R[a0].");
  add(op::kDecreaseMotLife, "mother", {val("amount of life", 10)}, "The mother's life falls by a0.");
  add(op::kDecreaseMotLifeUr, "mother", {reg("register holding the amount")}, "The mother's life falls by R[a0].");
  add(op::kGetCharaDistance, "player", {reg("register")}, "R[a0] := distance to the player in pixels.");
  add(op::kGetCharaDirection, "player", {reg("register")}, "R[a0] := direction to the player (0-511).");
  add(op::kGetCharaAngle, "player", {reg("register")}, "R[a0] := the player's facing (0-511).");
  add(op::kGetCharaRelPosition, "player", {reg("register for the distance"), reg("register for the bearing", 1)},
      "R[a0] := distance to the player; R[a1] := where this object lies seen from the player, relative to its facing.");
  add(op::kGetCharaMapPosition, "player", {reg("register for x"), reg("register for y", 1)},
      "R[a0], R[a1] := the player's position in world pixels.");
  add(op::kGetCharaMaxLife, "player", {reg("register")}, "R[a0] := the player's maximum life.");
  add(op::kGetCharaCurLife, "player", {reg("register")}, "R[a0] := the player's life.");
  add(op::kGetCharaSetId, "player", {reg("register")}, "R[a0] := the player's character (its SC type number).");
  add(op::kGetSelfAngle, "self", {reg("register")}, "R[a0] := this object's facing (0-511).");
  add(op::kGetSelfMapPosition, "self", {reg("register for x"), reg("register for y", 1)},
      "R[a0], R[a1] := this object's position in world pixels.");
  add(op::kGetSelfScrPosition, "self", {reg("register for x"), reg("register for y", 1)},
      "R[a0], R[a1] := this object's position in screen pixels (the camera centre is 320, 240).");
  add(op::kGetSelfMaxLife, "self", {reg("register")}, "R[a0] := maximum life.");
  add(op::kGetSelfCurLife, "self", {reg("register")}, "R[a0] := life.");
  add(op::kGetSelfChannel, "self", {reg("register")}, "R[a0] := sprite channel.");
  // The heading is not folded into 0-511 as a facing is: moving straight up reads -128, while
  // facing up reads 384. A script has to bring both to one range before comparing them.
  add(op::kGetSelfVelocity, "self", {reg("register for the speed"), reg("register for the heading", 1)},
      "R[a0] := speed (1/256 pixel per tick); R[a1] := heading, -256 to 256 (not masked).");
  // These are counts, not flags: two solids on one side give 2, so a script should test for more
  // than 0 rather than for 1. They describe the last tick because Move runs the script before the
  // new contact pass.
  add(op::kGetCannotMoveL, "self", {reg("register")}, "R[a0] := how many solid objects blocked the left side last tick.");
  add(op::kGetCannotMoveR, "self", {reg("register")}, "R[a0] := the same for the right side.");
  add(op::kGetCannotMoveU, "self", {reg("register")}, "R[a0] := the same upwards.");
  add(op::kGetCannotMoveD, "self", {reg("register")}, "R[a0] := the same downwards.");
  add(op::kGetOnGround, "self", {reg("register")}, "R[a0] := 1 when the object stood on something last tick, else 0.");
  add(op::kGetPosTarget, "self",
      {val("distance (pixels)", 32), val("angle offset from the facing", 0), reg("register for x"), reg("register for y", 1)},
      "R[a2], R[a3] := the world pixel a0 pixels away in the direction facing + a1.");
  add(op::kGetPosTargetUr, "self",
      {reg("register holding the distance"), reg("register holding the angle offset", 1), reg("register for x", 2),
       reg("register for y", 3)},
      "As getpostarget with distance R[a0] and angle offset R[a1].");

  // Velocity and angle.
  add(op::kSetVelocity, "velocity and angle", {val(kSpeed, 512), val(kAngle, 128)},
      "velocity := a0 in direction a1. Lasts when run in the object's own run; lost at the end of the tick in a "
      "hit or damage block.");
  // At rest there is no heading to follow; the direction of a zero vector comes out as 0, so the
  // push goes to the right.
  add(op::kAccell, "velocity and angle", {val("amount (1/256 pixel per tick)", 16)},
      "Adds a0 to the speed along the current heading (at the end of the tick; at rest: towards angle 0).");
  add(op::kAddVelocAbs, "velocity and angle", {val("amount (1/256 pixel per tick)", 32), val(kAngle, 384)},
      "Adds a push of a0 in direction a1 (at the end of the tick).");
  add(op::kAddVelocRel, "velocity and angle", {val("amount (1/256 pixel per tick)", 32), val("angle offset from the heading", 128)},
      "Adds a push of a0 in direction heading + a1 (at the end of the tick).");
  // The factors are fractions of 256: 32 removes an eighth, so a velocity of 512 loses 64 and ends
  // at 448 if nothing else acts on it. applyBrake takes the loss from the impulse, which EndTick
  // adds to the base velocity; that is why the effect waits for the end of the tick.
  add(op::kBrake, "velocity and angle", {val("factor x (256: stop)", 32), val("factor y (256: stop)", 32)},
      "Removes a0/256 of the horizontal and a1/256 of the vertical velocity (at the end of the tick).");
  // A turn of 8 is 1/64 of a full circle, so 64 runs bring the facing back. To steer the movement
  // too, a script goes on to align the velocity with the facing.
  add(op::kTurn, "velocity and angle", {val("angle to add", 8)}, "facing := facing + a0 (the velocity is not turned).");
  add(op::kSetAngle, "velocity and angle", {val(kAngle, 128)}, "facing := a0.");
  // Move copies the velocity into the base velocity right after the script, and EndTick rebuilds
  // the velocity from that base. A change made to the velocity alone in a later contact block is
  // thus overwritten, which is the limit stated for setvelocity and the reason these rows mention
  // blocks at all.
  add(op::kSetVelocityX, "velocity and angle", {val("horizontal velocity (1/256 pixel per tick)", 256)},
      "Sets the horizontal velocity; lasts in any block.");
  add(op::kSetVelocityY, "velocity and angle", {val("vertical velocity (1/256 pixel per tick; negative: up)", -256)},
      "Sets the vertical velocity; lasts in any block.");
  add(op::kInverseVelocityX, "velocity and angle", {}, "Reverses the horizontal velocity.");
  add(op::kInverseVelocityY, "velocity and angle", {}, "Reverses the vertical velocity.");
  add(op::kSetVelocityUr, "velocity and angle", {reg("register holding the speed"), reg("register holding the angle", 1)},
      "As setvelocity with R[a0], R[a1].");
  add(op::kAccellUr, "velocity and angle", {reg("register holding the amount")}, "As accell with R[a0].");
  add(op::kAddVelocAbsUr, "velocity and angle", {reg("register holding the amount"), reg("register holding the angle", 1)},
      "As addvelocabs with R[a0], R[a1].");
  add(op::kAddVelocRelUr, "velocity and angle",
      {reg("register holding the amount"), reg("register holding the angle offset", 1)}, "As addvelocrel with R[a0], R[a1].");
  add(op::kBrakeUr, "velocity and angle", {reg("register holding factor x"), reg("register holding factor y", 1)},
      "As brake with R[a0], R[a1].");
  add(op::kTurnUr, "velocity and angle", {reg("register holding the angle")}, "As turn with R[a0].");
  add(op::kSetAngleUr, "velocity and angle", {reg("register holding the angle")}, "As setangle with R[a0].");
  add(op::kSetVelocityXUr, "velocity and angle", {reg("register holding the velocity")}, "As setvelocityx with R[a0].");
  add(op::kSetVelocityYUr, "velocity and angle", {reg("register holding the velocity")}, "As setvelocityy with R[a0].");

  // Position.
  add(op::kKeepMapPosition, "position", {val("x (world pixels)", 300), val("y (world pixels)", 480)},
      "Puts the object at world pixel (a0, a1).");
  add(op::kKeepScrPosition, "position", {val("x (screen pixels)", 320), val("y (screen pixels)", 240)},
      "Puts the object at screen pixel (a0, a1) of the current camera.");
  add(op::kKeepMotPosition, "position", {val("distance (pixels)", 32), val("angle offset from the mother's facing", 0)},
      "Puts the object a0 pixels from its mother in the direction mother's facing + a1 (no mother: nothing).");
  add(op::kKeepMapPositionUr, "position", {reg("register holding x"), reg("register holding y", 1)},
      "As keepmapposition with R[a0], R[a1].");
  add(op::kKeepScrPositionUr, "position", {reg("register holding x"), reg("register holding y", 1)},
      "As keepscrposition with R[a0], R[a1].");
  add(op::kKeepMotPositionUr, "position", {reg("register holding the distance"), reg("register holding the angle offset", 1)},
      "As keepmotposition with R[a0], R[a1].");

  // Facing.
  add(op::kAlignImageAngle, "facing", {}, "facing := the direction of the velocity.");
  add(op::kAlignVelocAngle, "facing", {}, "The velocity keeps its size and turns to the facing.");
  add(op::kAlignMotherAngle, "facing", {}, "facing := the mother's facing.");
  add(op::kAimChara, "facing", {}, "Faces the player.");
  add(op::kAntiChara, "facing", {}, "Faces away from the player.");
  add(op::kAimMother, "facing", {}, "Faces the mother.");
  add(op::kAntiMother, "facing", {}, "Faces away from the mother.");
  add(op::kAimMapPosition, "facing", {val("x (world pixels)", 300), val("y (world pixels)", 480)},
      "Faces world pixel (a0, a1).");
  add(op::kAntiMapPosition, "facing", {val("x (world pixels)", 300), val("y (world pixels)", 480)},
      "Faces away from world pixel (a0, a1).");
  add(op::kAimScrPosition, "facing", {val("x (screen pixels)", 320), val("y (screen pixels)", 240)},
      "Faces screen pixel (a0, a1).");
  add(op::kAntiScrPosition, "facing", {val("x (screen pixels)", 320), val("y (screen pixels)", 240)},
      "Faces away from screen pixel (a0, a1).");

  // Animation and life.
  add(op::kChannel, "animation and life", {val("sprite channel", 1)},
      "Shows channel a0 of the sprite; a different channel restarts the animation, the same one changes nothing.");
  add(op::kChannelUr, "animation and life", {reg("register holding the channel")}, "As channel with R[a0].");
  // Cells after this one still run in the same tick, so a script needs a stop behind it when they
  // should not.
  add(op::kKillSelf, "animation and life", {}, "life := 0: the object is removed after this tick (the run goes on).");

  // Creating objects.
  static const char* const kCats[] = {"SB", "IT", "EA", "EB", "EC", "EF", "MO"};
  // Read in step with kCats: entry c names the category in the text and sets it in the row. A new
  // category has to go into both lists, and the counts 7 and 28 change with it.
  static const ObjectCategory kCatValues[] = {ObjectCategory::SB, ObjectCategory::IT, ObjectCategory::EA,
                                              ObjectCategory::EB, ObjectCategory::EC, ObjectCategory::EF,
                                              ObjectCategory::MO};
  static std::vector<std::string> createTexts;
  createTexts.clear();
  // Room for 4 forms of 7 categories. The texts are all written before the next loop takes views
  // of them at form * 7 + c, so both loops have to keep the same order.
  createTexts.reserve(28);
  for (int form = 0; form < 4; ++form) {
    for (int c = 0; c < 7; ++c) {
      // Forms 0 to 3 are plain, child, plain with registers and child with registers.
      const bool child = form == 1 || form == 3, regs = form >= 2;
      std::string e = std::string("Creates a ") + kCats[c] + " object of type n, d pixels from this object in the "
                      "direction facing + o, facing that way, moving at speed s in the direction facing + v" +
                      (child ? "; this object becomes its mother" : "") + (regs ? "; the five operands are registers" : "") +
                      ". Nothing when the pool is full.";
      createTexts.push_back(std::move(e));
    }
  }
  for (int form = 0; form < 4; ++form) {
    for (int c = 0; c < 7; ++c) {
      const bool regs = form >= 2;
      std::vector<MotionOperand> ops;
      if (regs) {
        // Here the type is an ordinary register operand, since its number is settled when the
        // script runs and not when it is written; the literal form below marks it with the Type
        // kind.
        ops = {reg("register holding d"), reg("register holding o", 1), reg("register holding n", 2),
               reg("register holding s", 3), reg("register holding v", 4)};
      } else {
        ops = {val("d: distance (pixels)", 16), val("o: spawn angle offset from the facing", 0),
               {K::Type, "n: object type of the category", 0}, val("s: speed (1/256 pixel per tick)", 768),
               val("v: angle offset of the velocity from the facing", 0)};
      }
      // Form 3 with category 2 gives code 1032, an EA child made from register operands, with text
      // 3 * 7 + 2 = 23. The step of 10 between forms leaves room for at most ten categories.
      MotionOperation m{1000 + 10 * form + c, "creating objects", std::move(ops),
                        createTexts[static_cast<std::size_t>(form * 7 + c)]};
      m.creates = true;
      m.category = kCatValues[c];
      t.push_back(std::move(m));
    }
  }

  // Combat parameters and sound.
  static const char* const kParams[] = {"attack", "defense", "defeat", "shock", "endurance",
                                        "recovery", "impact", "weight", "sputter"};
  static std::vector<std::string> paramTexts;
  paramTexts.clear();
  // The parameter fields have 16 bits and the registers 32, so a value outside -32768 to 32767
  // does not come back unchanged when it is read again.
  for (const char* p : kParams) paramTexts.push_back(std::string("The object's ") + p + " := R[a0] (16 bits).");
  for (const char* p : kParams) paramTexts.push_back(std::string("R[a0] := the object's ") + p + ".");
  // The position in kParams fixes codes and texts: shock, entry 3, is written by 1103 with text 3
  // and read by 1113 with text 12. Append new names at the end, because one put in the middle
  // shifts the codes of those behind it.
  for (int i = 0; i < 9; ++i)
    add(1100 + i, "combat parameters", {reg("register")}, paramTexts[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 9; ++i)
    add(1110 + i, "combat parameters", {reg("register")}, paramTexts[static_cast<std::size_t>(9 + i)]);
  add(op::kSound, "sound", {{K::Sound, "sound number", 12}, val("loop (0: once)", 0)}, "Plays sound a0, looping when a1 is not 0.");

  // The rows were appended by topic and are put in code order here. Being stable, the sort keeps
  // rows of equal code in the order they were added.
  std::stable_sort(t.begin(), t.end(), [](const MotionOperation& a, const MotionOperation& b) { return a.code < b.code; });
  return t;
}

}  // namespace

// The table is built on the first call, once even when threads race for it, and is not changed
// afterwards, so the span and pointers into it stay valid until static objects are destroyed at
// exit.
std::span<const MotionOperation> motionOperations() {
  static const std::vector<MotionOperation> table = build();
  return table;
}

// Walks the table from the front and returns the first row with this code, or null when no row has
// it, so callers must test the result. The row belongs to the static table and must not be freed.
const MotionOperation* motionOperation(std::int32_t code) {
  for (const MotionOperation& m : motionOperations())
    if (m.code == code) return &m;
  return nullptr;
}

}  // namespace pendulum
