#include "frontend/watch.h"

#include <system_error>

#include "app/game_app.h"
#include "platform/game_folder.h"
#include "platform/log.h"

namespace pendulum {

namespace fs = std::filesystem;

FolderWatcher::FolderWatcher(fs::path root) : root_(std::move(root)), files_(scan()) {}

std::map<std::string, FolderWatcher::Stamp> FolderWatcher::scan() const {
  std::map<std::string, Stamp> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    Stamp s;
    s.size = it->file_size(fileEc);
    s.time = it->last_write_time(fileEc);
    if (!fileEc) out.emplace(it->path().string(), s);
  }
  return out;
}

bool FolderWatcher::changed() {
  auto now = scan();
  if (now == files_) return false;
  files_ = std::move(now);
  return true;
}

void reloadGame(GameApp& app) {
  GameContext& c = app.context();
  SceneManager& scenes = c.scenes;
  // The scene the chain stands on: overlays (loading, pause) are rebuilt by it as it needs them.
  std::int32_t base = scenes.currentNumber();
  for (const Scene* s = scenes.current(); s != nullptr; s = s->beneath) base = s->sceneNumber;
  log::info("game folder changed: reloading the tables and scene " + std::to_string(base));

  scenes.finishAll();
  scenes.clearQueue();
  gameFolder().refresh();  // files may have been added
  c.images.loadDefinitions("Image\\DefineImage.txt");
  c.sounds.loadDefinitions("Sound\\DefineSound.txt");
  c.sprites.loadSpriteDefinitions("Sprite\\DefineSprite.txt");
  c.motions.loadMotionDefinitions("Motion\\DefineMotion.txt");
  c.subWeapons.setDefaults();
  c.subWeapons.loadFile(resource::kSubWeaponFilePath);
  if (base == kNoScene) base = app.startScene();
  scenes.pushNext(base);
  scenes.createNext();
}

}  // namespace pendulum
