/*
 * Checks how settings are read from ini text, found on disk, merged with the command line and
 * turned into run options. parseSettings leaves a key unset when it is missing or its value is
 * refused, and puts the given file name in front of its warnings. runSettings takes from the file
 * at settingsPath what the command line left open, and applySettings carries the result into
 * RunOptions. Tests that need a file create a TempConfig first, since it redirects the environment
 * variables that settingsPath depends on.
 */
#include "frontend/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>

#include "frontend/run.h"

namespace pendulum {
namespace {
namespace fs = std::filesystem;

TEST(Settings, ReadsEveryKeyWithCommentsSectionsAndAnyCase) {
  std::vector<std::string> warnings;
  const Settings s = parseSettings(
      "# my settings\n"
      "[display]\n"
      "  Scale = 3   ; three times\r\n"
      "fullscreen=YES\n"
      "\n"
      "filter = Linear\n"
      "[sound]\n"
      "music_volume = 0\n"
      "effect_volume=100\n",
      "settings.ini", warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  // The value came from "  Scale = 3   ; three times" with a CR at its end: blanks, the case of
  // the key, the trailing comment and the CR all drop out.
  EXPECT_EQ(s.scale, 3);
  EXPECT_EQ(s.fullscreen, true);
  EXPECT_EQ(s.filter, ScaleFilter::Linear);
  // Volume 0 is a value that was set, not the same as a key left out.
  EXPECT_EQ(s.musicVolume, 0);
  EXPECT_EQ(s.effectVolume, 100);

  const Settings other = parseSettings("scale = auto\nfullscreen = off\nfilter = nearest\n", "s", warnings);
  // auto is kept as 0, which no written number can give, since those run from 1 to 16.
  EXPECT_EQ(other.scale, 0);
  EXPECT_EQ(other.fullscreen, false);
  EXPECT_EQ(other.filter, ScaleFilter::Nearest);
  EXPECT_FALSE(other.musicVolume);
}

TEST(Settings, BadLinesAreWarnedAboutAndSkippedWhileTheRestIsRead) {
  std::vector<std::string> warnings;
  const Settings s = parseSettings(
      "scale = 17\n"
      "scale = 2\n"
      "fullscreen = maybe\n"
      "filter = bicubic\n"
      "music_volume = 101\n"
      "effect_volume = -5\n"
      "effect_volume = 50\n"
      "volume = 3\n"
      "just words\n"
      "[sound\n",
      "/home/p/.config/pendulum/settings.ini", warnings);
  // Each warning starts with the file name and the line number, counted from 1.
  const std::string f = "/home/p/.config/pendulum/settings.ini:";
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          f + "1: scale = 17: expected a number from 1 to 16 or auto (ignored)",
                          f + "3: fullscreen = maybe: expected yes or no (ignored)",
                          f + "4: filter = bicubic: expected nearest or linear (ignored)",
                          f + "5: music_volume = 101: expected a number from 0 to 100 (ignored)",
                          f + "6: effect_volume = -5: expected a number from 0 to 100 (ignored)",
                          f + "8: unknown key volume (ignored)",
                          f + "9: expected KEY = VALUE (ignored)",
                          f + "10: a section line needs a closing ] (ignored)",
                      }));
  EXPECT_EQ(s.scale, 2);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_FALSE(s.filter);
  EXPECT_FALSE(s.musicVolume);
  EXPECT_EQ(s.effectVolume, 50);
}

// A temporary home with its own XDG_CONFIG_HOME; the environment is restored when it goes.
class TempConfig {
 public:
  TempConfig() {
    // A random number in the name keeps runs at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("pendulum-settings-" + std::to_string(std::random_device{}()));
    // Only the folders are made, no settings.ini, so a fresh TempConfig stands for a user without
    // a settings file.
    fs::create_directories(root_ / "xdg" / "pendulum");
    fs::create_directories(root_ / "home" / ".config" / "pendulum");
    // Both old values must be saved before setenv below replaces them.
    save("XDG_CONFIG_HOME", xdg_);
    save("HOME", home_);
    setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
    setenv("HOME", (root_ / "home").c_str(), 1);
  }
  ~TempConfig() {
    restore("XDG_CONFIG_HOME", xdg_);
    restore("HOME", home_);
    fs::remove_all(root_);
  }
  // The stream is a temporary and closes at the end of the statement, so the text is in the file
  // when write returns. It creates no folders: the parent must exist.
  void write(const fs::path& relative, const std::string& text) { std::ofstream(root_ / relative) << text; }
  const fs::path& root() const { return root_; }

 private:
  // Leaves the optional empty when the variable is not set, which tells restore to unset it rather
  // than give it an empty value.
  static void save(const char* name, std::optional<std::string>& into) {
    if (const char* v = std::getenv(name)) into = v;
  }
  static void restore(const char* name, const std::optional<std::string>& v) {
    if (v) setenv(name, v->c_str(), 1);
    else unsetenv(name);
  }
  fs::path root_;
  std::optional<std::string> xdg_, home_;
};

