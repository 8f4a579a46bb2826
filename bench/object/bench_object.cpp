// One busy stage tick against the 16 ms tick of the game thread.
//
// The stage is a real stage scene (scene 1101) of the application, read from a game folder written
// into a temporary folder: its setting file, its map, ERI pictures made by our encoder (with the
// side panel and its digit strips), sprite files, motion scripts and the eight object files. The
// map is 150 lines of ten 48-pixel chips (1,500 MO objects: walls along both sides that block and
// absorb, decoration tiles in between that take part in no contact). Once the stage's opening has
// given the player control, the bench adds 300 enemies (EC) that drift and, every 91 ticks, aim at
// the player and fire a spread of three bullets with a muzzle-flash effect, and 50 items (IT)
// bobbing in place; up to 1,000 enemy bullets (EB) fly straight; the player (SC) sweeps left and
// right at its height and fires five shots a tick (SB) that damage the enemies (their hit blocks
// run) and leave a spark (EF) when they end.
//
// Each tick is one update of the scene manager (the stage's whole update: objects, player status,
// input, controller, contact pass, the stage's own steps) and one frame (clear, the background
// window, the objects, the side panel, the flush into the 640 x 480 back buffer). Update and draw
// are timed separately in processor time of this thread (wall-clock time beside it); the program
// ends by printing both per tick, their ratio to the 16 ms tick, whether the update stays under
// 0.8 ms and whether the whole tick is at least 20 times faster than real time.
//
// A second benchmark runs the crowded stage: the same kind of world with 1,200 enemies packed
// closer, up to 7,000 enemy bullets and 200 items, over 10,000 live objects in all; its lines come
// after the busy stage's and say whether the whole tick is at least 4 times faster than real time.
//
// Two more run the other stage kinds from their own DataB files: a boss stage (scene 1201) with
// the busy stage's world and three bosses firing in front of the player, their bars, names and the
// time left on screen; and the fall-test scene (scene 1) at its busiest, the player falling in the
// fastest speed class so that its three streams fire as often and as many effects as they can,
// the world shifted around it every tick, its boss firing. Their lines come last and say whether
// the whole tick is at least 20 times faster than real time.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "media/eri.h"
#include "media/eri_encoder.h"
#include "world/motion_table.h"
#include "world/object_manager.h"
#include "platform/dialog.h"
#include "platform/draw/picture.h"
#include "platform/game_folder.h"
#include "platform/headless_presenter.h"
#include "platform/input/headless_input.h"
#include "stage/boss_stage_scene.h"
#include "stage/fall_test_scene.h"
#include "stage/map_data.h"
#include "stage/stage_scene.h"
#include "resource/draw_queue.h"
#include "resource/image_table.h"
#include "world/world.h"
#include "sprite/sprite_table.h"
#include "world/collision.h"
#include "world/player_status.h"

namespace {

using namespace pendulum;
namespace fs = std::filesystem;

constexpr ObjectCategory SC = ObjectCategory::SC, SB = ObjectCategory::SB, EC = ObjectCategory::EC,
                         EB = ObjectCategory::EB, MO = ObjectCategory::MO, IT = ObjectCategory::IT,
                         EF = ObjectCategory::EF, EA = ObjectCategory::EA;

// Every category, for counting the live objects.
constexpr std::array<ObjectCategory, 8> kDrawOrder{EC, EB, SC, SB, MO, IT, EF, EA};

constexpr std::int32_t kMapLines = 150;
constexpr std::int32_t kStartY = 240 + 48 * 120;  // the player's line, 30 lines above the bottom
constexpr double kTickUs = 16000.0;
constexpr double kUpdateTargetUs = 800.0;

// Which scene the bench runs: a stage (1101), a boss stage (1201) or the fall test (1).
enum class SceneKind { Stage, Boss, Fall };

// What a stage holds besides the map, the player and its shots.
struct StageConfig {
  std::int32_t enemies;        // in a grid of `columns` columns, `spacingX` by `spacingY` pixels apart
  std::int32_t columns, spacingX, spacingY;
  std::int32_t items, itemColumns, itemSpacingX;  // in rows 12 pixels apart
  std::int32_t enemyPool, bulletPool, effectPool, itemPool;  // setobjectmax of EC, EB, EF, IT
  SceneKind kind = SceneKind::Stage;
};
// The busy stage: 300 enemies, up to 1,000 enemy bullets.
constexpr StageConfig kBusy{300, 20, 14, 14, 50, 10, 28, 320, 1000, 400, 64};
// The crowded stage: 1,200 enemies packed closer, up to 7,000 enemy bullets, 200 items; with the
// map, the shots and the effects over 10,000 live objects.
constexpr StageConfig kCrowded{1200, 40, 7, 8, 200, 20, 14, 1200, 7000, 1000, 200};
constexpr std::int32_t kCrowdedLiveTarget = 10000;
// The boss stage: the busy stage's world on its own DataB file, with three bosses (EC type 2) that
// fire a spread every 8 ticks, their bars and names and the time left on screen.
constexpr StageConfig kBossStage{300, 20, 14, 14, 50, 10, 28, 320, 1000, 400, 64, SceneKind::Boss};
constexpr std::int32_t kBosses = 3;
// The fall test at its busiest: the player falls 8000/256 pixels a tick (the fastest speed class),
// so the three streams fire as often and as many effects as they can (types 244, 245 and 247, each
// lasting 60 ticks and always moving); the first of its two bosses (EC type 3; the second comes
// only after its defeat) falls along with the player and fires every 8 ticks, and the player
// fires five shots a tick.
constexpr StageConfig kFallTest{0, 1, 14, 14, 0, 1, 28, 16, 1000, 600, 16, SceneKind::Fall};

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- Pictures ----

// An ERI file of a w x h picture whose pixel (x, y) is argb(x, y) (0xAARRGGBB); without alpha the
// alpha bytes are ignored.
std::vector<std::uint8_t> eriFile(std::uint32_t w, std::uint32_t h, bool alpha,
                                  const std::function<std::uint32_t(int, int)>& argb) {
  media::Picture p = media::Picture::make(w, h, alpha ? media::PixelLayout::Bgra32 : media::PixelLayout::Bgr32);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t v = argb(static_cast<int>(x), static_cast<int>(y));
      std::uint8_t* d = &p.pixels[y * p.stride + x * 4];
      d[0] = static_cast<std::uint8_t>(v);
      d[1] = static_cast<std::uint8_t>(v >> 8);
      d[2] = static_cast<std::uint8_t>(v >> 16);
      d[3] = alpha ? static_cast<std::uint8_t>(v >> 24) : 0xFF;
    }
  return media::encodeEri(p);
}

