/*
 * Checks where screenshots go: the choice of the pictures folder from environment variables and
 * user-dirs.dirs, and the naming of the files. Both tests work in temporary folders named after
 * the process id, and change the environment through Env, which puts the old values back at the
 * end of the test.
 */
#include "platform/user_dirs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <ctime>
#include <fstream>
#include <map>
#include <optional>

namespace pendulum {
namespace {
namespace fs = std::filesystem;

// Sets environment variables for as long as it lives.
class Env {
 public:
  ~Env() {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  // Only the first call for a name records the old value; a later one would otherwise save the
  // test's own setting as the original. A null value unsets the variable.
  void set(const std::string& name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name.c_str(), value, 1);
    else unsetenv(name.c_str());
  }

 private:
  // nullopt marks a variable that was not set, which the destructor unsets again instead of making
  // it empty.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UserDirs, PicturesFolderAsXdgUserDirFindsIt) {
  const fs::path home = fs::temp_directory_path() / ("pendulum-home-" + std::to_string(::getpid()));
  fs::create_directories(home / ".config");
  fs::create_directories(home / "xdg");
  Env env;
  env.set("HOME", home.c_str());
  env.set("XDG_PICTURES_DIR", nullptr);
  env.set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(picturesFolder(), home / "Pictures");  // no user-dirs.dirs

  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // picturesFolder() reads it.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(picturesFolder(), home / "Bilder");
  // The relative second entry must not displace the absolute one before it.
  std::ofstream(home / "xdg" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/pics\"\nXDG_PICTURES_DIR=\"relative\"\n";
  env.set("XDG_CONFIG_HOME", (home / "xdg").c_str());
  EXPECT_EQ(picturesFolder(), fs::path("/srv/pics"));
  // XDG_CONFIG_HOME still points to a file naming /srv/pics, so this shows that the variable
  // outranks the file.
  env.set("XDG_PICTURES_DIR", "/data/shots");
  EXPECT_EQ(picturesFolder(), fs::path("/data/shots"));
  env.set("XDG_PICTURES_DIR", nullptr);
  env.set("XDG_CONFIG_HOME", nullptr);
  env.set("HOME", nullptr);
  EXPECT_EQ(picturesFolder(), fs::path());
  fs::remove_all(home);
}

TEST(UserDirs, ScreenshotNamesCarryTheTimeAndNeverReplaceAFile) {
  const fs::path dir = fs::temp_directory_path() / ("pendulum-shotnames-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Env env;
  env.set("TZ", "UTC");
  // Makes the C library take up the new TZ, so that the local time in the name is UTC.
  tzset();
  const std::time_t t = 1798000000;  // 2026-12-23 04:26:40 UTC
  const fs::path first = screenshotPath(dir, t);
  EXPECT_EQ(first, dir / "pendulum-20261223-042640.png");
  // Occupies the first name, so the next call has to move on to the suffix -2.
  std::ofstream(first) << "x";
  EXPECT_EQ(screenshotPath(dir, t), dir / "pendulum-20261223-042640-2.png");
  std::ofstream(dir / "pendulum-20261223-042640-2.png") << "x";
  EXPECT_EQ(screenshotPath(dir, t), dir / "pendulum-20261223-042640-3.png");
  fs::remove_all(dir);
  env.set("TZ", nullptr);
  tzset();
}

}  // namespace
}  // namespace pendulum
