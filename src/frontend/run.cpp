#include "frontend/run.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "app/game_app.h"
#include "platform/audio/headless_audio.h"
#include "platform/audio/wav_file.h"
#include "platform/dialog.h"
#include "platform/dialog_flood.h"
#include "platform/game_folder.h"
#include "platform/headless_presenter.h"
#include "platform/input/headless_input.h"
#include "platform/log.h"
#include "platform/sdl/sdl_frontend.h"
#include "platform/user_files.h"
#include "frontend/stage_recorder.h"
#include "world/trace.h"
#include "frontend/debug_overlay.h"
#include "frontend/motion_trace.h"
#include "scene/catalogue.h"
#include "frontend/watch.h"

namespace pendulum {
namespace fs = std::filesystem;

bool holdsGame(const fs::path& dir) {
  static const char* kFolders[] = {"dataa", "datab", "datac", "datad", "datae", "image",
                                   "sound", "sprite", "motion", "object"};
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    std::string name = it->path().filename().string();
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* f : kFolders)
      if (name == f) return true;
  }
  return false;
}

fs::path chooseGameFolder(const std::optional<fs::path>& given, const fs::path& executableDir,
                          const fs::path& sampleDir) {
  if (given) return *given;
  if (holdsGame(executableDir)) return executableDir;
  std::error_code ec;
  if (!sampleDir.empty() && fs::is_directory(sampleDir, ec)) return sampleDir;
  return executableDir;
}

fs::path findSampleGame(const fs::path& executableDir) {
  const fs::path candidates[] = {executableDir / "sample-game",
                                 executableDir.parent_path() / "share" / "pendulum" / "sample-game"};
  std::error_code ec;
  for (const fs::path& c : candidates)
    if (fs::is_directory(c, ec)) return c;
  return {};
}

std::string usageText(const fs::path& sampleDir) {
  std::error_code ec;
  const bool sampleBuilt = !sampleDir.empty() && fs::is_directory(sampleDir, ec);
  const char* defaultFolder =
      sampleBuilt ? "  --data DIR             the game folder (default: the executable's folder when it holds\n"
                    "                         a game, else the bundled sample game PENDULUM RISE that the\n"
                    "                         build made in build/sample-game)\n"
                  : "  --data DIR             the game folder (default: the executable's folder; the bundled\n"
                    "                         sample game is not built yet, so with no game there the run\n"
                    "                         reports each missing file and the title it cannot build,\n"
                    "                         then shows a black screen)\n";
  return std::string(
             "usage: pendulum [options]\n"
             "\n"
             "Runs a game folder (DataA-DataE, Image, Sound, Sprite, Motion, Object) in a 640x480 window.\n"
             "\n") +
         defaultFolder +
         "  --scale N              window size: N times 640x480 (default: the largest that fits)\n"
         "  --fullscreen, --windowed\n"
         "                         letter-boxed full screen or a window (Alt+Enter toggles)\n"
         "  --filter nearest|linear\n"
         "                         how the picture is scaled up (default: nearest)\n"
         "  --music-volume N, --effect-volume N\n"
         "                         loudness of music and of sound effects, 0 to 100 (default: 100)\n"
         "  --allow-close          let the window's close button end the game\n"
         "  --headless             run without a display, on a virtual clock, one update per frame\n"
         "  --ticks N              headless: stop after N updates (default: at the end of a replay\n"
         "                         given with --input; else when the game ends)\n"
         "  --input FILE           headless: play a replay file or an input script (see README)\n"
         "  --audio-out FILE.wav   headless: write everything the game plays to a WAV file\n"
         "  --trace FILE           headless: one JSON line per update with every live object (see README)\n"
         "  --trace-motion CAT:TYPE\n"
         "                         with --trace FILE.jsonl: FILE.motion.txt gets a line for every script\n"
         "                         cell objects of that category and type run (file:line, operation,\n"
         "                         registers after it)\n"
         "  --record DIR           write a replay file into DIR for every stage started: the input\n"
         "                         from the start of the run to the end of the stage (see README)\n"
         "  --screenshot TICK:FILE.png\n"
         "                         headless: write the frame drawn after TICK updates (repeatable)\n"
         "  --debug                draw each object's hit area, category and type, the pool counts\n"
         "                         and the update and draw times over the game (F3 shows and hides it)\n"
         "  --language CODE        read the game's translation in Lang/CODE over its own texts\n"
         "                         (auto: the locale's language; default: the settings file's)\n"
         "  --patch DIR            read the files of DIR over the game folder's (a fan translation,\n"
         "                         a mod); repeatable, the last given is read first\n"
         "  --scene N              start at scene N (a stage, an event scene, the fall test, ...) with a\n"
         "                         fresh game state, instead of the title\n"
         "  --watch                when a file of the game folder changes, read the tables again and\n"
         "                         rebuild the scene being played (headless: looked at every update)\n"
         "  --verbose              report start-up steps and every file opened on standard error\n"
         "  --version              print the version and exit\n"
         "  --help                 print this text and exit\n"
         "\n"
         "A windowed run takes its defaults for the window and the volumes from\n"
         "$XDG_CONFIG_HOME/pendulum/settings.ini (see README); the options above override it.\n"
         "In the window, Alt+Enter toggles full screen and F12 saves a screenshot into the\n"
         "pictures folder. Game pads with a known layout work as joysticks (see README).\n";
}

