#pragma once
// The whole application on a temporary game folder, driven one frame at a time as the game thread
// drives it: remove finished scenes, draw, then one update. Input comes from an input script
// (ticks count every update from the first, as in a headless run), and the test writes the game's
// files before `start`.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_app.h"
#include "event/event_scene.h"
#include "world/object_manager.h"
#include "platform/clock.h"
#include "platform/headless_presenter.h"
#include "platform/input/headless_input.h"
#include "support/game_fixture.h"

namespace pendulum::testing {

class EventRig {
 public:
  EventRig() = default;
  ~EventRig() {
    if (app_) app_->scenes().reset();
  }
  EventRig(const EventRig&) = delete;
  EventRig& operator=(const EventRig&) = delete;

  // Starts the application (its tables read from the folder), forgets the start-up's messages and
  // enters scene `number`, which is initialised by the first update.
  void start(std::int32_t number, std::string_view inputScript = "") {
    std::string error;
    auto script = device::parseInputScript(inputScript, error);
    ASSERT_TRUE(script) << error;
    devices_ = std::make_unique<device::HeadlessInputDevices>(std::move(*script));
    app_ = std::make_unique<GameApp>(clock_, presenter_, devices_.get());
    ASSERT_EQ(app_->initialize(), 0);
    if (beforeScene) beforeScene(*app_);
    game.sink().clear();
    app_->scenes().pushNext(number);
    app_->scenes().createNext();
  }

  // Draws the current chain into a cleared back buffer, as at the start of a frame.
  void draw() {
    app_->scenes().removeFinished();
    app_->backBuffer().clear();
    app_->scenes().draw();
  }
  // One update of the scene chain; `updates()` counts them from 0.
  void update() {
    devices_->setTick(updates_);
    app_->scenes().update();
    ++updates_;
  }
  void frame() {
    draw();
    update();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  GameApp& app() { return *app_; }
  SceneManager& scenes() { return app_->scenes(); }
  std::uint64_t updates() const { return updates_; }
  EventScene* event() { return dynamic_cast<EventScene*>(app_->scenes().current()); }
  const Picture& picture() { return app_->backBuffer().picture(); }

  std::vector<std::string> dialogTexts() const {
    std::vector<std::string> out;
    for (const Dialog& d : game.dialogs()) out.push_back(d.text);
    return out;
  }

  // Live objects of the current scene's EF pool as (slot, type, pixel x, pixel y).
  std::vector<std::vector<int>> liveEffects() {
    std::vector<std::vector<int>> out;
    Scene* s = app_->scenes().current();
    if (s == nullptr) return out;
    for (const CGameObject& o : s->world.objectManager(ObjectCategory::EF))
      if (o.inUse && o.alive) out.push_back({o.index, o.typeNumber(), o.previousX >> 8, o.previousY >> 8});
    return out;
  }

  TempGameFolder game;
  // Runs after the tables are loaded and before the first scene is entered.
  std::function<void(GameApp&)> beforeScene;

 private:
  VirtualClock clock_;
  HeadlessPresenter presenter_;
  std::unique_ptr<device::HeadlessInputDevices> devices_;
  std::unique_ptr<GameApp> app_;
  std::uint64_t updates_ = 0;
};

// An object file with a pool of `pool` objects and `types` types; `definitions` follow.
inline std::string objectFile(int pool, int types, std::string_view definitions = "") {
  return "#setobjectmax:" + std::to_string(pool) + ";\r\n#setpatternmax:" + std::to_string(types) + ";\r\n" +
         std::string(definitions);
}

// A setting file naming `efFile` for EF and an empty object file for every other category.
inline void writeEventSetting(TempGameFolder& g, std::string_view path, std::string_view efFile) {
  g.writeText("Object\\None.txt", "");
  std::string s;
  for (const char* c : {"sc", "sb", "ec", "eb", "mo", "it", "ea"}) s += std::string("#setobjm_") + c + ":Object\\None.txt;\r\n";
  s += "#setobjm_ef:" + std::string(efFile) + ";\r\n";
  g.writeText(path, s);
}

}  // namespace pendulum::testing
