#pragma once
// The map of a stage: a placement grid of 10 columns and N lines of 48 x 48 pixel cells, line 0 at
// the top of the course. Loading it sizes the world and creates every map chip, map-placed enemy and
// item as an object; nothing reads the grid afterwards.
//
// Map file, little-endian: N (unsigned 32-bit), then the cells line by line from line 0, columns 0
// to 9 within a line, 4 bytes each; 40 x N + 4 bytes in all. A cell holds the object type in bits
// 0-15 and the kind in bits 16-23; bits 24-31 are unused; 0 is an empty cell. Kinds: 0 a map chip
// (MO, drawn with the stage's map-chip sprite on the channel of its type number), 1 an enemy (EC),
// 3 an enemy that is always active (EC, activity class 3), 4 an item (IT); any other kind creates
// nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pendulum {

class World;

// The placement grid of a stage: 10 columns of N lines of 32-bit cells (bits 0-15 type, 16-23 kind).
struct MapGrid {
  static constexpr std::int32_t kColumns = 10;
  std::uint32_t lines = 0;
  // Line-major: cells[line * 10 + column]. Holds fewer than 10 x N cells when the file was short;
  // the cells it does not hold are empty.
  std::vector<std::int32_t> cells;
  // The cell at (line, column); 0 outside what is held.
  std::int32_t cell(std::uint32_t line, std::int32_t column) const;
};

inline constexpr std::int32_t kMapCellPixels = 48;
inline constexpr std::int32_t kMapKindChip = 0;
inline constexpr std::int32_t kMapKindEnemy = 1;
inline constexpr std::int32_t kMapKindActiveEnemy = 3;
inline constexpr std::int32_t kMapKindItem = 4;

constexpr std::int32_t mapCellType(std::int32_t cell) { return cell & 0xFFFF; }
constexpr std::int32_t mapCellKind(std::int32_t cell) { return (cell >> 16) & 0xFF; }
// The centre of a cell in whole world pixels: the grid starts 60 pixels right of and 240 pixels
// below the world's top-left corner.
constexpr std::int32_t mapCellCentreX(std::int32_t column) { return 60 + 24 + kMapCellPixels * column; }
std::int32_t mapCellCentreY(std::uint32_t line);

// What a map file holds: the line count and the whole cells in file order, no more than the 10 x N
// the lines take (cells beyond line N - 1 are dropped; a trailing part of a cell too). sizeMatches
// is false when the file is not exactly 40 x N + 4 bytes long.
struct MapFile {
  std::uint32_t lines = 0;
  std::vector<std::int32_t> cells;
  bool sizeMatches = true;
};
// nullopt when the file has fewer than 4 bytes (no line count).
std::optional<MapFile> parseMapFile(std::span<const std::uint8_t> bytes);
// The line count, then the cells as given (10 x lines of them make a well-formed file).
std::vector<std::uint8_t> encodeMapFile(std::uint32_t lines, std::span<const std::int32_t> cells);

// The stage's map loading. Reads the file (a CP932 data path) through the game folder; a file that
// cannot be opened is reported ("を開けませんでした。") and then reads as empty; fewer than 4 bytes
// are reported ("において、マップ長の取得に失敗しました。") and return 1 with nothing changed. Otherwise
// configures world.camera with (600, 960, 480, 480, 600, (N + 10) x 48) (the world size only takes
// for N >= 10), warns when the size does not match (plain OK box) and creates the objects of every
// non-empty cell at its centre in world's MO, EC and IT managers; a cell whose creation fails is
// skipped. Returns 0.
int loadMap(std::string_view path, MapGrid& grid, World& world, std::int16_t mapChipSprite);

// The text form of a map (`pendulum-map dump`): two comment lines, then map line i on text line
// i + 3, so that tools can name the text line of a cell.
inline constexpr std::uint32_t kMapTextHeaderLines = 2;
constexpr std::uint32_t mapTextLine(std::uint32_t mapLine) { return mapLine + kMapTextHeaderLines + 1; }

// Distances for an object's previous y (24.8 fixed point), in tenths of a cell: the remaining
// distance D to the top of the course, and the total T of a map of N lines.
std::int32_t remainingDistance(std::int32_t previousY);
std::int32_t totalDistance(std::uint32_t lines);

}  // namespace pendulum
