#include "stage/map_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/text.h"
#include "support/game_fixture.h"
#include "world/object_fixture.h"

namespace pendulum {
namespace {

using testing::ObjectWorld;
using testing::TempGameFolder;
using Bytes = std::vector<std::uint8_t>;
using Live = std::vector<std::tuple<int, int, int>>;  // (type, x, y) in whole pixels
constexpr std::int32_t P = SceneCamera::kOne;
constexpr auto MO = ObjectCategory::MO;
constexpr auto EC = ObjectCategory::EC;
constexpr auto IT = ObjectCategory::IT;
constexpr const char* kPath = "DataA\\map.dat";

std::string iconName(DialogIcon icon) { return icon == DialogIcon::None ? "none" : icon == DialogIcon::Error ? "error" : "other"; }

// Each dialog as "caption|icon|text".
std::vector<std::string> shown(const TempGameFolder& g) {
  std::vector<std::string> out;
  for (const Dialog& d : g.dialogs()) out.push_back(d.caption + "|" + iconName(d.icon) + "|" + d.text);
  return out;
}

const std::string kOpenFailed = "エラー|error|DataA\\map.datを開けませんでした。";
const std::string kNoLength = "Error|error|DataA\\map.datにおいて、マップ長の取得に失敗しました。";
const std::string kSizeWarning = "Error|none|DataA\\map.dat　なんかサイズ合わないんですけど平気ですか？";

// A map file of `lines` lines whose cells are all empty but those given as (line, column, value).
Bytes mapFile(std::uint32_t lines, const std::vector<std::tuple<int, int, std::uint32_t>>& set = {}) {
  std::vector<std::int32_t> cells(std::size_t{lines} * 10, 0);
  for (const auto& [line, column, value] : set) cells[static_cast<std::size_t>(line * 10 + column)] = static_cast<std::int32_t>(value);
  return encodeMapFile(lines, cells);
}

Bytes withExtra(Bytes b, std::size_t extra) {
  b.insert(b.end(), extra, 0);
  return b;
}
Bytes cut(Bytes b, std::size_t less) {
  b.resize(b.size() - less);
  return b;
}

// A stage-like world whose camera starts at the scene defaults, so that what a load leaves alone shows.
struct MapWorld {
  explicit MapWorld(std::int32_t pool = 16) : w(pool) { w.world.camera = SceneCamera{}; }
  int load(std::string_view path = kPath, std::int16_t sprite = 42) { return loadMap(path, grid, w.world, sprite); }
  int liveCount() { return static_cast<int>(w.live(MO).size() + w.live(EC).size() + w.live(IT).size()); }
  ObjectWorld w;
  MapGrid grid;
};

TEST(MapLoad, MessagesAndResults) {
  struct Case {
    const char* name;
    std::optional<Bytes> file;  // nullopt: no file
    int result;
    std::vector<std::string> dialogs;
    bool configured;
  };
  const Case cases[] = {
      {"missing", std::nullopt, 1, {kOpenFailed, kNoLength}, false},
      {"empty", Bytes{}, 1, {kNoLength}, false},
      {"three bytes", Bytes{10, 0, 0}, 1, {kNoLength}, false},
      {"line count only", mapFile(0), 0, {}, true},
      {"one whole line", mapFile(1), 0, {}, true},
      {"half a cell short", cut(mapFile(1), 2), 0, {kSizeWarning}, true},
      {"half a cell more", withExtra(mapFile(1), 2), 0, {kSizeWarning}, true},
      {"a line short", cut(mapFile(2), 40), 0, {kSizeWarning}, true},
      {"a line more", withExtra(mapFile(1), 40), 0, {kSizeWarning}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempGameFolder g;
    g.makeDir("DataA");
    if (c.file) g.writeBytes("DataA/map.dat", *c.file);
    MapWorld m;
    EXPECT_EQ(m.load(), c.result);
    EXPECT_EQ(shown(g), c.dialogs);
    // The windows are set by every load that read a line count; nothing else is touched otherwise.
    const SceneCamera defaults;
    EXPECT_EQ(m.w.world.camera.scrollWidth, (c.configured ? 600 : 800) * P);
    EXPECT_EQ(m.w.world.camera.scrollHeight, 960 * P);
    EXPECT_EQ(m.w.world.camera.activityWidth, (c.configured ? 480 : 640) * P);
    EXPECT_EQ(m.w.world.camera.activityHeight, 480 * P);
    EXPECT_EQ(m.w.world.camera.worldHeight, defaults.worldHeight);
    if (!c.configured) {
      EXPECT_EQ(m.grid.lines, 0u);
      EXPECT_TRUE(m.grid.cells.empty());
    }
  }
}

TEST(MapLoad, PathsAreShownInUtf8) {
  TempGameFolder g;
  MapWorld m;
  EXPECT_EQ(m.load(text::utf8ToCp932("DataA\\無い.map")), 1);
  EXPECT_EQ(shown(g), (std::vector<std::string>{"エラー|error|DataA\\無い.mapを開けませんでした。",
                                                "Error|error|DataA\\無い.mapにおいて、マップ長の取得に失敗しました。"}));
}

TEST(MapLoad, GeometryTakesTheWorldSizeFromTenLinesOn) {
  // The camera starts at the scene defaults: world 960 x 24000, centre (480, 12000).
  struct Case {
    std::uint32_t lines;
    std::int32_t worldWidth, worldHeight, centreX, centreY;  // pixels
  };
  const Case cases[] = {
      {0, 960, 24000, 480, 12000},
      {9, 960, 24000, 480, 12000},
      {10, 600, 960, 300, 480},
      {11, 600, 1008, 300, 504},
      {100, 600, 5280, 300, 2640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempGameFolder g;
    g.writeBytes("DataA/map.dat", mapFile(c.lines));
    MapWorld m;
    ASSERT_EQ(m.load(), 0);
    EXPECT_TRUE(g.dialogs().empty());
    const SceneCamera& cam = m.w.world.camera;
    EXPECT_EQ(cam.scrollWidth, 600 * P);
    EXPECT_EQ(cam.scrollHeight, 960 * P);
    EXPECT_EQ(cam.activityWidth, 480 * P);
    EXPECT_EQ(cam.activityHeight, 480 * P);
    EXPECT_EQ(cam.worldWidth, c.worldWidth * P);
    EXPECT_EQ(cam.worldHeight, c.worldHeight * P);
    EXPECT_EQ(cam.centerX, c.centreX * P);
    EXPECT_EQ(cam.centerY, c.centreY * P);
    EXPECT_EQ(m.grid.lines, c.lines);
    EXPECT_EQ(m.grid.cells.size(), std::size_t{c.lines} * 10);
    EXPECT_EQ(m.liveCount(), 0);
  }
}

TEST(MapLoad, EveryCellKindAtItsCentre) {
  // One cell at line 2, column 3 of a 12-line map: centre (60 + 24 + 144, 240 + 24 + 96) = (228, 360).
  // EC type 5 is defined with activity class 1 and MO type 7 with sprite 3, so that what the map
  // sets shows.
  struct Case {
    std::uint32_t cell;
    std::optional<ObjectCategory> category;  // nullopt: nothing is created
    int type;
    std::int16_t sprite, channel, activityClass;
  };
  const Case cases[] = {
      {0x00010005, EC, 5, -1, 0, 1},  // kind 1: an enemy
      {0x00030005, EC, 5, -1, 0, 3},  // kind 3: the same enemy, always active
      {0x00000007, MO, 7, 42, 7, 0},  // kind 0: a map chip with the map-chip sprite on channel 7
      {0x00040009, IT, 9, -1, 0, 0},  // kind 4: an item
      {0x00020007, std::nullopt, 0, 0, 0, 0},
      {0x00050007, std::nullopt, 0, 0, 0, 0},
      {0x00FF0007, std::nullopt, 0, 0, 0, 0},
      // Bits 24-31 are not read: these behave as the cells above without them.
      {0xAB010005, EC, 5, -1, 0, 1},
      {0xFF030005, EC, 5, -1, 0, 3},
      {0x7F000007, MO, 7, 42, 7, 0},
      {0x80040009, IT, 9, -1, 0, 0},
      {0x01020007, std::nullopt, 0, 0, 0, 0},
      // A cell holding only bits 24-31 is not 0: it is read as a map chip of type 0.
      {0x01000000, MO, 0, 42, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.cell);
    TempGameFolder g;
    g.writeBytes("DataA/map.dat", mapFile(12, {{2, 3, c.cell}}));
    MapWorld m;
    m.w.type(EC, 5).activityClass = 1;
    m.w.type(MO, 7).spriteNumber = 3;
    ASSERT_EQ(m.load(), 0);
    EXPECT_TRUE(g.dialogs().empty());
    EXPECT_EQ(m.grid.cell(2, 3), static_cast<std::int32_t>(c.cell));
    if (!c.category) {
      EXPECT_EQ(m.liveCount(), 0);
      continue;
    }
    ASSERT_EQ(m.liveCount(), 1);
    EXPECT_EQ(m.w.live(*c.category), (Live{{c.type, 228, 360}}));
    const CGameObject& o = *m.w[*c.category].begin();
    EXPECT_EQ(o.spriteNumber, c.sprite);
    EXPECT_EQ(o.channel, c.channel);
    EXPECT_EQ(o.activityClass, c.activityClass);
    EXPECT_EQ(o.angle, 0);
    EXPECT_EQ(o.previousX, 228 * P);
    EXPECT_EQ(o.previousY, 360 * P);
  }
}

TEST(MapLoad, CellsAreCreatedLineByLineAtTheirCentres) {
  // Every cell of a 3-line map is an item whose type numbers its place.
  std::vector<std::tuple<int, int, std::uint32_t>> all;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 10; ++j) all.emplace_back(i, j, 0x40000u + static_cast<std::uint32_t>(i * 10 + j + 1));
  TempGameFolder g;
  g.writeBytes("DataA/map.dat", mapFile(3, all));
  MapWorld m(32);
  ASSERT_EQ(m.load(), 0);
  const Live items = m.w.live(IT);
  ASSERT_EQ(items.size(), 30u);
  EXPECT_EQ(items.front(), std::make_tuple(1, 84, 264));   // line 0, column 0
  EXPECT_EQ(items[9], std::make_tuple(10, 516, 264));      // line 0, column 9
  EXPECT_EQ(items[10], std::make_tuple(11, 84, 312));      // line 1, column 0
  EXPECT_EQ(items.back(), std::make_tuple(30, 516, 360));  // line N - 1, column 9
  for (int k = 0; k < 30; ++k)
    EXPECT_EQ(items[static_cast<std::size_t>(k)], std::make_tuple(k + 1, 84 + 48 * (k % 10), 264 + 48 * (k / 10)));
}

TEST(MapLoad, OnlyWholeCellsOfTheFirstNLinesAreUsed) {
  struct Case {
    const char* name;
    Bytes file;
    std::size_t heldCells;
    Live items;
    bool warns;
  };
  const std::uint32_t item = 0x40000;
  // Two lines with an item at the start and the end of each.
  const Bytes two = mapFile(2, {{0, 0, item + 1}, {0, 9, item + 2}, {1, 0, item + 3}, {1, 9, item + 4}});
  // The same cells with one more line (3 lines of cells) under a line count of 2.
  Bytes longer = mapFile(3, {{0, 0, item + 1}, {0, 9, item + 2}, {1, 0, item + 3}, {1, 9, item + 4}, {2, 0, item + 5}});
  longer[0] = 2;
  const Case cases[] = {
      {"whole", two, 20, {{1, 84, 264}, {2, 516, 264}, {3, 84, 312}, {4, 516, 312}}, false},
      {"half a cell more", withExtra(two, 2), 20, {{1, 84, 264}, {2, 516, 264}, {3, 84, 312}, {4, 516, 312}}, true},
      {"cells beyond line N - 1", longer, 20, {{1, 84, 264}, {2, 516, 264}, {3, 84, 312}, {4, 516, 312}}, true},
      {"last cell cut in half", cut(two, 2), 19, {{1, 84, 264}, {2, 516, 264}, {3, 84, 312}}, true},
      {"second line missing", cut(two, 40), 10, {{1, 84, 264}, {2, 516, 264}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempGameFolder g;
    g.writeBytes("DataA/map.dat", c.file);
    MapWorld m;
    ASSERT_EQ(m.load(), 0);
    EXPECT_EQ(shown(g), c.warns ? std::vector<std::string>{kSizeWarning} : std::vector<std::string>{});
    EXPECT_EQ(m.grid.lines, 2u);
    EXPECT_EQ(m.grid.cells.size(), c.heldCells);
    EXPECT_EQ(m.w.live(IT), c.items);
    EXPECT_EQ(m.grid.cell(2, 0), 0) << "line N is outside the grid";
  }
}

TEST(MapLoad, HostileLineCountsAllocateOnlyWhatTheFileHolds) {
  struct Case {
    std::uint32_t lines;
    std::int32_t worldHeight;  // 24.8
  };
  // (N + 10) x 48 wraps like 32-bit machine arithmetic: N = 2^32 - 1 gives 9 x 48 and 2^31 gives 480,
  // below the scroll window, so the default height stays; 10^8 + 10 lines give 505033184 pixels,
  // stored in 24.8 as their low 24 bits.
  const Case cases[] = {
      {0xFFFFFFFFu, 24000 * P}, {0x80000000u, 24000 * P}, {0x7FFFFFFFu, 24000 * P}, {100000000u, 1716704 * P}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempGameFolder g;
    // A line count and two cells: an item, then an enemy.
    g.writeBytes("DataA/map.dat", encodeMapFile(c.lines, std::vector<std::int32_t>{0x40003, 0x10004}));
    MapWorld m;
    ASSERT_EQ(m.load(), 0);
    EXPECT_EQ(shown(g), std::vector<std::string>{kSizeWarning});
    EXPECT_EQ(m.grid.lines, c.lines);
    EXPECT_EQ(m.grid.cells.size(), 2u);
    EXPECT_EQ(m.w.live(IT), (Live{{3, 84, 264}}));
    EXPECT_EQ(m.w.live(EC), (Live{{4, 132, 264}}));
    EXPECT_EQ(m.w.world.camera.worldHeight, c.worldHeight);
  }
}

TEST(MapLoad, AFullPoolSkipsTheCellsItCannotHold) {
  TempGameFolder g;
  g.writeBytes("DataA/map.dat", mapFile(1, {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 0x40004}}));
  MapWorld m(2);
  ASSERT_EQ(m.load(), 0);
  EXPECT_EQ(m.w.live(MO), (Live{{1, 84, 264}, {2, 132, 264}}));
  EXPECT_EQ(m.w.live(IT), (Live{{4, 228, 264}}));
  EXPECT_TRUE(g.dialogs().empty());
}

TEST(MapGrid, CellIsZeroOutsideWhatIsHeld) {
  MapGrid grid;
  grid.lines = 3;
  for (int k = 0; k < 25; ++k) grid.cells.push_back(100 + k);  // the last line is held up to column 4
  struct Case {
    std::uint32_t line;
    std::int32_t column, value;
  };
  const Case cases[] = {{0, 0, 100}, {1, 9, 119}, {2, 4, 124}, {2, 5, 0}, {3, 0, 0},
                        {0, -1, 0},  {0, 10, 0},  {0xFFFFFFFFu, 9, 0}, {1, INT32_MIN, 0}};
  for (const Case& c : cases) EXPECT_EQ(grid.cell(c.line, c.column), c.value) << c.line << ", " << c.column;
}

TEST(MapFile, EncodingIsLittleEndianAndParsesBack) {
  const std::vector<std::int32_t> cells{0x04030201, -1, 0, 0x00010005};
  const Bytes bytes = encodeMapFile(0x0A0B0C0D, cells);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), (Bytes{0x0D, 0x0C, 0x0B, 0x0A, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bytes.size(), 4u + 16u);

  const std::vector<std::int32_t> grid(20, 0x00040009);
  const auto parsed = parseMapFile(encodeMapFile(2, grid));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->lines, 2u);
  EXPECT_EQ(parsed->cells, grid);
  EXPECT_TRUE(parsed->sizeMatches);

  EXPECT_FALSE(parseMapFile(Bytes{1, 0, 0}));
  const auto odd = parseMapFile(encodeMapFile(1, cells));
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd->sizeMatches);
  EXPECT_EQ(odd->cells, cells);
}

TEST(MapDistance, RemainingAndTotal) {
  struct Remaining {
    std::int32_t y, d;
  };
  const Remaining remaining[] = {
      {240 * P, 0},
      {264 * P, 5},           // the centre of line 0
      {288 * P, 10},          // one cell down
      {240 * P + 1234, 1},    // 12340 / 48 = 257
      {240 * P - 1, 0},       // -10 / 48 rounds towards zero
      {240 * P - 5, -1},      // -50 / 48 = -1, shifted arithmetically
      {0, -50},
      {INT32_MAX, -50},       // the product wraps
  };
  for (const Remaining& c : remaining) EXPECT_EQ(remainingDistance(c.y), c.d) << c.y;

  struct Total {
    std::uint32_t lines;
    std::int32_t t;
  };
  const Total totals[] = {{0, 100}, {9, 190}, {100, 1100}, {0xFFFFFFFFu, 90}};
  for (const Total& c : totals) EXPECT_EQ(totalDistance(c.lines), c.t) << c.lines;
}

}  // namespace
}  // namespace pendulum
