#pragma once
// The player's folders the window writes into, found as the freedesktop.org user-dirs rules say.
#include <ctime>
#include <filesystem>

namespace pendulum {

// The pictures folder, as `xdg-user-dir PICTURES` finds it: $XDG_PICTURES_DIR, else the
// XDG_PICTURES_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else
// ~/Pictures. Empty when none of these gives an absolute folder.
std::filesystem::path picturesFolder();

// A name for a new screenshot in `folder`, from the local time `now`:
// pendulum-YYYYMMDD-HHMMSS.png, or pendulum-YYYYMMDD-HHMMSS-N.png (N from 2) when that is taken.
std::filesystem::path screenshotPath(const std::filesystem::path& folder, std::time_t now);

}  // namespace pendulum
