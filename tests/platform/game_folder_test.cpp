#include "platform/game_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>

#include "platform/text.h"
#include "support/file_size_cap.h"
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

namespace fs = std::filesystem;

std::string hostText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "<none>";
}

// Every regular file below `dir` with its contents, links not followed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && !e.is_symlink()) files[fs::relative(e.path(), dir).string()] = hostText(e.path());
  return files;
}

// A game folder with symbolic links on the way and at the end of data paths, some staying inside,
// some leading to a folder beside it ("outside") that must be neither read nor written.
class LinkedGameFolder {
 public:
  LinkedGameFolder() : outside_(g.root().string() + "-outside") {
    fs::create_directories(outside_ / "Sub");
    std::ofstream(outside_ / "secret.txt") << "out";
    std::ofstream(outside_ / "Sub" / "deep.txt") << "deep";
    g.writeText("Real/inner.txt", "inner");
    g.makeDir("DataE");
    const fs::path r = g.root();
    fs::create_directory_symlink(r / "Real", r / "Inside");                              // absolute, inside
    fs::create_directory_symlink("Real", r / "Beside");                                  // relative, inside
    fs::create_directory_symlink("../" + r.filename().string() + "/Real", r / "Around");  // leaves and comes back
    fs::create_directory_symlink("Inside", r / "Hop");                                   // link to a link inside
    fs::create_directory_symlink(outside_, r / "Out");                                   // absolute, outside
    fs::create_directory_symlink("../" + outside_.filename().string(), r / "Up");        // relative, outside
    fs::create_directory_symlink("Out", r / "Via");                                      // inside link to an outside one
    fs::create_directory_symlink(r / "Missing", r / "Gone");                             // dangling
    fs::create_symlink(outside_ / "secret.txt", r / "DataE" / "Secret.txt");             // file, outside
    fs::create_symlink("../Real/inner.txt", r / "DataE" / "Inner.txt");                  // file, inside
    fs::create_symlink(outside_ / "secret.txt", r / "DataE" / "Key.dat");                // write target, outside
    fs::create_symlink(r / "Real" / "inner.txt", r / "DataE" / "Mine.dat");              // write target, inside
    fs::create_symlink(outside_ / "none.dat", r / "DataE" / "Nowhere.dat");              // write target, dangling
    g.folder().refresh();
    before_ = snapshot(outside_);
  }
  ~LinkedGameFolder() {
    std::error_code ec;
    fs::remove_all(outside_, ec);
  }

  testing::TempGameFolder g;
  const fs::path& outside() const { return outside_; }
  bool outsideUntouched() const { return snapshot(outside_) == before_; }

 private:
  fs::path outside_;
  std::map<std::string, std::string> before_;
};

TEST(GameFolder, LinksAreFollowedOnlyWhileTheyStayInside) {
  struct Case {
    const char* path;
    const char* content;  // nullptr: refused like a path above the top
  };
  const Case cases[] = {
      {"Inside\\inner.txt", "inner"},  {"inside\\INNER.TXT", "inner"}, {"Beside\\inner.txt", "inner"},
      {"Around\\inner.txt", "inner"},  {"Hop\\inner.txt", "inner"},    {"DataE\\Inner.txt", "inner"},
      {"Out\\secret.txt", nullptr},   {"Out\\Sub\\deep.txt", nullptr}, {"Up\\secret.txt", nullptr},
      {"Via\\secret.txt", nullptr},   {"Gone\\x.txt", nullptr},       {"DataE\\Secret.txt", nullptr},
      {"DataE\\Key.dat", nullptr},    {"Out", nullptr},                 {"Inside\\..\\Out\\secret.txt", nullptr},
  };
  LinkedGameFolder f;
  // The same folder reached through a link to it: links are judged against where it really is.
  const fs::path rootLink = f.g.root().string() + "-link";
  fs::create_directory_symlink(f.g.root(), rootLink);
  GameFolder throughLink(rootLink);
  for (GameFolder* folder : {&f.g.folder(), &throughLink}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(folder->root().string() + " " + c.path);
      if (c.content) {
        EXPECT_EQ(asString(folder->readFile(c.path)), c.content);
        EXPECT_TRUE(folder->isFile(c.path));
      } else {
        EXPECT_FALSE(folder->resolve(c.path));
        EXPECT_FALSE(folder->readFile(c.path));
        EXPECT_FALSE(folder->isFile(c.path));
      }
    }
  }
  fs::remove(rootLink);
}

