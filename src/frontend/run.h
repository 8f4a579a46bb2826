#pragma once
// Runs the game in a window (SDL2) or headless, from options parsed off the command line.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace pendulum {

class GameApp;
struct Dialog;
struct FrameView;

struct RunOptions {
  std::filesystem::path dataDir;  // the game folder
  bool headless = false;
  std::optional<std::uint64_t> ticks;                            // headless: updates to run
  std::vector<std::pair<std::uint64_t, std::string>> screenshots;  // tick, PNG path
  std::optional<std::filesystem::path> inputFile;                  // headless: replay or input script
  std::optional<std::string> audioOut;                             // headless: WAV file of the mix
  std::optional<std::string> traceFile;                            // headless: one JSON line per update
  std::optional<std::filesystem::path> recordDir;                  // a replay file per stage started
  bool debugOverlay = false;                                       // hit areas, pools and times over the game
  bool watch = false;  // reload the tables and rebuild the scene when the game folder changes
  std::optional<std::int32_t> startScene;  // start at this scene instead of the title (for testing)
  std::optional<std::string> traceMotion;  // headless, with traceFile: CAT:TYPE whose cells are written
  WindowOptions window;
  float musicVolume = 1.0f;   // 0 to 1
  float effectVolume = 1.0f;  // 0 to 1
  // Read over the game folder, first one first: the patch folders (--patch, the last given first),
  // then the game folder's Lang/<language> when the language is set and the folder exists.
  std::vector<std::filesystem::path> patches;
  std::string language;
};

// The folder that holds a game: the one given, else the executable's folder when it holds one,
// else the sample game the build produced (when it exists), else the executable's folder.
std::filesystem::path chooseGameFolder(const std::optional<std::filesystem::path>& given,
                                       const std::filesystem::path& executableDir,
                                       const std::filesystem::path& sampleDir);
// Where the bundled sample game is for an executable in `executableDir`: `sample-game` beside it
// (the build tree), else `../share/pendulum/sample-game` (an installed pendulum in PREFIX/bin);
// empty when neither folder exists.
std::filesystem::path findSampleGame(const std::filesystem::path& executableDir);
// A folder holds a game when it has any of the game's data folders.
bool holdsGame(const std::filesystem::path& dir);
// The text of `pendulum --help`. What it says of running without --data depends on whether the
// sample game is in `sampleDir`.
std::string usageText(const std::filesystem::path& sampleDir);

// What a caller may add to a headless run, so that tests run their own scenes through exactly the
// code the command line runs. Every hook is optional.
struct HeadlessHooks {
  // Called once the application has initialised, before the game thread starts: the place to
  // register scene classes on app.scenes().catalogue().
  std::function<void(GameApp&)> afterInitialize;
  // Called with every frame, after the presenter has taken it.
  std::function<void(const FrameView&)> onFrame;
  // Called with every dialog, after it has been written on standard error.
  std::function<void(const Dialog&)> onDialog;
};

// Exit codes: 0 after a normal end, 1 when the game could not start.
int runHeadless(const RunOptions& options, const HeadlessHooks& hooks = {});
// In an SDL window.
int runWindowed(const RunOptions& options);
// In the window `window` gives, with its input devices and sound output.
int runWindowed(const RunOptions& options, WindowSystem& window);

}  // namespace pendulum
