#pragma once
// The game folder: every file the game reads or writes is named by a data path such as
// "Image\DefineImage.txt" (CP932, '\' or '/' separators) and resolved here, component by
// component and case-insensitively, inside the folder. Paths that would leave the folder
// (absolute paths, drive letters, ".." above the top) are refused.
//
// Folders may be layered over the game folder (a translation such as "Lang/en", patch folders
// given by the player): a read takes the file from the first layer that holds it, else from the
// game folder itself. Each layer is resolved with the same rules, confined to its own folder.
// Writes always go to the game folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pendulum {

// What an atomic write came to; true when the file was written.
enum class WriteStatus {
  Written,
  // Nothing was created and the target is untouched: the path is refused, a folder on the way is
  // missing, the folder has no write bits, a read-only file or a folder stands at the target, or
  // the temporary file could not be created.
  NotCreated,
  // The temporary file was created but the data did not all reach it, or it could not be renamed
  // over the target; the target is untouched.
  WriteFailed,
};

struct WriteResult {
  WriteStatus status;
  explicit operator bool() const { return status == WriteStatus::Written; }
};

// The most a whole-file read takes in; larger files read as files that cannot be opened.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{64} << 20;

// Reads a regular file of the host whole. nullopt, with a reason in `error` when given, for a
// missing file, a folder, a device or pipe (anything that is no regular file, so nothing endless
// is read), a file larger than `maxBytes`, an I/O error or no memory for the bytes.
std::optional<std::vector<std::uint8_t>> readHostFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                                      std::string* error = nullptr);

// Writes `data` to `target` through a temporary file beside it (flushed, then renamed over the
// target); on any failure the temporary is removed and the target left as it was. The target path
// itself is never opened. `target`'s folder must exist.
WriteResult writeHostFileAtomic(const std::filesystem::path& target, std::span<const std::uint8_t> data);

// Whether `name` is the name of a temporary file an atomic write makes ("NAME.pendulum-tmpPID_N"),
// and the process id it names.
std::optional<long> temporaryFileOwner(std::string_view name);
// Removes, in `dir` and in the folders directly inside it, the temporaries of atomic writes whose
// process is gone (a write that was interrupted). Returns how many were removed.
int removeStaleTemporaries(const std::filesystem::path& dir);

class GameFolder {
 public:
  explicit GameFolder(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // Layers over the folder, the first added read first. `label` names it in the verbose log.
  void addLayer(std::filesystem::path root, std::string label);
  void clearLayers();
  struct Layer {
    std::filesystem::path root;
    std::string label;
  };
  const std::vector<Layer>& layers() const { return layers_; }
  // The label of the layer `dataPath` is read from; empty for the game folder itself or when the
  // file is nowhere.
  std::string layerOf(std::string_view dataPath) const;

  // The host path of an existing file or folder; nullopt when missing or outside the folder.
  // A symbolic link on the way (the last component included) is followed only when it leads to a
  // place inside the folder.
  // With `throughLayers` false only the game folder itself is looked at (files the game writes are
  // read back from where they were written).
  std::optional<std::filesystem::path> resolve(std::string_view dataPath, bool throughLayers = true) const;
  // The host path a write to dataPath goes to: every folder on the way must exist (links among them
  // as for resolve()); the last component keeps the case of an existing entry, else is created as
  // written. A link standing at the last component is not followed: a write replaces it.
  std::optional<std::filesystem::path> resolveForWrite(std::string_view dataPath) const;

  // Whole-file read, through the layers; nullopt when the file cannot be opened (missing, outside,
  // unreadable, no regular file) or is larger than `maxBytes`.
  std::optional<std::vector<std::uint8_t>> readFile(std::string_view dataPath,
                                                    std::uint64_t maxBytes = kMaxFileBytes) const;
  // The same from the game folder alone, never from a layer: the files the game writes itself are
  // read back from where they were written.
  std::optional<std::vector<std::uint8_t>> readWrittenFile(std::string_view dataPath,
                                                           std::uint64_t maxBytes = kMaxFileBytes) const;
  // Writes through a temporary file in the same folder, flushed, then renamed over the target; the
  // target path itself is never opened. Read-only means no write bit for anyone, decided from the
  // mode bits so that it holds for root too: a read-only file is not replaced, and nothing is
  // created in a folder without write bits.
  WriteResult writeFileAtomic(std::string_view dataPath, std::span<const std::uint8_t> data) const;

  bool isFile(std::string_view dataPath) const;

  // Forgets the cached folder listings (after files were added behind the folder's back).
  void refresh() const;

  // Splits a data path into components ("." dropped, ".." applied); nullopt when it leaves the top.
  static std::optional<std::vector<std::string>> splitDataPath(std::string_view dataPath);

 private:
  std::optional<std::vector<std::uint8_t>> read(std::string_view dataPath, bool throughLayers,
                                                std::uint64_t maxBytes) const;
  std::optional<std::filesystem::path> walk(const std::filesystem::path& top, const std::vector<std::string>& parts,
                                            size_t count) const;
  bool leadsInside(const std::filesystem::path& link, const std::filesystem::path& top) const;
  std::optional<std::string> matchEntry(const std::filesystem::path& dir, const std::string& name) const;
  void forget(const std::filesystem::path& dir) const;

  std::filesystem::path root_;
  std::vector<Layer> layers_;
  mutable std::mutex mutex_;
  mutable std::map<std::filesystem::path, std::vector<std::string>> listings_;
};

// The process-wide game folder. Set once at start-up (or by a test) before the game thread runs.
GameFolder& gameFolder();
// Installs `folder` (not owned; nullptr: the current folder) and returns the one it replaces.
GameFolder* setGameFolder(GameFolder* folder);

}  // namespace pendulum
