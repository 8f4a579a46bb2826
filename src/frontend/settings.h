#pragma once
// The player's settings file, $XDG_CONFIG_HOME/pendulum/settings.ini (~/.config when
// XDG_CONFIG_HOME is unset): how the window shows the game and how loud it plays. The command
// line overrides each of them. A windowed run reads it; a headless run does not, so that it gives
// the same frames and the same mix on every machine.
//
//     # lines starting with # or ; are comments; [sections] are allowed and ignored
//     scale = 2              # 1 to 16 times 640x480, or auto (the largest that fits)
//     fullscreen = no        # yes/no, true/false, on/off, 1/0
//     filter = nearest       # nearest or linear: how the picture is scaled
//     music_volume = 80      # 0 to 100 (percent)
//     effect_volume = 100    # 0 to 100 (percent)
//
// An unknown key, a bad value or a line that is no setting is reported as a warning and skipped;
// the file never stops the game.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace pendulum {

struct RunOptions;

struct Settings {
  std::optional<int> scale;  // 0: the largest that fits
  std::optional<bool> fullscreen;
  std::optional<ScaleFilter> filter;
  std::optional<int> musicVolume;   // percent
  std::optional<int> effectVolume;  // percent
  // The language of the game's texts: a code such as "en" (the game folder's Lang/en is read over
  // it), or "auto" for the one the locale names.
  std::optional<std::string> language;

  // Each setting of `over` that is given replaces the one here.
  Settings& overrideWith(const Settings& over);
};

// Reads settings from the text of a settings file; `name` names the file in the warnings
// ("NAME:LINE: what is wrong").
Settings parseSettings(std::string_view text, const std::string& name, std::vector<std::string>& warnings);
// The settings file's place; empty when neither XDG_CONFIG_HOME nor HOME gives an absolute folder.
std::filesystem::path settingsPath();
// The settings of `path`; none when it does not exist. A file that exists but cannot be read is a
// warning.
Settings loadSettings(const std::filesystem::path& path, std::vector<std::string>& warnings);
// The settings a run uses: those of the settings file (windowed runs only) with the command line's
// over them.
Settings runSettings(const Settings& commandLine, bool headless, std::vector<std::string>& warnings);
// The language code a locale names ("en" for en_GB.UTF-8); empty for C, POSIX or none. Looks at
// LC_ALL, LC_MESSAGES and LANG, in that order.
std::string localeLanguage();
// "auto", or two to eight lower-case letters (a hyphen may join parts: "pt-br"). Nothing else can
// name a folder, so no language setting leads out of the game's Lang folder.
bool isLanguageCode(std::string_view code);
// Puts the settings into the run's options: the window's scale, full screen and filter, the
// volumes, the language ("auto" made a code).
void applySettings(const Settings& settings, RunOptions& options);

}  // namespace pendulum
