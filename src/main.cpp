// The pendulum executable: command-line parsing and nothing else.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/motion_trace.h"
#include "frontend/run.h"
#include "frontend/settings.h"
#include "platform/log.h"

#ifndef PENDULUM_VERSION
#define PENDULUM_VERSION "0"
#endif

namespace {

// Accepts only a whole decimal string and leaves out untouched on failure. A null pointer fails
// too, so the result of value() can be passed straight in. strtoull would wrap "-1" round to a
// huge number, so a leading minus is refused.
bool parseCount(const char* s, std::uint64_t& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but never clears it, so an old error would look like a failure
  // here.
  errno = 0;
  unsigned long long v = std::strtoull(s, &end, 10);
  if (errno || *end || s[0] == '-') return false;
  out = v;
  return true;
}

// Returns the exit status 2, so main can report and leave in one statement.
int usageError(const std::string& what) {
  std::fprintf(stderr, "pendulum: %s\n(see pendulum --help)\n", what.c_str());
  return 2;
}

// The /proc link names the running binary even when it was started through PATH or a symlink. If
// it cannot be read, argv0 is resolved against the current directory.
std::filesystem::path executableDir(const char* argv0) {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) p = std::filesystem::absolute(argv0, ec);
  return p.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  pendulum::RunOptions options;
  pendulum::Settings commandLine;  // over the settings file
  std::optional<std::filesystem::path> data;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument and moves i past it, so the loop does not read it as an option.
    // It is taken whatever it looks like: "--data --headless" names a folder called --headless. At
    // the end of the list it returns null and i stays.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    // Acts at once: later arguments are not looked at, while an error in an earlier one has
    // already ended the program.
    if (a == "--help" || a == "-h") {
      std::fputs(pendulum::usageText(pendulum::findSampleGame(executableDir(argv[0]))).c_str(), stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("pendulum %s\n", PENDULUM_VERSION);
      return 0;
    } else if (a == "--verbose") {
      pendulum::log::setVerbose(true);
    } else if (a == "--data") {
      const char* v = value("--data");
      if (!v) return usageError("--data needs a folder");
      data = std::filesystem::path(v);
    } else if (a == "--headless") {
      options.headless = true;
    } else if (a == "--ticks") {
      std::uint64_t n;
      if (!parseCount(value("--ticks"), n)) return usageError("--ticks needs a number of updates");
      options.ticks = n;
    } else if (a == "--screenshot") {
      const char* v = value("--screenshot");
      std::string s = v ? v : "";
      auto colon = s.find(':');
      std::uint64_t tick;
      // Splits at the first colon, so the file name may hold more: "120:a:b.png" is tick 120 and
      // file a:b.png. "120:" and ":a.png" are refused, the latter because parseCount fails on an
      // empty string.
      if (colon == std::string::npos || colon + 1 >= s.size() || !parseCount(s.substr(0, colon).c_str(), tick))
        return usageError("--screenshot needs TICK:FILE.png");
      options.screenshots.emplace_back(tick, s.substr(colon + 1));
    } else if (a == "--input") {
      const char* v = value("--input");
      if (!v) return usageError("--input needs a replay file or an input script");
      options.inputFile = std::filesystem::path(v);
    } else if (a == "--audio-out") {
      const char* v = value("--audio-out");
      if (!v) return usageError("--audio-out needs a WAV file name");
      options.audioOut = std::string(v);
    } else if (a == "--record") {
      const char* v = value("--record");
      if (!v) return usageError("--record needs a folder");
      options.recordDir = std::filesystem::path(v);
    } else if (a == "--trace") {
      const char* v = value("--trace");
      if (!v) return usageError("--trace needs a file name");
      options.traceFile = std::string(v);
    } else if (a == "--scale") {
      std::uint64_t n;
      // parseCount must come first, since n has no value until it succeeds. The range test
      // precedes the narrowing to int.
      if (!parseCount(value("--scale"), n) || n < 1 || n > 16) return usageError("--scale needs a number from 1 to 16");
      commandLine.scale = static_cast<int>(n);
    } else if (a == "--fullscreen" || a == "--windowed") {
      commandLine.fullscreen = a == "--fullscreen";
    } else if (a == "--filter") {
      const char* v = value("--filter");
      const std::string f = v ? v : "";
      if (f != "nearest" && f != "linear") return usageError("--filter needs nearest or linear");
      commandLine.filter = f == "linear" ? pendulum::ScaleFilter::Linear : pendulum::ScaleFilter::Nearest;
    } else if (a == "--music-volume" || a == "--effect-volume") {
      std::uint64_t n;
      if (!parseCount(value(a.c_str()), n) || n > 100) return usageError(a + " needs a number from 0 to 100");
      (a == "--music-volume" ? commandLine.musicVolume : commandLine.effectVolume) = static_cast<int>(n);
    } else if (a == "--language") {
      const char* v = value("--language");
      if (!v || !pendulum::isLanguageCode(v)) return usageError("--language needs auto or a language code such as en");
      commandLine.language = std::string(v);
    } else if (a == "--patch") {
      const char* v = value("--patch");
      if (!v) return usageError("--patch needs a folder");
      if (!std::filesystem::is_directory(v)) return usageError("no such folder: " + std::string(v));
      options.patches.push_back(std::filesystem::path(v));
    } else if (a == "--trace-motion") {
      const char* v = value("--trace-motion");
      if (!v || !pendulum::parseMotionTraceTarget(v)) return usageError("--trace-motion needs CAT:TYPE, e.g. EC:9");
      // The parse above only checks the form; the text itself is kept.
      options.traceMotion = v;
    } else if (a == "--scene") {
      const char* v = value("--scene");
      char* end = nullptr;
      errno = 0;
      const long n = v ? std::strtol(v, &end, 10) : 0;
      // v is tested before end is read, because without a value strtol is not called and end stays
      // null. "12x" leaves end on the x and is refused. Negative numbers pass; the 32-bit limits
      // matter where long is wider.
      if (!v || !*v || *end || errno || n < INT32_MIN || n > INT32_MAX) return usageError("--scene needs a scene number");
      options.startScene = static_cast<std::int32_t>(n);
    } else if (a == "--watch") {
      options.watch = true;
    } else if (a == "--debug") {
      options.debugOverlay = true;
    } else if (a == "--allow-close") {
      options.window.allowClose = true;
    } else {
      return usageError("unknown option " + a);
    }
  }
  // Checked after the loop, so only the last --data has to exist, whereas each --patch folder is
  // checked as it is read.
  if (data && !std::filesystem::is_directory(*data)) return usageError("no such folder: " + data->string());
  const std::filesystem::path exeDir = executableDir(argv[0]);
  options.dataDir = pendulum::chooseGameFolder(data, exeDir, pendulum::findSampleGame(exeDir));
  // These rules between options wait until the whole line is read, so their order does not matter.
  // --trace-motion needs --trace, which in turn needs --headless.
  if (!options.screenshots.empty() && !options.headless) return usageError("--screenshot needs --headless");
  if (options.inputFile && !options.headless) return usageError("--input needs --headless");
  if (options.audioOut && !options.headless) return usageError("--audio-out needs --headless");
  if (options.traceFile && !options.headless) return usageError("--trace needs --headless");
  if (options.traceMotion && !options.traceFile) return usageError("--trace-motion needs --trace FILE");
  std::vector<std::string> warnings;
  pendulum::applySettings(pendulum::runSettings(commandLine, options.headless, warnings), options);
  // Warnings do not stop the run, which still decides the exit status.
  for (const std::string& w : warnings) std::fprintf(stderr, "pendulum: %s\n", w.c_str());
  return options.headless ? pendulum::runHeadless(options) : pendulum::runWindowed(options);
}
