/*
 * Works out a run's window, volume and language choices from the player's settings file and the
 * command line. runSettings loads the file, parses it into optional fields and lays the command
 * line's fields over them; applySettings then copies the result into RunOptions. An empty field
 * means nobody chose, so the layer beneath or the default in RunOptions stays. Trouble in the file
 * becomes a warning for the caller and does not stop the run.
 */
#include "frontend/settings.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "frontend/run.h"
#include "platform/game_folder.h"

namespace pendulum {
namespace {
// A settings file is a few lines; anything larger is no settings file.
constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024;
}  // namespace
namespace fs = std::filesystem;

namespace {
// The result is a view into the caller's text, so that text must outlive it. The carriage return
// is dropped at the back only, which lets files with CRLF line ends parse.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Digits only, so a sign or an inner space is refused. The limit of nine characters keeps n at
// 999999999 or less, which a 32-bit int holds without overflow.
std::optional<int> integerIn(std::string_view v, int min, int max) {
  if (v.empty() || v.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < min || n > max) return std::nullopt;
  return n;
}

std::optional<bool> boolean(const std::string& v) {
  if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return false;
  return std::nullopt;
}
}  // namespace

// Tests whether a field is set, not its value: a volume of 0 or fullscreen = false in `over` still
// wins.
Settings& Settings::overrideWith(const Settings& over) {
  if (over.scale) scale = over.scale;
  if (over.fullscreen) fullscreen = over.fullscreen;
  if (over.filter) filter = over.filter;
  if (over.musicVolume) musicVolume = over.musicVolume;
  if (over.effectVolume) effectVolume = over.effectVolume;
  if (over.language) language = over.language;
  return *this;
}

// A rejected line leaves its field as it was, and a later valid line for the same key replaces an
// earlier one.
Settings parseSettings(std::string_view text, const std::string& name, std::vector<std::string>& warnings) {
  Settings s;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // A last line without a newline is taken whole, then the emptied text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    std::string_view line = trim(raw);
    // A comment runs from # or ; to the end of the line.
    if (const std::size_t c = line.find_first_of("#;"); c != std::string_view::npos) line = trim(line.substr(0, c));
    if (line.empty()) continue;
    auto warn = [&](const std::string& what) {
      warnings.push_back(name + ":" + std::to_string(lineNumber) + ": " + what + " (ignored)");
    };
    // Section names are not kept, so a key means the same under any heading.
    if (line.front() == '[') {
      if (line.back() != ']') warn("a section line needs a closing ]");
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      warn("expected KEY = VALUE");
      continue;
    }
    const std::string key = lower(trim(line.substr(0, eq)));
    // Kept as typed for the warning; comparisons use the lower-cased copy.
    const std::string shownValue(trim(line.substr(eq + 1)));
    const std::string value = lower(shownValue);
    auto bad = [&](const char* expected) { warn(key + " = " + shownValue + ": expected " + expected); };
    if (key == "scale") {
      // 0 stands for auto inside the program only; a written "scale = 0" falls outside 1 to 16 and
      // is warned about.
      if (value == "auto") s.scale = 0;
      else if (auto n = integerIn(value, 1, 16)) s.scale = *n;
      else bad("a number from 1 to 16 or auto");
    } else if (key == "fullscreen") {
      if (auto b = boolean(value)) s.fullscreen = *b;
      else bad("yes or no");
    } else if (key == "filter") {
      if (value == "nearest") s.filter = ScaleFilter::Nearest;
      else if (value == "linear") s.filter = ScaleFilter::Linear;
      else bad("nearest or linear");
    } else if (key == "music_volume" || key == "effect_volume") {
      auto n = integerIn(value, 0, 100);
      if (!n) bad("a number from 0 to 100");
      else (key == "music_volume" ? s.musicVolume : s.effectVolume) = *n;
    } else if (key == "language") {
      if (isLanguageCode(value)) s.language = value;
      else bad("auto or a language code such as en or ja");
    } else {
      warn("unknown key " + key);
    }
  }
  return s;
}

// An unset, empty or relative variable is passed over. With neither usable the path is empty,
// which loadSettings treats as no file.
fs::path settingsPath() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "pendulum" / "settings.ini";
  if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
    return fs::path(home) / ".config" / "pendulum" / "settings.ini";
  return {};
}

Settings loadSettings(const fs::path& path, std::vector<std::string>& warnings) {
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return {};
  // The player's own file, outside any game folder; a folder, a device or a link to one is refused.
  std::string error;
  const auto bytes = readHostFile(path, kMaxSettingsBytes, &error);
  if (!bytes) {
    warnings.push_back(path.string() + ": cannot be read (" + error + "; ignored)");
    return {};
  }
  return parseSettings(std::string(bytes->begin(), bytes->end()), path.string(), warnings);
}

// A headless run skips the file, so its outcome does not depend on the player's settings.
Settings runSettings(const Settings& commandLine, bool headless, std::vector<std::string>& warnings) {
  Settings s = headless ? Settings{} : loadSettings(settingsPath(), warnings);
  return s.overrideWith(commandLine);
}

void applySettings(const Settings& settings, RunOptions& options) {
  if (settings.scale) options.window.scale = *settings.scale;
  if (settings.fullscreen) options.window.fullscreen = *settings.fullscreen;
  if (settings.filter) options.window.filter = *settings.filter;
  // Percent to a fraction: 75 becomes 0.75.
  if (settings.musicVolume) options.musicVolume = static_cast<float>(*settings.musicVolume) / 100.0f;
  if (settings.effectVolume) options.effectVolume = static_cast<float>(*settings.effectVolume) / 100.0f;
  if (settings.language) options.language = *settings.language == "auto" ? localeLanguage() : *settings.language;
}

// The first non-empty variable decides, even when it names no usable language: LC_ALL=C gives an
// empty result whatever LANG says. "ja_JP.UTF-8" is cut at the underscore to "ja".
std::string localeLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string code(v);
    code = lower(code.substr(0, code.find_first_of("_.@")));
    if (code == "c" || code == "posix" || !isLanguageCode(code)) return {};
    return code;
  }
  return {};
}

// Capitals are refused, so callers here lower-case first: "pt-br" passes, "en_us" and "-en" do
// not. Without dots or slashes, a code stays a single folder name under Lang.
bool isLanguageCode(std::string_view code) {
  if (code == "auto") return true;
  if (code.size() < 2 || code.size() > 8) return false;
  for (char c : code)
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  return code.front() != '-' && code.back() != '-';
}

}  // namespace pendulum
