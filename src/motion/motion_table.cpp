/*
 * Compiles motion scripts into arrays of instruction cells and holds the table of compiled
 * motions. loadMotionDefinitions reads a definition file and calls compileMotion for the script a
 * setmotion statement names; compileMotionText does the same work on text already in memory, and
 * both go through compileStatements. That function walks the statements with one running cell
 * index, turning commands into cells and flags into label entries. Declared sizes are kept as
 * numbers apart from the vectors, which grow as content arrives. The installed table is reached
 * through motionTable, which falls back to an empty one.
 */
#include "motion/motion_table.h"

#include <algorithm>
#include <atomic>

#include "platform/dialog.h"
#include "platform/text.h"
#include "util/arith.h"

namespace pendulum {

const Instruction Motion::kEmptyCell{};
const Motion MotionTable::kNoCells{};

namespace {

using script::ArgKind;
using script::CommandSpec;

// Maps script keywords to instruction codes. Some codes have two spellings: alignimageangle and
// setangletovector both give 900. The ur names lie at no fixed distance from their plain forms
// (102 and 152, 950 and 951, 1000 and 1020). The two directives and the seven flag keywords have
// their own handling in compileStatements; the rest are stored with their arguments.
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
    {"jumptoflag", 102, ArgKind::Integers},
    {"jumpcheckreglow", 103, ArgKind::Integers},
    {"jumpcheckregup", 104, ArgKind::Integers},
    {"jumpcheckregequal", 105, ArgKind::Integers},
    {"jumptoflagur", 152, ArgKind::Integers},
    {"jumpcheckreglowur", 153, ArgKind::Integers},
    {"jumpcheckregupur", 154, ArgKind::Integers},
    {"jumpcheckregequalur", 155, ArgKind::Integers},
    {"changemotion", 106, ArgKind::Integers},
    {"changemotreglow", 107, ArgKind::Integers},
    {"changemotregup", 108, ArgKind::Integers},
    {"changemotregequal", 109, ArgKind::Integers},
    {"changemotionur", 156, ArgKind::Integers},
    {"changemotreglowur", 157, ArgKind::Integers},
    {"changemotregupur", 158, ArgKind::Integers},
    {"changemotregequalur", 159, ArgKind::Integers},
    {"skip", 110, ArgKind::Integers},
    {"skipcheckreglow", 111, ArgKind::Integers},
    {"skipcheckregup", 112, ArgKind::Integers},
    {"skipcheckregequal", 113, ArgKind::Integers},
    {"skipcheckburst", 114, ArgKind::Integers},
    {"skipchecknoneburst", 115, ArgKind::Integers},
    {"setregister", 200, ArgKind::Integers},
    {"setregisterall", 201, ArgKind::Integers},
    {"divregtoreg", 202, ArgKind::Integers},
    {"divregister", 203, ArgKind::Integers},
    {"mltregister", 204, ArgKind::Integers},
    {"addregister", 205, ArgKind::Integers},
    {"addregtoreg", 206, ArgKind::Integers},
    {"copyregtoreg", 207, ArgKind::Integers},
    {"subregtoreg", 208, ArgKind::Integers},
    {"mltregtoreg", 209, ArgKind::Integers},
    {"assigncheckreglow", 210, ArgKind::Integers},
    {"assigncheckregup", 211, ArgKind::Integers},
    {"assigncheckregequal", 212, ArgKind::Integers},
    {"setregisterrnd", 230, ArgKind::Integers},
    {"setbuffer", 220, ArgKind::Integers},
    {"addbuffer", 221, ArgKind::Integers},
    {"bddbuftobuf", 222, ArgKind::Integers},
    {"subbuftobuf", 223, ArgKind::Integers},
    {"copybuftobuf", 224, ArgKind::Integers},
    {"copybuftoreg", 225, ArgKind::Integers},
    {"copyregtobuf", 226, ArgKind::Integers},
    {"getmotherdistance", 300, ArgKind::Integers},
    {"getmotherdirection", 301, ArgKind::Integers},
    {"getmotherangle", 302, ArgKind::Integers},
    {"getmotherrelposition", 303, ArgKind::Integers},
    {"getmothermapposition", 304, ArgKind::Integers},
    {"getmothermaxlife", 305, ArgKind::Integers},
    {"getmothercurlife", 306, ArgKind::Integers},
    {"getmotherchannel", 307, ArgKind::Integers},
    {"increasemotlife", 350, ArgKind::Integers},
    {"increasemotlifeur", 351, ArgKind::Integers},
    {"decreasemotlife", 352, ArgKind::Integers},
    {"decreasemotlifeur", 353, ArgKind::Integers},
    {"getcharadistance", 400, ArgKind::Integers},
    {"getcharadirection", 401, ArgKind::Integers},
    {"getcharaangle", 402, ArgKind::Integers},
    {"getchararelposition", 403, ArgKind::Integers},
    {"getcharamapposition", 404, ArgKind::Integers},
    {"getcharamaxlife", 405, ArgKind::Integers},
    {"getcharacurlife", 406, ArgKind::Integers},
    {"getcharasetid", 409, ArgKind::Integers},
    {"getselfangle", 500, ArgKind::Integers},
    {"getselfmapposition", 501, ArgKind::Integers},
    {"getselfscrposition", 502, ArgKind::Integers},
    {"getselfmaxlife", 503, ArgKind::Integers},
    {"getselfcurlife", 504, ArgKind::Integers},
    {"getselfchannel", 505, ArgKind::Integers},
    {"getselfvelocity", 506, ArgKind::Integers},
    {"getcannotmove_l", 550, ArgKind::Integers},
    {"getcannotmove_r", 551, ArgKind::Integers},
    {"getcannotmove_u", 552, ArgKind::Integers},
    {"getcannotmove_d", 553, ArgKind::Integers},
    {"getonground", 554, ArgKind::Integers},
    {"getpostarget", 600, ArgKind::Integers},
    {"getpostargetur", 601, ArgKind::Integers},
    {"setvelocity", 700, ArgKind::Integers},
    {"accell", 701, ArgKind::Integers},
    {"addvelocabs", 702, ArgKind::Integers},
    {"addvelocrel", 703, ArgKind::Integers},
    {"brake", 704, ArgKind::Integers},
    {"turn", 705, ArgKind::Integers},
    {"setangle", 706, ArgKind::Integers},
    {"setvelocityx", 707, ArgKind::Integers},
    {"setvelocityy", 708, ArgKind::Integers},
    {"inversevelocityx", 720, ArgKind::Integers},
    {"inversevelocityy", 721, ArgKind::Integers},
    {"setvelocityur", 750, ArgKind::Integers},
    {"accellur", 751, ArgKind::Integers},
    {"addvelocabsur", 752, ArgKind::Integers},
    {"addvelocrelur", 753, ArgKind::Integers},
    {"brakeur", 754, ArgKind::Integers},
    {"turnur", 755, ArgKind::Integers},
    {"setangleur", 756, ArgKind::Integers},
    {"setvelocityxur", 757, ArgKind::Integers},
    {"setvelocityyur", 758, ArgKind::Integers},
    {"keepmapposition", 800, ArgKind::Integers},
    {"keepscrposition", 801, ArgKind::Integers},
    {"keepmotposition", 802, ArgKind::Integers},
    {"keepmappositionur", 850, ArgKind::Integers},
    {"keepscrpositionur", 851, ArgKind::Integers},
    {"keepmotpositionur", 852, ArgKind::Integers},
    {"alignimageangle", 900, ArgKind::Integers},
    {"setangletovector", 900, ArgKind::Integers},
    {"alignvelocangle", 901, ArgKind::Integers},
    {"setvectortoangle", 901, ArgKind::Integers},
    {"alignmotherangle", 902, ArgKind::Integers},
    {"setangletomothangle", 902, ArgKind::Integers},
    {"aimchara", 903, ArgKind::Integers},
    {"antichara", 904, ArgKind::Integers},
    {"aimmother", 905, ArgKind::Integers},
    {"antimother", 906, ArgKind::Integers},
    {"aimmapposition", 907, ArgKind::Integers},
    {"antimapposition", 908, ArgKind::Integers},
    {"aimscrposition", 909, ArgKind::Integers},
    {"antiscrposition", 910, ArgKind::Integers},
    {"channel", 950, ArgKind::Integers},
    {"channelur", 951, ArgKind::Integers},
    {"killself", 999, ArgKind::Integers},
    {"createsb", 1000, ArgKind::Integers},
    {"createit", 1001, ArgKind::Integers},
    {"createea", 1002, ArgKind::Integers},
    {"createeb", 1003, ArgKind::Integers},
    {"createec", 1004, ArgKind::Integers},
    {"createef", 1005, ArgKind::Integers},
    {"createmo", 1006, ArgKind::Integers},
    {"generatesb", 1010, ArgKind::Integers},
    {"generateit", 1011, ArgKind::Integers},
    {"generateea", 1012, ArgKind::Integers},
    {"generateeb", 1013, ArgKind::Integers},
    {"generateec", 1014, ArgKind::Integers},
    {"generateef", 1015, ArgKind::Integers},
    {"generatemo", 1016, ArgKind::Integers},
    {"createsbur", 1020, ArgKind::Integers},
    {"createitur", 1021, ArgKind::Integers},
    {"createeaur", 1022, ArgKind::Integers},
    {"createebur", 1023, ArgKind::Integers},
    {"createecur", 1024, ArgKind::Integers},
    {"createefur", 1025, ArgKind::Integers},
    {"createmour", 1026, ArgKind::Integers},
    {"generatesbur", 1030, ArgKind::Integers},
    {"generateitur", 1031, ArgKind::Integers},
    {"generateeaur", 1032, ArgKind::Integers},
    {"generateebur", 1033, ArgKind::Integers},
    {"generateecur", 1034, ArgKind::Integers},
    {"generateefur", 1035, ArgKind::Integers},
    {"generatemour", 1036, ArgKind::Integers},
    {"setattack", 1100, ArgKind::Integers},
    {"setdefense", 1101, ArgKind::Integers},
    {"setdefeat", 1102, ArgKind::Integers},
    {"setshock", 1103, ArgKind::Integers},
    {"setendurance", 1104, ArgKind::Integers},
    {"setrecovery", 1105, ArgKind::Integers},
    {"setimpact", 1106, ArgKind::Integers},
    {"setweight", 1107, ArgKind::Integers},
    {"setsputter", 1108, ArgKind::Integers},
    {"getattack", 1110, ArgKind::Integers},
    {"getdefense", 1111, ArgKind::Integers},
    {"getdefeat", 1112, ArgKind::Integers},
    {"getshock", 1113, ArgKind::Integers},
    {"getendurance", 1114, ArgKind::Integers},
    {"getrecovery", 1115, ArgKind::Integers},
    {"getimpact", 1116, ArgKind::Integers},
    {"getweight", 1117, ArgKind::Integers},
    {"getsputter", 1118, ArgKind::Integers},
    {"sound", 2000, ArgKind::Integers},
};
// Adding or removing a keyword means changing this count as well, so a row lost by accident stops
// the build.
static_assert(std::size(kKeywords) == 177);

// Lines whose very first character is "#" (an indented "#" does not count).
std::int32_t countStatementLines(std::u16string_view text) {
  std::int32_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Testing for either character covers CR, LF and CR LF line ends. With "#a", " #b" and "#c" on
    // three lines the count is 2.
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
  if (!unread) return reader.next(st);
  UnshownDialogs unshown;
  // The current sink is remembered before the swap and put back before returning, because unshown
  // is a local and the sink must not refer to it afterwards.
  DialogSink& shown = dialogs();
  setDialogSink(&unshown);
  const bool more = reader.next(st);
  setDialogSink(&shown);
  return more;
}

void compileStatements(Motion& motion, script::CommandFileReader& reader) {
  // Counts over the whole text, including the line of setcellmaxauto, which takes a cell itself.
  const std::int32_t autoCount = countStatementLines(reader.text());
  const auto overflow = [&] {
    showError(text::cp932ToUtf8(reader.path()) + "  最大命令数を超えました", "Motion");
  };

  // Index of the next cell. Neither capacity directive sets it back, so one further down discards
  // the cells stored so far while the numbering carries on.
  std::int32_t e = 0;
  script::Statement st;
  // A full cell array ends the file at the next statement, whatever that statement is.
  while (nextStatement(reader, st, e == motion.capacity && e != 0)) {
    // The e != 0 part lets a file begin: with a capacity of 0 the first setcellmax must still be
    // read and obeyed. With a capacity of 3, cells 0 to 2 fill and a fourth statement gives one
    // message, while a file that ends there gives none.
    if (e == motion.capacity && e != 0) {
      overflow();
      return;
    }
    const bool command = st.kind == script::Statement::Kind::Command;
    if (command && st.code == kDirectiveSetCellMax) {
      // Cells are stored as they are written, so the declared count allocates nothing here.
      motion.capacity = st.ints[0];
      motion.cells.clear();
      continue;
    }
    if (command && st.code == kDirectiveSetCellMaxAuto) {
      // There is no continue here, so the directive goes on to take a cell and the count fits:
      // with four more unindented statements it is 5, the directive holds cell 0 as a blank and
      // the others take 1 to 4.
      motion.capacity = autoCount;
      motion.cells.clear();
    }
    // Every other "#" statement takes cell e. A statement with no cell to take (no `setcellmax`
    // yet, or a count smaller than the cells already used) ends the file like an overflow.
    if (e >= motion.capacity) {
      overflow();
      return;
    }
    // A statement that is not a command leaves this blank, yet e still advances, so the cells and
    // labels after it keep their positions.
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
          // One expression serves six flags, which holds as long as their codes are consecutive
          // and the label slots follow in the same order. A flag repeated later in the script
          // replaces the earlier position.
          motion.labels[static_cast<std::size_t>(kLabelConstructor + st.code - op::kFlagConstructor)] = arith::trunc16(e);
          cell.code = st.code;
          break;
        case op::kFlag:
          // Numbers outside the label table name no slot; the marker cell still takes its place.
          if (st.ints[0] >= 0 && st.ints[0] < kLabelCount)
            motion.labels[static_cast<std::size_t>(st.ints[0])] = arith::trunc16(e);
          cell.code = op::kFlag;
          break;
        default:
          cell.code = st.code;
          // Copies a fixed number of values, so st.ints must hold at least as many as the cell has
          // args, however few the script line gave.
          std::copy_n(st.ints.begin(), cell.args.size(), cell.args.begin());
          break;
      }
    }
    // Blank cells are not stored. After cells 0 to 2, blanks at 3 and 4 and a command at 5 grow
    // the vector from 3 to 6, with default cells in the gap. Trailing blanks leave it shorter than
    // capacity, so code that indexes cells must go by the vector's size.
    if (cell.code != 0) {
      if (motion.cells.size() <= static_cast<std::size_t>(e)) motion.cells.resize(static_cast<std::size_t>(e) + 1);
      motion.cells[static_cast<std::size_t>(e)] = cell;
    }
    ++e;
  }
}

