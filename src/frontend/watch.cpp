#include "frontend/watch.h"

#include <algorithm>
#include <system_error>

#include "app/game_app.h"
#include "input/input_mapper.h"
#include "input/key_config.h"
#include "frontend/debug_overlay.h"
#include "platform/game_folder.h"
#include "platform/log.h"
#include "platform/user_files.h"

namespace pendulum {

namespace fs = std::filesystem;

namespace {
// The path made absolute and free of links and dot components where it exists, so that the
// entries found under the watched folder compare with the paths passed over as text.
fs::path canonicalForm(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? fs::absolute(p, ec).lexically_normal() : c;
}
}  // namespace

FolderWatcher::FolderWatcher(fs::path root) : root_(canonicalForm(root)), files_(scan()) {}

void FolderWatcher::passOver(const fs::path& path) {
  passedOver_.push_back(canonicalForm(path).string());
  std::erase_if(files_, [this](const auto& entry) { return passedOver(entry.first); });
}

bool FolderWatcher::passedOver(const std::string& path) const {
  for (const std::string& p : passedOver_)
    if (path.starts_with(p) && (path.size() == p.size() || path[p.size()] == fs::path::preferred_separator))
      return true;
  return false;
}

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
    if (!fileEc && !passedOver(it->path().string())) out.emplace(it->path().string(), s);
  }
  return out;
}

bool FolderWatcher::changed() {
  auto now = scan();
  if (now == files_) return false;
  // The game's own saves (the user key file, replays) are taken in without counting as a change.
  lastChanges_.clear();
  auto relative = [this](const std::string& p) { return fs::path(p).lexically_relative(root_).generic_string(); };
  for (const auto& [path, stamp] : now) {
    auto was = files_.find(path);
    if ((was == files_.end() || !(was->second == stamp)) && !writtenByGame(path))
      lastChanges_.push_back(relative(path));
  }
  for (const auto& [path, stamp] : files_)
    if (!now.count(path)) lastChanges_.push_back(relative(path));
  std::sort(lastChanges_.begin(), lastChanges_.end());
  const bool changed = !lastChanges_.empty();
  files_ = std::move(now);
  return changed;
}

std::string reloadMessage(std::uint64_t update, const std::vector<std::string>& files) {
  constexpr std::size_t kNamed = 5;
  std::string s = "reloaded at update " + std::to_string(update) + ":";
  for (std::size_t i = 0; i < files.size() && i < kNamed; ++i) s += (i ? ", " : " ") + files[i];
  if (files.size() > kNamed) s += " and " + std::to_string(files.size() - kNamed) + " more";
  return s;
}

void ReloadNotice::show(const std::string& text, std::uint64_t frames) {
  // The overlay's glyphs: capitals, digits and a few signs.
  text_.clear();
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = '/';
    if (c == '_') c = '-';
    text_ += c;
  }
  framesLeft_ = frames;
}

void ReloadNotice::draw(Picture& target) {
  if (framesLeft_ == 0) return;
  --framesLeft_;
  const int y = target.height() - 16;
  fillRect(target, 0, y - 3, target.width(), 19, 0xFF000000u);
  DebugOverlay::drawText(target, 4, y, text_, 0xFFFFFF00u);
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
  // The bindings of the user key file, as at start-up: the key-assignment screen, which works with
  // the default bindings, may have been cut short by the reload.
  c.keyConfig.setDefaults();
  c.keyConfig.loadUserKeys(input::kUserKeyPath);
  if (c.inputMapper != nullptr) c.inputMapper->bindFromConfiguration(c.keyConfig);
  if (base == kNoScene) base = app.startScene();
  scenes.pushNext(base);
  scenes.createNext();
}

}  // namespace pendulum
