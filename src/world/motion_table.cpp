/*
 * Turns motion scripts from text into instruction cells and label slots, and fills the table that
 * maps a motion number to its compiled script. The definition loader hands the path of a
 * `setmotion` to compileWithin, which checks the budgets, opens the script and passes the reader
 * to compileStatements; compileMotion and compileMotionText reach the same compiler without a
 * budget. Position carries meaning: the first accepted `setmotion` becomes motion 0, and a
 * statement's place in its script, `setcellmax` aside, is its cell number. The budget counters are
 * shared by the scripts of one load, so a costly script affects those after it.
 */
#include "world/motion_table.h"

#include <algorithm>
#include <limits>

#include "platform/dialog.h"
#include "platform/text.h"
#include "util/arith.h"

namespace pendulum {

// Motion::cell returns a reference to this object for an index without a stored cell, so it must
// live as long as callers may hold that reference.
const Instruction Motion::kEmptyCell{};
// MotionTable::motion returns its address for a number below count_ that has no entry in motions_.
// Callers thus get nullptr just for numbers outside the table, and a declared but uncompiled
// motion reads as a script with no cells and with every label at -1.
const Motion MotionTable::kNoCells{};

namespace {

using script::ArgKind;
using script::CommandSpec;

// The reader matches statements against this table and reports the code found here in st.code.
// Three operations have two spellings: `setangletovector`, `setvectortoangle` and
// `setangletomothangle` share the code of the entry just above them, so a compiled cell does not
// tell which word the script used. Every entry takes integers, so the compiler finds the operands
// in st.ints.
constexpr CommandSpec kKeywords[] = {
    {"setcellmax", kDirectiveSetCellMax, ArgKind::Integers},
    {"setcellmaxauto", kDirectiveSetCellMaxAuto, ArgKind::Integers},
    {"flagconstructor", op::kFlagConstructor, ArgKind::Integers},
    {"flagdestructor", op::kFlagDestructor, ArgKind::Integers},
    {"flaghit", op::kFlagHit, ArgKind::Integers},
    {"flagnohit", op::kFlagNoHit, ArgKind::Integers},
    {"flagdamage", op::kFlagDamage, ArgKind::Integers},
    {"flagnodamage", op::kFlagNoDamage, ArgKind::Integers},
    {"flag", op::kFlag, ArgKind::Integers},
    {"stop", op::kStop, ArgKind::Integers},
    {"jumptoflag", op::kJumpToFlag, ArgKind::Integers},
    {"jumpcheckreglow", op::kJumpCheckRegLow, ArgKind::Integers},
    {"jumpcheckregup", op::kJumpCheckRegUp, ArgKind::Integers},
    {"jumpcheckregequal", op::kJumpCheckRegEqual, ArgKind::Integers},
    {"jumptoflagur", op::kJumpToFlagUr, ArgKind::Integers},
    {"jumpcheckreglowur", op::kJumpCheckRegLowUr, ArgKind::Integers},
    {"jumpcheckregupur", op::kJumpCheckRegUpUr, ArgKind::Integers},
    {"jumpcheckregequalur", op::kJumpCheckRegEqualUr, ArgKind::Integers},
    {"changemotion", op::kChangeMotion, ArgKind::Integers},
    {"changemotreglow", op::kChangeMotRegLow, ArgKind::Integers},
    {"changemotregup", op::kChangeMotRegUp, ArgKind::Integers},
    {"changemotregequal", op::kChangeMotRegEqual, ArgKind::Integers},
    {"changemotionur", op::kChangeMotionUr, ArgKind::Integers},
    {"changemotreglowur", op::kChangeMotRegLowUr, ArgKind::Integers},
    {"changemotregupur", op::kChangeMotRegUpUr, ArgKind::Integers},
    {"changemotregequalur", op::kChangeMotRegEqualUr, ArgKind::Integers},
    {"skip", op::kSkip, ArgKind::Integers},
    {"skipcheckreglow", op::kSkipCheckRegLow, ArgKind::Integers},
    {"skipcheckregup", op::kSkipCheckRegUp, ArgKind::Integers},
    {"skipcheckregequal", op::kSkipCheckRegEqual, ArgKind::Integers},
    {"skipcheckburst", op::kSkipCheckBurst, ArgKind::Integers},
    {"skipchecknoneburst", op::kSkipCheckNoneBurst, ArgKind::Integers},
    {"setregister", op::kSetRegister, ArgKind::Integers},
    {"setregisterall", op::kSetRegisterAll, ArgKind::Integers},
    {"divregtoreg", op::kDivRegToReg, ArgKind::Integers},
    {"divregister", op::kDivRegister, ArgKind::Integers},
    {"mltregister", op::kMltRegister, ArgKind::Integers},
    {"addregister", op::kAddRegister, ArgKind::Integers},
    {"addregtoreg", op::kAddRegToReg, ArgKind::Integers},
    {"copyregtoreg", op::kCopyRegToReg, ArgKind::Integers},
    {"subregtoreg", op::kSubRegToReg, ArgKind::Integers},
    {"mltregtoreg", op::kMltRegToReg, ArgKind::Integers},
    {"assigncheckreglow", op::kAssignCheckRegLow, ArgKind::Integers},
    {"assigncheckregup", op::kAssignCheckRegUp, ArgKind::Integers},
    {"assigncheckregequal", op::kAssignCheckRegEqual, ArgKind::Integers},
    {"setregisterrnd", op::kSetRegisterRnd, ArgKind::Integers},
    {"setbuffer", op::kSetBuffer, ArgKind::Integers},
    {"addbuffer", op::kAddBuffer, ArgKind::Integers},
    {"bddbuftobuf", op::kBddBufToBuf, ArgKind::Integers},
    {"subbuftobuf", op::kSubBufToBuf, ArgKind::Integers},
    {"copybuftobuf", op::kCopyBufToBuf, ArgKind::Integers},
    {"copybuftoreg", op::kCopyBufToReg, ArgKind::Integers},
    {"copyregtobuf", op::kCopyRegToBuf, ArgKind::Integers},
    {"getmotherdistance", op::kGetMotherDistance, ArgKind::Integers},
    {"getmotherdirection", op::kGetMotherDirection, ArgKind::Integers},
    {"getmotherangle", op::kGetMotherAngle, ArgKind::Integers},
    {"getmotherrelposition", op::kGetMotherRelPosition, ArgKind::Integers},
    {"getmothermapposition", op::kGetMotherMapPosition, ArgKind::Integers},
    {"getmothermaxlife", op::kGetMotherMaxLife, ArgKind::Integers},
    {"getmothercurlife", op::kGetMotherCurLife, ArgKind::Integers},
    {"getmotherchannel", op::kGetMotherChannel, ArgKind::Integers},
    {"increasemotlife", op::kIncreaseMotLife, ArgKind::Integers},
    {"increasemotlifeur", op::kIncreaseMotLifeUr, ArgKind::Integers},
    {"decreasemotlife", op::kDecreaseMotLife, ArgKind::Integers},
    {"decreasemotlifeur", op::kDecreaseMotLifeUr, ArgKind::Integers},
    {"getcharadistance", op::kGetCharaDistance, ArgKind::Integers},
    {"getcharadirection", op::kGetCharaDirection, ArgKind::Integers},
    {"getcharaangle", op::kGetCharaAngle, ArgKind::Integers},
    {"getchararelposition", op::kGetCharaRelPosition, ArgKind::Integers},
    {"getcharamapposition", op::kGetCharaMapPosition, ArgKind::Integers},
    {"getcharamaxlife", op::kGetCharaMaxLife, ArgKind::Integers},
    {"getcharacurlife", op::kGetCharaCurLife, ArgKind::Integers},
    {"getcharasetid", op::kGetCharaSetId, ArgKind::Integers},
    {"getselfangle", op::kGetSelfAngle, ArgKind::Integers},
    {"getselfmapposition", op::kGetSelfMapPosition, ArgKind::Integers},
    {"getselfscrposition", op::kGetSelfScrPosition, ArgKind::Integers},
    {"getselfmaxlife", op::kGetSelfMaxLife, ArgKind::Integers},
    {"getselfcurlife", op::kGetSelfCurLife, ArgKind::Integers},
    {"getselfchannel", op::kGetSelfChannel, ArgKind::Integers},
    {"getselfvelocity", op::kGetSelfVelocity, ArgKind::Integers},
    {"getcannotmove_l", op::kGetCannotMoveL, ArgKind::Integers},
    {"getcannotmove_r", op::kGetCannotMoveR, ArgKind::Integers},
    {"getcannotmove_u", op::kGetCannotMoveU, ArgKind::Integers},
    {"getcannotmove_d", op::kGetCannotMoveD, ArgKind::Integers},
    {"getonground", op::kGetOnGround, ArgKind::Integers},
    {"getpostarget", op::kGetPosTarget, ArgKind::Integers},
    {"getpostargetur", op::kGetPosTargetUr, ArgKind::Integers},
    {"setvelocity", op::kSetVelocity, ArgKind::Integers},
    {"accell", op::kAccell, ArgKind::Integers},
    {"addvelocabs", op::kAddVelocAbs, ArgKind::Integers},
    {"addvelocrel", op::kAddVelocRel, ArgKind::Integers},
    {"brake", op::kBrake, ArgKind::Integers},
    {"turn", op::kTurn, ArgKind::Integers},
    {"setangle", op::kSetAngle, ArgKind::Integers},
    {"setvelocityx", op::kSetVelocityX, ArgKind::Integers},
    {"setvelocityy", op::kSetVelocityY, ArgKind::Integers},
    {"inversevelocityx", op::kInverseVelocityX, ArgKind::Integers},
    {"inversevelocityy", op::kInverseVelocityY, ArgKind::Integers},
    {"setvelocityur", op::kSetVelocityUr, ArgKind::Integers},
    {"accellur", op::kAccellUr, ArgKind::Integers},
    {"addvelocabsur", op::kAddVelocAbsUr, ArgKind::Integers},
    {"addvelocrelur", op::kAddVelocRelUr, ArgKind::Integers},
    {"brakeur", op::kBrakeUr, ArgKind::Integers},
    {"turnur", op::kTurnUr, ArgKind::Integers},
    {"setangleur", op::kSetAngleUr, ArgKind::Integers},
    {"setvelocityxur", op::kSetVelocityXUr, ArgKind::Integers},
    {"setvelocityyur", op::kSetVelocityYUr, ArgKind::Integers},
    {"keepmapposition", op::kKeepMapPosition, ArgKind::Integers},
    {"keepscrposition", op::kKeepScrPosition, ArgKind::Integers},
    {"keepmotposition", op::kKeepMotPosition, ArgKind::Integers},
    {"keepmappositionur", op::kKeepMapPositionUr, ArgKind::Integers},
    {"keepscrpositionur", op::kKeepScrPositionUr, ArgKind::Integers},
    {"keepmotpositionur", op::kKeepMotPositionUr, ArgKind::Integers},
    {"alignimageangle", op::kAlignImageAngle, ArgKind::Integers},
    {"setangletovector", op::kAlignImageAngle, ArgKind::Integers},
    {"alignvelocangle", op::kAlignVelocAngle, ArgKind::Integers},
    {"setvectortoangle", op::kAlignVelocAngle, ArgKind::Integers},
    {"alignmotherangle", op::kAlignMotherAngle, ArgKind::Integers},
    {"setangletomothangle", op::kAlignMotherAngle, ArgKind::Integers},
    {"aimchara", op::kAimChara, ArgKind::Integers},
    {"antichara", op::kAntiChara, ArgKind::Integers},
    {"aimmother", op::kAimMother, ArgKind::Integers},
    {"antimother", op::kAntiMother, ArgKind::Integers},
    {"aimmapposition", op::kAimMapPosition, ArgKind::Integers},
    {"antimapposition", op::kAntiMapPosition, ArgKind::Integers},
    {"aimscrposition", op::kAimScrPosition, ArgKind::Integers},
    {"antiscrposition", op::kAntiScrPosition, ArgKind::Integers},
    {"channel", op::kChannel, ArgKind::Integers},
    {"channelur", op::kChannelUr, ArgKind::Integers},
    {"killself", op::kKillSelf, ArgKind::Integers},
    {"createsb", op::kCreateSb, ArgKind::Integers},
    {"createit", op::kCreateIt, ArgKind::Integers},
    {"createea", op::kCreateEa, ArgKind::Integers},
    {"createeb", op::kCreateEb, ArgKind::Integers},
    {"createec", op::kCreateEc, ArgKind::Integers},
    {"createef", op::kCreateEf, ArgKind::Integers},
    {"createmo", op::kCreateMo, ArgKind::Integers},
    {"generatesb", op::kGenerateSb, ArgKind::Integers},
    {"generateit", op::kGenerateIt, ArgKind::Integers},
    {"generateea", op::kGenerateEa, ArgKind::Integers},
    {"generateeb", op::kGenerateEb, ArgKind::Integers},
    {"generateec", op::kGenerateEc, ArgKind::Integers},
    {"generateef", op::kGenerateEf, ArgKind::Integers},
    {"generatemo", op::kGenerateMo, ArgKind::Integers},
    {"createsbur", op::kCreateSbUr, ArgKind::Integers},
    {"createitur", op::kCreateItUr, ArgKind::Integers},
    {"createeaur", op::kCreateEaUr, ArgKind::Integers},
    {"createebur", op::kCreateEbUr, ArgKind::Integers},
    {"createecur", op::kCreateEcUr, ArgKind::Integers},
    {"createefur", op::kCreateEfUr, ArgKind::Integers},
    {"createmour", op::kCreateMoUr, ArgKind::Integers},
    {"generatesbur", op::kGenerateSbUr, ArgKind::Integers},
    {"generateitur", op::kGenerateItUr, ArgKind::Integers},
    {"generateeaur", op::kGenerateEaUr, ArgKind::Integers},
    {"generateebur", op::kGenerateEbUr, ArgKind::Integers},
    {"generateecur", op::kGenerateEcUr, ArgKind::Integers},
    {"generateefur", op::kGenerateEfUr, ArgKind::Integers},
    {"generatemour", op::kGenerateMoUr, ArgKind::Integers},
    {"setattack", op::kSetAttack, ArgKind::Integers},
    {"setdefense", op::kSetDefense, ArgKind::Integers},
    {"setdefeat", op::kSetDefeat, ArgKind::Integers},
    {"setshock", op::kSetShock, ArgKind::Integers},
    {"setendurance", op::kSetEndurance, ArgKind::Integers},
    {"setrecovery", op::kSetRecovery, ArgKind::Integers},
    {"setimpact", op::kSetImpact, ArgKind::Integers},
    {"setweight", op::kSetWeight, ArgKind::Integers},
    {"setsputter", op::kSetSputter, ArgKind::Integers},
    {"getattack", op::kGetAttack, ArgKind::Integers},
    {"getdefense", op::kGetDefense, ArgKind::Integers},
    {"getdefeat", op::kGetDefeat, ArgKind::Integers},
    {"getshock", op::kGetShock, ArgKind::Integers},
    {"getendurance", op::kGetEndurance, ArgKind::Integers},
    {"getrecovery", op::kGetRecovery, ArgKind::Integers},
    {"getimpact", op::kGetImpact, ArgKind::Integers},
    {"getweight", op::kGetWeight, ArgKind::Integers},
    {"getsputter", op::kGetSputter, ArgKind::Integers},
    {"sound", op::kSound, ArgKind::Integers},
};
// Adding or removing a keyword has to change this number too, or the build stops.
static_assert(std::size(kKeywords) == 177);

// Lines whose very first character is "#" (an indented "#" does not count).
std::int32_t countStatementLines(std::u16string_view text) {
  // The result sizes the cell array for `setcellmaxauto`. It looks at line starts alone, so a "#"
  // line counts whether or not its keyword is known. For example "#flag 0", " #stop", "#stop" on
  // three lines gives 2, because the middle one is indented.
  std::int32_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Either line-end character will do, so CR LF, lone LF and lone CR texts count alike; in a CR
    // LF pair the LF is what precedes the "#".
    const bool lineStart = i == 0 || text[i - 1] == u'\r' || text[i - 1] == u'\n';
    if (lineStart && text[i] == u'#') ++n;
  }
  return n;
}

// Swallows the dialogs of a statement that is read only to find out that it exists.
class UnshownDialogs : public DialogSink {
 public:
  void show(const Dialog&) override {}
};

// The next "#" statement; with `unread`, a bad keyword or ':' in it is not reported, because the
// statement is not compiled at all.
bool nextStatement(script::CommandFileReader& reader, script::Statement& st, bool unread) {
  // In the unread case the reader still advances and its result still matters: true means one
  // statement too many, false means the script filled its cells exactly.
  if (!unread) return reader.next(st);
  UnshownDialogs unshown;
  DialogSink& shown = dialogs();
  setDialogSink(&unshown);
  const bool more = reader.next(st);
  // The previous sink must be back before this function returns, since `unshown` is a local object
  // and the sink pointer would otherwise outlive it.
  setDialogSink(&shown);
  return more;
}

// Compiles the reader's statements into `motion`, storing at most `maxCells` cells; false (the
// motion left partly compiled) when the script needs more.
bool compileStatements(Motion& motion, script::CommandFileReader& reader,
                       std::uint64_t maxCells = std::numeric_limits<std::uint64_t>::max()) {
  // Set before any statement is read, so the motion knows its script even when no cell gets
  // compiled.
  motion.path = reader.path();
  // Counted over the whole text up front, so the result does not depend on where in the script
  // `setcellmaxauto` stands.
  const std::int32_t autoCount = countStatementLines(reader.text());
  const auto overflow = [&] {
    // The message says that the maximum number of commands was exceeded. The path is CP932 and is
    // converted to match the UTF-8 literal it is joined to.
    showError(text::cp932ToUtf8(reader.path()) + "  最大命令数を超えました", "Motion");
  };

  // The number of the next cell. It only grows: neither directive sets it back, so cells written
  // before a later `setcellmax` are dropped and their numbers read as empty, while compiling goes
  // on at e.
  std::int32_t e = 0;
  script::Statement st;
  // A full cell array ends the file at the next statement, whatever that statement is.
  while (nextStatement(reader, st, e == motion.capacity && e != 0)) {
    // With `setcellmax 2` and three more statements, the first two take cells 0 and 1 and the
    // third arrives with e at 2 and ends the script here. The test on e != 0 lets the first
    // statement of a script through while the capacity is still 0, since that statement is
    // normally the one declaring it.
    if (e == motion.capacity && e != 0) {
      overflow();
      // True although the script was cut short: the cells compiled so far stay in use. False is
      // kept for the budget, where the caller throws the motion away.
      return true;
    }
    const bool command = st.kind == script::Statement::Kind::Command;
    if (command && st.code == kDirectiveSetCellMax) {
      // Cells are stored as they are written, so the declared count allocates nothing here.
      motion.capacity = st.ints[0];
      // Labels are not reset along with the cells, so a slot set by an earlier `flag` keeps its
      // cell number.
      motion.cells.clear();
      motion.lines.clear();
      continue;
    }
    // There is no `continue` here, unlike for `setcellmax`: this directive takes a cell itself.
    // That agrees with autoCount, which includes the directive's own line. "#setcellmaxauto",
    // "#flag 0", "#stop" gives a capacity of 3 and uses cells 0, 1 and 2.
    if (command && st.code == kDirectiveSetCellMaxAuto) {
      motion.capacity = autoCount;
      motion.cells.clear();
      motion.lines.clear();
    }
    // Every other "#" statement takes cell e. A statement with no cell to take (no `setcellmax`
    // yet, or a count smaller than the cells already used) ends the file like an overflow.
    if (e >= motion.capacity) {
      overflow();
      return true;
    }
    // Starts with code 0 and zero operands. A statement that is not a command leaves it so and
    // still uses up a cell number, which keeps the numbers of later cells in step with the script.
    Instruction cell;
    if (command) {
      switch (st.code) {
        case kDirectiveSetCellMaxAuto:
          break;  // a do-nothing cell
        case op::kFlagConstructor:
        case op::kFlagDestructor:
        case op::kFlagHit:
        case op::kFlagNoHit:
        case op::kFlagDamage:
        case op::kFlagNoDamage:
          // The six block codes 1-6 and the slots 16-21 run in the same order, so one offset
          // serves all: `flaghit` has code 3 and lands in 16 + 3 - 1 = 18, kLabelHit. Renumbering
          // either enum breaks this. The slot holds the number of the marker cell itself, and a
          // repeated block overwrites the earlier one.
          motion.labels[static_cast<std::size_t>(kLabelConstructor + st.code - op::kFlagConstructor)] = arith::trunc16(e);
          cell.code = st.code;
          break;
        case op::kFlag:
          // Numbers outside the label table name no slot; the marker cell still takes its place.
          if (st.ints[0] >= 0 && st.ints[0] < kLabelCount)
            motion.labels[static_cast<std::size_t>(st.ints[0])] = arith::trunc16(e);
          // The label number is not copied into the cell; after compiling, it survives just as the
          // index of the slot.
          cell.code = op::kFlag;
          break;
        default:
          cell.code = st.code;
          // Copies twelve values whatever the operation takes, so st.ints must hold at least that
          // many.
          std::copy_n(st.ints.begin(), cell.args.size(), cell.args.begin());
          break;
      }
    }
    // Do-nothing cells are not stored, because Motion::cell already reads a missing cell as empty.
    // If a real cell follows, the resize below fills the gap with empty ones.
    if (cell.code != 0) {
      // The cost is e + 1, not one cell, because storing cell e makes the array that long, gaps
      // included. With maxCells at 2, cells 0 and 1 fit and a command at e = 2 needs 3, so it is
      // refused. The sum is done in 64 bits so that it cannot overflow.
      if (static_cast<std::uint64_t>(e) + 1 > maxCells) return false;
      if (motion.cells.size() <= static_cast<std::size_t>(e)) motion.cells.resize(static_cast<std::size_t>(e) + 1);
      motion.cells[static_cast<std::size_t>(e)] = cell;
    }
    // Recorded for empty cells as well, so `lines` can be longer than `cells`.
    if (motion.lines.size() <= static_cast<std::size_t>(e)) motion.lines.resize(static_cast<std::size_t>(e) + 1);
    motion.lines[static_cast<std::size_t>(e)] = st.line;
    ++e;
  }
  return true;
}

}  // namespace

