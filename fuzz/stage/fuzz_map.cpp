// The bytes as a map file loaded into a small stage world: the load must never crash or allocate
// more than the file holds, must keep exactly the whole cells of the first N lines, must create
// objects only at cell centres, and a well-formed file must encode back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz_folder.h"
#include "stage/map_data.h"
#include "world/object_manager.h"
#include "world/world.h"

namespace {

using namespace pendulum;

// True when (x, y), in whole pixels, is the centre of a cell the grid holds and that cell is not empty.
bool atNonEmptyCell(const MapGrid& grid, std::int32_t x, std::int32_t y) {
  for (std::size_t k = 0; k < grid.cells.size(); ++k) {
    const auto column = static_cast<std::int32_t>(k % MapGrid::kColumns);
    const auto line = static_cast<std::uint32_t>(k / MapGrid::kColumns);
    if (grid.cells[k] != 0 && mapCellCentreX(column) == x && mapCellCentreY(line) == y) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzFolder folder;
  folder.write("fuzz.map", data, size);

  WorldContext context;
  World world(context);
  for (int c = 0; c < kObjectCategoryCount; ++c) {
    CObjectManager& m = world.objectManagers[static_cast<std::size_t>(c)];
    m.categoryWord = stageCategoryWord(static_cast<ObjectCategory>(c));
    m.InitializeList(8);
    m.setPatternMax(4);
  }
  MapGrid grid;
  const int result = loadMap("fuzz.map", grid, world, 3);

  const auto file = parseMapFile(std::span<const std::uint8_t>(data, size));
  if (!file) {
    if (result != 1 || grid.lines != 0 || !grid.cells.empty()) std::abort();
    return 0;
  }
  const std::uint64_t expectedCells =
      std::min<std::uint64_t>((size - 4) / 4, std::uint64_t{file->lines} * MapGrid::kColumns);
  if (result != 0 || grid.lines != file->lines || grid.cells != file->cells || grid.cells.size() != expectedCells)
    std::abort();
  if (file->sizeMatches &&
      encodeMapFile(file->lines, file->cells) != std::vector<std::uint8_t>(data, data + size))
    std::abort();

  for (ObjectCategory c : {ObjectCategory::MO, ObjectCategory::EC, ObjectCategory::IT}) {
    for (const CGameObject& o : world.objectManager(c)) {
      if (!o.inUse) continue;
      if (!atNonEmptyCell(grid, o.previousX >> 8, o.previousY >> 8)) std::abort();
      if (c == ObjectCategory::MO && (o.spriteNumber != 3 || o.channel != o.typeNumber())) std::abort();
      (void)remainingDistance(o.previousY);
    }
  }
  for (ObjectCategory c : {ObjectCategory::SC, ObjectCategory::SB, ObjectCategory::EB, ObjectCategory::EF,
                           ObjectCategory::EA})
    for (const CGameObject& o : world.objectManager(c))
      if (o.inUse) std::abort();
  (void)totalDistance(grid.lines);
  return 0;
}
