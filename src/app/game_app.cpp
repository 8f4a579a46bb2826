/*
 * Brings the engine up and then drives it frame by frame. The game thread relies on the scene
 * classes, tables and back buffer that initialize() prepares, and it stays blocked until
 * signalStart(). Each turn of the loop draws and presents one picture, asks the pacer how many
 * updates are due and runs them. A stop request, the update limit or a scene number of kNoScene
 * ends the loop.
 */
#include "app/game_app.h"

#include <chrono>

#include "input/input_startup.h"
#include "platform/dialog.h"
#include "platform/log.h"

namespace pendulum {

GameApp::GameApp(Clock& clock, Presenter& presenter, device::InputDevices* devices)
    : clock_(clock), presenter_(presenter), pacer_(clock), devices_(devices) {}

// The scenes go first, while the back buffer they draw on and the rest of the context still exist.
GameApp::~GameApp() { context_.scenes.reset(); }

int GameApp::initialize() {
  log::info("creating the back buffer");
  backBuffer_.create(BackBuffer::kWidth, BackBuffer::kHeight);

  log::info("starting the scene manager");
  SceneManager& scenes = context_.scenes;
  scenes.reset();
  scenes.setDrawTarget(&backBuffer_);
  registerSceneClasses(scenes.catalogue());

  log::info("loading the image table");
  context_.images.loadDefinitions("Image\\DefineImage.txt");

  log::info("loading the sound table");
  context_.sounds.loadDefinitions("Sound\\DefineSound.txt");

  log::info("loading the sprite table");
  context_.sprites.loadSpriteDefinitions("Sprite\\DefineSprite.txt");

  log::info("loading the motion table");
  context_.motions.loadMotionDefinitions("Motion\\DefineMotion.txt");

  log::info("loading the sub-weapon assignment table");
  context_.subWeapons.setDefaults();
  context_.subWeapons.loadFile(resource::kSubWeaponFilePath);

  log::info("resetting the player status");
  context_.player.newGame();

  log::info("starting the input manager");
  if (input::startInput(context_.input, context_.keyConfig, devices_, context_.inputMapper) != 0) {
    dialogs().show(Dialog{"JoyStickManager failed on initialize", "error", DialogIcon::None});
    return -1;
  }
  return 0;
}

std::int32_t GameApp::startScene() const {
  return startSceneOverride_ ? *startSceneOverride_ : context_.subWeapons.startScene();
}

void GameApp::signalStart() {
  std::lock_guard lock(startMutex_);
  started_ = true;
  startCv_.notify_all();
}

void GameApp::requestStop() { stop_ = true; }

// The lock covers removal and drawing but not present(), so a holder of frameLock() never waits
// for the presenter.
void GameApp::frame() {
  {
    std::lock_guard lock(frameLock_);
    context_.scenes.removeFinished();
    const auto drawStart = std::chrono::steady_clock::now();
    context_.scenes.draw();
    if (afterDraw_)
      afterDraw_(backBuffer_.picture(), std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - drawStart)
                                            .count());
  }
  const Picture& pic = backBuffer_.picture();
  presenter_.present(FrameView{pic.pixels().data(), pic.width(), pic.height(), updates_});
}

int GameApp::gameThreadBody() {
  {
    std::unique_lock lock(startMutex_);
    // The predicate makes the order harmless: a signalStart() that came before this wait is still
    // seen in started_.
    startCv_.wait(lock, [this] { return started_; });
  }
  SceneManager& scenes = context_.scenes;
  pacer_.start();
  scenes.pushNext(startScene());
  scenes.createNext();
  backBuffer_.clear();

  while (scenes.currentNumber() != kNoScene && !stop_) {
    frame();
    // With a limit of 5, updates_ at 4 and n at 3, the inner loop runs one update; the next turn
    // presents its result and leaves here.
    if (updates_ >= updateLimit_) break;
    backBuffer_.clear();
    const int n = pacer_.pace();
    for (int i = 0; i < n && updates_ < updateLimit_; ++i) {
      if (beforeUpdate_) beforeUpdate_(updates_);
      scenes.update();
      ++updates_;
      if (afterUpdate_) afterUpdate_(updates_);
    }
  }

  {
    std::lock_guard lock(frameLock_);
    scenes.finishAll();
    scenes.removeFinished();
  }
  log::info("game thread ends after " + std::to_string(updates_) + " updates");
  finished_ = true;
  return 0;
}

}  // namespace pendulum
