#pragma once
// Checks a whole game folder the way the engine reads it: the start-up tables, every stage, boss
// stage and the fall test, the event scenes' scripts and settings, the scene files, the menu
// screens' files, maps, replays, pictures and sounds. Every message box the engine would
// show becomes a finding at the file and line of the statement behind it, and the checker adds
// what the engine passes over in silence (entries beyond a declared count, numbers outside their
// table, frames outside their picture, missing labels and scenes, undecodable media, ...).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pendulum::check {

struct Finding {
  std::string file;    // data path as the game names it (UTF-8), e.g. "Sprite\Player.txt"
  std::uint32_t line;  // 1-based text line; 0 when the finding is about the whole file
  std::string message;       // what is wrong, in English
  std::string engineText;    // the engine's own message box text, when it shows one
  std::string kind;          // what sort of problem, e.g. "undefined-type" (see check_data.h)
};

std::vector<Finding> checkGameFolder(const std::filesystem::path& dir);

// "FILE:LINE: message [engine: text]" (without ":LINE" for whole-file findings).
std::string formatFinding(const Finding& f);
// A JSON array of {"file","line","message","engine","kind"} objects, one per finding.
std::string findingsJson(const std::vector<Finding>& findings);

}  // namespace pendulum::check
