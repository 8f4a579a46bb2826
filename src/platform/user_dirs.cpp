/*
 * Finds the folder for pictures and picks an unused screenshot name in a given folder. The sources
 * are tried in turn, and a missing or relative value counts as absent, so the search moves on to
 * the next. Nothing is created on disk here.
 */
#include "platform/user_dirs.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace pendulum {
namespace fs = std::filesystem;

namespace {
fs::path absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !fs::path(v).is_absolute()) return {};
  return v;
}

// The value of `key` in a user-dirs.dirs file: KEY="$HOME/…" or KEY="/…"; empty when absent.
fs::path userDirsEntry(const fs::path& file, const std::string& key, const fs::path& home) {
  std::ifstream in(file);
  fs::path found;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=\"", 0) != 0) continue;
    // The 16-letter key plus =" puts the value at 18; in XDG_PICTURES_DIR="$HOME/Pics" the closing
    // quote is at 28, leaving 10 characters.
    const std::size_t close = line.find('"', key.size() + 2);
    if (close == std::string::npos) continue;
    std::string value = line.substr(key.size() + 2, close - key.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) continue;
      // Drops the five characters of $HOME: with home /home/u, "$HOME/Pics" becomes /home/u/Pics.
      value = home.string() + value.substr(5);
    }
    if (fs::path(value).is_absolute()) found = value;  // the last line counts
  }
  return found;
}
}  // namespace

fs::path picturesFolder() {
  if (fs::path p = absoluteEnv("XDG_PICTURES_DIR"); !p.empty()) return p;
  const fs::path home = absoluteEnv("HOME");
  fs::path config = absoluteEnv("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home / ".config";
  if (!config.empty())
    if (fs::path p = userDirsEntry(config / "user-dirs.dirs", "XDG_PICTURES_DIR", home); !p.empty()) return p;
  if (home.empty()) return {};
  return home / "Pictures";
}

fs::path screenshotPath(const fs::path& folder, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "pendulum-%Y%m%d-%H%M%S", &local);
  std::error_code ec;
  fs::path p = folder / (std::string(stamp) + ".png");
  // On an error exists() returns false, so an unreadable folder ends the loop instead of throwing.
  for (int n = 2; fs::exists(p, ec); ++n) p = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return p;
}

}  // namespace pendulum
