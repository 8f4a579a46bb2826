// A whole game folder on arbitrary bytes, run headless for a few hundred updates. The input is an
// archive of files: each begins with a line "@@ PATH" (PATH relative to the game folder, '/' or
// '\' between folders) and runs up to the next such line. The file "input.txt", if any, drives the
// keyboard as a --input file does. Seeds (fuzz/corpus/game, made by scripts/make_game_seeds.sh)
// pack the sample game's text files with start scenes at the title, a stage, an event scene, a
// scene-file scene and the lecture, so every reader of the game meets mutated data in context.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_app.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/headless_audio.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/game_folder.h"
#include "platform/headless_presenter.h"
#include "platform/input/headless_input.h"

#include <unistd.h>

namespace {

using namespace pendulum;
namespace fs = std::filesystem;

constexpr std::uint64_t kUpdates = 300;
constexpr std::size_t kMaxFiles = 400;

class QuietDialogs : public DialogSink {
 public:
  void show(const Dialog&) override {}
};

fs::path makeRoot() {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "pendulum-fuzz-game-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// A relative path of plain components, or empty when the archive names something else.
fs::path safeRelative(std::string_view name) {
  fs::path out;
  std::string part;
  const auto take = [&]() -> bool {
    if (part.empty() || part == "." ) return true;
    if (part == ".." || part.size() > 64) return false;
    out /= part;
    part.clear();
    return true;
  };
  int depth = 0;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!take() || ++depth > 3) return {};
      part.clear();
    } else if (c == '\0' || c == '\r') {
      return {};
    } else {
      part += c;
    }
  }
  if (!take()) return {};
  return out;
}

struct Unpacked {
  std::vector<std::uint8_t> input;
  bool hasInput = false;
};

Unpacked unpack(std::string_view archive, const fs::path& root) {
  Unpacked result;
  std::size_t pos = archive.rfind("@@ ", 0) == 0 ? 0 : archive.find("\n@@ ");
  if (pos != std::string_view::npos && pos != 0) ++pos;
  std::size_t files = 0;
  while (pos != std::string_view::npos && pos < archive.size() && files < kMaxFiles) {
    const std::size_t nameEnd = archive.find('\n', pos);
    if (nameEnd == std::string_view::npos) break;
    const std::string_view name = archive.substr(pos + 3, nameEnd - pos - 3);
    std::size_t next = archive.find("\n@@ ", nameEnd);
    const std::size_t bodyEnd = next == std::string_view::npos ? archive.size() : next;
    const std::string_view body = archive.substr(nameEnd + 1, bodyEnd - nameEnd - 1);
    pos = next == std::string_view::npos ? next : next + 1;
    ++files;
    if (name == "input.txt") {
      result.input.assign(body.begin(), body.end());
      result.hasInput = true;
      continue;
    }
    const fs::path rel = safeRelative(name);
    if (rel.empty()) continue;
    std::error_code ec;
    fs::create_directories((root / rel).parent_path(), ec);
    if (ec) continue;
    if (fs::is_directory(root / rel, ec)) continue;
    std::ofstream out(root / rel, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = makeRoot();
  static QuietDialogs quiet;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);
  const Unpacked files = unpack(std::string_view(reinterpret_cast<const char*>(data), size), root);

  GameFolder folder(root);
  setGameFolder(&folder);
  setDialogSink(&quiet);
  {
    std::unique_ptr<device::HeadlessInputDevices> devices;
    if (files.hasInput) {
      std::string error;
      devices = device::HeadlessInputDevices::fromFile(files.input, device::HeadlessInputDevices::FileKind::Auto, error);
    }
    if (!devices) devices = std::make_unique<device::HeadlessInputDevices>();
    VirtualClock clock;
    HeadlessPresenter presenter;
    // Sound plays into a headless output that mixes as the updates go, as in a headless run, so
    // that stopping a sound never waits for an output that does not run.
    audio::HeadlessAudioOutput audioOut;
    audio::setAudioOutput(&audioOut);
    GameApp app(clock, presenter, devices.get());
    app.setBeforeUpdate([&](std::uint64_t tick) {
      devices->setTick(tick);
      audioOut.advance(16);
    });
    if (app.initialize() == 0) {
      app.setUpdateLimit(kUpdates);
      app.signalStart();
      app.gameThreadBody();
    }
  }
  audio::setAudioOutput(nullptr);
  setDialogSink(nullptr);
  setGameFolder(nullptr);
  return 0;
}
