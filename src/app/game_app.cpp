#include "app/game_app.h"

#include "input/input_mapper.h"
#include "input/input_startup.h"
#include "platform/dialog.h"
#include "platform/log.h"

namespace pendulum {

GameApp::GameApp(Clock& clock, Presenter& presenter, device::InputDevices* devices)
    : clock_(clock), presenter_(presenter), pacer_(clock), devices_(devices) {}

GameApp::~GameApp() {
  scenes_.reset();
  setSceneManager(nullptr);
  setImageTable(nullptr);
  setSoundTable(nullptr);
  setSpriteTable(nullptr);
  setMotionTable(nullptr);
  resource::setSubWeaponTable(nullptr);
  setPlayerStatus(nullptr);
  input::setInputMapper(nullptr);
  input::setInputManager(nullptr);
  input::setKeyConfig(nullptr);
}

int GameApp::initialize() {
  log::info("creating the back buffer");
  backBuffer_.create(BackBuffer::kWidth, BackBuffer::kHeight);

  log::info("starting the scene manager");
  scenes_.reset();
  scenes_.setOwner(this);
  scenes_.setDrawTarget(&backBuffer_);
  registerSceneClasses(scenes_.catalogue());
  setSceneManager(&scenes_);

  log::info("loading the image table");
  images_.loadDefinitions("Image\\DefineImage.txt");
  setImageTable(&images_);

  log::info("loading the sound table");
  sounds_.loadDefinitions("Sound\\DefineSound.txt");
  setSoundTable(&sounds_);

  log::info("loading the sprite table");
  sprites_.loadSpriteDefinitions("Sprite\\DefineSprite.txt");
  setSpriteTable(&sprites_);

  log::info("loading the motion table");
  motions_.loadMotionDefinitions("Motion\\DefineMotion.txt");
  setMotionTable(&motions_);

  log::info("loading the sub-weapon assignment table");
  subWeapons_.setDefaults();
  subWeapons_.loadFile(resource::kSubWeaponFilePath);
  resource::setSubWeaponTable(&subWeapons_);

  log::info("resetting the player status");
  playerStatus_.newGame();
  setPlayerStatus(&playerStatus_);

  log::info("starting the input manager");
  if (input::startInput(input_, keyConfig_, devices_) != 0) {
    dialogs().show(Dialog{"JoyStickManager failed on initialize", "error", DialogIcon::None});
    return -1;
  }
  return 0;
}

std::int32_t GameApp::startScene() const { return subWeapons_.startScene(); }

void GameApp::signalStart() {
  std::lock_guard lock(startMutex_);
  started_ = true;
  startCv_.notify_all();
}

void GameApp::requestStop() { stop_ = true; }

void GameApp::frame() {
  {
    std::lock_guard lock(frameLock_);
    scenes_.removeFinished();
    scenes_.draw();
  }
  const Picture& pic = backBuffer_.picture();
  presenter_.present(FrameView{pic.pixels().data(), pic.width(), pic.height(), updates_});
}

int GameApp::gameThreadBody() {
  {
    std::unique_lock lock(startMutex_);
    startCv_.wait(lock, [this] { return started_; });
  }
  pacer_.start();
  scenes_.pushNext(startScene());
  scenes_.createNext();
  backBuffer_.clear();

  while (scenes_.currentNumber() != SceneManager::kNone && !stop_) {
    frame();
    if (updates_ >= updateLimit_) break;
    backBuffer_.clear();
    const int n = pacer_.pace();
    for (int i = 0; i < n && updates_ < updateLimit_; ++i) {
      if (beforeUpdate_) beforeUpdate_(updates_);
      scenes_.update();
      ++updates_;
      if (afterUpdate_) afterUpdate_(updates_);
    }
  }

  {
    std::lock_guard lock(frameLock_);
    scenes_.finishAll();
    scenes_.removeFinished();
  }
  log::info("game thread ends after " + std::to_string(updates_) + " updates");
  finished_ = true;
  return 0;
}

}  // namespace pendulum
