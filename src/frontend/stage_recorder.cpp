#include "frontend/stage_recorder.h"

#include <cstdio>
#include <system_error>

#include "app/game_app.h"
#include "platform/game_folder.h"
#include "stage/stage_scene.h"

namespace pendulum {
namespace {

// The stage of the current chain of scenes (a stage stays in the chain beneath its overlays).
const StageScene* stageOf(SceneManager& scenes) {
  for (Scene* s = scenes.current(); s != nullptr; s = s->beneath)
    if (const auto* stage = dynamic_cast<const StageScene*>(s)) return stage;
  return nullptr;
}

}  // namespace

void StageRecorder::beforeUpdate(GameApp& app) { stepsBefore_ = app.context().inputSteps; }

void StageRecorder::afterUpdate(GameApp& app) {
  GameContext& game = app.context();
  words_.push_back(game.inputSteps != stepsBefore_ ? game.lastInput : InputWord{});
  const StageScene* stage = stageOf(game.scenes);
  if (stage == stage_) {
    // What was recorded so far survives a run that is killed in the middle of a long stage.
    if (stage_ != nullptr && words_.size() - writtenWords_ >= kFlushInterval) write(false);
    return;
  }
  if (stage_ != nullptr) write(true);
  stage_ = stage;
  if (stage_ != nullptr) ++number_;
}

void StageRecorder::finish() {
  if (stage_ != nullptr) write(true);
  stage_ = nullptr;
}

void StageRecorder::write(bool last) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.rpl", number_);
  const std::filesystem::path path = dir_ / name;
  writtenWords_ = words_.size();
  if (failedNumber_ == number_) return;  // reported once; nothing more is tried for this stage
  std::error_code ec;
  if (!madeDir_) {
    std::filesystem::create_directories(dir_, ec);
    madeDir_ = !ec;
    removeStaleTemporaries(dir_);
  }
  // Through a temporary beside the file: a failed write leaves no file (or the one of the last
  // flush), never an empty or cut one.
  const std::vector<std::uint8_t> bytes = encodeInputWords(words_);
  if (!writeHostFileAtomic(path, bytes)) {
    failures_.push_back(path.string());
    failedNumber_ = number_;
    return;
  }
  if (last && (written_.empty() || written_.back() != path)) written_.push_back(path);
}

}  // namespace pendulum
