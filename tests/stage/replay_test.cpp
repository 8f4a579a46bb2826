/*
 * Checks a buffer of per-tick input records through its whole life: allocation, recording,
 * play-back, loading and saving. Outcomes come back along two channels, a return code and the
 * dialogs raised, so the tests with a temporary game folder can compare both. The buffer has to be
 * allocated before load, save or record has an effect on it, and its position moves by a separate
 * advance after each record. Files are mostly built with encodeInputWords, while the byte-order
 * test spells its bytes out.
 */
#include "stage/replay.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/file_size_cap.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

namespace fs = std::filesystem;
using testing::TempGameFolder;
using Bytes = std::vector<std::uint8_t>;

// There is no default case, so a compiler that checks switches can point out an enumerator added
// later. A value outside the four ends as "?".
std::string iconName(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::None: return "none";
    case DialogIcon::Error: return "error";
    case DialogIcon::Warning: return "warning";
    case DialogIcon::Information: return "information";
  }
  return "?";
}

// Each dialog as "caption|icon|text".
std::vector<std::string> shown(const TempGameFolder& g) {
  std::vector<std::string> out;
  // The order of g.dialogs() is kept, so comparing with an expected list checks the number and
  // sequence of the dialogs as well as their words.
  for (const Dialog& d : g.dialogs()) out.push_back(d.caption + "|" + iconName(d.icon) + "|" + d.text);
  return out;
}

// Takes a host path, not the backslash path given to the buffer. A file that cannot be opened
// reads as an empty vector, since the stream iterator is at its end from the start.
Bytes readHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Distinct words whose four fields all differ, so that a swapped field or byte shows.
InputWord word(int i) {
  // word(2), for example, is {0x0303, 0x1202, 0x3402, 0x5602}. The last field has bits above the
  // low four set, which matters to the play-back tests.
  return {static_cast<std::uint16_t>(0x0101 * (i + 1)), static_cast<std::uint16_t>(0x1200 + i),
          static_cast<std::uint16_t>(0x3400 + i), static_cast<std::uint16_t>(0x5600 + i)};
}

// Copies the records into a vector so that they compare by value, and so that the copy stays as it
// was when the buffer changes later.
std::vector<InputWord> recordsOf(const ReplayBuffer& b) { return {b.records().begin(), b.records().end()}; }

// The dialog of a refused allocation, in the joined form that shown produces.
const std::string kMemory = "Error|error|リプレイ用のメモリ確保に失敗しました";

