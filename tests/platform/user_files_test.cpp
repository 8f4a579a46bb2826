#include "platform/user_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "support/game_fixture.h"

namespace pendulum {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string hostText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string asString(const std::optional<Bytes>& d) { return d ? std::string(d->begin(), d->end()) : "<none>"; }

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Takes the write bits off a folder and everything in it, and gives them back when it goes.
class ReadOnly {
 public:
  explicit ReadOnly(fs::path root) : root_(std::move(root)) { set(false); }
  ~ReadOnly() { set(true); }

 private:
  void set(bool writable) {
    const auto bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
    for (auto& e : fs::recursive_directory_iterator(root_)) fs::permissions(e.path(), bits, how);
    fs::permissions(root_, bits, how);
  }
  fs::path root_;
};

// A game folder with DataE and a user key file in it, and a player's folder (not made yet) beside.
struct Folders {
  testing::TempGameFolder game;
  fs::path user = game.root().parent_path() / (game.root().filename().string() + "-user");
  UserFiles files{game.folder(), user / "pendulum" / "mygame"};
  Folders() { game.writeText("datae/userkey.dat", "shipped"); }
  ~Folders() {
    std::error_code ec;
    fs::remove_all(user, ec);
  }
};

TEST(UserFiles, WritesGoToTheGameFolderWhileItCanBeWritten) {
  Folders f;
  ASSERT_EQ(f.files.write("DataE\\UserKey.dat", bytes("mine")).status, WriteStatus::Written);
  EXPECT_EQ(hostText(f.game.root() / "datae" / "userkey.dat"), "mine");
  EXPECT_FALSE(fs::exists(f.user));  // nothing is made in the player's folder
  EXPECT_EQ(asString(f.files.read("DataE\\UserKey.dat")), "mine");
}

TEST(UserFiles, ReadOnlyGameFolderSendsWritesToThePlayersFolderAndReadsPreferIt) {
  Folders f;
  f.game.makeDir("Replay");
  {
    ReadOnly lock(f.game.root());
    ASSERT_EQ(f.files.write("DataE\\UserKey.dat", bytes("mine")).status, WriteStatus::Written);
    ASSERT_EQ(f.files.write("replay\\01.rpl", bytes("rec")).status, WriteStatus::Written);
    // Under the game folder's own folder names, whatever case the data path uses; a new file is
    // named as the data path writes it.
    EXPECT_EQ(hostText(f.user / "pendulum" / "mygame" / "datae" / "UserKey.dat"), "mine");
    EXPECT_EQ(hostText(f.user / "pendulum" / "mygame" / "Replay" / "01.rpl"), "rec");
    EXPECT_EQ(hostText(f.game.root() / "datae" / "userkey.dat"), "shipped");
    EXPECT_EQ(asString(f.files.read("DataE\\UserKey.dat")), "mine");
    EXPECT_EQ(asString(f.files.read("Replay\\01.rpl")), "rec");
    // A second write replaces the player's copy.
    ASSERT_EQ(f.files.write("DataE\\UserKey.dat", bytes("again")).status, WriteStatus::Written);
    EXPECT_EQ(asString(f.files.read("DataE\\UserKey.dat")), "again");
  }
  // Once the player's folder holds a file, it stays the one written and read, even when the game
  // folder can be written again.
  ASSERT_EQ(f.files.write("DataE\\UserKey.dat", bytes("later")).status, WriteStatus::Written);
  EXPECT_EQ(hostText(f.game.root() / "datae" / "userkey.dat"), "shipped");
  EXPECT_EQ(asString(f.files.read("DataE\\UserKey.dat")), "later");
  // Files the player's folder does not hold are read from the game folder.
  f.game.writeText("DataE/Other.dat", "game's");
  EXPECT_EQ(asString(f.files.read("DataE\\Other.dat")), "game's");
}

TEST(UserFiles, PathsThatLeaveEitherFolderAreRefused) {
  Folders f;
  ReadOnly lock(f.game.root());
  for (const char* p : {"..\\escape.dat", "DataE\\..\\..\\escape.dat", "/tmp/escape.dat", "\\escape.dat",
                        "C:\\escape.dat", "NoSuchFolder\\a.dat", ""}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(f.files.write(p, bytes("x")).status, WriteStatus::NotCreated);
    EXPECT_FALSE(f.files.read(p));
  }
  EXPECT_FALSE(fs::exists(f.user));
  EXPECT_FALSE(fs::exists(f.game.root().parent_path() / "escape.dat"));
  EXPECT_FALSE(fs::exists("/tmp/escape.dat"));
}

TEST(UserFiles, AFileInThePlayersFolderCannotLeadOutOfIt) {
  Folders f;
  const fs::path userRoot = f.user / "pendulum" / "mygame";
  fs::create_directories(userRoot);
  const fs::path outside = f.user / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, userRoot / "DataE");
  ReadOnly lock(f.game.root());
  EXPECT_NE(f.files.write("DataE\\UserKey.dat", bytes("x")).status, WriteStatus::Written);
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST(UserFiles, ThePlayersFolderFollowsXdgDataHomeAndTheGamesPath) {
  testing::TempGameFolder game;
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";

  const std::string id = gameId(game.root());
  game.makeDir("DataE");
  EXPECT_EQ(id, gameId(game.root() / "DataE" / ".."));
  EXPECT_EQ(id, gameId(game.root() / ""));  // the same folder, the same id
  EXPECT_NE(id, gameId(game.root().parent_path() / "another game"));
  EXPECT_EQ(id.rfind(game.root().filename().string() + "-", 0), 0u) << id;
  EXPECT_EQ(id.size(), game.root().filename().string().size() + 17);
  EXPECT_EQ(gameId("/opt/my game!").rfind("my_game_-", 0), 0u);

  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(userDataFolder(game.root()), fs::path("/xdg/data/pendulum") / id);
  setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(userDataFolder(game.root()), fs::path("/home/player/.local/share/pendulum") / id);
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_TRUE(userDataFolder(game.root()).empty());

  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

TEST(UserFiles, ProcessWideFilesUseTheInstalledOneElseTheGameFolder) {
  Folders f;
  EXPECT_EQ(asString(readUserFile("DataE\\UserKey.dat")), "shipped");
  UserFiles* before = setUserFiles(&f.files);
  {
    ReadOnly lock(f.game.root());
    EXPECT_EQ(writeUserFile("DataE\\UserKey.dat", bytes("mine")).status, WriteStatus::Written);
    EXPECT_EQ(asString(readUserFile("DataE\\UserKey.dat")), "mine");
  }
  setUserFiles(before);
  EXPECT_EQ(asString(readUserFile("DataE\\UserKey.dat")), "shipped");
}

}  // namespace
}  // namespace pendulum
