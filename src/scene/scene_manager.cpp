/*
 * Runs the scene stack: numbers wait in queue_, enterNext builds the oldest into live_ and makes
 * it current_, and update and draw follow the beneath links from current_ and act from the bottom
 * up. live_ owns the scenes, while current_ and beneath are plain pointers to them. Finishing a
 * scene only clears its alive flag, so the object stays valid until removeFinished or reset
 * destroys it.
 */
#include "scene/scene_manager.h"

#include <cassert>
#include <string>

#include "platform/draw/back_buffer.h"
#include "scene/game_context.h"
#include "platform/dialog.h"
#include "platform/log.h"

namespace pendulum {

SceneManager::~SceneManager() { reset(); }

void SceneManager::reset() {
  current_ = nullptr;
  currentNumber_ = kNoScene;
  // Destroy newest first: an overlay may refer to the scene beneath it.
  while (!live_.empty()) live_.pop_back();
  queue_.clear();
}

// The queue must not be empty: createNext tests it and openOverlay pushes first.
Scene* SceneManager::enterNext() {
  const std::int32_t n = queue_.front();
  queue_.pop_front();
  if (n == kNoScene) {
    // -1 ends the game quietly: nothing is current, so the frame loop stops.
    currentNumber_ = kNoScene;
    current_ = nullptr;
    return nullptr;
  }
  std::unique_ptr<Scene> scene = catalogue_.build(n, game_);
  if (!scene) {
    currentNumber_ = n;
    current_ = nullptr;
    showError("シーン番号 " + std::to_string(n) + " のシーンは作れません。", "エラー");
    // The test against kTitleScene stops returnToTitle and enterNext from calling each other for
    // ever when the title's own build fails. Null is returned even if the title started, so
    // openOverlay leaves its parent, by now finished, alone.
    if (n != kTitleScene && catalogue_.canBuild(kTitleScene)) returnToTitle();
    return nullptr;
  }
  log::info("scene " + std::to_string(n));
  Scene* s = scene.get();
  s->sceneNumber = n;
  s->alive = true;
  s->visible = true;
  s->active = true;
  s->initialized = false;
  s->beneath = nullptr;
  s->drawTarget = drawTarget_;
  s->world.drawQueue.setTarget(drawTarget_ ? &drawTarget_->picture() : nullptr);
  live_.push_back(std::move(scene));
  currentNumber_ = n;
  current_ = s;
  return s;
}

void SceneManager::liveNumbers(std::vector<std::int32_t>& out) const {
  out.clear();
  for (const auto& s : live_)
    if (s->alive) out.push_back(s->sceneNumber);
}

int SceneManager::createNext() {
  if (queue_.empty()) return 1;
  enterNext();
  return 0;
}

int SceneManager::openOverlay(std::int32_t number, Scene* parent) {
  // Goes to the front so that the overlay is built now and numbers already queued wait behind it.
  queue_.push_front(number);
  Scene* overlay = enterNext();
  if (!overlay) return 1;
  if (parent) {
    parent->visible = false;
    parent->active = false;
  }
  overlay->beneath = parent;
  return 0;
}

int SceneManager::finish(Scene* scene) {
  if (scene == nullptr || scene != current_) return 1;
  scene->alive = false;
  if (scene->beneath) {
    current_ = scene->beneath;
    current_->visible = true;
    current_->active = true;
    return 0;
  }
  if (queue_.empty()) {
    current_ = nullptr;
    currentNumber_ = kNoScene;
    return 1;
  }
  enterNext();
  return 0;
}

void SceneManager::finishAll() {
  for (auto& s : live_) s->alive = false;
  current_ = nullptr;
  currentNumber_ = kNoScene;
}

void SceneManager::returnToTitle() {
  finishAll();
  clearQueue();
  pushNext(kTitleScene);
  createNext();
}

// An inactive scene skips update, but one not yet initialised still gets initialize; drawChain
// leaves it out until then.
void SceneManager::updateChain(Scene* s) {
  if (s->beneath) updateChain(s->beneath);
  if (!s->initialized) {
    s->initialized = true;
    s->initialize();
  } else if (s->active) {
    s->update();
  }
}

void SceneManager::update() {
  if (current_) updateChain(current_);
}

void SceneManager::drawChain(Scene* s) {
  if (s->beneath) drawChain(s->beneath);
  if (s->initialized && s->visible) s->draw();
}

void SceneManager::draw() {
  if (current_) drawChain(current_);
}

void SceneManager::removeFinished() {
  // Going backwards, an erase shifts only entries already checked.
  for (size_t i = live_.size(); i-- > 0;) {
    if (!live_[i]->alive) {
      assert(live_[i].get() != current_);
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace pendulum
