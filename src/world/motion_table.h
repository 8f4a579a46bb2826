#pragma once
// Motion scripts: the register-machine programs that drive objects, one per motion number.
// "Motion\DefineMotion.txt" names the script file of each motion; every script is compiled at
// start-up into instruction cells and a label table, and the table stays for the whole run.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/command_file_reader.h"

namespace pendulum {

inline constexpr std::string_view kMotionDefinitionPath = "Motion\\DefineMotion.txt";

// Label slots: 0-15 are the user labels of `flag`, 16-21 the special blocks.
enum MotionLabel : int {
  kLabelConstructor = 16,
  kLabelDestructor = 17,
  kLabelHit = 18,
  kLabelNoHit = 19,
  kLabelDamage = 20,
  kLabelNoDamage = 21,
  kLabelCount = 22,
};

// One instruction cell: the operation code and the first twelve values of the statement's list.
struct Instruction {
  std::int32_t code = 0;
  std::array<std::int32_t, 12> args{};
};

// One compiled script. `capacity` is the number of cells the script declared; only the cells the
// compiler wrote are stored, the rest read as empty (do-nothing) cells. A huge `setcellmax`
// therefore costs no memory.
struct Motion {
  std::int32_t capacity = 0;
  std::vector<Instruction> cells;  // cells.size() <= capacity
  std::array<std::int16_t, kLabelCount> labels = filledLabels();
  // Where each cell came from, for tools that show a run step by step: the script's data path and
  // the text line of the statement behind each cell (index = cell number; 0 past the end).
  std::string path;
  std::vector<std::uint32_t> lines;
  std::uint32_t line(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < lines.size() ? lines[static_cast<std::size_t>(index)] : 0;
  }

  // The cell at `index`; an empty cell for every index that holds no written cell.
  const Instruction& cell(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < cells.size() ? cells[static_cast<std::size_t>(index)]
                                                                        : kEmptyCell;
  }
  // The cell number of a label slot, -1 when it is undefined or the slot does not exist.
  std::int16_t label(std::int32_t slot) const {
    return slot >= 0 && slot < kLabelCount ? labels[static_cast<std::size_t>(slot)] : std::int16_t(-1);
  }

  static const Instruction kEmptyCell;

