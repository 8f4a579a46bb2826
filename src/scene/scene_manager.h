#pragma once
// The live scenes, the queue of next-scene numbers and the current scene. Scenes change by
// number: a scene queues the number of its successor and finishes, or opens an overlay above
// itself and resumes when the overlay finishes.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "scene/catalogue.h"
#include "scene/scene.h"
#include "util/scene_numbers.h"

namespace pendulum {

struct GameContext;

class SceneManager {
 public:
  // Scenes are built with `game`, which owns this manager.
  explicit SceneManager(GameContext& game) : game_(game) {}
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void setDrawTarget(BackBuffer* target) { drawTarget_ = target; }
  SceneCatalogue& catalogue() { return catalogue_; }

  // Destroys every scene and empties the queue.
  void reset();
  void pushNext(std::int32_t number) { queue_.push_back(number); }
  // 0, or 1 when the queue was empty.
  int createNext();
  // 0, or 1 when no overlay could be opened.
  int openOverlay(std::int32_t number, Scene* parent);
  // 0, or 1 when `scene` is not the current scene or nothing follows it.
  int finish(Scene* scene);
  void finishAll();
  void clearQueue() { queue_.clear(); }
  // Finish every scene, forget the queue, start the title.
  void returnToTitle();

  void update();
  void draw();
  void removeFinished();

  std::int32_t currentNumber() const { return currentNumber_; }
  Scene* current() const { return current_; }
  const std::deque<std::int32_t>& queue() const { return queue_; }
  size_t liveCount() const { return live_.size(); }
  // The numbers of the live scenes that have not finished, from the bottom of the stack (the
  // scene every overlay stands on) to the top, into `out` (cleared first; its storage is reused).
  void liveNumbers(std::vector<std::int32_t>& out) const;

 private:
  // Builds the scene for the oldest queued number and makes it current; null when the number is
  // -1 (the game ends: no current scene) or builds no scene (reported, then the title is started
  // when it can be built).
  Scene* enterNext();
  void updateChain(Scene* s);
  void drawChain(Scene* s);

  std::deque<std::int32_t> queue_;
  std::vector<std::unique_ptr<Scene>> live_;
  GameContext& game_;
  BackBuffer* drawTarget_ = nullptr;
  std::int32_t currentNumber_ = kNoScene;
  Scene* current_ = nullptr;
  SceneCatalogue catalogue_;
};

}  // namespace pendulum