TEST(Settings, TheCommandLineWinsOverTheFileAndHeadlessRunsReadNoFile) {
  TempConfig config;
  config.write("xdg/pendulum/settings.ini", "scale = 3\nfullscreen = yes\nmusic_volume = 40\nbogus = 1\n");
  EXPECT_EQ(settingsPath(), config.root() / "xdg" / "pendulum" / "settings.ini");

  Settings commandLine;
  commandLine.scale = 2;
  commandLine.effectVolume = 10;
  std::vector<std::string> warnings;
  // Merged key by key: scale is 2 from the command line, not 3 from the file; fullscreen and the
  // music volume come from the file, the effect volume from the command line alone.
  const Settings s = runSettings(commandLine, false, warnings);
  EXPECT_EQ(s.scale, 2);
  EXPECT_EQ(s.fullscreen, true);
  EXPECT_EQ(s.musicVolume, 40);
  EXPECT_EQ(s.effectVolume, 10);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], settingsPath().string() + ":4: unknown key bogus (ignored)");

  RunOptions options;
  applySettings(s, options);
  EXPECT_EQ(options.window.scale, 2);
  EXPECT_TRUE(options.window.fullscreen);
  // Neither source named a filter, so the options end up with Nearest.
  EXPECT_EQ(options.window.filter, ScaleFilter::Nearest);
  // Percentages become fractions: 40 gives 0.4 and 10 gives 0.1.
  EXPECT_FLOAT_EQ(options.musicVolume, 0.4f);
  EXPECT_FLOAT_EQ(options.effectVolume, 0.1f);

  warnings.clear();
  // The same file is still in place, so the missing warning about bogus shows that a headless run
  // did not read it.
  const Settings headless = runSettings(commandLine, true, warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(headless.scale, 2);
  EXPECT_FALSE(headless.fullscreen);
  EXPECT_FALSE(headless.musicVolume);
}

TEST(Settings, WithoutXdgConfigHomeTheFileIsInDotConfigAndAMissingFileIsNoWarning) {
  TempConfig config;
  std::vector<std::string> warnings;
  EXPECT_FALSE(runSettings({}, false, warnings).scale);  // no file yet
  EXPECT_TRUE(warnings.empty());

  // TempConfig has already saved the user's value, so the test may change the variable freely.
  unsetenv("XDG_CONFIG_HOME");
  config.write("home/.config/pendulum/settings.ini", "filter = linear\n");
  EXPECT_EQ(settingsPath(), config.root() / "home" / ".config" / "pendulum" / "settings.ini");
  EXPECT_EQ(runSettings({}, false, warnings).filter, ScaleFilter::Linear);
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored as the XDG rules say
  // Still Linear, so the file under HOME was read again.
  EXPECT_EQ(runSettings({}, false, warnings).filter, ScaleFilter::Linear);
  EXPECT_TRUE(warnings.empty());
}

// The language: "auto" is the locale's, a code names the game's Lang folder. Nothing that could
// name another place (a path, "..") is taken.
TEST(Settings, LanguageIsAutoOrACodeAndAutoFollowsTheLocale) {
  // nullopt marks a value that must be refused. An accepted code comes out in lower case: EN gives
  // en.
  const struct {
    const char* line;
    std::optional<std::string> language;
  } cases[] = {
      {"language = en", "en"},  {"language = EN", "en"},     {"language = auto", "auto"},
      {"language = pt-br", "pt-br"}, {"language = ../x", std::nullopt}, {"language = e", std::nullopt},
      {"language = en/..", std::nullopt}, {"language = -en", std::nullopt}, {"language =", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> warnings;
    const Settings s = parseSettings(c.line, "s", warnings);
    EXPECT_EQ(s.language, c.language);
    // A refused value must warn and an accepted one must not.
    EXPECT_EQ(warnings.empty(), c.language.has_value());
  }

  // LC_ALL goes before LC_MESSAGES, and that before LANG: fr_FR@euro in LC_ALL beats ja_JP in LANG
  // and gives fr. Only the part before the underscore counts. C and POSIX name no language, and C
  // in LC_ALL is not passed over for the en_US in LANG.
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    const char* code;
  } locales[] = {
      {"", "", "en_GB.UTF-8", "en"}, {"", "ja_JP.UTF-8", "en_GB.UTF-8", "ja"}, {"fr_FR@euro", "", "ja_JP", "fr"},
      {"C", "", "en_US", ""},        {"", "", "POSIX", ""},                   {"", "", "", ""},
  };
  for (const auto& l : locales) {
    SCOPED_TRACE(std::string(l.all) + "|" + l.messages + "|" + l.lang);
    setenv("LC_ALL", l.all, 1);
    setenv("LC_MESSAGES", l.messages, 1);
    setenv("LANG", l.lang, 1);
    EXPECT_EQ(localeLanguage(), l.code);
    RunOptions options;
    Settings automatic;
    automatic.language = "auto";
    // applySettings replaces "auto" with the locale's code, so the options hold the same text as
    // localeLanguage returns.
    applySettings(automatic, options);
    EXPECT_EQ(options.language, l.code);
  }
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

// A settings.ini that is a folder, or a link to an endless device, is refused with one warning
// at once; the defaults stand.
TEST(Settings, AFolderOrADeviceInPlaceOfTheFileIsAWarning) {
  struct Case {
    const char* name;
    // Plants the wrong kind of object at the path where the settings file is looked for.
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfig config;
    // Called after TempConfig is built, so the path lies in the temporary tree, where the parent
    // folder already exists.
    c.make(settingsPath());
    std::vector<std::string> warnings;
    // /dev/zero never reaches an end, so the refusal has to come from the kind of file and not
    // from reading it; the time limit checks that.
    const auto start = std::chrono::steady_clock::now();
    const Settings s = runSettings(Settings{}, false, warnings);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(s.scale);
    // The warning carries the path without a line number, as the file is refused as a whole.
    EXPECT_EQ(warnings, std::vector<std::string>{settingsPath().string() + ": cannot be read (" + c.reason +
                                                 "; ignored)"});
  }
}

}  // namespace
}  // namespace pendulum