 private:
  static constexpr std::array<std::int16_t, kLabelCount> filledLabels() {
    std::array<std::int16_t, kLabelCount> l{};
    l.fill(-1);
    return l;
  }
};

// Operation codes of the script keywords; the interpreter dispatches on them.
namespace op {
enum : std::int32_t {
  kFlagConstructor = 1, kFlagDestructor = 2, kFlagHit = 3, kFlagNoHit = 4, kFlagDamage = 5, kFlagNoDamage = 6,
  kFlag = 9,
  kStop = 10,
  kJumpToCell = 101,
  kJumpToFlag = 102, kJumpCheckRegLow = 103, kJumpCheckRegUp = 104, kJumpCheckRegEqual = 105,
  kChangeMotion = 106, kChangeMotRegLow = 107, kChangeMotRegUp = 108, kChangeMotRegEqual = 109,
  kSkip = 110, kSkipCheckRegLow = 111, kSkipCheckRegUp = 112, kSkipCheckRegEqual = 113,
  kSkipCheckBurst = 114, kSkipCheckNoneBurst = 115,
  kJumpToFlagUr = 152, kJumpCheckRegLowUr = 153, kJumpCheckRegUpUr = 154, kJumpCheckRegEqualUr = 155,
  kChangeMotionUr = 156, kChangeMotRegLowUr = 157, kChangeMotRegUpUr = 158, kChangeMotRegEqualUr = 159,
  kSetRegister = 200, kSetRegisterAll = 201, kDivRegToReg = 202, kDivRegister = 203, kMltRegister = 204,
  kAddRegister = 205, kAddRegToReg = 206, kCopyRegToReg = 207, kSubRegToReg = 208, kMltRegToReg = 209,
  kAssignCheckRegLow = 210, kAssignCheckRegUp = 211, kAssignCheckRegEqual = 212,
  kSetBuffer = 220, kAddBuffer = 221, kBddBufToBuf = 222, kSubBufToBuf = 223, kCopyBufToBuf = 224,
  kCopyBufToReg = 225, kCopyRegToBuf = 226,
  kSetRegisterRnd = 230,
  kGetMotherDistance = 300, kGetMotherDirection = 301, kGetMotherAngle = 302, kGetMotherRelPosition = 303,
  kGetMotherMapPosition = 304, kGetMotherMaxLife = 305, kGetMotherCurLife = 306, kGetMotherChannel = 307,
  kIncreaseMotLife = 350, kIncreaseMotLifeUr = 351, kDecreaseMotLife = 352, kDecreaseMotLifeUr = 353,
  kGetCharaDistance = 400, kGetCharaDirection = 401, kGetCharaAngle = 402, kGetCharaRelPosition = 403,
  kGetCharaMapPosition = 404, kGetCharaMaxLife = 405, kGetCharaCurLife = 406, kGetCharaSetId = 409,
  kGetSelfAngle = 500, kGetSelfMapPosition = 501, kGetSelfScrPosition = 502, kGetSelfMaxLife = 503,
  kGetSelfCurLife = 504, kGetSelfChannel = 505, kGetSelfVelocity = 506,
  kGetCannotMoveL = 550, kGetCannotMoveR = 551, kGetCannotMoveU = 552, kGetCannotMoveD = 553, kGetOnGround = 554,
  kGetPosTarget = 600, kGetPosTargetUr = 601,
  kSetVelocity = 700, kAccell = 701, kAddVelocAbs = 702, kAddVelocRel = 703, kBrake = 704, kTurn = 705,
  kSetAngle = 706, kSetVelocityX = 707, kSetVelocityY = 708,
  kInverseVelocityX = 720, kInverseVelocityY = 721,
  kSetVelocityUr = 750, kAccellUr = 751, kAddVelocAbsUr = 752, kAddVelocRelUr = 753, kBrakeUr = 754,
  kTurnUr = 755, kSetAngleUr = 756, kSetVelocityXUr = 757, kSetVelocityYUr = 758,
  kKeepMapPosition = 800, kKeepScrPosition = 801, kKeepMotPosition = 802,
  kKeepMapPositionUr = 850, kKeepScrPositionUr = 851, kKeepMotPositionUr = 852,
  kAlignImageAngle = 900, kAlignVelocAngle = 901, kAlignMotherAngle = 902, kAimChara = 903, kAntiChara = 904,
  kAimMother = 905, kAntiMother = 906, kAimMapPosition = 907, kAntiMapPosition = 908, kAimScrPosition = 909,
  kAntiScrPosition = 910,
  kChannel = 950, kChannelUr = 951, kKillSelf = 999,
  // Creation: the last digit names the category (SB IT EA EB EC EF MO), the tens say create,
  // generate (a child), and their forms with the values in registers.
  kCreateSb = 1000, kCreateIt = 1001, kCreateEa = 1002, kCreateEb = 1003, kCreateEc = 1004, kCreateEf = 1005,
  kCreateMo = 1006,
  kGenerateSb = 1010, kGenerateIt = 1011, kGenerateEa = 1012, kGenerateEb = 1013, kGenerateEc = 1014,
  kGenerateEf = 1015, kGenerateMo = 1016,
  kCreateSbUr = 1020, kCreateItUr = 1021, kCreateEaUr = 1022, kCreateEbUr = 1023, kCreateEcUr = 1024,
  kCreateEfUr = 1025, kCreateMoUr = 1026,
  kGenerateSbUr = 1030, kGenerateItUr = 1031, kGenerateEaUr = 1032, kGenerateEbUr = 1033, kGenerateEcUr = 1034,
  kGenerateEfUr = 1035, kGenerateMoUr = 1036,
  // Combat parameters, in the order attack, defense, defeat, shock, endurance, recovery, impact,
  // weight, sputter: set from a register, and read into one.
  kSetAttack = 1100, kSetDefense = 1101, kSetDefeat = 1102, kSetShock = 1103, kSetEndurance = 1104,
  kSetRecovery = 1105, kSetImpact = 1106, kSetWeight = 1107, kSetSputter = 1108,
  kGetAttack = 1110, kGetDefense = 1111, kGetDefeat = 1112, kGetShock = 1113, kGetEndurance = 1114,
  kGetRecovery = 1115, kGetImpact = 1116, kGetWeight = 1117, kGetSputter = 1118,
  kSound = 2000,
};
}  // namespace op

// The keywords of motion scripts with their operation codes. `setcellmax` and `setcellmaxauto`
// are directives with codes of their own that no cell ever holds.
inline constexpr std::int32_t kDirectiveSetCellMax = -2;
inline constexpr std::int32_t kDirectiveSetCellMaxAuto = -3;
std::span<const script::CommandSpec> motionKeywords();
// The keywords of the motion definition file.
std::span<const script::CommandSpec> motionDefinitionKeywords();

// Compiles one script file (a CP932 data path) into `motion`, reporting bad statements.
void compileMotion(Motion& motion, std::string_view path);

// The same from text already in memory (UTF-16), reported under `path`.
void compileMotionText(Motion& motion, std::string_view path, std::u16string text);

// What the motion table may take at start-up, far beyond any game: cells of all scripts together
// (52 bytes each, about 100 MiB) and script text read (as UTF-16). A definition file that names
// a large script thousands of times is refused script by script once they are spent.
struct MotionBudget {
  std::uint64_t cells = std::uint64_t{1} << 21;
  std::uint64_t textBytes = std::uint64_t{128} << 20;
};

class MotionTable {
 public:
  // Releases the table, then reads the definition file and compiles every script it names.
  void loadMotionDefinitions(std::string_view path = kMotionDefinitionPath);

  // The number of motions `setmotionmax` declared (may be 0 or negative: no motions).
  std::int32_t count() const { return count_; }
  // Motion n, or nullptr when n is not a motion number of the table. Motions that were declared
  // but never compiled come back empty (capacity 0).
  const Motion* motion(std::int32_t n) const {
    if (n < 0 || n >= count_) return nullptr;
    return static_cast<std::size_t>(n) < motions_.size() ? &motions_[static_cast<std::size_t>(n)] : &kNoCells;
  }

  // For tests and tools: a table holding the given motions.
  void assign(std::vector<Motion> motions);
  // For tests: budgets smaller than the default ones.
  void setBudget(MotionBudget budget) { budget_ = budget; }

 private:
  static const Motion kNoCells;
  std::int32_t count_ = 0;
  std::vector<Motion> motions_;  // the compiled ones, motion number = index; size() <= count_
  MotionBudget budget_;
};


}  // namespace pendulum
