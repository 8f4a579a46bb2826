/*
 * Writes small command files into a temporary game folder, reads them with CommandFileReader and
 * compares the statements and the error dialogs exactly. Most tests go through readAll, which
 * keeps the accepted commands, and texts, which flattens the recorded dialogs into strings. Tests
 * that care about refused statements, the observer or the count message call next themselves. The
 * expected values pin down two separate positions, a counter shown in hexadecimal and the true
 * text line.
 */
#include "script/command_file_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/game_fixture.h"

namespace pendulum::script {
namespace {

enum Code { kMax = 1, kSet = 2, kName = 3 };
// Keywords stand in lower case because the reader lowers what it reads, so `#SetImageMax` finds
// the first row. The last column decides whether the arguments arrive as integers or as text.
const CommandSpec kTable[] = {
    {"setimagemax", kMax, ArgKind::Integers},
    {"setimage", kSet, ArgKind::Integers},
    {"setname", kName, ArgKind::String},
};

// A copy of the parts of a Statement that the tests compare, so results can be kept after the
// reader has moved on.
struct Seen {
  int code;
  std::uint32_t counter;
  std::vector<std::int32_t> ints;  // first four
  std::string text;
};

// Returns accepted commands only. Statements with an unknown keyword or a missing colon show up as
// dialogs, and a file that does not open gives an empty result.
std::vector<Seen> readAll(std::string_view path, ReaderVariant variant = {}) {
  CommandFileReader r(kTable, variant);
  r.open(path);
  std::vector<Seen> out;
  r.forEachCommand([&](const Statement& s) {
    out.push_back({s.code, s.counter, {s.ints[0], s.ints[1], s.ints[2], s.ints[3]}, s.text});
  });
  return out;
}

// Joins caption and text with a bar, so one comparison checks the number, order and wording of all
// dialogs.
std::vector<std::string> texts(const testing::TempGameFolder& g) {
  std::vector<std::string> out;
  for (const auto& d : g.dialogs()) out.push_back(d.caption + "|" + d.text);
  return out;
}

TEST(CommandFileReader, TrickyFileGivesExactValuesAndDialogs) {
  testing::TempGameFolder g;
  // The number beside each statement is the reader's counter in hexadecimal, not the text line.
  // After a finished statement CRLF moves it by two (6, 8, A, C, E) and a lone LF by one (12 to
  // 13).
  g.writeText("Image\\DefineImage.txt",
              "#SetImageMax:1Fh;\r\n"            // 1: mixed case keyword, hex
              "// a comment line\r\n"            // 3
              "\r\n"                              // 5
              "#setimage:12,,5;\r\n"              // 6: empty place reads 0
              "#setimage 17o;\r\n"                // 8: missing ':'
              "#setimagx:1;\r\n"                  // A: unknown keyword
              "#setimage:17o,1F,1.5,9;\r\n"       // C: 1F is not a number; '.' stops the list
              "#setimage:3 // no semicolon\r\n"   // E: comment ends the statement
              "#setimage:4;\n"                    // swallowed: "no semicolon" begins a statement that runs to this ';'
              "#setname : Image\\Title .eri ;\r\n"  // 10
              "#setimage:0,-2,+3;\n"               // 12
              "#setimage:-1;");                     // 13: ":-" is one token, so the ':' is missing
  auto seen = readAll("Image\\DefineImage.txt");
  // Three statements are refused with a dialog, and the swallowed `#setimage:4;` yields neither a
  // command nor a dialog.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].code, kMax);
  EXPECT_EQ(seen[0].counter, 1u);
  EXPECT_EQ(seen[0].ints, (std::vector<std::int32_t>{31, 0, 0, 0}));
  EXPECT_EQ(seen[1].counter, 6u);
  EXPECT_EQ(seen[1].ints, (std::vector<std::int32_t>{12, 0, 5, 0}));
  EXPECT_EQ(seen[2].counter, 0xCu);
  // 17o is octal 15 and 1F without its `h` reads as 0. The place of 1.5 stays 0 too, and the 9
  // behind it is never stored.
  EXPECT_EQ(seen[2].ints, (std::vector<std::int32_t>{15, 0, 0, 0}));
  EXPECT_EQ(seen[3].ints, (std::vector<std::int32_t>{3, 0, 0, 0}));
  EXPECT_EQ(seen[3].counter, 0xEu);
  EXPECT_EQ(seen[4].code, kName);
  EXPECT_EQ(seen[4].text, "Image\\Title.eri");  // whitespace inside a statement vanishes
  EXPECT_EQ(seen[4].counter, 0x10u);
  EXPECT_EQ(seen[5].ints, (std::vector<std::int32_t>{0, -2, 3, 0}));
  EXPECT_EQ(seen[5].counter, 0x12u);
  EXPECT_EQ(texts(g), (std::vector<std::string>{
                          "文法エラー|Image\\DefineImage.txt  8行目",
                          "文法エラー|Image\\DefineImage.txt  A行目 そんなコマンドないです",
                          "文法エラー|Image\\DefineImage.txt  13行目",
                      }));
}

TEST(CommandFileReader, CounterShownInUpperCaseHex) {
  testing::TempGameFolder g;
  std::string text;
  // Thirteen statements ending in CRLF put the last one at 25, which is 0x19, and the bad one at
  // 27, which is 0x1B. The letter in the result shows the base and the case.
  for (int i = 0; i < 13; ++i) text += "#setimage:1;\r\n";  // counters 1, 3, ..., 0x19
  text += "#bad:1;\r\n";                                   // 0x1B
  g.writeText("a.txt", text);
  EXPECT_EQ(readAll("a.txt").size(), 13u);
  EXPECT_EQ(texts(g), std::vector<std::string>{"文法エラー|a.txt  1B行目 そんなコマンドないです"});
}

TEST(CommandFileReader, MissingFileGivesOneDialogAndNothing) {
  testing::TempGameFolder g;
  // The open failure raises the dialog, and the loop over the commands then ends at once without a
  // second one.
  EXPECT_TRUE(readAll("Sprite\\DefineSprite.txt").empty());
  EXPECT_EQ(texts(g), std::vector<std::string>{"エラー|Sprite\\DefineSprite.txtを開けませんでした。"});
}

TEST(CommandFileReader, PathLeavingTheGameFolderReadsAsMissing) {
  testing::TempGameFolder g;
  EXPECT_TRUE(readAll("..\\..\\etc\\passwd").empty());
  // The path appears as it was given, with the same wording as for a file that does not exist.
  EXPECT_EQ(texts(g), std::vector<std::string>{"エラー|..\\..\\etc\\passwdを開けませんでした。"});
}

TEST(CommandFileReader, ColonRuleAndMessagesOfTheVariants) {
  struct Case {
    const char* name;
    ReaderVariant variant;
    // `:-` is a single token, so a negative first argument hides the colon. The standard and
    // object file variants refuse the statement, while the motion script variant accepts it and
    // reads -5.
    std::vector<std::int32_t> negativeFirst;  // what "#setimage:-5,2;" reads, empty when refused
    std::string unknown;                      // the message for "#SetFoo:1;" on counter 3
  } cases[] = {
      {"standard", ReaderVariant{}, {}, "x.txt  3行目 そんなコマンドないです"},
      {"object file", ReaderVariant::objectFile(), {}, "x.txt  3行目  setfoo  そんなコマンドないです"},
      {"motion script", ReaderVariant::motionScript(), {-5, 2, 0, 0}, "x.txt  setfoo  3行目 そんなコマンドないです"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempGameFolder g;
    g.writeText("x.txt", "#setimage:-5,2;\r\n#SetFoo:1;\r\n");
    auto seen = readAll("x.txt", c.variant);
    auto d = texts(g);
    // The unknown keyword is reported by every variant. It is the second dialog where the first
    // statement was refused and the only one where that was accepted.
    if (c.negativeFirst.empty()) {
      EXPECT_TRUE(seen.empty());
      ASSERT_EQ(d.size(), 2u);
      EXPECT_EQ(d[0], "文法エラー|x.txt  1行目");
      EXPECT_EQ(d[1], "文法エラー|" + c.unknown);
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].ints, c.negativeFirst);
      ASSERT_EQ(d.size(), 1u);
      EXPECT_EQ(d[0], "文法エラー|" + c.unknown);
    }
  }
}

TEST(CommandFileReader, ObjectFilesLowerCaseStringArguments) {
  testing::TempGameFolder g;
  g.writeText("x.txt", "#SETNAME:Object\\Obj_EA.txt;");
  // The variant lowers the text argument as well. The keyword is matched without regard to case in
  // both variants, as the second read shows.
  EXPECT_EQ(readAll("x.txt", ReaderVariant::objectFile()).at(0).text, "object\\obj_ea.txt");
  EXPECT_EQ(readAll("x.txt").at(0).text, "Object\\Obj_EA.txt");
}

TEST(CommandFileReader, ErrorStatementsAreReturnedInOrder) {
  testing::TempGameFolder g;
  g.writeText("m.txt", "#setimage:1;\r\n#nope:1;\r\n#setimage;\r\nnot a statement;\r\n#setimage:2;\r\n");
  CommandFileReader r(kTable, ReaderVariant::motionScript());
  r.open("m.txt");
  std::vector<Statement::Kind> kinds;
  Statement s;
  while (r.next(s)) kinds.push_back(s.kind);
  // Unlike forEachCommand, next also hands out refused statements, marked by their kind. `not a
  // statement;` has no `#` and yields nothing, so five lines give four kinds.
  EXPECT_EQ(kinds, (std::vector<Statement::Kind>{Statement::Kind::Command, Statement::Kind::UnknownKeyword,
                                                  Statement::Kind::MissingColon, Statement::Kind::Command}));
}

// The text line of each statement (where its "#" stands) whatever the line ends, given to the
// owner, to the observer and with every message; the position counter stays as it was.
TEST(CommandFileReader, StatementsAndMessagesCarryTheirTextLine) {
  testing::TempGameFolder g;
  g.writeText("a.txt",
              "// comment\r\n"          // 1
              "\r\n"                    // 2
              "  #setimagemax:2;\n"      // 3: indented
              "#setimage:\r"             // 4: a statement over three lines, lone CR ends
              "1,\r"                     // 5
              "2;\r\n"                  // 6
              "\n"                       // 7
              "#setimage 3;\r\n"        // 8: missing ':'
              "#nope:1;");               // 9: unknown keyword, no line end
  // Keeps opens and statements in one list, so their order relative to each other is checked as
  // well.
  struct Observer : StatementObserver {
    std::vector<std::string> log;
    void onOpen(std::string_view path, bool opened) override {
      log.push_back("open " + std::string(path) + (opened ? "" : " (missing)"));
    }
    void onStatement(std::string_view path, const Statement& s) override {
      log.push_back(std::string(path) + ":" + std::to_string(s.line) + " " + s.keyword);
    }
  } observer;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;  // line, counter
  {
    // The observer is attached for as long as this object lives, hence the inner block.
    StatementObserverScope scope(observer);
    CommandFileReader r(kTable);
    // Nothing is read between the opens, so this first one adds a single entry. The statements
    // come from the last open.
    r.open("a.txt");
    r.open("missing.txt");
    r.open("a.txt");
    Statement s;
    while (r.next(s)) lines.emplace_back(s.line, s.counter);
  }
  EXPECT_EQ(lines, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 4}, {4, 5}, {8, 7}, {9, 9}}));
  // `#setimage 3` is logged as setimage3, because the space vanishes and no colon ends the
  // keyword.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"open a.txt", "open missing.txt (missing)", "open a.txt",
                                                    "a.txt:3 setimagemax", "a.txt:4 setimage", "a.txt:8 setimage3",
                                                    "a.txt:9 nope"}));
  // Outside the scope nothing is observed.
  CommandFileReader again(kTable);
  again.open("a.txt");
  again.forEachCommand([](const Statement&) {});
  // Three opens and four statements, unchanged by the second pass outside the scope.
  EXPECT_EQ(observer.log.size(), 7u);

  const auto d = g.dialogs();
  ASSERT_EQ(d.size(), 5u);  // missing.txt, then two per pass over a.txt
  EXPECT_EQ(d[0].sourcePath, "");
  for (std::size_t i : {1u, 3u}) {
    EXPECT_EQ(d[i].sourcePath, "a.txt");
    EXPECT_EQ(d[i].sourceLine, 8u) << d[i].text;
    EXPECT_EQ(d[i + 1].sourceLine, 9u) << d[i + 1].text;
  }
}

TEST(CommandFileReader, CountExceededMessage) {
  testing::TempGameFolder g;
  g.writeText("Motion\\DefineMotion.txt", "#setimage:1;\r\n#setimage:2;\r\n");
  CommandFileReader r(kTable);
  r.open("Motion\\DefineMotion.txt");
  Statement s;
  while (r.next(s)) r.reportCountExceeded(s);
  EXPECT_EQ(texts(g), (std::vector<std::string>{"文法エラー|Motion\\DefineMotion.txt  1行目 設定数を超えました",
                                                "文法エラー|Motion\\DefineMotion.txt  3行目 設定数を超えました"}));
}

}  // namespace
}  // namespace pendulum::script
