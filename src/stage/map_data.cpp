/*
 * Reads a map file into a grid of cells and fills the world from it. The bytes are first parsed
 * into a line count and cells, without touching the world; loadMap then stores the grid, sizes the
 * camera's world and creates an object for each cell whose kind calls for one. A file too short
 * for its header stops the load, whereas a wrong size only brings up a message. The same layout
 * can be written back, and two helpers express heights as distances.
 */
#include "stage/map_data.h"

#include <algorithm>
#include <string>

#include "platform/dialog.h"
#include "platform/game_folder.h"
#include "platform/text.h"
#include "util/arith.h"
#include "world/object_manager.h"
#include "world/world.h"

namespace pendulum {

namespace {

// The layout is a 32-bit line count followed by 32-bit cells, line by line, all with the lowest
// byte first.
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kCellBytes = 4;

// Each byte is widened to unsigned before its shift; shifting a promoted signed int by 24 could
// overflow. The bytes 10 01 00 00 (hex) give 0x110, or 272.
std::uint32_t readLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void writeLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Creates the object of one non-empty cell; a cell whose kind creates nothing, or whose creation
// finds no free slot (or no such type), is skipped.
void createCellObject(World& world, std::int32_t cell, std::int32_t x, std::int32_t y, std::int16_t mapChipSprite) {
  const std::int32_t type = mapCellType(cell);
  switch (mapCellKind(cell)) {
    case kMapKindChip: {
      CObjectManager& mo = world.objectManager(ObjectCategory::MO);
      if (CGameObject* o = mo.object(mo.CreateObject(type, x, y, 0, 0))) {
        // Map chips share one sprite, and the cell's type selects the channel within it.
        o->spriteNumber = mapChipSprite;
        o->channel = arith::trunc16(type);
      }
      break;
    }
    case kMapKindEnemy: {
      CObjectManager& ec = world.objectManager(ObjectCategory::EC);
      ec.CreateObject(type, x, y, 0, 0);
      break;
    }
    case kMapKindActiveEnemy: {
      CObjectManager& ec = world.objectManager(ObjectCategory::EC);
      if (CGameObject* o = ec.object(ec.CreateObject(type, x, y, 0, 0))) o->activityClass = 3;
      break;
    }
    case kMapKindItem: {
      CObjectManager& it = world.objectManager(ObjectCategory::IT);
      it.CreateObject(type, x, y, 0, 0);
      break;
    }
    default: break;
  }
}

}  // namespace

// Positions off the grid read as 0, the empty cell. The index is built in 64 bits so that a huge
// line number cannot wrap onto a real cell, and it is checked against the cells held because a
// short file may have fewer than its line count promises.
std::int32_t MapGrid::cell(std::uint32_t line, std::int32_t column) const {
  if (line >= lines || column < 0 || column >= kColumns) return 0;
  const std::uint64_t index = std::uint64_t{line} * kColumns + static_cast<std::uint64_t>(column);
  return index < cells.size() ? cells[static_cast<std::size_t>(index)] : 0;
}

std::int32_t mapCellCentreY(std::uint32_t line) {
  // A line beyond what 32-bit pixels hold only comes from a hostile file; it wraps like the rest.
  return arith::add32(240 + 24, arith::mul32(kMapCellPixels, static_cast<std::int32_t>(line)));
}

// Fails only when the header is incomplete. A file claiming 1000 lines but holding 400 bytes of
// cells yields 100 cells with sizeMatches false, and lines still says 1000. Bytes after the last
// whole cell are dropped.
std::optional<MapFile> parseMapFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  MapFile file;
  file.lines = readLe32(bytes.data());
  const std::uint64_t gridCells = std::uint64_t{file.lines} * MapGrid::kColumns;
  file.sizeMatches = bytes.size() == kHeaderBytes + gridCells * kCellBytes;
  // Never more cells than the file holds, whatever N says.
  const std::size_t held = (bytes.size() - kHeaderBytes) / kCellBytes;
  // Limiting the count by the bytes present keeps the resize and the reads below within the file's
  // real size.
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(held, gridCells));
  file.cells.resize(count);
  for (std::size_t k = 0; k < count; ++k)
    file.cells[k] = static_cast<std::int32_t>(readLe32(bytes.data() + kHeaderBytes + k * kCellBytes));
  return file;
}

// The inverse of parseMapFile. The line count is written as given, so the caller must make it fit
// the number of cells for sizeMatches to hold on reading.
std::vector<std::uint8_t> encodeMapFile(std::uint32_t lines, std::span<const std::int32_t> cells) {
  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes + cells.size() * kCellBytes);
  writeLe32(out, lines);
  for (std::int32_t c : cells) writeLe32(out, static_cast<std::uint32_t>(c));
  return out;
}

// A file that cannot be opened shows both error messages, since its empty data then fails to
// parse. On that return of 1 the grid, camera and objects are untouched.
int loadMap(std::string_view path, MapGrid& grid, World& world, std::int16_t mapChipSprite) {
  const std::string shown = text::cp932ToUtf8(path);
  auto data = gameFolder().readFile(path);
  if (!data) {
    showError(shown + "を開けませんでした。", "エラー");
    data.emplace();  // an unopened file reads as empty
  }
  std::optional<MapFile> file = parseMapFile(*data);
  if (!file) {
    showError(shown + "において、マップ長の取得に失敗しました。", "Error");
    return 1;
  }

  grid.lines = file->lines;
  grid.cells = std::move(file->cells);

  // World height (N + 10) x 48 pixels; it only takes from 10 lines on (the scroll window is 960 high).
  const std::int32_t n = static_cast<std::int32_t>(grid.lines);
  // Twenty lines give (20 + 10) x 48 = 1440 pixels.
  world.camera.configure(600, 960, 480, 480, 600, arith::mul32(arith::add32(n, 10), kMapCellPixels));

  if (!file->sizeMatches)
    dialogs().show(Dialog{shown + "　なんかサイズ合わないんですけど平気ですか？", "Error", DialogIcon::None});

  for (std::size_t k = 0; k < grid.cells.size(); ++k) {
    const std::int32_t cell = grid.cells[k];
    if (cell == 0) continue;
    // Cells are stored line by line, so the remainder is the column and the quotient the line.
    const auto column = static_cast<std::int32_t>(k % MapGrid::kColumns);
    const auto line = static_cast<std::uint32_t>(k / MapGrid::kColumns);
    createCellObject(world, cell, mapCellCentreX(column), mapCellCentreY(line), mapChipSprite);
  }
  return 0;
}

// Takes a height in 1/256 pixels and gives 10 units per 48-pixel line, counted from y = 240. A
// height of 288 pixels gives 12288 x 10 / 48 = 2560, and the shift by 8 makes it 10. Multiplying
// before dividing keeps the fraction.
std::int32_t remainingDistance(std::int32_t previousY) {
  const std::int32_t v = arith::div32(arith::mul32(arith::sub32(previousY, 240 * 256), 10), kMapCellPixels);
  return arith::sar32(v, 8);
}

// Uses the same scale over the full world height of N + 10 lines: 20 lines give 300.
std::int32_t totalDistance(std::uint32_t lines) {
  return arith::add32(arith::mul32(static_cast<std::int32_t>(lines), 10), 100);
}

}  // namespace pendulum
