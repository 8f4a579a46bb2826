/*
 * Compiles small motion scripts written to a temporary game folder and checks the resulting cells,
 * labels and message dialogs. A statement normally becomes one cell, a flag statement also stores
 * its cell index in a label slot, and mistakes are reported as dialogs that the folder object
 * collects. The later tests go one level up: a definition file names scripts, and MotionTable
 * compiles them in order and numbers them, within a count and a budget for cells and text. The
 * folder has to exist before a script is compiled and stay alive until its dialogs have been read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "world/motion_table.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

// Joins caption and text with a bar, so one comparison covers both as well as the number and order
// of the dialogs.
std::vector<std::string> dialogTexts(const testing::TempGameFolder& g) {
  std::vector<std::string> out;
  for (const auto& d : g.dialogs()) out.push_back(d.caption + "|" + d.text);
  return out;
}

// Writes the script and compiles it into a fresh Motion, as the game would from its own folder.
// Messages quote the path, so the default one appears in the expected texts. Dialogs stay with g,
// which is why the tests use a new folder for a new script.
Motion compile(testing::TempGameFolder& g, const std::string& script, const std::string& path = "Motion\\m.txt") {
  g.writeText(path, script);
  Motion m;
  compileMotion(m, path);
  return m;
}

// Walks the capacity rather than the stored cells, so unwritten cells show up as code 0. The limit
// of 64 keeps a huge capacity from producing a huge list, and a negative capacity gives an empty
// one.
std::vector<std::int32_t> codes(const Motion& m) {
  std::vector<std::int32_t> out;
  for (std::int32_t i = 0; i < m.capacity && i < 64; ++i) out.push_back(m.cell(i).code);
  return out;
}

// With the automatic count the directive occupies cell 0 with code 0, so the flag lands in cell 1
// and label 0 holds 1. The capacity of 5 is the number of lines starting with '#', the directive's
// own included.
TEST(MotionCompiler, AutoCountGivesTheDirectiveACellAndLabelsFollowTheStatements) {
  testing::TempGameFolder g;
  Motion m = compile(g,
                     "#setcellmaxauto:;\r\n"
                     "#flag:0;\r\n"
                     "#setvelocity:256,0;\r\n"
                     "#stop:;\r\n"
                     "#jumptoflag:0;\r\n");
  EXPECT_TRUE(g.dialogs().empty());
  EXPECT_EQ(m.capacity, 5);
  EXPECT_EQ(codes(m), (std::vector<std::int32_t>{0, op::kFlag, op::kSetVelocity, op::kStop, op::kJumpToFlag}));
  EXPECT_EQ(m.label(0), 1);
  EXPECT_EQ(m.cell(2).args[0], 256);
  EXPECT_EQ(m.cell(4).args[0], 0);
  for (int slot = 1; slot < kLabelCount; ++slot) EXPECT_EQ(m.label(slot), -1) << slot;
}

// The same script with a fixed count: the directive leaves no cell, so everything moves down by
// one and label 0 holds 0.
TEST(MotionCompiler, FixedCountTakesNoCell) {
  testing::TempGameFolder g;
  Motion m = compile(g,
                     "#setcellmax:4;\r\n"
                     "#flag:0;\r\n"
                     "#setvelocity:256,0;\r\n"
                     "#stop:;\r\n"
                     "#jumptoflag:0;\r\n");
  EXPECT_TRUE(g.dialogs().empty());
  EXPECT_EQ(m.capacity, 4);
  EXPECT_EQ(codes(m), (std::vector<std::int32_t>{op::kFlag, op::kSetVelocity, op::kStop, op::kJumpToFlag}));
  EXPECT_EQ(m.label(0), 0);
}

TEST(MotionCompiler, OverflowStopsTheFileWithOneMessage) {
  testing::TempGameFolder g;
  Motion m = compile(g,
                     "#setcellmax:2;\r\n"
                     "#setregister:0,1;\r\n"
                     "#setregister:1,2;\r\n"
                     "#setregistr:2,3;\r\n"   // overflows before its keyword is looked up
                     "#nosuchkeyword:1;\r\n"  // never read
                     "#flag:3;\r\n");
  // A single message shows that compilation ended at the third statement. Had its keyword been
  // looked up, or the next line read, a syntax error would be listed as well.
  EXPECT_EQ(dialogTexts(g), (std::vector<std::string>{"Motion|Motion\\m.txt  最大命令数を超えました"}));
  EXPECT_EQ(m.capacity, 2);
  EXPECT_EQ(m.cells.size(), 2u);
  EXPECT_EQ(m.cell(1).args[1], 2);
  // The flag after the overflow was not reached, so its slot keeps the unset value -1.
  EXPECT_EQ(m.label(3), -1);
}

TEST(MotionCompiler, IndentedStatementIsCompiledButNotCountedByTheAutoCount) {
  testing::TempGameFolder g;
  Motion m = compile(g,
                     "#setcellmaxauto:;\r\n"
                     " #setregister:0,1;\r\n"
                     "#setregister:1,2;\r\n"
                     "#stop:;\r\n");
  // Three lines have '#' in the first column, giving three cells. The indented statement is still
  // compiled and takes cell 1, the next takes cell 2, and the stop finds no room and raises the
  // overflow message.
  EXPECT_EQ(m.capacity, 3);
  EXPECT_EQ(codes(m), (std::vector<std::int32_t>{0, op::kSetRegister, op::kSetRegister}));
  EXPECT_EQ(dialogTexts(g), (std::vector<std::string>{"Motion|Motion\\m.txt  最大命令数を超えました"}));
}

TEST(MotionCompiler, BadStatementsAreReportedAndStillTakeTheirCells) {
  testing::TempGameFolder g;
  Motion m = compile(g,
                     "#setcellmax:8;\r\n"      // counter 1
                     "#SetVelocity:-256,3;\r\n"  // 3: a first argument may start with '-' here
                     "#setvelocty:1,2;\r\n"     // 5: misspelt
                     "#stop 1;\r\n"             // 7: no ':'
                     "#flag:2;\r\n"             // 9
                     "#FlagHit:;\r\n"           // B
                     "#flag:2;\r\n");           // D: the later definition wins
  // The number in a message is a counter, not the line in the file: it goes up by two per
  // statement and is written in hexadecimal, so the third statement is 5 and the sixth is B.
  EXPECT_EQ(dialogTexts(g), (std::vector<std::string>{
                                "文法エラー|Motion\\m.txt  setvelocty  5行目 そんなコマンドないです",
                                "文法エラー|Motion\\m.txt  7行目",
                            }));
  // The two faulty statements leave cells 1 and 2 with code 0, so later statements keep their
  // positions and the labels still point to the right cells. Keywords match in any case.
  EXPECT_EQ(codes(m), (std::vector<std::int32_t>{op::kSetVelocity, 0, 0, op::kFlag, op::kFlagHit, op::kFlag, 0, 0}));
  EXPECT_EQ(m.cell(0).args[0], -256);
  EXPECT_EQ(m.cell(0).args[1], 3);
  EXPECT_EQ(m.cell(1).args[0], 0);  // the misspelt statement keeps no arguments
  EXPECT_EQ(m.label(2), 5);
  EXPECT_EQ(m.label(kLabelHit), 4);
}

TEST(MotionCompiler, MarkersFillTheirSlotsAndKeepOnlyTwelveArguments) {
  testing::TempGameFolder g;
  Motion m = compile(g,
                     "#setcellmax:9;\n"
                     "#flagconstructor:;\n#flagdestructor:;\n#flaghit:;\n#flagnohit:;\n"
                     "#flagdamage:;\n#flagnodamage:;\n"
                     "#setregisterall:1,2,3,4,5,6,7,8,9,10,11,12,13,14;\n");
  EXPECT_TRUE(g.dialogs().empty());
  for (int slot = kLabelConstructor; slot <= kLabelNoDamage; ++slot) {
    EXPECT_EQ(m.label(slot), slot - kLabelConstructor) << slot;
    // The markers are written in slot order, so slot, cell and code rise together: the constructor
    // marker in cell 0 has code 1, and the no-damage marker in cell 5 has code 6.
    EXPECT_EQ(m.cell(slot - kLabelConstructor).code, slot - kLabelConstructor + 1);
  }
  // Fourteen arguments are given; 13 and 14 are dropped without a message.
  EXPECT_EQ(m.cell(6).args, (std::array<std::int32_t, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(MotionCompiler, FlagNumbersOutsideTheLabelTableNameNoSlot) {
  testing::TempGameFolder g;
  Motion m = compile(g,
                     "#setcellmax:6;\r\n"
                     "#flag:-1;\r\n"
                     "#flag:22;\r\n"
                     "#flag:65536;\r\n"
                     "#flag:21;\r\n"  // the no-damage slot, written by number
                     "#flag:15;\r\n"
                     "#stop:;\r\n");
  EXPECT_TRUE(g.dialogs().empty());
  // The three flags without a slot still take cells 0 to 2, so the flag for slot 21 sits in cell
  // 3.
  EXPECT_EQ(m.label(kLabelNoDamage), 3);
  EXPECT_EQ(m.label(15), 4);
  // 65536 cut to 16 bits would be 0, so an unset slot 0 shows that the number is compared in full.
  // Asking for a label outside the table also gives -1.
  EXPECT_EQ(m.label(0), -1);
  EXPECT_EQ(m.label(-1), -1);
  EXPECT_EQ(m.label(22), -1);
  EXPECT_EQ(m.cell(5).code, op::kStop);
}

// Statements that come before any cell array, or after the array shrank below the cells
// already used, have nowhere to go: the file ends there with the overflow message.
TEST(MotionCompiler, StatementsWithoutACellArrayEndTheFile) {
  struct Case {
    const char* name;
    const char* script;
    std::int32_t capacity;
    std::size_t cellsStored;
  };
  // The capacity keeps the count as written, even -5, while the stored cells cannot go below none.
  // In the last case two stops use cells 0 and 1, the new count cuts the array to one cell, and
  // the third stop would need cell 2.
  const Case cases[] = {
      {"no count at all", "#setregister:0,1;\n#stop:;\n", 0, 0},
      {"negative count", "#setcellmax:-5;\n#stop:;\n", -5, 0},
      {"zero count", "#setcellmax:0;\n#stop:;\n", 0, 0},
      {"count shrinks below the used cells", "#setcellmax:4;\n#stop:;\n#stop:;\n#setcellmax:1;\n#stop:;\n", 1, 0},
  };
  for (const auto& c : cases) {
    testing::TempGameFolder g;
    Motion m = compile(g, c.script);
    EXPECT_EQ(m.capacity, c.capacity) << c.name;
    EXPECT_EQ(m.cells.size(), c.cellsStored) << c.name;
    EXPECT_EQ(dialogTexts(g), (std::vector<std::string>{"Motion|Motion\\m.txt  最大命令数を超えました"})) << c.name;
  }
}

// The capacity is only a limit, and storage grows as statements are written. Without that, a
// script of three lines could ask for two billion cells. Reading a cell that is not stored, or a
// negative index, gives code 0.
TEST(MotionCompiler, HugeCountAllocatesOnlyTheWrittenCells) {
  testing::TempGameFolder g;
  Motion m = compile(g, "#setcellmax:2147483647;\n#setregister:0,7;\n#stop:;\n");
  EXPECT_TRUE(g.dialogs().empty());
  EXPECT_EQ(m.capacity, 2147483647);
  EXPECT_EQ(m.cells.size(), 2u);
  EXPECT_EQ(m.cell(1).code, op::kStop);
  EXPECT_EQ(m.cell(1000000).code, 0);
  EXPECT_EQ(m.cell(-1).code, 0);
}

TEST(MotionCompiler, MissingScriptIsReportedAndCompilesNothing) {
  testing::TempGameFolder g;
  Motion m;
  compileMotion(m, "Motion\\none.txt");
  EXPECT_EQ(dialogTexts(g), (std::vector<std::string>{"エラー|Motion\\none.txtを開けませんでした。"}));
  // The motion stays as it was constructed, so a caller can go on using it as an empty one.
  EXPECT_EQ(m.capacity, 0);
  EXPECT_TRUE(m.cells.empty());
}

TEST(MotionKeywords, EveryKeywordCompilesToItsCode) {
  const auto keywords = motionKeywords();
  EXPECT_EQ(keywords.size(), 177u);
  std::set<std::string_view> names;
  for (const auto& k : keywords) names.insert(k.keyword);
  // A set drops duplicates, so equal sizes mean that no keyword is listed twice.
  EXPECT_EQ(names.size(), keywords.size());

  // A script with every keyword except the two directives, each written in upper case.
  std::string script = "#setcellmax:200;\n";
  std::vector<std::int32_t> expected;
  for (const auto& k : keywords) {
    // The two directives carry negative codes and do not compile to a cell with their code, so
    // they are left out: 177 - 2 = 175.
    if (k.code < 0) continue;
    std::string upper(k.keyword);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    script += "#" + upper + ":1,2;\n";
    expected.push_back(k.code);
  }
  testing::TempGameFolder g;
  Motion m = compile(g, script);
  EXPECT_TRUE(g.dialogs().empty());
  ASSERT_EQ(expected.size(), 175u);
  // The fixed count takes no cell, so statement i sits in cell i. The 200 cells leave room for all
  // 175.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(m.cell(static_cast<std::int32_t>(i)).code, expected[i]) << i;
}

TEST(MotionKeywords, AlternativeSpellingsShareTheirCodes) {
  const auto code = [](std::string_view kw) {
    for (const auto& k : motionKeywords())
      if (k.keyword == kw) return k.code;
    // An unknown spelling gives -1, which matches none of the codes expected below.
    return -1;
  };
  EXPECT_EQ(code("alignimageangle"), 900);
  EXPECT_EQ(code("setangletovector"), 900);
  EXPECT_EQ(code("alignvelocangle"), 901);
  EXPECT_EQ(code("setvectortoangle"), 901);
  EXPECT_EQ(code("alignmotherangle"), 902);
  EXPECT_EQ(code("setangletomothangle"), 902);
  // These spellings are part of the script language as they stand. If one were changed in the
  // table, a script using it would get the unknown-command message and an empty cell.
  EXPECT_EQ(code("bddbuftobuf"), 222);
  EXPECT_EQ(code("getcharasetid"), 409);
  EXPECT_EQ(code("generatemour"), 1036);
  EXPECT_EQ(code("getsputter"), 1118);
  EXPECT_EQ(code("sound"), 2000);
}

TEST(MotionTable, DefinitionFileNumbersTheMotionsInOrder) {
  testing::TempGameFolder g;
  g.writeText("Motion\\a.txt", "#setcellmax:1;\n#stop:;\n");
  g.writeText("Motion\\b.txt", "#setcellmax:2;\n#flag:1;\n#stop:;\n");
  g.writeText("Motion\\DefineMotion.txt",
              "#setmotion:Motion\\a.txt;\r\n"  // 1: before the count
              "#setmotionmax:3;\r\n"           // 3
              "#setmotion:Motion\\a.txt;\r\n"  // 5
              "#setmotion:Motion\\b.txt;\r\n"  // 7
              "#setmotion:Motion\\c.txt;\r\n"  // 9: missing file, motion 2 stays empty
              "#setmotion:Motion\\b.txt;\r\n");  // B: beyond the count
  MotionTable table;
  table.loadMotionDefinitions();
  // Refused entries use up no number, so the first a.txt after the count becomes motion 0. A
  // script that cannot be opened does use one: c.txt keeps number 2.
  EXPECT_EQ(dialogTexts(g), (std::vector<std::string>{
                                "文法エラー|Motion\\DefineMotion.txt  1行目 設定数を超えました",
                                "エラー|Motion\\c.txtを開けませんでした。",
                                "文法エラー|Motion\\DefineMotion.txt  B行目 設定数を超えました",
                            }));
  // An assertion, because the lines below dereference the returned pointers.
  ASSERT_EQ(table.count(), 3);
  EXPECT_EQ(table.motion(0)->capacity, 1);
  EXPECT_EQ(table.motion(1)->capacity, 2);
  EXPECT_EQ(table.motion(1)->label(1), 0);
  // An entry within the count gives an empty motion, while a number outside it gives a null
  // pointer, so callers can tell the two apart.
  EXPECT_EQ(table.motion(2)->capacity, 0);
  EXPECT_EQ(table.motion(3), nullptr);
  EXPECT_EQ(table.motion(-1), nullptr);
}

TEST(MotionTable, HugeOrZeroCountsStoreOnlyCompiledMotions) {
  testing::TempGameFolder g;
  g.writeText("Motion\\a.txt", "#setcellmax:1;\n#stop:;\n");
  g.writeText("Motion\\DefineMotion.txt", "#setmotionmax:2147483647;\n#setmotion:Motion\\a.txt;\n");
  MotionTable table;
  table.loadMotionDefinitions();
  EXPECT_TRUE(g.dialogs().empty());
  EXPECT_EQ(table.count(), 2147483647);
  EXPECT_EQ(table.motion(0)->capacity, 1);
  // Within the count but never defined: the table answers with an empty motion without storing one
  // per number.
  EXPECT_EQ(table.motion(30000)->capacity, 0);

  // Loading again starts from an empty table.
  g.writeText("Motion\\DefineMotion.txt", "#setmotionmax:0;\r\n#setmotion:Motion\\a.txt;\r\n");
  table.loadMotionDefinitions();
  EXPECT_EQ(dialogTexts(g), (std::vector<std::string>{"文法エラー|Motion\\DefineMotion.txt  3行目 設定数を超えました"}));
  EXPECT_EQ(table.count(), 0);
  // Motion 0 of the first load is gone, and with a count of 0 no number is valid.
  EXPECT_EQ(table.motion(0), nullptr);
}

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

// A definition file naming one large script many times compiles scripts until the table's cell
// budget is spent; every later script is refused with the open-failure message and left empty.
TEST(MotionTableBudget, ScriptsBeyondTheCellBudgetAreRefused) {
  testing::TempGameFolder g;
  std::string script = "#setcellmax:1000;\r\n";
  for (int i = 0; i < 1000; ++i) script += "#stop:0;\r\n";
  g.writeText("Motion\\big.txt", script);
  std::string define = "#setmotionmax:50;\r\n";
  for (int i = 0; i < 50; ++i) define += "#setmotion:Motion\\big.txt;\r\n";
  g.writeText("Motion\\DefineMotion.txt", define);
  MotionTable table;
  // The first number limits cells, the second bytes of text. Two scripts use 2000 cells and a
  // third would need 3000, over the 2500. All fifty scripts come to about 1,002,000 bytes as
  // UTF-16, below 1,048,576, so the cell limit alone is at work.
  table.setBudget({2500, 1u << 20});
  table.loadMotionDefinitions("Motion\\DefineMotion.txt");
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    const Motion* m = table.motion(i);
    ASSERT_NE(m, nullptr);
    // Refused scripts keep their numbers and are present but empty.
    EXPECT_EQ(m->cells.size(), i < 2 ? 1000u : 0u);
  }
  const auto texts = dialogTexts(g);
  ASSERT_EQ(texts.size(), 48u);
  EXPECT_TRUE(std::all_of(texts.begin(), texts.end(),
                          [](const std::string& t) { return t == "エラー|Motion\\big.txtを開けませんでした。"; }));
}

// The text budget bounds how much script text start-up reads, whatever the cells.
TEST(MotionTableBudget, ScriptTextBeyondTheBudgetIsRefused) {
  testing::TempGameFolder g;
  // The long comment line adds text without adding cells, so the text limit can be reached while
  // the cell limit is far away.
  g.writeText("Motion\\a.txt", "#setcellmax:2;\r\n#stop:0;\r\n// " + std::string(3000, 'x') + "\r\n");
  g.writeText("Motion\\DefineMotion.txt", "#setmotionmax:3;\r\n#setmotion:Motion\\a.txt;\r\n"
                                          "#setmotion:Motion\\a.txt;\r\n#setmotion:Motion\\a.txt;\r\n");
  MotionTable table;
  table.setBudget({1000, 14000});  // two files of about 6 KB as UTF-16
  table.loadMotionDefinitions("Motion\\DefineMotion.txt");
  // One cell is stored although the script allows two, since it has a single statement. Two files
  // take about 12,100 bytes and a third would bring that to about 18,200, over the 14,000.
  EXPECT_EQ(table.motion(0)->cells.size(), 1u);
  EXPECT_EQ(table.motion(1)->cells.size(), 1u);
  EXPECT_EQ(table.motion(2)->cells.size(), 0u);
  EXPECT_EQ(dialogTexts(g), std::vector<std::string>{"エラー|Motion\\a.txtを開けませんでした。"});
}

}  // namespace
}  // namespace pendulum
