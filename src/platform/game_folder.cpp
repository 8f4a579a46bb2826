#include "platform/game_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include "platform/log.h"
#include "platform/text.h"

namespace pendulum {
namespace fs = std::filesystem;

namespace {
constexpr const char* kTemporaryMark = ".pendulum-tmp";

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// True when `p` is `top` or lies below it; both canonical.
bool isWithin(const fs::path& p, const fs::path& top) {
  auto q = p.begin();
  for (auto t = top.begin(); t != top.end(); ++t, ++q)
    if (q == p.end() || *q != *t) return false;
  return true;
}

bool hasWriteBits(fs::perms p) {
  return (p & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
}

// Whether a file may be renamed into place at `target`. Decided from the mode bits rather than by
// trying, because root may write anywhere: the folder needs a write bit, and what stands at the
// target must be nothing, a symbolic link (replaced by the rename, never written through) or a
// regular file with a write bit.
bool replaceable(const fs::path& target) {
  std::error_code ec;
  const fs::file_status dir = fs::status(target.parent_path(), ec);
  if (ec || !fs::is_directory(dir) || !hasWriteBits(dir.permissions())) return false;
  const fs::file_status cur = fs::symlink_status(target, ec);
  if (cur.type() == fs::file_type::not_found) return true;
  if (ec) return false;
  if (fs::is_symlink(cur)) return true;
  return fs::is_regular_file(cur) && hasWriteBits(cur.permissions());
}
}  // namespace

GameFolder::GameFolder(fs::path root) : root_(std::move(root)) {}

std::optional<std::vector<std::string>> GameFolder::splitDataPath(std::string_view dataPath) {
  if (dataPath.empty()) return std::nullopt;
  if (dataPath[0] == '\\' || dataPath[0] == '/') return std::nullopt;  // absolute
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur.empty() || cur == ".") {
      cur.clear();
      return true;
    }
    if (cur == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      cur.clear();
      return true;
    }
    parts.push_back(text::cp932ToUtf8(cur));
    cur.clear();
    return true;
  };
  for (size_t i = 0; i < dataPath.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(dataPath[i]);
    // A CP932 lead byte takes the next byte with it, so a trail byte equal to '\' is no separator.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      cur.push_back(static_cast<char>(c));
      if (i + 1 < dataPath.size()) cur.push_back(dataPath[++i]);
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!flush()) return std::nullopt;
      continue;
    }
    if (c == ':' || c == 0) return std::nullopt;  // drive letters and streams name other places
    cur.push_back(static_cast<char>(c));
  }
  if (!flush()) return std::nullopt;
  if (parts.empty()) return std::nullopt;
  return parts;
}

std::optional<std::string> GameFolder::matchEntry(const fs::path& dir, const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = listings_.find(dir);
  if (it == listings_.end()) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator d(dir, ec), end; !ec && d != end; d.increment(ec))
      names.push_back(d->path().filename().string());
    it = listings_.emplace(dir, std::move(names)).first;
  }
  const auto& names = it->second;
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  const std::string want = lowerAscii(name);
  for (const auto& n : names)
    if (lowerAscii(n) == want) return n;
  return std::nullopt;
}

void GameFolder::refresh() const {
  std::lock_guard lock(mutex_);
  listings_.clear();
}

void GameFolder::forget(const fs::path& dir) const {
  std::lock_guard lock(mutex_);
  listings_.erase(dir);
}

bool GameFolder::leadsInside(const fs::path& link, const fs::path& top) const {
  std::error_code ec;
  const fs::path target = fs::canonical(link, ec);  // follows the whole chain; fails when dangling
  if (ec) return false;
  const fs::path canonicalTop = fs::canonical(top, ec);
  if (ec) return false;
  return isWithin(target, canonicalTop);
}

void GameFolder::addLayer(fs::path root, std::string label) { layers_.push_back({std::move(root), std::move(label)}); }

void GameFolder::clearLayers() { layers_.clear(); }

std::optional<fs::path> GameFolder::walk(const fs::path& top, const std::vector<std::string>& parts,
                                         size_t count) const {
  fs::path p = top;
  for (size_t i = 0; i < count; ++i) {
    auto m = matchEntry(p, parts[i]);
    if (!m) return std::nullopt;
    p /= *m;
    // A link out of the folder is refused like ".." above the top: a game folder from elsewhere
    // must not reach, or make a save land in, other places. Links within the folder are fine.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(p, ec)) && !leadsInside(p, top)) return std::nullopt;
  }
  return p;
}

std::optional<fs::path> GameFolder::resolve(std::string_view dataPath, bool throughLayers) const {
  auto parts = splitDataPath(dataPath);
  if (!parts) return std::nullopt;
  if (throughLayers) {
    for (const Layer& layer : layers_) {
      std::error_code ec;
      auto p = walk(layer.root, *parts, parts->size());
      if (p && fs::exists(*p, ec)) return p;
    }
  }
  return walk(root_, *parts, parts->size());
}

std::string GameFolder::layerOf(std::string_view dataPath) const {
  auto parts = splitDataPath(dataPath);
  if (!parts) return {};
  for (const Layer& layer : layers_) {
    std::error_code ec;
    auto p = walk(layer.root, *parts, parts->size());
    if (p && fs::exists(*p, ec)) return layer.label;
  }
  return {};
}

