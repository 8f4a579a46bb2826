#pragma once
// Live reload for authors (`pendulum --watch`): the game folder is watched for changed, added
// and removed files; on a change the tables are read again and the scene being played is built
// afresh from the new data. Errors in the new data are shown as they are at start-up.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/draw/picture.h"

namespace pendulum {

class GameApp;

// Compares the files under a folder (sizes and modification times) with what they were at the
// last look. Polling rather than change notification keeps a headless run deterministic: the
// caller decides when to look.
class FolderWatcher {
 public:
  explicit FolderWatcher(std::filesystem::path root);
  // True when any file was added, removed or changed since the last call (or construction),
  // other than by the game's own saves (writtenByGame).
  bool changed();
  // Leaves a file or folder the run writes to (a trace, a mix, recordings, screenshots) out of
  // every later look, should it lie inside the watched folder.
  void passOver(const std::filesystem::path& path);
  // The files the last change concerned, relative to the folder, in name order.
  const std::vector<std::string>& lastChanges() const { return lastChanges_; }

 private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const Stamp&) const = default;
  };
  std::map<std::string, Stamp> scan() const;
  bool passedOver(const std::string& path) const;

  std::filesystem::path root_;
  std::vector<std::string> passedOver_;  // canonical paths
  std::map<std::string, Stamp> files_;
  std::vector<std::string> lastChanges_;
};

// "reloaded at update 40: Motion/player.txt, DataA/map.map": the line a reload prints, with at
// most five files named.
std::string reloadMessage(std::uint64_t update, const std::vector<std::string>& files);

// A short notice drawn over the bottom of the frame for a few seconds (a window's reloads).
class ReloadNotice {
 public:
  void show(const std::string& text, std::uint64_t frames = 180);
  // Draws the notice, if one is showing, and counts the frame.
  void draw(Picture& target);

 private:
  std::string text_;  // in the overlay's glyphs
  std::uint64_t framesLeft_ = 0;
};

// Reads the image, sound, sprite, motion and sub-weapon tables and the user key file again, as
// start-up does, binds the keys from that file, then finishes every scene and builds the scene at
// the bottom of the current chain (the stage under its pause or loading screen, say) anew. Call it
// on the game thread between updates.
void reloadGame(GameApp& app);

}  // namespace pendulum