std::uint32_t hashNoise(std::uint32_t x, std::uint32_t y) {
  std::uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// A shaded disc of radius r around (cx, cy) with a soft rim; transparent outside.
std::uint32_t disc(double x, double y, double cx, double cy, double r, std::uint32_t rgb) {
  const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
  if (d >= r) return 0;
  const double a = std::min(1.0, (r - d) / 2.0);
  const double shade = 1.0 - 0.5 * d / r;
  const auto ch = [&](int s) {
    return static_cast<std::uint32_t>(((rgb >> s) & 0xFF) * shade) << s;
  };
  return static_cast<std::uint32_t>(a * 255) << 24 | ch(16) | ch(8) | ch(0);
}

// ---- The game folder ----

struct GameFiles {
  std::map<std::string, std::string> texts;
  std::map<std::string, std::vector<std::uint8_t>> binaries;
};

GameFiles makeGameFiles(const StageConfig& config) {
  const auto count = [](std::int32_t n) { return std::to_string(n); };
  GameFiles g;
  auto& t = g.texts;

  // Pictures.
  g.binaries["Image/enemies.eri"] = eriFile(128, 32, true, [](int x, int y) {
    const int f = x / 32;
    return disc(x % 32, y, 16, 16, 14 - f, 0xC04030u + 0x101000u * static_cast<std::uint32_t>(f));
  });
  g.binaries["Image/bullets.eri"] = eriFile(64, 32, true, [](int x, int y) -> std::uint32_t {
    if (y < 16) return disc(x % 16, y, 8, 8, 6 + (x / 16) % 2, 0xF0F080u);
    const int lx = x % 8, ly = y - 16;  // needles, pointing right before rotation
    return lx >= 2 && lx <= 5 ? 0xFF60C0F0u - static_cast<std::uint32_t>(ly % 8) * 0x0010u : 0;
  });
  g.binaries["Image/chips.eri"] = eriFile(384, 48, true, [](int x, int y) -> std::uint32_t {
    const int c = x / 48, lx = x % 48;
    const std::uint32_t n = hashNoise(static_cast<std::uint32_t>(x / 3), static_cast<std::uint32_t>(y / 3)) % 40;
    if (c < 2) return 0xFF505868u + n * 0x010101u + (lx < 2 || y < 2 ? 0x303030u : 0);  // walls: opaque
    return (lx + y) % 12 < 6 ? 0x80304030u + n * 0x000100u : 0x40202820u;             // decoration
  });
  g.binaries["Image/player.eri"] = eriFile(80, 48, true, [](int x, int y) -> std::uint32_t {
    if (x < 64) return disc(x % 32, y, 16, 24, 15, 0x40A0F0u + static_cast<std::uint32_t>(x / 32) * 0x202020u);
    const int lx = (x - 64) % 8;
    return y < 24 && lx >= 2 && lx <= 5 ? 0xFFF0F0F0u - static_cast<std::uint32_t>(y) * 0x040400u : 0;
  });
  g.binaries["Image/effects.eri"] = eriFile(128, 32, true, [](int x, int y) {
    const int f = x / 32;
    return disc(x % 32, y, 16, 16, 6 + 3 * f, 0xFFD040u - static_cast<std::uint32_t>(f) * 0x002810u);
  });
  g.binaries["Image/items.eri"] = eriFile(64, 16, true, [](int x, int y) {
    return disc(x % 16, y, 8, 8, 7, 0x40F060u + static_cast<std::uint32_t>(x / 16) * 0x200000u);
  });
  g.binaries["Image/back.eri"] = eriFile(480, 960, false, [](int x, int y) {
    const std::uint32_t n = hashNoise(static_cast<std::uint32_t>(x / 4), static_cast<std::uint32_t>(y / 4)) % 24;
    return 0xFF000000u | (static_cast<std::uint32_t>(20 + y / 24) << 16) | (40u + n) << 8 |
           static_cast<std::uint32_t>(60 + x / 8);
  });
  g.binaries["Image/panel.eri"] = eriFile(300, 480, false, [](int x, int y) {
    return 0xFF202030u + ((x / 16 + y / 16) % 2 ? 0x101010u : 0u);
  });
  // Digit strips of the side panel and the tally: glyph i is i + 1 bars of its cell.
  auto digits = [](std::uint32_t cell, std::uint32_t count, std::uint32_t width, std::uint32_t height) {
    return eriFile(width, height, true, [=](int x, int y) -> std::uint32_t {
      const std::uint32_t i = static_cast<std::uint32_t>(x) / cell, lx = static_cast<std::uint32_t>(x) % cell;
      return i < count && y > 1 && lx < cell - 1 && lx * 11 < (i + 1) * cell ? 0xFFF0F0F0u : 0;
    });
  };
  g.binaries["Image/digits_small.eri"] = digits(12, 12, 156, 13);
  g.binaries["Image/digits_tiny.eri"] = digits(6, 13, 78, 11);
  g.binaries["Image/digits_large.eri"] = digits(20, 12, 240, 29);
  g.binaries["Image/loading.eri"] = eriFile(8, 8, false, [](int, int) { return 0xFF000000u; });
  // Image numbers: the stage's own (1, 2 digits, 4 the loading screen, 19 the panel of character
  // 0, 251 and 253 the tally digits) and the bench's pictures from 10 on.
  const std::map<int, std::string> images{
      {1, "digits_small"}, {2, "digits_tiny"},  {4, "loading"},  {10, "enemies"}, {11, "bullets"},
      {12, "chips"},       {13, "player"},      {14, "effects"}, {15, "items"},   {16, "back"},
      {19, "panel"},       {39, "panel"},       {44, "bars"},    {45, "names"},   {251, "digits_large"},
      {253, "digits_small"}};
  // The boss bars (bar rows 0-7, frame rows 8-27) and the bosses' name plates.
  g.binaries["Image/bars.eri"] = eriFile(400, 28, true, [](int x, int y) -> std::uint32_t {
    if (y < 8) return 0xFFE03020u + static_cast<std::uint32_t>(x / 4) * 0x000100u;
    return y == 8 || y == 27 || x < 2 || x > 397 ? 0xFFF0F0F0u : 0;
  });
  g.binaries["Image/names.eri"] = eriFile(120, 16, true, [](int x, int y) -> std::uint32_t {
    return (x / 6 + y / 4) % 2 != 0 && y > 2 && y < 13 ? 0xFFF0E0A0u : 0;
  });
  std::string define = "#setimagemax:254;\n", load;
  for (int i = 0; i < 254; ++i) {
    const auto it = images.find(i);
    define += "#setimage:Image\\" + (it == images.end() ? std::string("none") : it->second) + ".eri;\n";
    if (it != images.end() && i != 4) load += "#loadimage:" + std::to_string(i) + ";\n";
  }
  t["Image/DefineImage.txt"] = define;
  t["DataA/ImageLoad.txt"] = load;
  t["Sound/DefineSound.txt"] = "#setsoundmax:0;\n";
  t["DataA/SoundLoad.txt"] = "";
  const int startScene = config.kind == SceneKind::Boss ? 1201 : config.kind == SceneKind::Fall ? 1 : 1101;
  t["DataE/sbwpassign.txt"] = "#rewritestartscene:" + std::to_string(startScene) + ";\n";

  // The stage: its files, the map of walls in columns 0, 1, 8 and 9 and decoration between (chips
  // drawn with sprite 2 on the channel of their type), the player's start at the bottom.
  std::string setting = "#setmapdata:DataA\\map.map;\n#setimageload:DataA\\ImageLoad.txt;\n"
                        "#setsoundload:DataA\\SoundLoad.txt;\n#setbgimageid:16;\n#setmcspriteid:2;\n"
                        "#setstartpoint:250," + std::to_string(kStartY) + ";\n#setnextscene:1102;\n";
  for (const char* c : {"SC", "SB", "EC", "EB", "MO", "IT", "EF", "EA"}) {
    std::string lower = c;
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    setting += "#setobjm_" + lower + ":Object\\Obj_" + c + ".txt;\n";
  }
  t["DataA/01_StageSetting.txt"] = setting;
  // The boss stage: the same stage with three bosses (the bench moves them in front of the player
  // when it takes control) and a time limit that does not run out while it is measured.
  std::string bosses;
  for (int k = 0; k < kBosses; ++k)
    bosses += "#addboss:2,45," + std::to_string(170 + 120 * k) + "," + std::to_string(kStartY - 300) + ";\n";
  t["DataB/01_StageSetting.txt"] = setting + bosses + "#settimelimit:1000000;\n";
  // The fall test: no map; two bosses above the spawn point, falling along with the player.
  std::string fall = "#setimageload:DataA\\ImageLoad.txt;\n#setsoundload:DataA\\SoundLoad.txt;\n#setbgimageid:16;\n"
                     "#addboss:3,45,250,80;\n#addboss:3,45,350,80;\n#settimelimit:1000000;\n#setnextscene:9000;\n";
  for (const char* c : {"SC", "SB", "EC", "EB", "MO", "IT", "EF", "EA"}) {
    std::string lower = c;
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    fall += "#setobjm_" + lower + ":Object\\Obj_" + c + ".txt;\n";
  }
  t["DataB/FallTest.txt"] = fall;
  std::vector<std::int32_t> cells;
  for (std::int32_t line = 0; line < kMapLines; ++line)
    for (std::int32_t column = 0; column < 10; ++column)
      cells.push_back(column < 2 || column > 7 ? 1 : 2 + (line + column) % 6);
  g.binaries["DataA/map.map"] = encodeMapFile(kMapLines, cells);

  // Sprites: 0 enemy, 1 round bullet, 2 map chips (channel = chip), 3 player, 4 player shot,
  // 5 effect, 6 item, 7 needle bullet.
  t["Sprite/DefineSprite.txt"] =
      "#setspritemax:8;\n"
      "#setsprite:Sprite\\enemy.txt;\n#setsprite:Sprite\\bullet.txt;\n#setsprite:Sprite\\chips.txt;\n"
      "#setsprite:Sprite\\player.txt;\n#setsprite:Sprite\\shot.txt;\n#setsprite:Sprite\\effect.txt;\n"
      "#setsprite:Sprite\\item.txt;\n#setsprite:Sprite\\needle.txt;\n";
  t["Sprite/enemy.txt"] = "#setplaneid:10;\n#setrectnum:4;\n#getrect:4,32,32,0,0,16,16;\n#setchnlnum:1;\n#setchannel:4,8,0,1,2,3;\n";
  t["Sprite/bullet.txt"] = "#setplaneid:11;\n#setrectnum:4;\n#getrect:4,16,16,0,0,8,8;\n#setchnlnum:1;\n#setchannel:2,3,0,1;\n";
  t["Sprite/chips.txt"] =
      "#setplaneid:12;\n#setrectnum:8;\n#getrect:8,48,48,0,0,24,24;\n#setchnlnum:8;\n"
      "#setchannel:1,1,0;\n#setchannel:1,1,1;\n#setchannel:1,1,2;\n#setchannel:1,1,3;\n"
      "#setchannel:1,1,4;\n#setchannel:1,1,5;\n#setchannel:2,10,6,7;\n#setchannel:2,10,7,6;\n";
  t["Sprite/player.txt"] = "#setplaneid:13;\n#setrectnum:2;\n#getrect:2,32,48,0,0,16,24;\n#setchnlnum:1;\n#setchannel:2,4,0,1;\n";
  t["Sprite/shot.txt"] = "#setplaneid:13;\n#setrectnum:2;\n#getrect:2,8,24,64,0,4,12;\n#setchnlnum:1;\n#setchannel:2,2,0,1;\n";
  t["Sprite/effect.txt"] = "#setplaneid:14;\n#setrectnum:4;\n#getrect:4,32,32,0,0,16,16;\n#setchnlnum:1;\n#setchannel:4,3,0,1,2,3;\n";
  t["Sprite/item.txt"] = "#setplaneid:15;\n#setrectnum:4;\n#getrect:4,16,16,0,0,8,8;\n#setchnlnum:1;\n#setchannel:4,6,0,1,2,3;\n";
  t["Sprite/needle.txt"] = "#setplaneid:11;\n#setrectnum:4;\n#getrect:4,8,16,0,16,4,8;\n#setchnlnum:1;\n#setchannel:4,3,0,1,2,3;\n";

  // Motions: 0 enemy, 1 bullet, 2 player, 3 player shot, 4 item.
  t["Motion/DefineMotion.txt"] =
      "#setmotionmax:8;\n"
      "#setmotion:Motion\\enemy.txt;\n#setmotion:Motion\\bullet.txt;\n#setmotion:Motion\\player.txt;\n"
      "#setmotion:Motion\\shot.txt;\n#setmotion:Motion\\item.txt;\n#setmotion:Motion\\boss.txt;\n"
      "#setmotion:Motion\\fallboss.txt;\n#setmotion:Motion\\faller.txt;\n";
  // A boss: every 8 ticks faces the player and fires a needle and two round bullets, with a muzzle
  // flash; its hit block counts the hits in R9. The falling boss does the same while it keeps
  // falling with the player (8000/256 pixels a tick, which the fall test's shift cancels).
  const std::string bossBody =
      "#addregister:0,1;\n"
      "#jumpcheckregup:0,8,1;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n"
      "#flag:1;\n"
      "#setregister:0,0;\n"
      "#aimchara:;\n"
      "#generateeb:16,0,2,384,0;\n"
      "#generateeb:16,-20,1,384,-20;\n"
      "#generateeb:16,20,1,384,20;\n"
      "#generateef:16,0,1,0,0;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n"
      "#flaghit:;\n"
      "#addregister:9,1;\n"
      "#stop:;\n";
  t["Motion/boss.txt"] = "#setcellmaxauto:;\n#flag:0;\n" + bossBody;
  t["Motion/fallboss.txt"] = "#setcellmaxauto:;\n#flag:0;\n#setvelocityy:8000;\n" + bossBody;
  // Drifts an eighth of a pixel a tick, turning back every 120 ticks; every 91 ticks faces the player
  // and fires a needle at it and a round bullet on each side, with a muzzle flash. Its hit block
  // counts the hits it has taken in R9.
  t["Motion/enemy.txt"] =
      "#setcellmaxauto:;\n"
      "#jumptoflag:0;\n"
      "#flagconstructor:;\n"
      "#setregisterrnd:0,0,90;\n"
      "#setregisterrnd:1,0,120;\n"
      "#setregisterrnd:2,0,512;\n"
      "#setregister:3,32;\n"
      "#stop:;\n"
      "#flag:0;\n"
      "#addregister:1,1;\n"
      "#skipcheckreglow:1,120,2;\n"
      "#setregister:1,0;\n"
      "#addregister:2,256;\n"
      "#setvelocityur:3,2;\n"
      "#addregister:0,1;\n"
      "#jumpcheckregup:0,90,1;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n"
      "#flag:1;\n"
      "#setregister:0,0;\n"
      "#aimchara:;\n"
      "#generateeb:16,0,2,384,0;\n"
      "#generateeb:16,-20,1,384,-20;\n"
      "#generateeb:16,20,1,384,20;\n"
      "#generateef:16,0,1,0,0;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n"
      "#flaghit:;\n"
      "#addregister:9,1;\n"
      "#stop:;\n";
  // Flies straight on with the velocity it was fired with.
  t["Motion/bullet.txt"] =
      "#setcellmaxauto:;\n"
      "#flag:0;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n";
  // Faces up; sweeps one pixel a tick, turning every 100 ticks, and fires five shots a tick.
  t["Motion/player.txt"] =
      "#setcellmaxauto:;\n"
      "#jumptoflag:0;\n"
      "#flagconstructor:;\n"
      "#setangle:384;\n"
      "#setregister:3,256;\n"
      "#stop:;\n"
      "#flag:0;\n"
      "#addregister:0,1;\n"
      "#skipcheckreglow:0,100,2;\n"
      "#setregister:0,0;\n"
      "#mltregister:3,-1;\n"
      "#setvelocityxur:3;\n"
      "#setvelocityy:0;\n"
      "#createsb:16,0,0,2560,0;\n"
      "#createsb:12,-24,0,2560,-6;\n"
      "#createsb:12,24,0,2560,6;\n"
      "#createsb:8,-48,0,2560,-12;\n"
      "#createsb:8,48,0,2560,12;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n";
  // The falling player: sweeps and fires as the player does, keeping the fall speed it was given.
  {
    std::string faller = t["Motion/player.txt"];
    const std::string still = "#setvelocityy:0;\n";
    faller.erase(faller.find(still), still.size());
    t["Motion/faller.txt"] = faller;
  }
  // Flies straight; leaves a spark where it ends.
  t["Motion/shot.txt"] =
      "#setcellmaxauto:;\n"
      "#flag:0;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n"
      "#flagdestructor:;\n"
      "#createef:0,0,2,0,0;\n"
      "#stop:;\n";
  // Bobs up and down.
  t["Motion/item.txt"] =
      "#setcellmaxauto:;\n"
      "#jumptoflag:0;\n"
      "#flagconstructor:;\n"
      "#setvelocityy:48;\n"
      "#stop:;\n"
      "#flag:0;\n"
      "#addregister:0,1;\n"
      "#skipcheckreglow:0,60,2;\n"
      "#setregister:0,0;\n"
      "#inversevelocityy:;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n";

  // Object files. Hit classes: SC 0, SB 1, EB 2, EC 3, MO 4, IT 5. Reaction bits: 1 defeat,
  // 2 solid, 4 damage, 16 the other's hit block.
  t["Object/Obj_SC.txt"] =
      "#setobjectmax:4;\n#setpatternmax:3;\n"
      // Character 2, the fall test's: the falling player.
      "#setbase:2,7,3,40,0,0,0,0,0,0,0,0,4;\n"
      "#setparam:2,0,5000,5000,10,100,0,0,0,0,0,0,0,0,0;\n"
      "#settype:2,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0;\n"
      "#setshape:2,1,0,1,60,-8,8,-12,12;\n"
      "#setbase:0,2,3,40,0,0,0,0,0,0,0,0,4;\n"
      "#setparam:0,0,5000,5000,10,100,0,0,0,0,0,0,0,0,0;\n"
      "#settype:0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0;\n"  // absorbs enemy bullets
      "#setshape:0,1,0,1,60,-8,8,-12,12;\n";
  t["Object/Obj_SB.txt"] =
      "#setobjectmax:100;\n#setpatternmax:1;\n"
      "#setbase:0,3,4,35,0,0,0,0,0,0,0,0,0;\n"
      "#setparam:0,0,1,1,10,0,0,0,0,32,0,-3,0,0,0;\n"
      "#settype:0,1,0,0,0,20,0,0,0,0,0,0,0,0,0,0,0,0;\n"  // damages enemies, runs their hit block
      "#setshape:0,1,0,1,0,-3,3,-10,10;\n";
  t["Object/Obj_EC.txt"] =
      "#setobjectmax:" + count(config.enemyPool) + ";\n#setpatternmax:4;\n"
      // The bosses: 2 of the boss stage, 3 of the fall test; life enough for the whole bench.
      "#setbase:2,5,0,21,0,0,0,0,0,0,0,0,3;\n"
      "#setparam:2,0,2000000000,2000000000,10,0,0,0,0,0,0,0,0,0,0;\n"
      "#settype:2,3,4,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0;\n"
      "#setshape:2,8,0,1,0,-14,14,-14,14;\n"
      "#setbase:3,6,0,21,0,0,0,0,0,0,0,0,3;\n"
      "#setparam:3,0,2000000000,2000000000,10,0,0,0,0,0,0,0,0,0,0;\n"
      "#settype:3,3,4,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0;\n"
      "#setshape:3,8,0,1,0,-14,14,-14,14;\n"
      "#setbase:1,0,0,20,0,0,0,0,0,0,0,0,2;\n"
      "#setparam:1,0,2000000000,2000000000,10,0,0,0,0,0,0,0,0,0,0;\n"
      "#settype:1,3,4,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0;\n"  // hurts the player, absorbs shots
      "#setshape:1,8,0,1,0,-14,14,-14,14;\n"
      "#setetc:1,100,-1,-1,-1,0,0;\n";
  t["Object/Obj_EB.txt"] =
      "#setobjectmax:" + count(config.bulletPool) + ";\n#setpatternmax:3;\n"
      "#setbase:1,1,1,30,0,0,0,0,0,0,0,0,0;\n"
      "#setbase:2,1,7,31,0,0,0,0,0,0,0,0,0;\n"
      "#setparam:1,0,1,1,10,0,0,0,0,0,0,0,0,0,30;\n"
      "#setparam:2,0,1,1,10,0,0,0,0,0,0,0,0,0,30;\n"
      "#settype:1,2,4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0;\n"
      "#settype:2,2,4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0;\n"
      "#setshape:1,1,0,1,0,-3,3,-3,3;\n"
      "#setshape:2,16,0,1,0,-3,3,-3,3;\n";
  std::string mo = "#setobjectmax:1500;\n#setpatternmax:8;\n"
                   "#setbase:1,-1,2,10,0,0,0,0,0,0,0,0,0;\n"
                   "#settype:1,4,2,1,1,2,0,2,0,1,0,0,0,0,0,0,0,0;\n"  // walls: block, absorb bullets and shots
                   "#setshape:1,1,15,1,0,-24,23,-24,23;\n";
  for (int type = 2; type < 8; ++type)
    mo += "#setbase:" + std::to_string(type) + ",-1,2,5,0,0,0,0,0,0,0,0,0;\n#setshape:" + std::to_string(type) +
          ",1,0,0,0,0,0,0,0;\n";
  t["Object/Obj_MO.txt"] = mo;
  t["Object/Obj_IT.txt"] =
      "#setobjectmax:" + count(config.itemPool) + ";\n#setpatternmax:11;\n"
      "#setbase:10,4,6,25,0,0,0,0,0,0,0,0,1;\n"
      "#settype:10,5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0;\n"
      "#setshape:10,1,0,1,0,-6,6,-6,6;\n"
      "#setetc:10,0,-1,-1,-1,0,1;\n";
  t["Object/Obj_EF.txt"] =
      "#setobjectmax:" + count(config.effectPool) + ";\n#setpatternmax:248;\n"
      "#setbase:1,-1,5,50,0,0,0,0,0,0,0,0,3;\n#setparam:1,12,1,1,0,0,0,0,0,0,0,0,0,0,0;\n#setshape:1,1,0,0;\n"
      "#setbase:2,-1,5,51,0,0,0,0,0,0,0,0,3;\n#setparam:2,8,1,1,0,0,0,0,0,0,0,0,0,0,0;\n#setshape:2,1,0,0;\n"
      // The fall test's streams.
      "#setbase:244,-1,5,52,0,0,0,0,0,0,0,0,3;\n#setparam:244,60,1,1;\n#setshape:244,1,0,0;\n"
      "#setbase:245,-1,6,52,0,0,0,0,0,0,0,0,3;\n#setparam:245,60,1,1;\n#setshape:245,1,0,0;\n"
      "#setbase:247,-1,1,52,0,0,0,0,0,0,0,0,3;\n#setparam:247,60,1,1;\n#setshape:247,1,0,0;\n";
  t["Object/Obj_EA.txt"] = "#setobjectmax:32;\n#setpatternmax:1;\n";
  return g;
}

// ---- The stage ----

// The scenes of the bench, counting the draw requests each frame queues.
struct RequestCount {
  std::size_t requests = 0;
};

class CountingStage : public StageScene, public RequestCount {
 public:
  using StageScene::StageScene;
  void drawDisplay() override {
    StageScene::drawDisplay();
    requests = world.drawQueue.size();  // the display is the last to queue before the flush
  }
};

class CountingBoss : public BossStageScene, public RequestCount {
 public:
  using BossStageScene::BossStageScene;
  void drawBosses() override {
    BossStageScene::drawBosses();
    requests = world.drawQueue.size();  // the bosses are the last to queue before the flush
  }
};

class CountingFall : public FallTestScene, public RequestCount {
 public:
  using FallTestScene::FallTestScene;
  void drawBosses() override {
    FallTestScene::drawBosses();
    requests = world.drawQueue.size();
  }
};

class BusyStage {
 public:
  explicit BusyStage(const StageConfig& config) {
    dir_ = fs::temp_directory_path() /
           ("pendulum-bench-object-" + std::to_string(::getpid()) + "-" + std::to_string(config.enemies) + "-" +
            std::to_string(static_cast<int>(config.kind)));
    const GameFiles files = makeGameFiles(config);
    for (const auto& [path, text] : files.texts) write(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    for (const auto& [path, bytes] : files.binaries) write(path, bytes);
    folder_ = std::make_unique<GameFolder>(dir_);
    setGameFolder(folder_.get());
    setDialogSink(&dialogs_);

    // The application as the game starts it, with the bench's stage class for the stage numbers.
    app_ = std::make_unique<GameApp>(clock_, presenter_, &devices_);
    if (app_->initialize() != 0) return;
    SceneManager& scenes = app_->scenes();
    scenes.catalogue().registerFactory(SceneClass::Stage, [](const CatalogueEntry& e, GameContext& game) {
      return std::make_unique<CountingStage>(game, e.files.at(0));
    });
    scenes.catalogue().registerFactory(SceneClass::BossStage, [](const CatalogueEntry& e, GameContext& game) {
      return std::make_unique<CountingBoss>(game, e.files.at(0));
    });
    scenes.catalogue().registerFactory(SceneClass::FallTest, [](const CatalogueEntry& e, GameContext& game) {
      return std::make_unique<CountingFall>(game, e.files.at(0));
    });
    scenes.pushNext(app_->startScene());
    scenes.createNext();
    // The loading screen, then the stage's opening up to the tick the player takes control.
    for (int i = 0; i < 1000 && (stage() == nullptr || !stage()->controlEnabled); ++i) {
      update();
      draw();
    }
    if (stage() == nullptr) return;
    const std::int32_t cy = stage()->world.camera.centerY >> 8;
    for (std::int32_t k = 0; k < config.enemies; ++k)
      manager(EC).CreateObject(1, 170 + config.spacingX * (k % config.columns),
                               cy - 300 + config.spacingY * (k / config.columns), 0, 0);
    for (std::int32_t k = 0; k < config.items; ++k)
      manager(IT).CreateObject(10, 170 + config.itemSpacingX * (k % config.itemColumns),
                               cy + 60 + 12 * (k / config.itemColumns), 0, 0);
    // The boss stage's bosses in front of the player, above the enemies.
    if (auto* boss = dynamic_cast<BossStageScene*>(stage()); boss != nullptr && config.kind == SceneKind::Boss)
      for (std::int32_t k = 0; k < boss->boss.count; ++k)
        if (CGameObject* o = manager(EC).object(boss->boss.records[static_cast<std::size_t>(k)].index)) {
          o->previousX = o->currentX = (170 + 120 * k) * 256;
          o->previousY = o->currentY = (cy - 330) * 256;
        }
  }

  ~BusyStage() {
    app_.reset();
    setGameFolder(nullptr);
    setDialogSink(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The running stage (of any kind), or null.
  StageScene* stage() { return app_ ? dynamic_cast<StageScene*>(app_->scenes().current()) : nullptr; }

  // One update of the scenes, as the game thread runs it.
  void update() {
    app_->scenes().removeFinished();
    app_->scenes().update();
  }

  // One frame: clear the back buffer, draw the scenes; returns the number of draw requests flushed.
  std::size_t draw() {
    app_->backBuffer().clear();
    app_->scenes().draw();
    auto* counted = dynamic_cast<RequestCount*>(stage());
    return counted != nullptr ? counted->requests : 0;
  }

  CObjectManager& manager(ObjectCategory c) { return stage()->world.objectManager(c); }
  std::int32_t live(ObjectCategory c) {
    std::int32_t n = 0;
    for (const CGameObject& o : manager(c)) n += o.inUse && o.alive;
    return n;
  }
  // Live objects near the camera: the ones that move and are drawn.
  std::int32_t nearby(ObjectCategory c) {
    std::int32_t n = 0;
    for (const CGameObject& o : manager(c)) n += o.inUse && o.alive && o.nearby;
    return n;
  }
  std::int32_t liveType(ObjectCategory c, std::int32_t type) {
    std::int32_t n = 0;
    for (const CGameObject& o : manager(c)) n += o.inUse && o.alive && o.typeNumber() == type;
    return n;
  }
  // Hits the enemies have taken (their hit blocks count them in R9).
  std::int64_t enemyHits() {
    std::int64_t n = 0;
    for (const CGameObject& o : manager(EC))
      if (o.inUse && o.alive) n += o.registers[9];
    return n;
  }
  std::vector<Dialog> dialogs() const { return dialogs_.dialogs(); }

 private:
  void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const fs::path p = dir_ / path;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
  std::unique_ptr<GameFolder> folder_;
  RecordingDialogSink dialogs_{true};
  VirtualClock clock_;
  HeadlessPresenter presenter_;
  device::HeadlessInputDevices devices_;
  std::unique_ptr<GameApp> app_;
};

// A stage, built once and run to its steady state (full bullet and shot pools) before anything is
// measured; null, with the reason, when the world did not come out as intended. One stage exists
// at a time (the input manager starts once per process), and it goes before the program ends.
struct StageSlot {
  std::unique_ptr<BusyStage> stage;
  std::string why;
  const StageConfig* config = nullptr;
};
StageSlot g_slot;

BusyStage* builtStage(StageSlot& slot, const StageConfig& config,
                      const std::function<std::string(BusyStage&)>& check, std::string& error) {
  if (slot.config != &config) {
    slot.stage.reset();
    slot.config = &config;
    slot.why.clear();
    slot.stage = std::make_unique<BusyStage>(config);
    BusyStage* stage = slot.stage.get();
    if (!stage->dialogs().empty()) {
      slot.why = "the game folder raised a dialog: " + stage->dialogs().front().text;
    } else if (stage->stage() == nullptr || !stage->stage()->controlEnabled) {
      slot.why = "the stage did not start";
    } else if (stage->live(SC) != 1) {
      slot.why = "no player";
    } else {
      for (int i = 0; i < 600; ++i) {
        stage->update();
        stage->draw();
      }
      slot.why = check(*stage);
    }
  }
  error = slot.why;
  return slot.why.empty() ? slot.stage.get() : nullptr;
}

std::string census(BusyStage& stage) {
  return "EC " + std::to_string(stage.live(EC)) + " (" + std::to_string(stage.nearby(EC)) + " near), EB " +
         std::to_string(stage.live(EB)) + " (" + std::to_string(stage.nearby(EB)) + " near), SB " +
         std::to_string(stage.live(SB)) + ", MO " + std::to_string(stage.live(MO)) + ", IT " +
         std::to_string(stage.live(IT)) + ", SC " + std::to_string(stage.live(SC)) + ", EF " +
         std::to_string(stage.live(EF));
}

std::int32_t liveObjects(BusyStage& stage) {
  std::int32_t n = 0;
  for (ObjectCategory c : kDrawOrder) n += stage.live(c);
  return n;
}

BusyStage* busyStage(std::string& error) {
  return builtStage(
      g_slot, kBusy,
      [](BusyStage& stage) -> std::string {
        const std::int32_t ec = stage.live(EC), eb = stage.live(EB), sb = stage.live(SB), mo = stage.live(MO),
                           it = stage.live(IT), sc = stage.live(SC), ef = stage.live(EF);
        // Every enemy and nearly every bullet on screen: a bullet left behind off screen would stand
        // still and fill the pool without costing anything.
        const std::int32_t ecNear = stage.nearby(EC), ebNear = stage.nearby(EB);
        // The stage's opening adds an enemy of its own to the 300.
        if (ec != 301 || ecNear < 300 || mo != 1500 || sc != 1 || it != 50 || eb < 950 || ebNear < 950 || sb < 30 ||
            ef < 20)
          return "not the intended world after 600 ticks: " + census(stage);
        return "";
      },
      error);
}

// The crowded stage: the busy stage's kind of world with over 10,000 live objects.
BusyStage* crowdedStage(std::string& error) {
  return builtStage(
      g_slot, kCrowded,
      [](BusyStage& stage) -> std::string {
        if (liveObjects(stage) < kCrowdedLiveTarget || stage.nearby(EC) != kCrowded.enemies ||
            stage.live(IT) != kCrowded.items || stage.nearby(EB) < kCrowded.bulletPool * 95 / 100)
          return "not the intended world after 600 ticks: " + std::to_string(liveObjects(stage)) + " live, " +
                 census(stage);
        return "";
      },
      error);
}

// The boss stage: the busy stage's world with three bosses in front of the player.
BusyStage* bossStage(std::string& error) {
  return builtStage(
      g_slot, kBossStage,
      [](BusyStage& stage) -> std::string {
        auto* boss = dynamic_cast<BossStageScene*>(stage.stage());
        if (boss == nullptr || boss->cleared || boss->gameOver || boss->boss.count != kBosses ||
            stage.liveType(EC, 2) != kBosses || stage.live(EC) != 300 + kBosses || stage.nearby(EC) < 300 + kBosses ||
            stage.live(MO) != 1500 || stage.live(SC) != 1 || stage.live(IT) != 50 || stage.live(EB) < 950 ||
            stage.live(SB) < 30)
          return "not the intended boss stage after 600 ticks: " + census(stage);
        return "";
      },
      error);
}

std::int32_t streamObjects(BusyStage& stage) {
  return stage.liveType(EF, 244) + stage.liveType(EF, 245) + stage.liveType(EF, 247);
}

// The fall test at the fastest speed class, its streams at their fullest.
BusyStage* fallStage(std::string& error) {
  return builtStage(
      g_slot, kFallTest,
      [](BusyStage& stage) -> std::string {
        auto* fall = dynamic_cast<FallTestScene*>(stage.stage());
        if (fall == nullptr || fall->cleared || fall->gameOver || FallTestScene::speedClass(fall->lastShift) != 4 ||
            stage.live(SC) != 1 || stage.liveType(EC, 3) != 1 || streamObjects(stage) < 90 || stage.live(SB) < 30 ||
            stage.live(EB) < 3)
          return "not the intended fall test after 600 ticks: " + std::to_string(streamObjects(stage)) +
                 " stream objects, shift " + std::to_string(fall != nullptr ? fall->lastShift : 0) + ", " +
                 census(stage);
        return "";
      },
      error);
}

// Times update and draw of each tick separately; the counters are per tick.
void measureTicks(benchmark::State& state, BusyStage& stage) {
  double updateCpu = 0, drawCpu = 0, updateWall = 0, drawWall = 0;
  std::size_t requests = 0;
  const std::int64_t hitsBefore = stage.enemyHits();
  for (auto _ : state) {
    const double c0 = threadCpuSeconds(), w0 = wallSeconds();
    stage.update();
    const double c1 = threadCpuSeconds(), w1 = wallSeconds();
    requests += stage.draw();
    const double c2 = threadCpuSeconds(), w2 = wallSeconds();
    updateCpu += c1 - c0;
    drawCpu += c2 - c1;
    updateWall += w1 - w0;
    drawWall += w2 - w1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["update_us"] = updateCpu / n * 1e6;
  state.counters["draw_us"] = drawCpu / n * 1e6;
  state.counters["update_wall_us"] = updateWall / n * 1e6;
  state.counters["draw_wall_us"] = drawWall / n * 1e6;
  state.counters["draws/tick"] = static_cast<double>(requests) / n;
  state.counters["hits/tick"] = static_cast<double>(stage.enemyHits() - hitsBefore) / n;
  state.counters["EB"] = stage.live(EB);
  state.counters["SB"] = stage.live(SB);
  state.counters["EF"] = stage.live(EF);
}

void BM_BusyStageTick(benchmark::State& state) {
  std::string error;
  BusyStage* stage = busyStage(error);
  if (stage == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  measureTicks(state, *stage);
}
BENCHMARK(BM_BusyStageTick)->Unit(benchmark::kMicrosecond);

void BM_CrowdedStageTick(benchmark::State& state) {
  std::string error;
  BusyStage* stage = crowdedStage(error);
  if (stage == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  measureTicks(state, *stage);
  state.counters["live"] = liveObjects(*stage);
}
BENCHMARK(BM_CrowdedStageTick)->Unit(benchmark::kMicrosecond);

void BM_BossStageTick(benchmark::State& state) {
  std::string error;
  BusyStage* stage = bossStage(error);
  if (stage == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  measureTicks(state, *stage);
  state.counters["live"] = liveObjects(*stage);
}
BENCHMARK(BM_BossStageTick)->Unit(benchmark::kMicrosecond);

void BM_FallTestTick(benchmark::State& state) {
  std::string error;
  BusyStage* stage = fallStage(error);
  if (stage == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  measureTicks(state, *stage);
  state.counters["live"] = liveObjects(*stage);
  state.counters["streams"] = streamObjects(*stage);
}
BENCHMARK(BM_FallTestTick)->Unit(benchmark::kMicrosecond);

struct Times {
  double update = 0, draw = 0, updateWall = 0, drawWall = 0;
  double eb = 0, sb = 0, ef = 0, draws = 0, hits = 0, live = 0, streams = 0;
};

// Keeps, for each benchmark, the times of the repetition whose update was fastest: the least
// disturbed by other work.
class TickReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      auto c = [&](const char* name) {
        const auto it = r.counters.find(name);
        return it == r.counters.end() ? 0.0 : it->second.value;
      };
      const Times t{c("update_us"), c("draw_us"),     c("update_wall_us"), c("draw_wall_us"), c("EB"), c("SB"),
                    c("EF"),        c("draws/tick"), c("hits/tick"),      c("live"),         c("streams")};
      auto [it, fresh] = best.try_emplace(r.run_name.function_name, t);
      if (!fresh && t.update < it->second.update) it->second = t;
    }
  }
  const Times* find(const std::string& benchmark) const {
    const auto it = best.find(benchmark);
    return it == best.end() ? nullptr : &it->second;
  }
  std::map<std::string, Times> best;
};

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  if (!(in >> a >> b >> c)) return "unknown";
  return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
  // Three repetitions unless the command line asks for another number.
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=3";
  bool repsGiven = false;
  for (int i = 1; i < argc; ++i) repsGiven |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!repsGiven) args.insert(args.begin() + 1, reps.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  const std::string loadBefore = loadAverage();
  TickReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  g_slot.stage.reset();

  std::printf("\nload average before / after: %s / %s\n", loadBefore.c_str(), loadAverage().c_str());
  const Times* busy = reporter.find("BM_BusyStageTick");
  const Times* crowded = reporter.find("BM_CrowdedStageTick");
  const Times* boss = reporter.find("BM_BossStageTick");
  const Times* fall = reporter.find("BM_FallTestTick");
  if (!busy && !crowded && !boss && !fall) {
    std::printf("no measurement\n");
    return 1;
  }
  bool under = true;
  if (busy) {
    const Times& t = *busy;
    const double tick = t.update + t.draw;
    under = t.update < kUpdateTargetUs;
    std::printf("busy stage tick: 1500 MO, 300 EC, %.0f EB, %.0f SB, 1 SC, 50 IT, %.0f EF live; %.0f draw requests, "
                "%.1f shot hits a tick\n",
                t.eb, t.sb, t.ef, t.draws, t.hits);
    std::printf("  update with contact pass: %7.1f us processor time (wall %7.1f us) = %5.2f%% of the 16 ms tick, "
                "%5.1f x real time: %s 0.8 ms\n",
                t.update, t.updateWall, 100.0 * t.update / kTickUs, kTickUs / t.update, under ? "under" : "NOT under");
    std::printf("  draw and flush:           %7.1f us processor time (wall %7.1f us) = %5.2f%% of the 16 ms tick\n",
                t.draw, t.drawWall, 100.0 * t.draw / kTickUs);
    std::printf("  whole tick:               %7.1f us processor time = %5.2f%% of the 16 ms tick, %5.1f x real time: "
                "%s 20 x\n",
                tick, 100.0 * tick / kTickUs, kTickUs / tick, kTickUs / tick >= 20.0 ? "at least" : "NOT yet");
    std::printf("(the repetition with the fastest update)\n");
  }
  if (crowded) {
    const Times& t = *crowded;
    const double tick = t.update + t.draw;
    std::printf("crowded stage tick: %.0f live objects (1500 MO, %d EC, %.0f EB, %.0f SB, 1 SC, %d IT, %.0f EF); "
                "%.0f draw requests, %.1f shot hits a tick\n",
                t.live, kCrowded.enemies, t.eb, t.sb, kCrowded.items, t.ef, t.draws, t.hits);
    std::printf("  update with contact pass: %7.1f us processor time (wall %7.1f us) = %5.2f%% of the 16 ms tick\n",
                t.update, t.updateWall, 100.0 * t.update / kTickUs);
    std::printf("  draw and flush:           %7.1f us processor time (wall %7.1f us) = %5.2f%% of the 16 ms tick\n",
                t.draw, t.drawWall, 100.0 * t.draw / kTickUs);
    std::printf("  whole tick:               %7.1f us processor time = %5.2f%% of the 16 ms tick, %5.1f x real time: "
                "%s 4 x\n",
                tick, 100.0 * tick / kTickUs, kTickUs / tick, kTickUs / tick >= 4.0 ? "at least" : "NOT yet");
    std::printf("(the repetition with the fastest update)\n");
  }
  // The boss stage and the fall test: the whole tick against 20 x real time.
  auto wholeTick = [](const char* what, const Times& t) {
    const double tick = t.update + t.draw;
    std::printf("%s\n", what);
    std::printf("  update with contact pass: %7.1f us processor time (wall %7.1f us) = %5.2f%% of the 16 ms tick\n",
                t.update, t.updateWall, 100.0 * t.update / kTickUs);
    std::printf("  draw and flush:           %7.1f us processor time (wall %7.1f us) = %5.2f%% of the 16 ms tick\n",
                t.draw, t.drawWall, 100.0 * t.draw / kTickUs);
    std::printf("  whole tick:               %7.1f us processor time = %5.2f%% of the 16 ms tick, %5.1f x real time: "
                "%s 20 x\n",
                tick, 100.0 * tick / kTickUs, kTickUs / tick, kTickUs / tick >= 20.0 ? "at least" : "NOT yet");
    std::printf("(the repetition with the fastest update)\n");
  };
  if (boss) {
    char what[256];
    std::snprintf(what, sizeof what,
                  "boss stage tick: %.0f live objects (1500 MO, %d EC with %d bosses, %.0f EB, %.0f SB, 1 SC, 50 IT, "
                  "%.0f EF); %.0f draw requests, %.1f shot hits a tick",
                  boss->live, 300 + kBosses, kBosses, boss->eb, boss->sb, boss->ef, boss->draws, boss->hits);
    wholeTick(what, *boss);
  }
  if (fall) {
    char what[256];
    std::snprintf(what, sizeof what,
                  "fall test tick: %.0f live objects (%.0f stream effects of %.0f EF, %.0f EB, %.0f SB, 1 SC, 1 boss); "
                  "%.0f draw requests",
                  fall->live, fall->streams, fall->ef, fall->eb, fall->sb, fall->draws);
    wholeTick(what, *fall);
  }
  return under ? 0 : 1;
}
