/*
 * Routes the game's own saves between the game folder and a per-player folder, and remembers what
 * was saved. UserFiles makes the choice, with the player's copy taking precedence in read(),
 * write() and resolve() alike. The free functions go through the installed UserFiles, or straight
 * to the game folder when there is none. Each successful writeUserFile() tries to record a stamp
 * of the file, which writtenByGame() later compares with the file on disk.
 */
#include "platform/user_files.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/log.h"

namespace pendulum {
namespace fs = std::filesystem;

UserFiles::UserFiles(const GameFolder& game, fs::path userRoot) : game_(game), user_(std::move(userRoot)) {}

std::optional<std::vector<std::uint8_t>> UserFiles::read(std::string_view dataPath) const {
  if (user_.isFile(dataPath)) return user_.readFile(dataPath);
  return game_.readWrittenFile(dataPath);  // what the game wrote, not a layer's copy
}

WriteResult UserFiles::write(std::string_view dataPath, std::span<const std::uint8_t> data) const {
  // Once a player's copy exists it must keep taking the writes: read() looks there first, so a
  // save into the game folder would stay hidden behind it.
  if (user_.isFile(dataPath)) return user_.writeFileAtomic(dataPath, data);
  const std::optional<fs::path> target = game_.resolveForWrite(dataPath);
  if (!target) return {WriteStatus::NotCreated};
  const WriteResult inGame = game_.writeFileAtomic(dataPath, data);
  // Only NotCreated leads on to the player's folder; success and other failures are returned as
  // they are.
  if (inGame.status != WriteStatus::NotCreated) return inGame;
  // The game folder cannot take it: make the folders on the way in the player's folder, named as
  // the game folder names them (every name is an entry found there, so none is "..").
  const fs::path relative = target->lexically_relative(game_.root());
  if (relative.empty() || *relative.begin() == "..") return {WriteStatus::NotCreated};
  std::error_code ec;
  fs::create_directories(user_.root() / relative.parent_path(), ec);
  if (ec) return {WriteStatus::NotCreated};
  user_.refresh();
  log::info("the game folder cannot be written: " + std::string(relative.string()) + " goes to " +
            user_.root().string());
  return user_.writeFileAtomic(dataPath, data);
}

// The hash covers the whole path, so equally named folders in different places get different ids.
// Changing the hash or the name rules would change the folder that existing saves are looked up
// in.
std::string gameId(const fs::path& gameRoot) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(gameRoot, ec);
  if (ec) canonical = fs::absolute(gameRoot, ec).lexically_normal();
  if (canonical.filename().empty()) canonical = canonical.parent_path();  // a trailing separator
  const std::string full = canonical.string();
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a, 64 bits
  // The bytes are taken as unsigned; a signed char above 0x7F would be sign-extended and give a
  // different hash.
  for (unsigned char c : full) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  std::string name = canonical.filename().string();
  // A root path such as "/" has no filename; this also makes front() below valid.
  if (name.empty()) name = "game";
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    // Works byte by byte: "My Game!" becomes "My_Game_", and a two-byte UTF-8 letter becomes two
    // underscores.
    if (!plain) c = '_';
  }
  // Keeps the folder from being a hidden one: ".demo" becomes "_demo".
  if (name.front() == '.') name.front() = '_';
  // 16 hexadecimal digits and the terminating null.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return name + "-" + digits;
}

fs::path userDataFolder(const fs::path& gameRoot) {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute()) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "pendulum" / gameId(gameRoot);
}

std::optional<fs::path> UserFiles::resolve(std::string_view dataPath) const {
  if (user_.isFile(dataPath)) return user_.resolve(dataPath);
  return game_.resolve(dataPath);
}

namespace {
std::atomic<UserFiles*> g_files{nullptr};

// The files writeUserFile wrote, by canonical host path, with their size and modification time
// right after the write.
struct Stamp {
  std::uintmax_t size = 0;
  fs::file_time_type time{};
  bool operator==(const Stamp&) const = default;
};
std::mutex g_writtenMutex;
std::map<std::string, Stamp> g_written;

// The canonical path serves as the key, so different spellings of one file meet in the same entry.
// Any failure, such as a file that is gone, gives no stamp.
std::optional<std::pair<std::string, Stamp>> stampOf(const fs::path& hostPath) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(hostPath, ec);
  if (ec) return std::nullopt;
  Stamp s;
  s.size = fs::file_size(canonical, ec);
  if (ec) return std::nullopt;
  s.time = fs::last_write_time(canonical, ec);
  if (ec) return std::nullopt;
  return std::pair{canonical.string(), s};
}
}  // namespace

std::optional<std::vector<std::uint8_t>> readUserFile(std::string_view dataPath) {
  if (const UserFiles* f = g_files.load()) return f->read(dataPath);
  return gameFolder().readWrittenFile(dataPath);
}

WriteResult writeUserFile(std::string_view dataPath, std::span<const std::uint8_t> data) {
  // Loaded once, so the write and the resolve below use the same object even if setUserFiles()
  // swaps it in between.
  const UserFiles* f = g_files.load();
  const WriteResult result = f != nullptr ? f->write(dataPath, data) : gameFolder().writeFileAtomic(dataPath, data);
  if (result) {
    const std::optional<fs::path> host = f != nullptr ? f->resolve(dataPath) : gameFolder().resolve(dataPath);
    // A missing stamp leaves the write's result untouched; the file is just not recorded. The disk
    // is queried before the lock is taken.
    if (auto stamp = host ? stampOf(*host) : std::nullopt) {
      std::lock_guard lock(g_writtenMutex);
      g_written[stamp->first] = stamp->second;
    }
  }
  return result;
}

bool writtenByGame(const fs::path& hostPath) {
  const auto stamp = stampOf(hostPath);
  if (!stamp) return false;
  std::lock_guard lock(g_writtenMutex);
  const auto it = g_written.find(stamp->first);
  // A file saved at 120 bytes and then edited to 130 no longer matches its stamp, so it counts as
  // changed from outside.
  return it != g_written.end() && it->second == stamp->second;
}

// The exchange does not wait for calls already running on the old object, which must stay alive
// until they return.
UserFiles* setUserFiles(UserFiles* files) { return g_files.exchange(files); }

}  // namespace pendulum
