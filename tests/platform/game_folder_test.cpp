#include "platform/game_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/text.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

std::string asString(const std::optional<std::vector<std::uint8_t>>& d) {
  return d ? std::string(d->begin(), d->end()) : std::string("<none>");
}

TEST(GameFolder, ResolvesBackslashPathsCaseInsensitively) {
  testing::TempGameFolder g;
  g.writeText("Image/defineimage.TXT", "x");
  EXPECT_EQ(asString(g.folder().readFile("Image\\DefineImage.txt")), "x");
  EXPECT_EQ(asString(g.folder().readFile("IMAGE/DEFINEIMAGE.txt")), "x");
  EXPECT_EQ(asString(g.folder().readFile(".\\Image\\.\\DefineImage.txt")), "x");
  EXPECT_FALSE(g.folder().readFile("Image\\Missing.txt"));
}

TEST(GameFolder, ResolvesCp932Names) {
  testing::TempGameFolder g;
  g.writeText("DataC/表示.txt", "y");  // 表 is 0x95 0x5C in CP932: its trail byte is '\'
  std::string cpPath = "DataC\\" + text::utf8ToCp932("表示.txt");
  EXPECT_EQ(asString(g.folder().readFile(cpPath)), "y");
}

TEST(GameFolder, RefusesPathsThatLeaveTheFolder) {
  testing::TempGameFolder g;
  g.writeText("DataE/a.txt", "in");
  // A file beside the game folder that an escaping path would reach.
  std::ofstream(g.root().parent_path() / "outside-pendulum.txt") << "out";
  for (const char* p : {"..\\outside-pendulum.txt", "DataE\\..\\..\\outside-pendulum.txt", "/etc/passwd",
                        "\\etc\\passwd", "C:\\Windows\\win.ini", ""}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(g.folder().readFile(p));
    EXPECT_FALSE(g.folder().resolveForWrite(p));
  }
  EXPECT_EQ(asString(g.folder().readFile("DataE\\..\\DataE\\a.txt")), "in");
  std::filesystem::remove(g.root().parent_path() / "outside-pendulum.txt");
}

TEST(GameFolder, AtomicWriteReplacesAndKeepsExistingCase) {
  testing::TempGameFolder g;
  g.writeText("DataE/UserKey.dat", "old");
  std::vector<std::uint8_t> data{1, 2, 3};
  ASSERT_EQ(g.folder().writeFileAtomic("dataE\\userkey.dat", data).status, WriteStatus::Written);
  EXPECT_EQ(asString(g.folder().readFile("DataE\\UserKey.dat")), std::string("\x01\x02\x03"));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(g.root() / "DataE")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);  // no temporary left behind, no second file in another case
  EXPECT_EQ(g.folder().writeFileAtomic("NoSuchFolder\\x.dat", data).status, WriteStatus::NotCreated);
}

}  // namespace
}  // namespace pendulum