namespace {
// Installs the game folder for the whole run, with the player's folder for the files the game
// writes when the game folder cannot take them.
class GameFolderScope {
 public:
  explicit GameFolderScope(const RunOptions& options)
      : folder_(options.dataDir), userFiles_(folder_, userDataFolder(options.dataDir)) {
    const fs::path& dir = options.dataDir;
    for (auto it = options.patches.rbegin(); it != options.patches.rend(); ++it) {
      folder_.addLayer(*it, "patch " + it->string());
      log::info("patch folder " + it->string());
    }
    if (!options.language.empty()) {
      // The translation's folder is found like any data path: inside the game folder, any case.
      if (auto lang = folder_.resolve("Lang\\" + options.language, false); lang && fs::is_directory(*lang)) {
        folder_.addLayer(*lang, "language " + options.language);
        log::info("language " + options.language + ": " + lang->string());
      } else {
        log::info("language " + options.language + ": the game has no Lang\\" + options.language + ", its own texts are used");
      }
    }
    setGameFolder(&folder_);
    log::info("game folder " + dir.string());
    if (!userFiles_.userRoot().empty()) {
      setUserFiles(&userFiles_);
      log::info("player's files " + userFiles_.userRoot().string());
    }
    // A save that was interrupted (the game killed while writing) left its temporary behind.
    removeStaleTemporaries(dir);
    if (!userFiles_.userRoot().empty()) removeStaleTemporaries(userFiles_.userRoot());
  }
  ~GameFolderScope() {
    setUserFiles(nullptr);
    setGameFolder(nullptr);
  }

 private:
  GameFolder folder_;
  UserFiles userFiles_;
};

// Installs a dialog sink for the whole run; the default sink is back once it goes.
class DialogSinkScope {
 public:
  explicit DialogSinkScope(DialogSink& sink) { setDialogSink(&sink); }
  ~DialogSinkScope() { setDialogSink(nullptr); }
  DialogSinkScope(const DialogSinkScope&) = delete;
  DialogSinkScope& operator=(const DialogSinkScope&) = delete;
};

// Installs the sound output for the whole run; the silent one is back once it goes.
class AudioOutputScope {
 public:
  explicit AudioOutputScope(audio::AudioOutput& output) { audio::setAudioOutput(&output); }
  ~AudioOutputScope() { audio::setAudioOutput(nullptr); }
  AudioOutputScope(const AudioOutputScope&) = delete;
  AudioOutputScope& operator=(const AudioOutputScope&) = delete;
};

// A file named on the command line, closed when it goes unless closed (and checked) before.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// A created window, closed when this goes.
class WindowScope {
 public:
  explicit WindowScope(WindowSystem& window) : window_(window) {}
  ~WindowScope() { window_.closeWindow(); }
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;

 private:
  WindowSystem& window_;
};

// The game thread of a windowed run, ended when this goes: asked to stop (and let go of its
// wait for the window, should it still be waiting), then joined.
class GameThread {
 public:
  explicit GameThread(GameApp& app) : app_(app), thread_([&app] { app.gameThreadBody(); }) {}
  ~GameThread() {
    app_.requestStop();
    app_.signalStart();
    thread_.join();
  }
  GameThread(const GameThread&) = delete;
  GameThread& operator=(const GameThread&) = delete;

 private:
  GameApp& app_;
  std::thread thread_;
};

// Hands every frame to the headless presenter, then to the caller's hook.
class ObservedPresenter : public Presenter {
 public:
  ObservedPresenter(Presenter& inner, const std::function<void(const FrameView&)>& hook) : inner_(inner), hook_(hook) {}
  void present(const FrameView& frame) override {
    inner_.present(frame);
    if (hook_) hook_(frame);
  }