std::span<const script::CommandSpec> motionKeywords() { return kKeywords; }

// Nothing clears `motion` first, so pass a fresh one: old labels, cells and capacity would carry
// over into the new script. If the file cannot be opened, `motion` stays as it was.
void compileMotion(Motion& motion, std::string_view path) {
  script::CommandFileReader reader(kKeywords, script::ReaderVariant::motionScript());
  if (!reader.open(path)) return;
  compileStatements(motion, reader);
}

namespace {
// Compiles one script of the definition file within what is left of the table's budgets; a script
// beyond them is refused like a file that cannot be opened and compiles nothing.
void compileWithin(Motion& motion, std::string_view path, const MotionBudget& limit, MotionBudget& used) {
  // Resets the whole motion, including path and lines, so that a script stopped halfway leaves no
  // partial program behind. The message says that the file could not be opened.
  const auto refuse = [&] {
    motion = Motion{};
    showError(text::cp932ToUtf8(path) + "を開けませんでした。", "エラー");
  };
  // Tested before opening, so once a budget is spent the remaining scripts cost no file access. It
  // also guarantees used.cells < limit.cells, without which the unsigned subtraction further down
  // would wrap to a huge allowance.
  if (used.cells >= limit.cells || used.textBytes >= limit.textBytes) return refuse();
  script::CommandFileReader reader(kKeywords, script::ReaderVariant::motionScript());
  if (!reader.open(path)) return;
  // The reader's text is UTF-16, two bytes per unit: 1000 units add 2000 bytes. The amount stays
  // charged even if the script is then refused, so one oversized script uses up the text budget
  // for those after it.
  used.textBytes += reader.text().size() * 2;
  // A script that fills the budget exactly is still compiled; the next one is then refused by the
  // >= test above.
  if (used.textBytes > limit.textBytes) return refuse();
  if (!compileStatements(motion, reader, limit.cells - used.cells)) {
    used.cells = limit.cells;  // spent: the scripts after it are refused without being read
    return refuse();
  }
  // Charges the stored cells, not the declared capacity, so a large `setcellmax` with few commands
  // costs little.
  used.cells += motion.cells.size();
}
}  // namespace