TEST(GameFolder, WritesStayInsideAndReplaceLinksAtTheTarget) {
  struct Case {
    const char* path;
    WriteStatus status;
    const char* landsAt;  // host path below the game folder that holds the data afterwards
  };
  const Case cases[] = {
      {"Inside\\new.dat", WriteStatus::Written, "Real/new.dat"},
      {"Around\\new.dat", WriteStatus::Written, "Real/new.dat"},
      {"Hop\\new.dat", WriteStatus::Written, "Real/new.dat"},
      {"Out\\new.dat", WriteStatus::NotCreated, nullptr},
      {"Out\\secret.txt", WriteStatus::NotCreated, nullptr},
      {"Up\\Sub\\new.dat", WriteStatus::NotCreated, nullptr},
      {"Via\\new.dat", WriteStatus::NotCreated, nullptr},
      {"Gone\\new.dat", WriteStatus::NotCreated, nullptr},
      // A link at the target is replaced by the file, never written through.
      {"DataE\\Key.dat", WriteStatus::Written, "DataE/Key.dat"},
      {"DataE\\Mine.dat", WriteStatus::Written, "DataE/Mine.dat"},
      {"DataE\\Nowhere.dat", WriteStatus::Written, "DataE/Nowhere.dat"},
      {"Out", WriteStatus::Written, "Out"},
  };
  const std::vector<std::uint8_t> data{'n', 'e', 'w'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LinkedGameFolder f;
    EXPECT_EQ(f.g.folder().writeFileAtomic(c.path, data).status, c.status);
    EXPECT_EQ(f.g.folder().resolveForWrite(c.path).has_value(), c.status == WriteStatus::Written);
    if (c.landsAt) {
      const fs::path p = f.g.root() / c.landsAt;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p)));
      EXPECT_EQ(hostText(p), "new");
    }
    EXPECT_TRUE(f.outsideUntouched());
    EXPECT_FALSE(fs::exists(f.outside() / "new.dat"));
    EXPECT_FALSE(fs::exists(f.outside() / "none.dat"));
    EXPECT_EQ(hostText(f.g.root() / "Real" / "inner.txt"), "inner");
  }
}