 private:
  Presenter& inner_;
  const std::function<void(const FrameView&)>& hook_;
};

// Hands every dialog to the recording sink (a line on standard error), then to the caller's hook.
class ObservedDialogSink : public DialogSink {
 public:
  ObservedDialogSink(DialogSink& inner, const std::function<void(const Dialog&)>& hook) : inner_(inner), hook_(hook) {}
  void show(const Dialog& dialog) override {
    inner_.show(dialog);
    if (hook_) hook_(dialog);
  }

 private:
  DialogSink& inner_;
  const std::function<void(const Dialog&)>& hook_;
};
}  // namespace

namespace {
// The keyboard and joysticks of a headless run: idle, or played from the replay file or input
// script named by --input. nullptr, reported on standard error, when that file cannot be used.
std::unique_ptr<device::HeadlessInputDevices> headlessInput(const RunOptions& options) {
  if (!options.inputFile) return std::make_unique<device::HeadlessInputDevices>();
  // A file named on the command line: a folder, a device or a pipe (nothing that could be endless)
  // and anything beyond kMaxFileBytes is refused.
  std::string error;
  const std::optional<std::vector<std::uint8_t>> read = readHostFile(*options.inputFile, kMaxFileBytes, &error);
  if (!read) {
    std::fprintf(stderr, "pendulum: cannot read the input file %s: %s\n", options.inputFile->string().c_str(),
                 error.c_str());
    return nullptr;
  }
  const std::vector<std::uint8_t>& bytes = *read;
  auto devices = device::HeadlessInputDevices::fromFile(bytes, device::HeadlessInputDevices::FileKind::Auto, error);
  if (!devices) std::fprintf(stderr, "pendulum: %s: %s\n", options.inputFile->string().c_str(), error.c_str());
  return devices;
}
}  // namespace

namespace {
constexpr std::uint64_t kWatchInterval = 30;  // updates between looks at the game folder, windowed

// Draws the overlay (when there is one) and the reload notice (when given) over every frame the
// application draws.
void attachOverlay(GameApp& app, DebugOverlay* overlay, ReloadNotice* notice = nullptr) {
  app.setAfterDraw([&app, overlay, notice, stack = std::vector<std::int32_t>()](Picture& target,
                                                                                std::int64_t drawMicros) mutable {
    if (overlay) {
      app.scenes().liveNumbers(stack);
      overlay->draw(target, app.scenes().current(), app.scenes().currentNumber(), stack, drawMicros);
    }
    if (notice) notice->draw(target);
  });
}

// After a change of the game folder: the scene is rebuilt from the new data, and the run says so.
void reload(GameApp& app, const FolderWatcher& watcher, std::uint64_t update, ReloadNotice* notice) {
  reloadGame(app);
  const std::string message = reloadMessage(update, watcher.lastChanges());
  std::fprintf(stderr, "pendulum: %s\n", message.c_str());
  if (notice) notice->show(message);
}

// --scene N: the game starts at scene N, with the fresh game state of any start. A number the
// catalogue does not know, or the loading screen (which needs a stage beneath it), is refused.
bool applyStartScene(GameApp& app, const RunOptions& options) {
  if (!options.startScene) return true;
  const auto entry = app.scenes().catalogue().find(*options.startScene);
  if (!entry || entry->sceneClass == SceneClass::Loading) {
    std::fprintf(stderr, "pendulum: --scene %d: not a scene the game can start with (see docs/keywords.md)\n",
                 static_cast<int>(*options.startScene));
    return false;
  }
  app.setStartScene(*options.startScene);
  return true;
}

// Writes the replay of a stage still running and reports the files that could not be written.
bool finishRecording(StageRecorder& recorder) {
  recorder.finish();
  for (const std::string& f : recorder.failures()) std::fprintf(stderr, "pendulum: cannot write the replay %s\n", f.c_str());
  return recorder.failures().empty();
}
}  // namespace

