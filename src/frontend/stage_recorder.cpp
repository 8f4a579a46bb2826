#include "frontend/stage_recorder.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "app/game_app.h"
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
  if (stage == stage_) return;
  if (stage_ != nullptr) write();
  stage_ = stage;
  if (stage_ != nullptr) ++number_;
}

void StageRecorder::finish() {
  if (stage_ != nullptr) write();
  stage_ = nullptr;
}

void StageRecorder::write() {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.rpl", number_);
  const std::filesystem::path path = dir_ / name;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  const std::vector<std::uint8_t> bytes = encodeInputWords(words_);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) failures_.push_back(path.string());
  else written_.push_back(path);
}

}  // namespace pendulum
