// Motion-script cells executed per second on a stage-like mix: 300 enemies that aim at the player
// and fire, each with an orbiting option, up to 1,000 bullets of which some home in on the player,
// recycled through the pools every tick. A second pair of benchmarks runs the homing missile once
// as a script and once written directly in C++, so the interpreter's cost shows as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "world/motion_table.h"
#include "world/motion_vm.h"
#include "world/random.h"
#include "world/geometry.h"
#include "world/object_manager.h"
#include "world/world.h"
#include "world/player_status.h"

namespace pendulum {
namespace {

constexpr std::string_view kEnemy =
    "#setcellmaxauto:;\n"
    "#jumptoflag:0;\n"
    "#flagconstructor:;\n"
    "#setregisterrnd:0,0,30;\n"
    "#generateef:24,0,1,0,0;\n"
    "#stop:;\n"
    "#flag:0;\n"
    "#addregister:0,1;\n"
    "#getcharadistance:2;\n"
    "#getselfangle:3;\n"
    "#aimchara:;\n"
    "#skipcheckregup:2,150,2;\n"
    "#setregister:4,-64;\n"
    "#skip:1;\n"
    "#setregister:4,96;\n"
    "#setvelocityur:4,3;\n"
    "#jumpcheckreglow:0,30,1;\n"
    "#setregister:0,0;\n"
    "#generateeb:16,0,1,384,0;\n"
    "#generateeb:16,32,2,256,32;\n"
    "#flag:1;\n"
    "#stop:;\n"
    "#jumptoflag:0;\n";

constexpr std::string_view kBullet =
    "#setcellmaxauto:;\n"
    "#flag:0;\n"
    "#addregister:0,1;\n"
    "#getselfvelocity:1,2;\n"
    "#jumpcheckregup:0,90,1;\n"
    "#stop:;\n"
    "#jumptoflag:0;\n"
    "#flag:1;\n"
    "#killself:;\n"
    "#stop:;\n";

// Turns towards the player by 4 units a tick, keeping its speed, for 120 ticks.
constexpr std::string_view kHoming =
    "#setcellmaxauto:;\n"
    "#flag:0;\n"
    "#getcharadirection:1;\n"
    "#getselfangle:2;\n"
    "#subregtoreg:1,2;\n"
    "#skipcheckregup:1,-257,1;\n"
    "#addregister:1,512;\n"
    "#skipcheckreglow:1,257,1;\n"
    "#addregister:1,-512;\n"
    "#skipcheckreglow:1,0,2;\n"
    "#turn:4;\n"
    "#skip:1;\n"
    "#turn:-4;\n"
    "#alignvelocangle:;\n"
    "#addregister:0,1;\n"
    "#jumpcheckregup:0,120,1;\n"
    "#stop:;\n"
    "#jumptoflag:0;\n"
    "#flag:1;\n"
    "#killself:;\n"
    "#stop:;\n";

constexpr std::string_view kOption =
    "#setcellmaxauto:;\n"
    "#setregister:1,24;\n"
    "#flag:0;\n"
    "#addregister:0,8;\n"
    "#keepmotpositionur:1,0;\n"
    "#getmotherdistance:2;\n"
    "#stop:;\n"
    "#jumptoflag:0;\n";

Motion compiled(std::string_view text) {
  Motion m;
  compileMotionText(m, "bench", std::u16string(text.begin(), text.end()));
  return m;
}

// A world with the player at the bottom and the motion table of the mix installed.
class BenchWorld {
 public:
  enum : std::int16_t { kEnemyMotion, kBulletMotion, kHomingMotion, kOptionMotion };

  BenchWorld() {
    context_.motions.assign({compiled(kEnemy), compiled(kBullet), compiled(kHoming), compiled(kOption)});
    world_.camera.centerX = 320 * 256;
    world_.camera.centerY = 240 * 256;
    setUp(ObjectCategory::SC, 1);
    setUp(ObjectCategory::EC, 300);
    setUp(ObjectCategory::EB, 1000);
    setUp(ObjectCategory::EF, 300);
    manager(ObjectCategory::EC).type(1)->motionNumber = kEnemyMotion;
    manager(ObjectCategory::EB).type(1)->motionNumber = kBulletMotion;
    manager(ObjectCategory::EB).type(2)->motionNumber = kHomingMotion;
    manager(ObjectCategory::EF).type(1)->motionNumber = kOptionMotion;
    const std::int32_t p = manager(ObjectCategory::SC).CreateObject(1, 320, 440, 384, 0);
    context_.player.playerObject = manager(ObjectCategory::SC).object(p);
  }

