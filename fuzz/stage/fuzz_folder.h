#pragma once
// A game folder in a fresh temporary directory (in memory when /dev/shm is there, so that the
// flushes of atomic writes cost nothing), installed with a silent dialog sink for the life of the
// fuzzing process; input files are written into it as they are.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dialog.h"
#include "platform/game_folder.h"

namespace pendulum::fuzzing {

class QuietDialogs : public DialogSink {
 public:
  void show(const Dialog&) override {}
};

class FuzzFolder {
 public:
  FuzzFolder() : root_(makeRoot()), folder_(root_) {
    setGameFolder(&folder_);
    setDialogSink(&quiet_);
  }
  ~FuzzFolder() {
    setGameFolder(nullptr);
    setDialogSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  void write(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
    folder_.refresh();
  }

 private:
  static std::filesystem::path makeRoot() {
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "pendulum-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }

  std::filesystem::path root_;
  GameFolder folder_;
  QuietDialogs quiet_;
};

}  // namespace pendulum::fuzzing
