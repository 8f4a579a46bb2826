/*
 * Runs a timed interlude: a picture with effect objects, an event scene opened over it, and a
 * hand-over to the next scene. initialize reads the scene file, which may replace the event scene
 * and next scene numbers, then the object files. update compares two counters with fixed values:
 * tickCounter opens the event and sets ended_, after which endCounter_ times the closing effect
 * and the hand-over. Object files are loaded for each category, but draw and update here touch
 * only the EF pool.
 */
#include "event/scene_file_scene.h"

#include <array>

#include "scene/game_context.h"
#include "script/command_file_reader.h"
#include "util/arith.h"
#include "world/object_manager.h"

namespace pendulum {

using script::ArgKind;
using script::CommandFileReader;
using script::CommandSpec;
using script::Statement;

namespace {

enum SceneFileCode { kSetEventScene, kSetNextScene };
constexpr std::array<CommandSpec, 2> kSceneFileCommands{{
    {"seteventscene", kSetEventScene, ArgKind::Integers},
    {"setnextscene", kSetNextScene, ArgKind::Integers},
}};

struct FixedObjectFile {
  ObjectCategory category;
  const char* path;
  std::uint32_t word;
};

// The scene-file scenes load every category from the same files, in this order and with these
// category words (EA as in the stages).
constexpr std::array<FixedObjectFile, kObjectCategoryCount> kObjectFiles{{
    {ObjectCategory::EC, "Object\\Obj_EC.txt", 0x420000},
    {ObjectCategory::EB, "Object\\Obj_EB.txt", 0x410000},
    {ObjectCategory::SC, "Object\\Obj_SC.txt", 0x220000},
    {ObjectCategory::SB, "Object\\Obj_SB.txt", 0x210000},
    {ObjectCategory::MO, "Object\\Obj_MO.txt", 0x40000},
    {ObjectCategory::EF, "Object\\Obj_EF.txt", 0x80000},
    {ObjectCategory::IT, "Object\\Obj_IT.txt", 0x100000},
    {ObjectCategory::EA, "Object\\Obj_EA.txt", 0x410000},
}};

}  // namespace

std::span<const CommandSpec> sceneFileKeywords() { return kSceneFileCommands; }

SceneFileScene::SceneFileScene(GameContext& game, std::string sceneFile) : Scene(game), sceneFile_(std::move(sceneFile)) {
  tickCounter = 0;
  nextSceneNumber = kDefaultNextScene;
}

void SceneFileScene::readSceneFile() {
  CommandFileReader reader(kSceneFileCommands);
  reader.open(sceneFile_);
  reader.forEachCommand([&](const Statement& st) {
    // With two keywords the else can only mean setnextscene; a third one would land there too
    // unless it gets its own branch. A repeated command overwrites the earlier value.
    if (st.code == kSetEventScene) eventScene_ = st.ints[0];
    else nextSceneNumber = st.ints[0];
  });
}

void SceneFileScene::loadObjectFiles() {
  for (const FixedObjectFile& f : kObjectFiles) {
    CObjectManager& m = world.objectManager(f.category);
    m.categoryWord = f.word;
    world.objectFileNames[static_cast<std::size_t>(categoryIndex(f.category))] = f.path;
    m.readObjectFile(f.path);
  }
}

int SceneFileScene::initialize() {
  readSceneFile();
  loadObjectFiles();
  world.camera.configure(640, 480, 640, 480, 640, 480);
  world.camera.moveTo(320 * SceneCamera::kOne, 240 * SceneCamera::kOne);
  game.images.loadImage(picture_);
  return 0;
}

void SceneFileScene::draw() {
  world.drawQueue.addPlain(picture_, 0, 0, 0);
  world.objectManager(ObjectCategory::EF).DrawAll();
  world.drawQueue.flush();
}

void SceneFileScene::update() {
  game.sounds.resetStarted();

  SceneManager& scenes = game.scenes;
  // The test is for equality, so a failed opening is not retried on the next update. Without a
  // seteventscene command eventScene_ is still -1 and nothing opens.
  if (tickCounter == kOpenEventTick && eventScene_ > 0) {
    // A number the catalogue cannot build opens nothing; the scene goes on by itself.
    if (scenes.catalogue().canBuild(eventScene_) && scenes.openOverlay(eventScene_, this) == 0) {
      // Stay on screen, frozen, beneath the event scene.
      visible = true;
    }
  }
  if (tickCounter == kEndTick) ended_ = 1;

  game.readInput();  // read every update, but nothing here reacts to it

  tickCounter = arith::add32(tickCounter, 1);

  CObjectManager& ef = world.objectManager(ObjectCategory::EF);
  ef.UpdateVisibility();
  ef.UpdateAll();

  // This block already runs on the update that sets ended_, so endCounter_ 0 falls on tick 60, the
  // effect on tick 120 and the hand-over on tick 185.
  if (ended_) {
    // Created after UpdateAll, the effect goes through its first UpdateAll on the next update.
    if (endCounter_ == kEffectAt) ef.CreateObject(kEffectType, 320, 240, 0, 0);
    if (endCounter_ == kHandOverAt) {
      scenes.pushNext(nextSceneNumber);
      scenes.finish(this);
    }
    endCounter_ = arith::add32(endCounter_, 1);
  }

  ef.EndTicks();
  ef.KillDefeated();
  ef.Reap();
}

}  // namespace pendulum
