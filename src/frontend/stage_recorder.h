#pragma once
// pendulum --record DIR: for every stage the run starts, a replay file DIR/NNNN.rpl (numbered from
// 0001 in the order the stages start) holding the input of every update of the run from its first
// update to the end of that stage. Played back with `pendulum --headless --input DIR/NNNN.rpl`, it
// runs the game again up to and through that stage. An update in which no scene read the input is
// recorded as an empty word. The file of a running stage is written again every kFlushInterval
// updates, always whole (through a temporary beside it), so that a run killed in the middle of a
// stage keeps what it recorded; a file that cannot be written is not left behind empty.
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
  static constexpr std::size_t kFlushInterval = 600;  // updates, about ten seconds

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
  // Writes the current stage's file; `last` when the stage has ended.
  void write(bool last);

  std::filesystem::path dir_;
  std::vector<InputWord> words_;
  std::uint64_t stepsBefore_ = 0;
  const StageScene* stage_ = nullptr;  // the stage being recorded, or none
  int number_ = 0;
  std::size_t writtenWords_ = 0;  // words_.size() at the last write
  int failedNumber_ = 0;          // the stage whose file could not be written
  bool madeDir_ = false;
  std::vector<std::string> failures_;
  std::vector<std::filesystem::path> written_;
};

}  // namespace pendulum
