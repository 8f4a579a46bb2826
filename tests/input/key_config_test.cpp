/*
 * Tests of the 24-byte key record, of the file it is saved to and loaded from, and of the start-up
 * that binds a mapper from that file. File tests run in a temporary game folder that also collects
 * the dialogs shown. The helpers build and read the file without KeyConfig, so an error made alike
 * in saving and loading cannot hide. saveUserKeys returns 0 even when it fails, so the tests judge
 * a save by the dialogs and by what is on disk.
 */
#include "input/key_config.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "input/input_mapper.h"
#include "input/input_startup.h"
#include "input/fake_devices.h"
#include "support/file_size_cap.h"
#include "support/game_fixture.h"
#include "platform/user_files.h"

namespace pendulum::input {
namespace {

using Bytes = std::vector<std::uint8_t>;

// First row: keys of functions 1 to 12. Second row: their joystick codes, where 4 is button 1 and
// 15 is button 12.
const Bytes kDefaultBytes = {44, 45, 46, 47, 30, 31, 32, 33, 29, 157, 15, 1,
                             4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14, 15};

Bytes bytesOf(const KeyConfig& c) { return Bytes(c.bytes.begin(), c.bytes.end()); }

// A file that cannot be opened gives an empty vector and no error, so a missing file shows up as a
// mismatch in the comparison.
Bytes readHostFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "ka" followed by `payload`.
Bytes userKeyFile(const Bytes& payload) {
  Bytes file;
  file.reserve(2 + payload.size());
  file.push_back(0x6B);
  file.push_back(0x61);
  for (std::uint8_t b : payload) file.push_back(b);
  return file;
}

// Joins caption and text with "|", so one comparison covers the number of dialogs, their order and
// their wording.
std::vector<std::string> shown(const testing::TempGameFolder& g) {
  std::vector<std::string> out;
  for (const auto& d : g.dialogs()) out.push_back(d.caption + "|" + d.text);
  return out;
}

TEST(KeyConfig, DefaultsAndSetDefaults) {
  KeyConfig c;
  EXPECT_EQ(bytesOf(c), kDefaultBytes);
  // 99 is not among the defaults, so a byte that setDefaults missed would show.
  c.bytes.fill(99);
  c.setDefaults();  // keyboard bytes too, not only the joystick half
  EXPECT_EQ(bytesOf(c), kDefaultBytes);
}

TEST(KeyConfig, SavedFileHasTheLayoutAndReadsBackTheSame) {
  testing::TempGameFolder g;
  // Saving does not create DataE; without the folder it fails, as the "no DataE folder" case below
  // checks.
  g.makeDir("DataE");
  KeyConfig saved;
  // Gives 200 to 223: all fit a byte, all differ and none is a default, so a shifted, swapped or
  // unwritten byte is noticed.
  for (std::size_t i = 0; i < KeyConfig::kSize; ++i) saved.bytes[i] = static_cast<std::uint8_t>(200 + i);
  EXPECT_EQ(saved.saveUserKeys(kUserKeyPath), 0);

  EXPECT_EQ(readHostFile(g.root() / "DataE" / "UserKey.dat"), userKeyFile(bytesOf(saved)));

  KeyConfig loaded;
  EXPECT_EQ(loaded.loadUserKeys(kUserKeyPath), 0);
  EXPECT_EQ(loaded, saved);
  // Saving over an existing file replaces it.
  loaded.setDefaults();
  // The same file spelled in another case. It must replace the existing UserKey.dat, because the
  // load below goes through kUserKeyPath and expects the new contents.
  loaded.saveUserKeys("dataE\\userkey.DAT");
  KeyConfig again;
  // Zeroed first, because a fresh record already holds the defaults and would pass without
  // anything being read.
  again.bytes.fill(0);
  EXPECT_EQ(again.loadUserKeys(kUserKeyPath), 0);
  EXPECT_EQ(bytesOf(again), kDefaultBytes);
  EXPECT_TRUE(g.dialogs().empty());
}

TEST(KeyConfig, DamagedFilesLeaveTheRecordAlone) {
  struct Case {
    const char* name;
    Bytes file;
    const char* dialog;  // nullptr: no message
  };
  // A file shorter than the two type bytes fails at fetching the type, any other at comparing it,
  // and each failure has its own text. "swapped type" shows that the order of the two bytes
  // counts.
  const Case cases[] = {
      {"empty", {}, "Error|DataE\\UserKey.datにおいて、FileTypeの取得に失敗しました。"},
      {"one byte", {0x6B}, "Error|DataE\\UserKey.datにおいて、FileTypeの取得に失敗しました。"},
      {"wrong type", {0x6B, 0x62, 1, 2, 3}, "Error|DataE\\UserKey.datにおいて、FileTypeの照合に失敗しました。"},
      {"swapped type", {0x61, 0x6B, 1, 2, 3}, "Error|DataE\\UserKey.datにおいて、FileTypeの照合に失敗しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempGameFolder g;
    g.writeBytes("DataE/UserKey.dat", c.file);
    KeyConfig config;
    // A mark that differs from the default 47. A failed load that reset the record would turn it
    // back; bytes[4] stays at its default 30.
    config.bytes[3] = 77;
    EXPECT_EQ(config.loadUserKeys(kUserKeyPath), 1);
    EXPECT_EQ(config.bytes[3], 77);
    EXPECT_EQ(config.bytes[4], 30);
    EXPECT_EQ(shown(g), std::vector<std::string>{c.dialog});
  }
}

TEST(KeyConfig, MissingFileIsSilent) {
  testing::TempGameFolder g;
  KeyConfig config;
  // The result is the same 1 as for a damaged file; only the absence of a dialog tells the two
  // apart.
  EXPECT_EQ(config.loadUserKeys(kUserKeyPath), 1);
  EXPECT_EQ(bytesOf(config), kDefaultBytes);
  EXPECT_TRUE(g.dialogs().empty());
}

TEST(KeyConfig, ShortFileFillsOnlyTheBytesItHas) {
  testing::TempGameFolder g;
  KeyConfig config;
  config.bytes.fill(0xEE);  // not the defaults: the bytes beyond the file keep what they held
  g.writeBytes("DataE/UserKey.dat", userKeyFile({1, 2, 3, 4, 5}));
  // A matching type is enough for success, however few bytes follow it.
  EXPECT_EQ(config.loadUserKeys(kUserKeyPath), 0);
  Bytes expected(24, 0xEE);
  for (int i = 0; i < 5; ++i) expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
  EXPECT_EQ(bytesOf(config), expected);

  // A type with nothing after it is read and changes nothing; a longer file gives its first 24.
  g.writeBytes("DataE/UserKey.dat", userKeyFile({}));
  EXPECT_EQ(config.loadUserKeys(kUserKeyPath), 0);
  EXPECT_EQ(bytesOf(config), expected);
  Bytes payload;
  // Payload 100 to 129 makes a file of 32 bytes. Offsets 2 to 25 hold the 24 that count, 100 to
  // 123; the last six are ignored.
  for (int i = 0; i < 30; ++i) payload.push_back(static_cast<std::uint8_t>(100 + i));
  const Bytes longFile = userKeyFile(payload);
  g.writeBytes("DataE/UserKey.dat", longFile);
  EXPECT_EQ(config.loadUserKeys(kUserKeyPath), 0);
  EXPECT_EQ(bytesOf(config), Bytes(longFile.begin() + 2, longFile.begin() + 26));
  EXPECT_TRUE(g.dialogs().empty());
}

// Every entry below `dir` with its type, permission bits and contents, to see that nothing changed.
std::map<std::string, std::string> describe(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    // Looks at the entry itself, without following a link, so a file replaced by a link to an
    // equal one would still differ.
    const auto st = e.symlink_status();
    std::string d = std::to_string(static_cast<int>(st.type())) + " " +
                    std::to_string(static_cast<unsigned>(st.permissions()));
    if (fs::is_regular_file(st)) {
      const Bytes b = readHostFile(e.path());
      d += " " + std::string(b.begin(), b.end());
    }
    // Keyed by relative path in a sorted map, so the order in which the directory is walked does
    // not matter.
    out[fs::relative(e.path(), dir).string()] = d;
  }
  return out;
}


// Each case prepares a place where the save cannot succeed, takes a snapshot, saves, and then
// expects one dialog and an identical tree.
TEST(KeyConfig, SaveFailuresAreReportedAndLeaveWhatIsThere) {
  namespace fs = std::filesystem;
  const std::string openFailed = "エラー|DataE\\UserKey.datを開けませんでした。";
  const std::string writeError = "エラー|DataE\\UserKey.datにおいて書き込みエラー";
  const Bytes oldFile = userKeyFile({1, 2, 3});
  struct Case {
    const char* name;
    std::function<void(testing::TempGameFolder&)> setUp;
    // The "short write" case uses 8: a full file is 2 + 24 = 26 bytes, so it can be opened but not
    // completed. The old contents must survive that, which rules out truncating the file in place.
    rlim_t fileSizeCap;  // 0: none
    std::string dialog;
  };
  const Case cases[] = {
      {"no DataE folder", [](testing::TempGameFolder&) {}, 0, openFailed},
      {"read-only DataE folder",
       [&](testing::TempGameFolder& g) {
         // Written first, since nothing can be added once the folder has lost its write
         // permission.
         g.writeBytes("DataE/Other.dat", oldFile);
         fs::permissions(g.root() / "DataE", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
       },
       0, openFailed},
      {"read-only UserKey.dat",
       [&](testing::TempGameFolder& g) {
         // Only the file is read-only; its folder stays writable, so renaming a new file over it
         // would work. The save has to refuse all the same.
         g.writeBytes("DataE/UserKey.dat", oldFile);
         fs::permissions(g.root() / "DataE" / "UserKey.dat",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       0, openFailed},
      {"folder in place of the file", [](testing::TempGameFolder& g) { g.makeDir("DataE/UserKey.dat"); }, 0,
       openFailed},
      {"short write", [&](testing::TempGameFolder& g) { g.writeBytes("DataE/UserKey.dat", oldFile); }, 8, writeError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempGameFolder g;
    c.setUp(g);
    // Taken after the set-up, so the permissions changed there belong to the expected state.
    const auto before = describe(g.root());
    {
      // Lives only in this block, so the cap applies to the save and not to the checks after it.
      std::optional<testing::FileSizeCap> cap;
      if (c.fileSizeCap) cap.emplace(c.fileSizeCap);
      EXPECT_EQ(KeyConfig().saveUserKeys(kUserKeyPath), 0);
    }
    EXPECT_EQ(shown(g), std::vector<std::string>{c.dialog});
    EXPECT_EQ(describe(g.root()), before);  // nothing replaced, nothing created, no temporary left
    // Entries can be deleted only from a writable folder, so the permission is given back before
    // the temporary folder is cleaned up.
    if (fs::exists(g.root() / "DataE")) fs::permissions(g.root() / "DataE", fs::perms::owner_all);
  }
}

// With the player's folder installed, a game folder that cannot take the file no longer fails the
// save: the file lands in the player's folder and is the one read back. Where neither can take it,
// the save fails as before.
TEST(KeyConfig, ReadOnlyGameFolderSavesIntoThePlayersFolder) {
  namespace fs = std::filesystem;
  testing::TempGameFolder g;
  g.writeBytes("DataE/UserKey.dat", userKeyFile(kDefaultBytes));
  // A sibling of the game folder, not inside it, so this test has to remove it itself at the end.
  const fs::path userRoot = g.root() / ".." / (g.root().filename().string() + "-player");
  UserFiles files(g.folder(), userRoot);
  // The installed pointer refers to a local object, so the former one must be put back before this
  // test returns.
  UserFiles* before = setUserFiles(&files);
  const auto readOnlyDir = fs::perms::owner_read | fs::perms::owner_exec;
  fs::permissions(g.root() / "DataE", readOnlyDir);

  KeyConfig edited;
  edited.bytes[12] = 9;
  EXPECT_EQ(edited.saveUserKeys(kUserKeyPath), 0);
  EXPECT_TRUE(g.dialogs().empty());
  Bytes expected = kDefaultBytes;
  expected[12] = 9;
  EXPECT_EQ(readHostFile(userRoot / "DataE" / "UserKey.dat"), userKeyFile(expected));
  // The game folder's copy still holds the defaults, so the load below can return the edited byte
  // only by preferring the player's file.
  EXPECT_EQ(readHostFile(g.root() / "DataE" / "UserKey.dat"), userKeyFile(kDefaultBytes));
  KeyConfig loaded;
  EXPECT_EQ(loaded.loadUserKeys(kUserKeyPath), 0);
  EXPECT_EQ(bytesOf(loaded), expected);

  // The player's folder made read-only too: the open failure of old.
  fs::permissions(userRoot / "DataE", readOnlyDir);
  EXPECT_EQ(KeyConfig().saveUserKeys(kUserKeyPath), 0);
  EXPECT_EQ(shown(g), std::vector<std::string>{"エラー|DataE\\UserKey.datを開けませんでした。"});

  setUserFiles(before);
  // Write permission has to return before remove_all, which could not empty the folder otherwise.
  fs::permissions(userRoot / "DataE", fs::perms::owner_all);
  fs::permissions(g.root() / "DataE", fs::perms::owner_all);
  fs::remove_all(userRoot);
}

TEST(InputStartup, BindsFromTheUserKeyFileAndHandsOutTheMapper) {
  testing::TempGameFolder g;
  Bytes file = userKeyFile(kDefaultBytes);
  // Offset 2 skips the type bytes, so this is bytes[0] of the record, and 2 + 12 below is
  // bytes[12].
  file[2] = 16;       // function 1 on Q
  file[2 + 12] = 16;  // function 1 on button 13
  g.writeBytes("DataE/UserKey.dat", file);

  testing::FakeDevices devices(1);
  KeyConfig config;
  {
    JoyStickManager manager;
    InputMapper* mapper = nullptr;
    ASSERT_EQ(startInput(manager, config, &devices, mapper), 0);
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(config.bytes[0], 16);
    // The same number on two devices: key 16 is Q, while joystick code 16 is button 13. It also
    // shows that the file was loaded before the mapper was bound.
    EXPECT_EQ(mapper->bindings(4), (std::vector<InputBinding>{{0, 16}, {1, 16}}));

    devices.button(0, 13, true);
    EXPECT_EQ(inputStep(manager, *mapper).pressed, 1 << 4);

    JoyStickManager second;
    KeyConfig other;
    InputMapper* secondMapper = nullptr;
    // `manager` is still alive here, so the second start is refused.
    EXPECT_EQ(startInput(second, other, &devices, secondMapper), JoyStickManager::kAlreadyStarted);
    EXPECT_EQ(secondMapper, nullptr);  // nothing handed out on failure
  }
  EXPECT_TRUE(g.dialogs().empty());
}

}  // namespace
}  // namespace pendulum::input