// A translation and two patches over a game: each file comes from the first layer that holds it,
// found case-insensitively; the rest from the game folder.
TEST(GameFolder, LayersShadowTheFilesTheyHold) {
  testing::TempGameFolder g;
  g.writeText("DataC/01_Script.txt", "game script");
  g.writeText("DataC/02_Script.txt", "game script 2");
  g.writeText("DataD/Title.txt", "game title");
  g.writeText("Image/DefineImage.txt", "game images");
  g.writeText("Lang/en/datac/01_SCRIPT.TXT", "english script");
  g.writeText("Lang/en/DataD/Title.txt", "english title");
  g.writeText("patch1/DataD/title.txt", "patched title");
  g.writeText("patch2/DataC/02_script.txt", "patched script 2");
  g.writeText("patch2/DataD/Title.txt", "second patch title");
  GameFolder& f = g.folder();
  // As a run installs them: the last patch given first, then the language.
  f.addLayer(g.root() / "patch2", "patch 2");
  f.addLayer(g.root() / "patch1", "patch 1");
  f.addLayer(g.root() / "Lang" / "en", "language en");
  const struct {
    const char* path;
    const char* content;
    const char* layer;
  } cases[] = {
      {"DataC\\01_Script.txt", "english script", "language en"},
      {"DataC\\02_Script.txt", "patched script 2", "patch 2"},
      {"DataD\\Title.txt", "second patch title", "patch 2"},
      {"IMAGE\\defineimage.txt", "game images", ""},
      {"DataC\\03_Script.txt", "<none>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(asString(f.readFile(c.path)), c.content);
    EXPECT_EQ(f.layerOf(c.path), c.layer);
  }
  // The game folder alone, for the files the game wrote itself.
  EXPECT_EQ(asString(f.readWrittenFile("DataC\\01_Script.txt")), "game script");
  f.clearLayers();
  EXPECT_EQ(asString(f.readFile("DataC\\01_Script.txt")), "game script");
}

// A layer is a folder of its own: a link in it that leads out of it (even into the game folder) is
// refused, and the game's file is read instead; ".." cannot climb out of it either. Writes go to
// the game folder, never into a layer.
TEST(GameFolder, LayersAreConfinedAndNeverWritten) {
  testing::TempGameFolder g;
  g.writeText("DataC/01_Script.txt", "game script");
  g.writeText("DataE/secret.txt", "game secret");
  g.writeText("Lang/en/DataC/02_Script.txt", "english 2");
  g.writeText("Lang/en/DataD/inner.txt", "inner");
  g.makeDir("Lang/en/DataE");
  const fs::path layer = g.root() / "Lang" / "en";
  fs::create_directory_symlink("../../../DataE", layer / "DataA");                   // out of the layer
  fs::create_symlink(g.root() / "DataE" / "secret.txt", layer / "DataC" / "01_Script.txt");  // file, out
  fs::create_directory_symlink("DataD", layer / "DataB");                            // inside the layer
  GameFolder& f = g.folder();
  f.refresh();
  f.addLayer(layer, "language en");
  EXPECT_EQ(asString(f.readFile("DataC\\01_Script.txt")), "game script");
  EXPECT_EQ(f.layerOf("DataC\\01_Script.txt"), "");
  EXPECT_FALSE(f.readFile("DataA\\secret.txt"));
  EXPECT_EQ(asString(f.readFile("DataB\\inner.txt")), "inner");
  EXPECT_FALSE(f.readFile("DataC\\..\\..\\..\\DataE\\secret.txt"));
  EXPECT_EQ(asString(f.readFile("DataC\\02_Script.txt")), "english 2");

  const std::string saved = "saved";
  ASSERT_TRUE(f.writeFileAtomic("DataC\\02_Script.txt",
                                std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size())));
  EXPECT_TRUE(fs::exists(g.root() / "DataC" / "02_Script.txt"));
  EXPECT_EQ(asString(f.readWrittenFile("DataC\\02_Script.txt")), "saved");
  std::ifstream kept(layer / "DataC" / "02_Script.txt");
  std::string layerText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(layerText, "english 2");
}

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

// Whole-file reads refuse what is no regular file or is larger than asked, before reading it.
TEST(GameFolder, ReadsOnlyRegularFilesWithinTheirSize) {
  testing::TempGameFolder g;
  g.writeText("DataA/small.txt", "12345678");
  g.makeDir("DataA/folder.txt");
  const std::filesystem::path fifo = g.root() / "DataA" / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", g.root() / "DataA" / "zero.txt");
  g.folder().refresh();

  EXPECT_EQ(asString(g.folder().readFile("DataA\\small.txt", 8)), "12345678");
  EXPECT_FALSE(g.folder().readFile("DataA\\small.txt", 7));  // one byte over the cap
  for (const char* p : {"DataA\\folder.txt", "DataA\\pipe.txt", "DataA\\zero.txt"}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(g.folder().readFile(p));
  }

  struct Case {
    std::filesystem::path path;
    const char* error;
  };
  for (const Case& c : {Case{g.root() / "DataA", "is a folder"}, Case{"/dev/zero", "is not a regular file"},
                        Case{fifo, "is not a regular file"}, Case{g.root() / "DataA" / "small.txt", "larger than 4 bytes"}}) {
    SCOPED_TRACE(c.path.string());
    std::string error;
    EXPECT_FALSE(readHostFile(c.path, 4, &error));
    EXPECT_EQ(error, c.error);
  }
}

