#pragma once
// The application object: owns the back buffer and the game context (the scene manager, every
// long-lived table, the player status and the input), loads the tables at start-up in a fixed
// order, and runs the game thread's frame loop.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "app/frame_pacer.h"
#include "platform/clock.h"
#include "platform/draw/back_buffer.h"
#include "platform/input/devices.h"
#include "platform/presenter.h"
#include "scene/game_context.h"
#include "util/scene_numbers.h"

namespace pendulum {

class GameApp {
 public:
  // `devices` are the keyboard and joysticks the input manager reads (not owned).
  GameApp(Clock& clock, Presenter& presenter, device::InputDevices* devices);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Creates the back buffer, starts the scene manager and loads the tables; 0, or -1 on failure.
  int initialize();
  // The game thread: waits for the start signal, then runs frames until the scene number
  // becomes -1 or a stop is requested; finishes every scene before it returns 0.
  int gameThreadBody();
  // The window exists: let the game thread begin.
  void signalStart();
  // Ends the game at the next frame (allowed close button, end of a headless run).
  void requestStop();
  bool stopRequested() const { return stop_.load(); }
  // Stops after this many scene updates, once the frame that follows them has been presented.
  void setUpdateLimit(std::uint64_t updates) { updateLimit_ = updates; }
  // Called with the number of updates run so far, just before each scene update.
  void setBeforeUpdate(std::function<void(std::uint64_t)> hook) { beforeUpdate_ = std::move(hook); }
  // Called with the number of updates run so far, just after each scene update.
  void setAfterUpdate(std::function<void(std::uint64_t)> hook) { afterUpdate_ = std::move(hook); }
  // Called after the scenes have drawn each frame, before it is presented, with the back buffer's
  // picture and the microseconds the drawing took (tools that draw over the game).
  void setAfterDraw(std::function<void(Picture&, std::int64_t)> hook) { afterDraw_ = std::move(hook); }
  bool finished() const { return finished_.load(); }

  std::mutex& frameLock() { return frameLock_; }
  BackBuffer& backBuffer() { return backBuffer_; }
  GameContext& context() { return context_; }
  SceneManager& scenes() { return context_.scenes; }
  FramePacer& pacer() { return pacer_; }
  std::uint64_t updates() const { return updates_; }
  // The scene the game starts with: the one setStartScene gave, else the sub-weapon table's
  // (9000, the title, unless `rewritestartscene` changes it).
  std::int32_t startScene() const;
  void setStartScene(std::int32_t scene) { startSceneOverride_ = scene; }

 private:
  void frame();

  Clock& clock_;
  Presenter& presenter_;
  std::mutex startMutex_;
  std::condition_variable startCv_;
  bool started_ = false;
  std::mutex frameLock_;
  FramePacer pacer_;
  BackBuffer backBuffer_;
  device::InputDevices* devices_;
  GameContext context_;
  std::function<void(std::uint64_t)> beforeUpdate_;
  std::function<void(std::uint64_t)> afterUpdate_;
  std::function<void(Picture&, std::int64_t)> afterDraw_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::uint64_t updates_ = 0;
  std::uint64_t updateLimit_ = UINT64_MAX;
  std::optional<std::int32_t> startSceneOverride_;
};

// Registers the factory of every scene class the engine has with the catalogue.
void registerSceneClasses(SceneCatalogue& catalogue);

}  // namespace pendulum
