#pragma once
// pendulum --record DIR: for every stage the run starts, a replay file DIR/NNNN.rpl (numbered from
// 0001 in the order the stages start) holding the input of every update of the run from its first
// update to the end of that stage. Played back with `pendulum --headless --input DIR/NNNN.rpl`, it
// runs the game again up to and through that stage. An update in which no scene read the input is
// recorded as an empty word.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/input_word.h"

namespace pendulum {

class GameApp;
class StageScene;

class StageRecorder {
 public:
  explicit StageRecorder(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Around every update of the game thread.
  void beforeUpdate(GameApp& app);
  void afterUpdate(GameApp& app);
  // Writes the file of a stage that is still running when the run ends.
  void finish();

  // Files that could not be written, with the reason.
  const std::vector<std::string>& failures() const { return failures_; }
  const std::vector<std::filesystem::path>& written() const { return written_; }

 private:
  void write();

  std::filesystem::path dir_;
  std::vector<InputWord> words_;
  std::uint64_t stepsBefore_ = 0;
  const StageScene* stage_ = nullptr;  // the stage being recorded, or none
  int number_ = 0;
  std::vector<std::string> failures_;
  std::vector<std::filesystem::path> written_;
};

}  // namespace pendulum