// A sparse file claiming gigabytes is refused from its size, without being read.
TEST(GameFolder, RefusesAHugeSparseFileAtOnce) {
  testing::TempGameFolder g;
  g.makeDir("DataA");
  const std::filesystem::path big = g.root() / "DataA" / "big.map";
  { std::ofstream(big) << "x"; }
  std::filesystem::resize_file(big, std::uint64_t{5} << 30);
  g.folder().refresh();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(g.folder().readFile("DataA\\big.map"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(GameFolder, TemporaryNamesAreVisibleAndNameTheirProcess) {
  struct Case {
    const char* name;
    std::optional<long> owner;
  };
  for (const Case& c : {Case{"UserKey.dat.pendulum-tmp123_0", 123}, Case{"a.rpl.pendulum-tmp9_17", 9},
                        Case{".pendulum-tmp1_2", std::nullopt}, Case{"UserKey.dat", std::nullopt},
                        Case{"x.pendulum-tmp_1", std::nullopt}, Case{"x.pendulum-tmp12_", std::nullopt},
                        Case{"x.pendulum-tmp1a_2", std::nullopt}, Case{"x.pendulum-tmp1_2b", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(temporaryFileOwner(c.name), c.owner);
  }
}

// An interrupted save leaves NAME.pendulum-tmpPID_N behind; the next start removes the ones whose
// process is gone, in the folder and the folders inside it, and nothing else.
TEST(GameFolder, RemovesStaleTemporariesOfGoneProcessesOnly) {
  testing::TempGameFolder g;
  g.makeDir("DataE");
  g.makeDir("DataE/deeper");
  // A process id that is certainly gone: a child that has been waited for.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string gone = std::to_string(child);
  const std::string alive = std::to_string(::getpid());
  const auto put = [&](const std::string& rel) { std::ofstream(g.root() / rel) << "partial"; };
  put("top.rpl.pendulum-tmp" + gone + "_0");
  put("DataE/UserKey.dat.pendulum-tmp" + gone + "_3");
  put("DataE/UserKey.dat.pendulum-tmp" + alive + "_4");
  put("DataE/deeper/x.rpl.pendulum-tmp" + gone + "_0");  // two levels down: not the engine's folder
  put("DataE/UserKey.dat");
  put("DataE/notes.tmp");

  EXPECT_EQ(removeStaleTemporaries(g.root()), 2);
  EXPECT_FALSE(std::filesystem::exists(g.root() / ("top.rpl.pendulum-tmp" + gone + "_0")));
  EXPECT_FALSE(std::filesystem::exists(g.root() / "DataE" / ("UserKey.dat.pendulum-tmp" + gone + "_3")));
  for (const std::string& kept : {"DataE/UserKey.dat.pendulum-tmp" + alive + "_4",
                                  "DataE/deeper/x.rpl.pendulum-tmp" + gone + "_0", std::string("DataE/UserKey.dat"),
                                  std::string("DataE/notes.tmp")})
    EXPECT_TRUE(std::filesystem::exists(g.root() / kept)) << kept;
}

// An atomic write that fails part way leaves neither the target nor its temporary.
TEST(GameFolder, FailedAtomicWriteLeavesNoTemporary) {
  testing::TempGameFolder g;
  g.makeDir("DataE");
  std::vector<std::uint8_t> big(1 << 16, 7);
  {
    testing::FileSizeCap cap(1000);
    EXPECT_EQ(g.folder().writeFileAtomic("DataE\\a.rpl", big).status, WriteStatus::WriteFailed);
  }
  EXPECT_TRUE(std::filesystem::is_empty(g.root() / "DataE"));
  EXPECT_EQ(writeHostFileAtomic(g.root() / "DataE" / "b.rpl", big).status, WriteStatus::Written);
  EXPECT_EQ(std::filesystem::file_size(g.root() / "DataE" / "b.rpl"), big.size());
}

}  // namespace
}  // namespace pendulum
