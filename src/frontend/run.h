#pragma once
// Runs the game in a window (SDL2) or headless, from options parsed off the command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/sdl_frontend.h"

namespace pendulum {

struct RunOptions {
  std::filesystem::path dataDir;  // the game folder
  bool headless = false;
  std::optional<std::uint64_t> ticks;                            // headless: updates to run
  std::vector<std::pair<std::uint64_t, std::string>> screenshots;  // tick, PNG path
  std::optional<std::filesystem::path> inputFile;                  // headless: replay or input script
  std::optional<std::string> audioOut;                             // headless: WAV file of the mix
  std::optional<std::string> traceFile;                            // headless: one JSON line per update
  WindowOptions window;
};

// The folder that holds a game: the one given, else the executable's folder when it holds one,
// else the sample game the build produced (when it exists), else the executable's folder.
std::filesystem::path chooseGameFolder(const std::optional<std::filesystem::path>& given,
                                       const std::filesystem::path& executableDir,
                                       const std::filesystem::path& sampleDir);
// A folder holds a game when it has any of the game's data folders.
bool holdsGame(const std::filesystem::path& dir);

// Exit codes: 0 after a normal end, 1 when the game could not start.
int runHeadless(const RunOptions& options);
int runWindowed(const RunOptions& options);

}  // namespace pendulum
