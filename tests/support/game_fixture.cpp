/*
 * Gives a test its own game folder on disk: a randomly named directory under the system's
 * temporary one, wrapped in a GameFolder and installed process-wide together with the dialog sink.
 * Each write or new directory is followed by a refresh of that GameFolder.
 */
#include "support/game_fixture.h"

#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "platform/text.h"

namespace pendulum::testing {
namespace fs = std::filesystem;

TempGameFolder::TempGameFolder() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("pendulum-test-" + std::to_string(rd()));
    std::error_code ec;
    // Returns false without an error when the directory already exists, so the loop then draws
    // another number.
    if (fs::create_directory(p, ec)) {
      root_ = p;
      break;
    }
  }
  if (root_.empty()) throw std::runtime_error("cannot create a temporary game folder");
  folder_ = std::make_unique<GameFolder>(root_);
  setGameFolder(folder_.get());
  setDialogSink(&sink_);
}

TempGameFolder::~TempGameFolder() {
  // Installs null, not whatever was there before, so the lifetimes of two fixtures must not
  // overlap.
  setGameFolder(nullptr);
  setDialogSink(nullptr);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

fs::path TempGameFolder::hostPath(std::string_view path) const {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return root_ / fs::path(p);
}

void TempGameFolder::writeBytes(std::string_view path, const std::vector<std::uint8_t>& bytes) {
  fs::path p = hostPath(path);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  folder_->refresh();
}

void TempGameFolder::writeText(std::string_view path, std::string_view utf8) {
  std::string cp = text::utf8ToCp932(utf8);
  writeBytes(path, std::vector<std::uint8_t>(cp.begin(), cp.end()));
}

void TempGameFolder::makeDir(std::string_view path) {
  fs::create_directories(hostPath(path));
  folder_->refresh();
}

}  // namespace pendulum::testing