  CObjectManager& manager(ObjectCategory c) { return world_.objectManager(c); }
  const CGameObject& player() const { return *context_.player.playerObject; }

  void spawnEnemies() {
    for (int i = 0; i < 300; ++i) manager(ObjectCategory::EC).CreateObject(1, 40 + (i % 20) * 28, 20 + (i / 20) * 20, 128, 0);
  }

  // Every live object's script once, then the end of the tick and the recycling of the dead.
  void tick() {
    for (CObjectManager& m : world_.objectManagers)
      for (CGameObject& o : m)
        if (o.inUse && o.alive) Run(o);
    for (CObjectManager& m : world_.objectManagers) m.EndTicks();
    for (CObjectManager& m : world_.objectManagers) m.KillDefeated();
    for (CObjectManager& m : world_.objectManagers) m.Reap();
  }

 private:
  void setUp(ObjectCategory c, std::int32_t count) {
    CObjectManager& m = manager(c);
    m.categoryWord = stageCategoryWord(c);
    m.InitializeList(count);
    m.setPatternMax(4);
    for (std::int32_t t = 0; t < 4; ++t) m.type(t)->activityClass = 3;
  }

  WorldContext context_;
  World world_{context_};
};

void BM_MotionMix(benchmark::State& state) {
  BenchWorld world;
  world.spawnEnemies();
  for (int i = 0; i < 200; ++i) world.tick();  // fill the bullet pool to its steady state
  const std::uint64_t before = motionCellsExecuted();
  std::int64_t ticks = 0;
  for (auto _ : state) {
    world.tick();
    ++ticks;
  }
  const double cells = static_cast<double>(motionCellsExecuted() - before);
  state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsRate);
  state.counters["cells/tick"] = cells / static_cast<double>(ticks);
}
BENCHMARK(BM_MotionMix)->Unit(benchmark::kMicrosecond);

// 1,000 homing missiles spread around the player, each turned once per iteration.
std::vector<CGameObject*> missiles(BenchWorld& world) {
  std::vector<CGameObject*> out;
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t index =
        world.manager(ObjectCategory::EB).CreateObject(2, 20 + (i % 40) * 15, 20 + (i / 40) * 15, i * 7, 0);
    CGameObject* o = world.manager(ObjectCategory::EB).object(index);
    o->velocityX = 300;
    out.push_back(o);
  }
  return out;
}

void BM_HomingScripted(benchmark::State& state) {
  BenchWorld world;
  const auto objects = missiles(world);
  for (auto _ : state) {
    for (CGameObject* o : objects) {
      o->registers[0] = 0;  // never expire
      Run(*o);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_HomingScripted)->Unit(benchmark::kMicrosecond);

// The same behaviour as the homing script, written in C++ on the same fields and helpers.
void homeNatively(const CGameObject& p, CGameObject& o) {
  std::int32_t diff = (geometry::direction(p.previousX - o.previousX, p.previousY - o.previousY) & 511) - (o.angle & 511);
  if (diff <= -257) diff += 512;
  if (diff >= 257) diff -= 512;
  o.angle = static_cast<std::int16_t>((o.angle + (diff < 0 ? -4 : 4)) & 511);
  const std::int32_t sum = o.velocityX * o.velocityX + o.velocityY * o.velocityY;
  const auto speed = static_cast<std::int16_t>(static_cast<std::int32_t>(std::sqrt(static_cast<double>(sum))));
  const geometry::Vector v = geometry::polar(speed, o.angle & 511);
  o.velocityX = static_cast<std::int16_t>(v.x);
  o.velocityY = static_cast<std::int16_t>(v.y);
}

void BM_HomingNative(benchmark::State& state) {
  BenchWorld world;
  const auto objects = missiles(world);
  for (auto _ : state) {
    for (CGameObject* o : objects) homeNatively(world.player(), *o);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_HomingNative)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pendulum

BENCHMARK_MAIN();