std::atomic<MotionTable*> g_table{nullptr};

}  // namespace

std::span<const script::CommandSpec> motionKeywords() { return kKeywords; }

// Leaves motion untouched if the script can't be opened. Nothing resets it beforehand either:
// labels from an earlier compile stay unless a flag overwrites them, so hand in a fresh motion.
void compileMotion(Motion& motion, std::string_view path) {
  script::CommandFileReader reader(kKeywords, script::ReaderVariant::motionScript());
  if (!reader.open(path)) return;
  compileStatements(motion, reader);
}

void compileMotionText(Motion& motion, std::string_view path, std::u16string text) {
  script::CommandFileReader reader(kKeywords, script::ReaderVariant::motionScript());
  reader.openText(path, std::move(text));
  compileStatements(motion, reader);
}

void MotionTable::assign(std::vector<Motion> motions) {
  motions_ = std::move(motions);
  // Read from the member, because the parameter has been moved from. Here the count equals the
  // vector's size, while after loadMotionDefinitions it may be larger.
  count_ = static_cast<std::int32_t>(motions_.size());
}

void MotionTable::loadMotionDefinitions(std::string_view path) {
  enum { kSetMotionMax = 1, kSetMotion = 2 };
  static constexpr CommandSpec kDefinitionKeywords[] = {
      {"setmotionmax", kSetMotionMax, ArgKind::Integers},
      {"setmotion", kSetMotion, ArgKind::String},
  };
  // The old motions go before the new ones are read, so a file without setmotionmax leaves the
  // table empty. shrink_to_fit asks for the memory back, since clear alone keeps the vector's
  // capacity.
  count_ = 0;
  motions_.clear();
  motions_.shrink_to_fit();

  script::CommandFileReader reader(kDefinitionKeywords);
  reader.open(path);
  std::int32_t index = 0;
  script::Statement st;
  while (reader.next(st)) {
    // Skipped statements use up no index here, whereas in a motion script they take a blank cell.
    if (st.kind != script::Statement::Kind::Command) continue;
    if (st.code == kSetMotionMax) {
      // Motions are stored as they are compiled; declared ones not yet compiled read as empty.
      count_ = st.ints[0];
      motions_.clear();
      continue;
    }
    if (index >= count_) {
      // Reading goes on after the report, unlike a full motion script, which ends at once. After
      // setmotionmax 2, a third setmotion is reported and index stays 2.
      reader.reportCountExceeded(st);
      continue;
    }
    if (motions_.size() <= static_cast<std::size_t>(index)) motions_.resize(static_cast<std::size_t>(index) + 1);
    compileMotion(motions_[static_cast<std::size_t>(index)], st.text);
    // Advances even when the script could not be opened, so the motions after it keep their
    // numbers.
    ++index;
  }
}

// Gives a usable reference even with nothing installed. The fallback is one shared, writable
// object, so whatever is loaded into it shows for later callers that also find no table.
MotionTable& motionTable() {
  MotionTable* t = g_table.load();
  if (t) return *t;
  static MotionTable empty;
  return empty;
}

// The caller keeps ownership and must keep the table alive while it is installed; passing null
// returns motionTable to its empty fallback.
void setMotionTable(MotionTable* table) { g_table.store(table); }

}  // namespace pendulum