int runHeadless(const RunOptions& options, const HeadlessHooks& hooks) {
  // Whatever the run installs or opens belongs to an object of this scope, so every way out
  // undoes it the same way, in the reverse order of the declarations.
  GameFolderScope folder(options);
  RecordingDialogSink recordedDialogs(true);
  ObservedDialogSink dialogs(recordedDialogs, hooks.onDialog);
  DialogSinkScope dialogScope(dialogs);
  VirtualClock clock;
  HeadlessPresenter headlessPresenter;
  for (const auto& [tick, path] : options.screenshots) headlessPresenter.requestScreenshot(tick, path);
  ObservedPresenter presenter(headlessPresenter, hooks.onFrame);

  const std::unique_ptr<device::HeadlessInputDevices> devices = headlessInput(options);
  if (!devices) return 1;

  std::unique_ptr<audio::WavFileWriter> wav;  // completes and closes the file when it goes
  if (options.audioOut) {
    std::string error;
    wav = audio::WavFileWriter::open(*options.audioOut, &error);
    if (!wav) {
      std::fprintf(stderr, "pendulum: cannot write %s: %s\n", options.audioOut->c_str(), error.c_str());
      return 1;
    }
  }
  audio::HeadlessAudioOutput audioOut;
  audioOut.setSink(wav.get());
  audioOut.mixer().setGroupVolume(audio::SoundGroup::Music, options.musicVolume);
  audioOut.mixer().setGroupVolume(audio::SoundGroup::Effect, options.effectVolume);
  AudioOutputScope audioScope(audioOut);

  OwnedFile trace;
  if (options.traceFile) {
    trace.reset(std::fopen(options.traceFile->c_str(), "wb"));
    if (!trace) {
      std::fprintf(stderr, "pendulum: cannot write the trace file %s\n", options.traceFile->c_str());
      return 1;
    }
  }
  TraceLineWriter traceWriter;
  std::vector<std::int32_t> stack;  // the live scenes, for the trace's "stack" key
  OwnedFile motionTrace;
  std::optional<MotionTracer> tracer;
  if (options.traceMotion && options.traceFile) {
    const auto target = parseMotionTraceTarget(*options.traceMotion);
    const std::string path = motionTracePath(*options.traceFile);
    motionTrace.reset(target ? std::fopen(path.c_str(), "wb") : nullptr);
    if (!target || !motionTrace) {
      std::fprintf(stderr, "pendulum: cannot write the motion trace %s\n", path.c_str());
      return 1;
    }
    tracer.emplace(*target, motionTrace.get());
  }
  MotionTracerScope tracerScope(tracer ? &*tracer : nullptr);
  static const std::array<CObjectManager, kObjectCategoryCount> kNoObjects{};

  std::optional<StageRecorder> recorder;
  if (options.recordDir) recorder.emplace(*options.recordDir);

  std::optional<DebugOverlay> overlay;
  if (options.debugOverlay) overlay.emplace();
  std::optional<FolderWatcher> watcher;
  if (options.watch) {
    // What this run writes is no change of the game, should it be written inside the game folder.
    watcher.emplace(options.dataDir);
    if (options.traceFile) watcher->passOver(*options.traceFile);
    if (options.audioOut) watcher->passOver(*options.audioOut);
    if (options.recordDir) watcher->passOver(*options.recordDir);
    for (const auto& shot : options.screenshots) watcher->passOver(shot.second);
  }

  int rc = 0;
  {
    GameApp app(clock, presenter, devices.get());
    if (overlay) attachOverlay(app, &*overlay);
    app.setAfterUpdate([&](std::uint64_t tick) {
      if (overlay) overlay->afterUpdate();
      if (recorder) recorder->afterUpdate(app);
      if (!trace) return;
      const Scene* scene = app.scenes().current();
      app.scenes().liveNumbers(stack);
      auto line = traceWriter.line(static_cast<std::uint32_t>(tick), app.scenes().currentNumber(), app.context().player,
                                   scene ? std::span(scene->world.objectManagers) : std::span(kNoObjects), stack);
      std::fwrite(line.data(), 1, line.size(), trace.get());
    });
    // One update is one 16 ms tick of the virtual clock, for the input and for the mix.
    app.setBeforeUpdate([&](std::uint64_t tick) {
      devices->setTick(tick);
      if (tracer) tracer->setTick(tick + 1);
      audioOut.advance(16);
      if (watcher && watcher->changed()) reload(app, *watcher, tick, nullptr);
      if (recorder) recorder->beforeUpdate(app);
      if (overlay) overlay->beforeUpdate();
    });
    if (app.initialize() != 0 || !applyStartScene(app, options)) {
      rc = 1;
    } else {
      if (hooks.afterInitialize) hooks.afterInitialize(app);
      // A replay played without --ticks ends with its last record rather than running on idle.
      if (options.ticks) {
        app.setUpdateLimit(*options.ticks);
      } else if (const auto records = devices->replayLength()) {
        app.setUpdateLimit(*records);
      }
      app.signalStart();
      app.gameThreadBody();
    }
  }
  if (recorder && !finishRecording(*recorder)) rc = rc ? rc : 1;
  // The files are closed here rather than by their owners so that a failed write is reported.
  if (trace && std::fclose(trace.release()) != 0) {
    std::fprintf(stderr, "pendulum: the trace could not be written to %s\n", options.traceFile->c_str());
    rc = rc ? rc : 1;
  }
  if (motionTrace && std::fclose(motionTrace.release()) != 0) {
    std::fprintf(stderr, "pendulum: the motion trace could not be written\n");
    rc = rc ? rc : 1;
  }
  if (wav && !wav->close()) {
    std::fprintf(stderr, "pendulum: the mix could not be written to %s\n", options.audioOut->c_str());
    rc = rc ? rc : 1;
  }
  for (const auto& f : headlessPresenter.failures()) {
    std::fprintf(stderr, "pendulum: screenshot not written: %s\n", f.c_str());
    rc = rc ? rc : 1;
  }
  for (const auto& p : headlessPresenter.pending())
    std::fprintf(stderr, "pendulum: screenshot not written: %s: the run ended before its tick\n", p.c_str());
  return rc;
}