// Works without a budget and without touching a file; `path` ends up in motion.path and in
// messages. As with compileMotion, `motion` should be fresh.
void compileMotionText(Motion& motion, std::string_view path, std::u16string text) {
  script::CommandFileReader reader(kKeywords, script::ReaderVariant::motionScript());
  reader.openText(path, std::move(text));
  compileStatements(motion, reader);
}

// The count follows from the vector, so each motion given is reachable by its index and none reads
// as declared but uncompiled. Pointers obtained earlier from motion() are no longer valid.
void MotionTable::assign(std::vector<Motion> motions) {
  motions_ = std::move(motions);
  count_ = static_cast<std::int32_t>(motions_.size());
}

namespace {
// These codes belong to the definition file's own keyword table and have nothing to do with the
// operation codes 1 and 2 of motion scripts.
enum { kSetMotionMax = 1, kSetMotion = 2 };
constexpr CommandSpec kDefinitionKeywords[] = {
    {"setmotionmax", kSetMotionMax, ArgKind::Integers},
    {"setmotion", kSetMotion, ArgKind::String},
};
}  // namespace

std::span<const script::CommandSpec> motionDefinitionKeywords() { return kDefinitionKeywords; }

// Pointers from motion() do not survive a call, as the old motions are destroyed first. With no
// `setmotionmax` in the file, the count stays 0 and each `setmotion` is reported as one too many.
void MotionTable::loadMotionDefinitions(std::string_view path) {
  count_ = 0;
  motions_.clear();
  // clear() keeps the vector's capacity; this asks for that memory back before the new scripts are
  // compiled.
  motions_.shrink_to_fit();

  script::CommandFileReader reader(kDefinitionKeywords);
  reader.open(path);
  MotionBudget used{0, 0};
  // The motion number of the next `setmotion`. A second `setmotionmax` drops the compiled motions
  // but leaves this running: after three scripts, the next one still becomes motion 3, and 0 to 2
  // read as empty.
  std::int32_t index = 0;
  script::Statement st;
  while (reader.next(st)) {
    if (st.kind != script::Statement::Kind::Command) continue;
    if (st.code == kSetMotionMax) {
      // Motions are stored as they are compiled; declared ones not yet compiled read as empty.
      count_ = st.ints[0];
      motions_.clear();
      // The dropped motions hold no cells any more, so the budgets start afresh with them.
      used = MotionBudget{0, 0};
      continue;
    }
    // Also true for a declared count of 0 or less. Reading goes on, so each surplus `setmotion`
    // gets its own report and a later `setmotionmax` can still raise the limit.
    if (index >= count_) {
      reader.reportCountExceeded(st);
      continue;
    }
    // The resize may move the vector's elements, so the reference for compileWithin is taken after
    // it.
    if (motions_.size() <= static_cast<std::size_t>(index)) motions_.resize(static_cast<std::size_t>(index) + 1);
    compileWithin(motions_[static_cast<std::size_t>(index)], st.text, budget_, used);
    // Advances even when the script was refused or could not be opened. Its number then holds an
    // empty motion and the scripts after it keep theirs, which other scripts rely on when they
    // name a motion by number.
    ++index;
  }
}

}  // namespace pendulum
