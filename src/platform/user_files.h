#pragma once
// The files the game itself writes: the user key file and replays. They are written into the game
// folder while it can be written there; where it cannot (a game installed for the whole system),
// into the player's own folder for that game, which is then read first when they are read back.
// Both folders keep the game folder's rules: data paths resolved inside the folder, paths that
// would leave it refused, atomic writes.
//
// The player's folder is $XDG_DATA_HOME/pendulum/<game id>/ (~/.local/share when XDG_DATA_HOME is
// unset). The game id is the game folder's name followed by 16 hexadecimal digits of a hash of its
// canonical path ("sample-game-0123456789abcdef"), so each installed game keeps its own files and
// keeps them for as long as it stays where it is.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_folder.h"

namespace pendulum {

class UserFiles {
 public:
  // `game` must outlive this object. `userRoot` need not exist yet: it is made on the first write
  // that goes there.
  UserFiles(const GameFolder& game, std::filesystem::path userRoot);

  const std::filesystem::path& userRoot() const { return user_.root(); }

  // From the player's folder when it holds the file, else from the game folder.
  std::optional<std::vector<std::uint8_t>> read(std::string_view dataPath) const;
  // Into the player's folder when it already holds the file; else into the game folder, unless the
  // game folder refuses to create or replace it, in which case into the player's folder, under the
  // folder names the game folder has. A path refused by the game folder (leaving it, or through a
  // folder that does not exist there) is refused here too.
  WriteResult write(std::string_view dataPath, std::span<const std::uint8_t> data) const;
  // The host path of an existing file, found as read() finds it.
  std::optional<std::filesystem::path> resolve(std::string_view dataPath) const;

 private:
  const GameFolder& game_;
  GameFolder user_;
};

// The id of the game in `gameRoot`, as described above.
std::string gameId(const std::filesystem::path& gameRoot);
// The player's folder for the game in `gameRoot`; empty when neither XDG_DATA_HOME nor HOME gives
// an absolute folder.
std::filesystem::path userDataFolder(const std::filesystem::path& gameRoot);

// The process-wide files: through the installed UserFiles, or the game folder alone when none is.
std::optional<std::vector<std::uint8_t>> readUserFile(std::string_view dataPath);
WriteResult writeUserFile(std::string_view dataPath, std::span<const std::uint8_t> data);
// Installs `files` (not owned; nullptr: the game folder alone) and returns the one it replaces.
UserFiles* setUserFiles(UserFiles* files);

// Whether the file at `hostPath` is one that writeUserFile wrote and that has not changed since
// (same size and modification time): the live reload of --watch passes over the game's own saves.
bool writtenByGame(const std::filesystem::path& hostPath);

}  // namespace pendulum
