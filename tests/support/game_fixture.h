#pragma once
// A temporary game folder built from files given in the test, installed as the process-wide
// game folder together with a recording dialog sink; both are restored when it goes away.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"
#include "platform/game_folder.h"

namespace pendulum::testing {

class TempGameFolder {
 public:
  TempGameFolder();
  ~TempGameFolder();
  TempGameFolder(const TempGameFolder&) = delete;
  TempGameFolder& operator=(const TempGameFolder&) = delete;

  // Writes a text file: `path` uses '\' or '/', `utf8` is converted to CP932.
  void writeText(std::string_view path, std::string_view utf8);
  // Writes bytes as they are.
  void writeBytes(std::string_view path, const std::vector<std::uint8_t>& bytes);
  void makeDir(std::string_view path);

  const std::filesystem::path& root() const { return root_; }
  GameFolder& folder() { return *folder_; }
  RecordingDialogSink& sink() { return sink_; }
  std::vector<Dialog> dialogs() const { return sink_.dialogs(); }

 private:
  std::filesystem::path hostPath(std::string_view path) const;
  std::filesystem::path root_;
  std::unique_ptr<GameFolder> folder_;
  RecordingDialogSink sink_{false};
};

}  // namespace pendulum::testing