int runWindowed(const RunOptions& options) {
  SdlFrontend frontend;
  return runWindowed(options, frontend);
}

int runWindowed(const RunOptions& options, WindowSystem& window) {
  // As in runHeadless, what the run installs or opens belongs to an object of this scope. On the
  // way out the game thread ends first, then the window goes, then the application object.
  GameFolderScope folder(options);
  std::string error;
  if (!window.initVideo(&error)) {
    std::fprintf(stderr, "pendulum: no display (%s); run without a window with --headless --ticks N\n",
                 error.c_str());
    return 1;
  }
  // A file of thousands of bad statements gives a few boxes, the rest go to standard error.
  FloodLimitedDialogSink floodLimited(window);
  DialogSinkScope dialogScope(floodLimited);
  AudioOutputScope audioScope(window.audioOutput());  // opened by the sound table once its definitions are read
  window.audioOutput().mixer().setGroupVolume(audio::SoundGroup::Music, options.musicVolume);
  window.audioOutput().mixer().setGroupVolume(audio::SoundGroup::Effect, options.effectVolume);
  SystemClock clock;
  // The keyboard and joysticks, fed from the main thread's event pump.
  GameApp app(clock, window, window.inputDevices());
  // The window is made, hidden, before the game folder is touched: without a window the game
  // never starts, so it reads no file and shows no message.
  if (!window.createWindow(options.window, &error)) {
    std::fprintf(stderr, "pendulum: cannot create the window: %s\n", error.c_str());
    return 1;
  }
  WindowScope windowScope(window);
  // A failed start-up has shown its message; the window goes without ever having been shown.
  if (app.initialize() != 0 || !applyStartScene(app, options)) return 1;
  std::optional<StageRecorder> recorder;
  if (options.recordDir) recorder.emplace(*options.recordDir);
  std::optional<DebugOverlay> overlay;
  if (options.debugOverlay) {
    overlay.emplace();
    window.setDebugToggle([&overlay] { overlay->toggle(); });
  }
  std::optional<FolderWatcher> watcher;
  ReloadNotice notice;
  if (options.watch) {
    watcher.emplace(options.dataDir);
    if (options.recordDir) watcher->passOver(*options.recordDir);
  }
  if (overlay || watcher) attachOverlay(app, overlay ? &*overlay : nullptr, watcher ? &notice : nullptr);
  app.setBeforeUpdate([&](std::uint64_t tick) {
    floodLimited.flush();
    // About twice a second: a scan of the folder costs more than an update.
    if (watcher && tick % kWatchInterval == 0 && watcher->changed()) reload(app, *watcher, tick, &notice);
    if (recorder) recorder->beforeUpdate(app);
    if (overlay) overlay->beforeUpdate();
  });
  if (recorder || overlay) {
    app.setAfterUpdate([&](std::uint64_t) {
      if (overlay) overlay->afterUpdate();
      if (recorder) recorder->afterUpdate(app);
    });
  }
  window.showWindow();
  {
    GameThread game(app);
    app.signalStart();
    window.runLoop([&app] { return app.finished(); }, [&app] { app.requestStop(); });
  }  // the game thread has ended
  if (recorder && !finishRecording(*recorder)) return 1;
  return 0;
}

}  // namespace pendulum