TEST(ReplayBuffer, AllocateGivesZeroedRecordsOrReportsTheMemory) {
  struct Case {
    std::int32_t ticks;
    int result;
    std::vector<std::string> dialogs;
  };
  // Zero is a valid length and gives an allocated buffer without records, which differs from
  // having no buffer. kMaxTicks + 1 is the first length refused at the upper end.
  const Case cases[] = {
      {0, 0, {}},
      {3, 0, {}},
      {1000, 0, {}},
      {-1, 2, {kMemory}},
      {INT32_MIN, 2, {kMemory}},
      {ReplayBuffer::kMaxTicks + 1, 2, {kMemory}},
      {INT32_MAX, 2, {kMemory}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    // A fresh folder and buffer for each case keep dialogs and allocations of one case out of the
    // next.
    TempGameFolder g;
    ReplayBuffer b;
    EXPECT_EQ(b.allocate(c.ticks), c.result);
    EXPECT_EQ(shown(g), c.dialogs);
    EXPECT_EQ(b.position(), 0);
    if (c.result == 0) {
      EXPECT_TRUE(b.allocated());
      EXPECT_EQ(b.length(), c.ticks);
      EXPECT_EQ(recordsOf(b), std::vector<InputWord>(static_cast<std::size_t>(c.ticks)));
    } else {
      // No buffer: the stage goes on without a replay, and a later allocation may still succeed.
      EXPECT_FALSE(b.allocated());
      EXPECT_EQ(b.length(), 0);
      // Result 0 proves that the refusal left no trace: a buffer that counted as allocated would
      // answer 1 here.
      EXPECT_EQ(b.allocate(2), 0);
      EXPECT_EQ(b.length(), 2);
    }
  }
}

TEST(ReplayBuffer, SecondAllocationChangesNothing) {
  TempGameFolder g;
  ReplayBuffer b;
  ASSERT_EQ(b.allocate(3), 0);
  // One record and one advance give the buffer contents and a position that a second allocation
  // could spoil.
  b.record(word(0));
  b.advance();
  EXPECT_EQ(b.allocate(5), 1);
  // On a fresh buffer -1 gives result 2 and a dialog. Here it gives 1 and none, so the check for
  // an existing buffer comes before the check of the length.
  EXPECT_EQ(b.allocate(-1), 1);
  EXPECT_EQ(b.length(), 3);
  EXPECT_EQ(b.position(), 1);
  EXPECT_EQ(recordsOf(b), (std::vector<InputWord>{word(0), {}, {}}));
  EXPECT_TRUE(g.dialogs().empty());
}

TEST(ReplayBuffer, LoadAndSaveWithoutBufferReportAndTouchNoFile) {
  TempGameFolder g;
  // The file exists and is well formed, so the failed load can be due to nothing but the missing
  // buffer.
  g.writeBytes("DataA/replay.dat", encodeInputWords(std::vector<InputWord>{word(1)}));
  ReplayBuffer b;
  EXPECT_EQ(b.load("DataA\\replay.dat"), 1);
  EXPECT_EQ(b.save("DataA\\new.dat"), 1);
  EXPECT_EQ(shown(g), (std::vector<std::string>{"エラー|error|リプレイのロードに失敗", "エラー|error|リプレイのセーブに失敗"}));
  EXPECT_FALSE(fs::exists(g.root() / "DataA" / "new.dat"));
  EXPECT_FALSE(b.allocated());
}

TEST(ReplayBuffer, LoadReadsWholeRecordsFromTheStartAndWarnsOnAnotherSize) {
  // A buffer of 4 ticks already holding marks M0-M3; the file's records F0, F1, ... replace them
  // from record 0 on, as many as are whole and fit.
  const std::string sizeWarning = "Error|none|DataA\\r.dat　なんかサイズ合わないんですけど平気ですか？";
  // File records start at word(10) and the marks are word(0) to word(3), so each record tells
  // where it came from.
  std::vector<InputWord> fileWords;
  for (int i = 0; i < 6; ++i) fileWords.push_back(word(10 + i));
  // With 3 records and 5 extra bytes the file has 3 * 8 + 5 = 29 bytes. The 5 bytes make no whole
  // record, so record 3 keeps its mark.
  auto fileOf = [&](std::size_t records, std::size_t extraBytes) {
    Bytes b = encodeInputWords(std::span<const InputWord>(fileWords.data(), records));
    b.insert(b.end(), extraBytes, 0xEE);
    return b;
  };
  struct Case {
    const char* name;
    std::optional<Bytes> file;  // nullopt: no file
    std::vector<std::string> dialogs;
    std::size_t fromFile;  // records taken from the file; the rest keep their marks
  };
  const Case cases[] = {
      {"exactly 4 records", fileOf(4, 0), {}, 4},
      {"2 records", fileOf(2, 0), {sizeWarning}, 2},
      {"6 records", fileOf(6, 0), {sizeWarning}, 4},
      {"3 records and a part", fileOf(3, 5), {sizeWarning}, 3},
      {"empty", fileOf(0, 0), {sizeWarning}, 0},
      {"missing", std::nullopt, {"エラー|error|DataA\\r.datを開けませんでした。"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempGameFolder g;
    g.makeDir("DataA");
    if (c.file) g.writeBytes("DataA/r.dat", *c.file);
    ReplayBuffer b;
    ASSERT_EQ(b.allocate(4), 0);
    std::vector<InputWord> expected;
    for (int i = 0; i < 4; ++i) {
      b.record(word(i));
      b.advance();
      expected.push_back(static_cast<std::size_t>(i) < c.fromFile ? fileWords[static_cast<std::size_t>(i)] : word(i));
    }
    // The loop has left the position at 4, the end of the buffer, yet the file lands at record 0:
    // loading does not start from the position. The result is 0 even for a missing or odd-sized
    // file, and the dialog alone tells the difference.
    EXPECT_EQ(b.load("DataA\\r.dat"), 0);
    EXPECT_EQ(shown(g), c.dialogs);
    EXPECT_EQ(recordsOf(b), expected);
    EXPECT_EQ(b.length(), 4);
  }
}

TEST(ReplayBuffer, RecordsAreLittleEndianHeldChangedPressedReleased) {
  TempGameFolder g;
  // Literal bytes keep this test independent of encodeInputWords: 01 02 has to read as 0x0201.
  g.writeBytes("r.dat", Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
  ReplayBuffer b;
  ASSERT_EQ(b.allocate(1), 0);
  ASSERT_EQ(b.load("r.dat"), 0);
  EXPECT_EQ(recordsOf(b), (std::vector<InputWord>{{0x0201, 0x0403, 0x0605, 0x0807}}));

  // Replaces the record just loaded, which works because load leaves the position at 0.
  b.record({0xA1B2, 0xC3D4, 0xE5F6, 0x0718});
  ASSERT_EQ(b.save("out.dat"), 0);
  EXPECT_EQ(readHost(g.root() / "out.dat"), (Bytes{0xB2, 0xA1, 0xD4, 0xC3, 0xF6, 0xE5, 0x18, 0x07}));
  EXPECT_TRUE(g.dialogs().empty());
}

TEST(ReplayBuffer, MissingFileWithJapanesePathIsReportedInUtf8) {
  TempGameFolder g;
  ReplayBuffer b;
  ASSERT_EQ(b.allocate(2), 0);
  // The path goes in as CP932 bytes and has to come out in the dialog as UTF-8, or the comparison
  // below fails.
  EXPECT_EQ(b.load(text::utf8ToCp932("DataA\\無い.dat")), 0);
  EXPECT_EQ(shown(g), std::vector<std::string>{"エラー|error|DataA\\無い.datを開けませんでした。"});
  EXPECT_EQ(recordsOf(b), std::vector<InputWord>(2));
}

TEST(ReplayBuffer, SaveWritesEveryRecordUnwrittenOnesZeroAndReplacesTheOldFile) {
  // A stage that ends after 3 of 5 ticks writes 3 records, then 2 zero records.
  TempGameFolder g;
  // 100 old bytes against 5 * 8 = 40 new ones: a save that overwrote in place without truncating
  // would leave a tail of 0x55.
  g.writeBytes("DataA/replay.dat", Bytes(100, 0x55));
  ReplayBuffer b;
  ASSERT_EQ(b.allocate(5), 0);
  for (int i = 0; i < 3; ++i) {
    b.record(word(i));
    b.advance();
  }
  EXPECT_EQ(b.save("DataA\\replay.dat"), 0);
  const std::vector<InputWord> expected{word(0), word(1), word(2), {}, {}};
  EXPECT_EQ(readHost(g.root() / "DataA" / "replay.dat"), encodeInputWords(expected));

  // A second buffer of the same length reads the file back without a size warning, so the zero
  // records count towards the file's size.
  ReplayBuffer back;
  ASSERT_EQ(back.allocate(5), 0);
  EXPECT_EQ(back.load("DataA\\replay.dat"), 0);
  EXPECT_EQ(recordsOf(back), expected);
  EXPECT_TRUE(g.dialogs().empty());
}


// A file that cannot be created shows its open failure and then the write error of the first
// record, as a save that opens nothing and writes into it does; a replay of no records has no write
// to fail and returns 0 after the first box. A write cut short shows the write error alone.
TEST(ReplayBuffer, SaveFailuresShowTheirMessagesAndLeaveThePreviousFileWhole) {
  const std::string openFailed = "エラー|error|DataA\\replay.datを開けませんでした。";
  const std::string writeError = "エラー|error|DataA\\replay.datにおいて書き込みエラー";
  const Bytes previous = encodeInputWords(std::vector<InputWord>{word(7), word(8), word(9)});
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  struct Case {
    const char* name;
    std::function<void(TempGameFolder&)> setUp;
    // In bytes. With 12, a save of 5 records (40 bytes) breaks off inside the second record.
    rlim_t fileSizeCap;  // 0: none
    std::int32_t length;
    int result;
    std::vector<std::string> dialogs;
  };
  // The folder can be listed and entered but not written, while the replay file keeps its own
  // permissions. The expected open failure therefore hangs on the folder.
  const auto readOnlyFolder = [&](TempGameFolder& g) {
    g.writeBytes("DataA/replay.dat", previous);
    fs::permissions(g.root() / "DataA",
                    readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  };
  const Case cases[] = {
      {"no DataA folder", [](TempGameFolder&) {}, 0, 5, 4, {openFailed, writeError}},
      {"read-only DataA folder", readOnlyFolder, 0, 5, 4, {openFailed, writeError}},
      {"read-only replay file",
       [&](TempGameFolder& g) {
         g.writeBytes("DataA/replay.dat", previous);
         // POSIX lets a rename replace a read-only file in a writable folder, so a save that swaps
         // in a new file has to test the old one itself to be refused here.
         fs::permissions(g.root() / "DataA" / "replay.dat", readOnly);
       },
       0, 5, 4, {openFailed, writeError}},
      {"folder in place of the file", [](TempGameFolder& g) { g.makeDir("DataA/replay.dat"); }, 0, 5, 4,
       {openFailed, writeError}},
      {"no DataA folder, no records", [](TempGameFolder&) {}, 0, 0, 0, {openFailed}},
      {"read-only DataA folder, no records", readOnlyFolder, 0, 0, 0, {openFailed}},
      {"write cut short", [&](TempGameFolder& g) { g.writeBytes("DataA/replay.dat", previous); }, 12, 5, 4,
       {writeError}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempGameFolder g;
    c.setUp(g);
    // Asked before the save. It is false for a folder of that name, whose contents cannot be
    // compared.
    const bool hadFile = fs::is_regular_file(g.root() / "DataA" / "replay.dat");
    ReplayBuffer b;
    ASSERT_EQ(b.allocate(c.length), 0);
    b.record(word(1));
    {
      // The inner block destroys the cap right after the save, so it does not reach the checks
      // that follow.
      std::optional<testing::FileSizeCap> cap;
      if (c.fileSizeCap) cap.emplace(c.fileSizeCap);
      EXPECT_EQ(b.save("DataA\\replay.dat"), c.result);
    }
    EXPECT_EQ(shown(g), c.dialogs);
    if (hadFile) {
      EXPECT_EQ(readHost(g.root() / "DataA" / "replay.dat"), previous);
    }
    if (fs::exists(g.root() / "DataA")) {
      // Gives the owner write access again, without which nothing in the folder could be deleted
      // afterwards.
      fs::permissions(g.root() / "DataA", fs::perms::owner_all);
      std::size_t entries = 0;
      for (const auto& e : fs::directory_iterator(g.root() / "DataA")) {
        EXPECT_EQ(e.path().filename(), "replay.dat") << "left behind";
        ++entries;
      }
      // Together with the name check this shows that a failed save leaves no partial or temporary
      // file beside the replay.
      EXPECT_LE(entries, 1u);
    }
  }
}

TEST(ReplayBuffer, PlayBackEndsOnAReleasedFunctionInputOnly) {
  // Live words of one tick against a buffer at position 0 of 2: true ends the play-back (the word
  // stays as it was), false replaces the word with record 0.
  struct Case {
    InputWord live;
    bool ends;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, false},
      {{0, 0, 0, 0x0010}, true},       // function 1 released
      {{0, 0, 0, 0x8000}, true},       // function 12 released
      {{0, 0, 0, 0x000F}, false},      // directions released
      {{0xFFFF, 0xFFFF, 0xFFF0, 0}, false},  // pressed and held functions do not end it here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "released " << c.live.released << " held " << c.live.held);
    ReplayBuffer b;
    ASSERT_EQ(b.allocate(2), 0);
    // Record 0 has released functions of its own (0x5605), yet the cases that replace the live
    // word return false: the end is decided by the live input.
    b.record(word(5));
    InputWord w = c.live;
    EXPECT_EQ(b.playBack(w, c.live), c.ends);
    EXPECT_EQ(w, c.ends ? c.live : word(5));
    EXPECT_EQ(b.position(), 0);
  }
}

TEST(ReplayBuffer, ATickLoopPlaysEveryRecordThenEndsAtTheLength) {
  // The controller's order per tick: play back, record, advance.
  TempGameFolder g;
  g.writeBytes("r.dat", encodeInputWords(std::vector<InputWord>{word(0), word(1), word(2)}));
  ReplayBuffer b;
  ASSERT_EQ(b.allocate(3), 0);
  ASSERT_EQ(b.load("r.dat"), 0);
  std::vector<InputWord> seen;
  int endedAt = -1;
  // Six ticks are more than the three recorded. At tick 3 the position equals the length, so
  // play-back ends although the live word releases directions alone. If it did not end, endedAt
  // would stay -1.
  for (int tick = 0; tick < 6; ++tick) {
    // Live input holding a function and releasing directions, replaced while playing back.
    InputWord w{0x00F0, 0x0010, 0x0010, static_cast<std::uint16_t>(tick & 0xF)};
    if (b.playBack(w, w)) {
      endedAt = tick;
      break;
    }
    seen.push_back(w);
    // Recording the word just played writes the same record back in its own place, so play-back
    // leaves the buffer's contents unchanged.
    b.record(w);
    b.advance();
  }
  EXPECT_EQ(endedAt, 3);
  EXPECT_EQ(seen, (std::vector<InputWord>{word(0), word(1), word(2)}));
  EXPECT_EQ(b.position(), 3);
}

TEST(ReplayBuffer, RecordingStopsAtTheLengthAndNothingHappensWithoutBuffer) {
  ReplayBuffer b;
  ASSERT_EQ(b.allocate(2), 0);
  // Ticks 2 and 3 find the position at the length: they neither overwrite record 1 nor move the
  // position past 2.
  for (int i = 0; i < 4; ++i) {
    b.record(word(i));
    b.advance();
  }
  EXPECT_EQ(b.position(), 2);
  EXPECT_EQ(recordsOf(b), (std::vector<InputWord>{word(0), word(1)}));

  ReplayBuffer none;
  none.record(word(0));
  none.advance();
  EXPECT_EQ(none.position(), 0);
  EXPECT_TRUE(none.records().empty());
  InputWord w = word(3);
  // Without a buffer play-back reports its end at once and leaves the live word alone.
  EXPECT_TRUE(none.playBack(w, w));
  EXPECT_EQ(w, word(3));
}

}  // namespace
}  // namespace pendulum
