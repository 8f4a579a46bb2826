// The pendulum-map executable end to end: map files to text and back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "stage/map_data.h"

namespace pendulum {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The build must define PENDULUM_MAP_TOOL as a string holding the path of the executable. It goes
// unquoted into a shell command in run(), so it must read there as a single word.
const std::string kTool = PENDULUM_MAP_TOOL;

struct ToolRun {
  // Stays -1 unless the command exited normally, so it cannot be mistaken for the 0, 1 or 2 the
  // tests expect.
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Gives each test its own folder for maps, text and the captured output of the tool. The helpers
// take bare file names and resolve them there through path(), so a test leaves nothing in the
// working directory.
class MapToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests apart when several run at once from
    // separate processes.
    dir_ = fs::temp_directory_path() / ("pendulum-map-tool-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Returns void because ASSERT_TRUE needs it. A failed write ends only this helper; the test
  // itself records the failure and goes on.
  void write(const std::string& name, const Bytes& bytes) {
    std::string error;
    ASSERT_TRUE(tools::writeFile(path(name), bytes, error)) << error;
  }
  void writeText(const std::string& name, const std::string& text) { write(name, Bytes(text.begin(), text.end())); }
  // Uses EXPECT_TRUE because a function that returns a value cannot use ASSERT_TRUE. After a
  // failed read the caller still gets whatever `bytes` holds.
  Bytes read(const std::string& name) {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(tools::readFile(path(name), bytes, error)) << error;
    return bytes;
  }
  std::string readText(const std::string& name) {
    const Bytes b = read(name);
    return std::string(b.begin(), b.end());
  }

  // Runs the tool with `args`, keeping standard output and standard error apart.
  ToolRun run(const std::string& args) {
    ToolRun r;
    // The shell splits `args` at spaces, so one string can carry several arguments, or none when
    // it is empty. Each run overwrites the two capture files, which is why they are read back
    // before returning.
    const std::string command = kTool + " " + args + " >" + path("stdout") + " 2>" + path("stderr");
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself, so the code has to be extracted
    // before it can be compared with 1 or 2.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readText("stdout");
    r.err = readText("stderr");
    return r;
  }

  // Dumps a map file and builds the dump again; returns the bytes built.
  Bytes roundTrip(const Bytes& map) {
    write("in.map", map);
    const ToolRun dump = run("dump " + path("in.map"));
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    writeText("dump.txt", dump.out);
    // A test may call this several times in one folder. Without the removal, a build that wrote
    // nothing would hand back the map of the previous case.
    fs::remove(path("out.map"));
    const ToolRun build = run("build " + path("dump.txt") + " " + path("out.map"));
    EXPECT_EQ(build.status, 0) << build.err << "\n" << dump.out;
    // Empty bytes stand for a missing output. They cannot equal an encoded map, which has at least
    // the 4 bytes of its line count.
    return fs::exists(path("out.map")) ? read("out.map") : Bytes{};
  }

  fs::path dir_;
};

TEST_F(MapToolTest, DumpShowsOneTextLinePerMapLine) {
  std::vector<std::int32_t> cells(20, 0);
  cells[0] = 0x00000007;   // kind 0, type 7
  cells[3] = 0x00010005;   // kind 1, type 5
  cells[9] = 0x0004FFFF;   // kind 4, type 65535
  cells[10] = 0x00030000;  // kind 3, type 0
  // The cast is needed because the value exceeds INT32_MAX. Kind 2 is not in the legend but is
  // still dumped. Its text, 2:12:171, is the widest at 8 characters, so each cell but the last of
  // a line is padded to 8 and followed by a space.
  cells[19] = static_cast<std::int32_t>(0xAB02000Cu);  // kind 2, type 12, top byte 171
  write("m.map", encodeMapFile(2, cells));
  const ToolRun r = run("dump " + path("m.map"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Cells are padded to the widest one, so that the columns line up.
  EXPECT_EQ(r.out,
            "# 2 lines of 10 cells, line 0 (the top of the course) first; the cell in line i, column j is "
            "centred on world pixel x = 84 + 48 j, y = 264 + 48 i.\n"
            "# '.' empty, KIND:TYPE[:HIGH]; kinds 0 map chip, 1 enemy, 3 always-active enemy, 4 item.\n"
            "0:7      .        .        1:5      .        .        .        .        .        4:65535   # line 0, y 264\n"
            "3:0      .        .        .        .        .        .        .        .        2:12:171   # line 1, y 312\n");
}

TEST_F(MapToolTest, DumpThenBuildGivesTheSameBytes) {
  // The fixed seed gives the same cells on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::int32_t> noise(40 * 10);
  for (std::int32_t& c : noise) c = static_cast<std::int32_t>(random());
  // A sparse map as authors make them: empty cells, low kinds, small types.
  std::vector<std::int32_t> sparse(25 * 10, 0);
  // Fills every third cell with kinds 0 to 4. For example, k = 3 gives 0x00030003, kind 3 and type
  // 3, while k = 0 gives an empty cell.
  for (std::size_t k = 0; k < sparse.size(); k += 3) sparse[k] = static_cast<std::int32_t>(((k % 5) << 16) | (k % 300));
  struct Case {
    const char* name;
    std::uint32_t lines;
    std::vector<std::int32_t> cells;
  };
  // Among the edge values, 0x01000000 has kind 0 and type 0 but is not an empty cell: dumping it
  // as '.' would lose its high byte.
  const Case cases[] = {
      {"no lines", 0, {}},
      {"one empty line", 1, std::vector<std::int32_t>(10, 0)},
      {"edge values", 1,
       {0x00000001, 0x0000FFFF, 0x00FF0000, 0x01000000, -1, INT32_MIN, 0x7FFFFFFF, 0x00010000, 0, 0x00FFFFFF}},
      {"sparse", 25, sparse},
      {"noise", 40, noise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes map = encodeMapFile(c.lines, c.cells);
    EXPECT_EQ(roundTrip(map), map);
  }
}

TEST_F(MapToolTest, BuildSkipsCommentsAndBlankLinesAndTakesAnySpacing) {
  writeText("m.txt",
            "# a map of two lines\r\n"
            "\r\n"
            "  0:7\t. . 1:5 . . . . .   4:9   # enemy and item\r\n"
            "   # a comment line between\n"
            "\t\n"
            "3:65535:255 . . . . . . . . 0:0:1\n");
  const ToolRun r = run("build " + path("m.txt") + " " + path("m.map"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::int32_t> cells(20, 0);
  cells[0] = 0x00000007;
  cells[3] = 0x00010005;
  cells[9] = 0x00040009;
  cells[10] = static_cast<std::int32_t>(0xFF03FFFFu);
  // 0:0:1 is accepted, unlike 0:0, because its high byte makes the value nonzero.
  cells[19] = 0x01000000;
  EXPECT_EQ(read("m.map"), encodeMapFile(2, cells));

  // Nothing but comments is a map of no lines: the line count alone.
  writeText("empty.txt", "# nothing yet\n\n");
  ASSERT_EQ(run("build " + path("empty.txt") + " " + path("empty.map")).status, 0);
  EXPECT_EQ(read("empty.map"), (Bytes{0, 0, 0, 0}));
}

TEST_F(MapToolTest, BuildRejectsMalformedTextNamingTheLine) {
  // Each bad line comes third in the file, after a comment and a good line.
  const std::string good = ". . . . . . . . . .\n";
  struct Case {
    std::string line;
    std::string message;  // after "FILE:3: "
  };
  const Case cases[] = {
      {". . . . . . . . .", "expected 10 cells, found 9"},
      {". . . . . . . . . . .", "expected 10 cells, found 11"},
      {". . . . . x . . . .", "column 5: 'x' is not '.', KIND:TYPE or KIND:TYPE:HIGH"},
      {"1:2:3:4 . . . . . . . . .", "column 0: '1:2:3:4' is not '.', KIND:TYPE or KIND:TYPE:HIGH"},
      {". . . . . . . . . 7", "column 9: '7' is not '.', KIND:TYPE or KIND:TYPE:HIGH"},
      {"256:1 . . . . . . . . .", "column 0: '256:1': the kind is not a number from 0 to 255"},
      {"-1:1 . . . . . . . . .", "column 0: '-1:1': the kind is not a number from 0 to 255"},
      {"+1:1 . . . . . . . . .", "column 0: '+1:1': the kind is not a number from 0 to 255"},
      {":5 . . . . . . . . .", "column 0: ':5': the kind is not a number from 0 to 255"},
      {". 1:65536 . . . . . . . .", "column 1: '1:65536': the type is not a number from 0 to 65535"},
      {". 1: . . . . . . . .", "column 1: '1:': the type is not a number from 0 to 65535"},
      {". 1:0x10 . . . . . . . .", "column 1: '1:0x10': the type is not a number from 0 to 65535"},
      {". . 1:2:256 . . . . . . .", "column 2: '1:2:256': the high byte is not a number from 0 to 255"},
      {". . . 0:0 . . . . . .", "column 3: '0:0' is the value of an empty cell, which the game skips; write '.'"},
      {". . . 0:0:0 . . . . . .", "column 3: '0:0:0' is the value of an empty cell, which the game skips; write '.'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    writeText("bad.txt", "# header\n" + good + c.line + "\n" + good);
    // Clears the output of earlier cases so that the existence check below speaks for this one
    // alone.
    fs::remove(path("bad.map"));
    const ToolRun r = run("build " + path("bad.txt") + " " + path("bad.map"));
    EXPECT_EQ(r.status, 1);
    // Compares all of standard error, so a second message, such as one for the good line that
    // follows, would fail the test.
    EXPECT_EQ(r.err, "pendulum-map: " + path("bad.txt") + ":3: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(path("bad.map"))) << "no map is written from malformed text";
  }
}

TEST_F(MapToolTest, DumpRefusesWhatTheGameCannotReadOrWarnsAbout) {
  struct Case {
    const char* name;
    Bytes file;
    std::string message;  // after "pendulum-map: FILE"
  };
  // One line takes 4 + 10 x 4 = 44 bytes; the two added bytes make 46, half a cell too many.
  Bytes longer = encodeMapFile(1, std::vector<std::int32_t>(10, 1));
  longer.push_back(0);
  longer.push_back(0);
  // The last case needs 64-bit arithmetic: 4 + 4294967295 x 40 = 171798691804, which would wrap in
  // 32 bits.
  const Case cases[] = {
      {"three bytes", Bytes{1, 0, 0}, "において、マップ長の取得に失敗しました。\n"},
      {"half a cell more", longer, "　なんかサイズ合わないんですけど平気ですか？\n1 lines take 44 bytes; the file has 46\n"},
      {"huge line count", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0},
       "　なんかサイズ合わないんですけど平気ですか？\n4294967295 lines take 171798691804 bytes; the file has 8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("m.map", c.file);
    const ToolRun r = run("dump " + path("m.map"));
    // loadMap only warns about a size mismatch and returns 0, whereas the dump fails and prints no
    // text.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pendulum-map: " + path("m.map") + c.message);
  }

  const ToolRun missing = run("dump " + path("none.map"));
  EXPECT_EQ(missing.status, 1);
  // Looks only for this part of the message and leaves the wording around it free.
  EXPECT_NE(missing.err.find("cannot open " + path("none.map")), std::string::npos) << missing.err;
}

TEST_F(MapToolTest, WrongArgumentsPrintTheUsage) {
  // In turn: no command, an unknown command, a missing file, one file too many and a missing
  // output. Status 2 sets these apart from the status 1 of bad input.
  for (const std::string args : {"", "show x.map", "dump", "dump a b", "build a.txt"}) {
    SCOPED_TRACE(args);
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 can match only at the start, so this checks the first usage line and
    // leaves the rest open.
    EXPECT_EQ(r.err.rfind("usage: pendulum-map build IN.txt OUT.map\n", 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace pendulum