std::optional<fs::path> GameFolder::resolveForWrite(std::string_view dataPath) const {
  auto parts = splitDataPath(dataPath);
  if (!parts) return std::nullopt;
  auto dir = walk(root_, *parts, parts->size() - 1);
  if (!dir) return std::nullopt;
  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) return std::nullopt;
  auto existing = matchEntry(*dir, parts->back());
  return *dir / (existing ? *existing : parts->back());
}

bool GameFolder::isFile(std::string_view dataPath) const {
  auto p = resolve(dataPath);
  std::error_code ec;
  return p && fs::is_regular_file(*p, ec);
}

std::optional<std::vector<std::uint8_t>> GameFolder::readFile(std::string_view dataPath, std::uint64_t maxBytes) const {
  return read(dataPath, true, maxBytes);
}

std::optional<std::vector<std::uint8_t>> GameFolder::readWrittenFile(std::string_view dataPath,
                                                                     std::uint64_t maxBytes) const {
  return read(dataPath, false, maxBytes);
}

std::optional<std::vector<std::uint8_t>> GameFolder::read(std::string_view dataPath, bool throughLayers,
                                                          std::uint64_t maxBytes) const {
  auto p = resolve(dataPath, throughLayers);
  if (!p) {
    log::info("cannot open " + text::cp932ToUtf8(dataPath));
    return std::nullopt;
  }
  std::string error;
  auto data = readHostFile(*p, maxBytes, &error);  // the one place game files are read
  if (!data) {
    log::info("cannot open " + text::cp932ToUtf8(dataPath) + ": " + error);
    return std::nullopt;
  }
  if (log::verbose()) {  // naming the layer walks the layers again: only when it is shown
    const std::string layer = throughLayers ? layerOf(dataPath) : std::string();
    log::info("read " + p->string() + " (" + std::to_string(data->size()) + " bytes" +
              (layer.empty() ? std::string(")") : ", layer " + layer + ")"));
  }
  return data;
}

WriteResult GameFolder::writeFileAtomic(std::string_view dataPath, std::span<const std::uint8_t> data) const {
  auto target = resolveForWrite(dataPath);
  if (!target || !replaceable(*target)) return {WriteStatus::NotCreated};
  const WriteResult r = writeHostFileAtomic(*target, data);
  if (r) forget(target->parent_path());
  return r;
}

std::optional<std::vector<std::uint8_t>> readHostFile(const fs::path& path, std::uint64_t maxBytes,
                                                      std::string* error) {
  const auto fail = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Opened first and then examined, so that what is examined is what is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("is a folder");
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes) return fail("larger than " + std::to_string(maxBytes) + " bytes");
  std::vector<std::uint8_t> data;
  try {
    data.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return fail("not enough memory");
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return data;
}

WriteResult writeHostFileAtomic(const fs::path& target, std::span<const std::uint8_t> data) {
  // The temporary name is created exclusively, so neither a leftover file nor a link planted there
  // is written through; a leftover only moves the name on. It is a plain (not hidden) name, so that
  // a player sees it, and carries the process id, so that a later start can tell it is stale.
  static std::atomic<unsigned> counter{0};
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = target.parent_path() / (target.filename().string() + kTemporaryMark + std::to_string(::getpid()) + "_" +
                                  std::to_string(counter++));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return {WriteStatus::NotCreated};
  size_t done = 0;
  bool ok = true;
  while (done < data.size()) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // rename() replaces whatever entry stands at the target, a link included, without following it.
  if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return {WriteStatus::WriteFailed};
  }
  log::info("wrote " + target.string() + " (" + std::to_string(data.size()) + " bytes)");
  return {WriteStatus::Written};
}

std::optional<long> temporaryFileOwner(std::string_view name) {
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  std::string_view rest = name.substr(mark + std::string_view(kTemporaryMark).size());
  const std::size_t sep = rest.find('_');
  if (sep == std::string_view::npos || sep == 0 || sep + 1 == rest.size() || sep > 9) return std::nullopt;
  const auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(rest.substr(0, sep)) || !digits(rest.substr(sep + 1))) return std::nullopt;
  return std::stol(std::string(rest.substr(0, sep)));
}

namespace {
int removeStaleIn(const fs::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::optional<long> owner = temporaryFileOwner(name);
    if (!owner) continue;
    std::error_code tec;
    if (!it->is_regular_file(tec) || it->is_symlink(tec)) continue;
    // A process that still runs may be writing it (another game running from the same folder).
    const bool alive = *owner > 0 && (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno == EPERM);
    if (alive) continue;
    if (::unlink(it->path().c_str()) == 0) {
      ++removed;
      log::info("removed the temporary file of an interrupted write: " + it->path().string());
    }
  }
  return removed;
}
}  // namespace

int removeStaleTemporaries(const fs::path& dir) {
  int removed = removeStaleIn(dir);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code dec;
    if (it->is_directory(dec) && !it->is_symlink(dec)) removed += removeStaleIn(it->path());
  }
  return removed;
}

namespace {
std::atomic<GameFolder*> g_folder{nullptr};
}

GameFolder& gameFolder() {
  GameFolder* f = g_folder.load();
  if (f) return *f;
  static GameFolder cwd(fs::current_path());
  return cwd;
}

GameFolder* setGameFolder(GameFolder* folder) { return g_folder.exchange(folder); }

}  // namespace pendulum
