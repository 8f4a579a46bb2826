// The boss stages' and the fall test's setting files on arbitrary bytes: read by the readers the
// scenes use, then run for a few ticks by a boss stage (scene 1201) and by the fall test (scene 1),
// built by the scene manager as the game builds them, with small object files beside the input
// (the seeds name "ec.txt", "sc.txt" and "ef.txt"). Boss creation, the clear test, the boss
// chain, the shift, the streams and the boss bars all see the values the input gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_folder.h"
#include "scene/game_context.h"
#include "scene/loading_scene.h"
#include "stage/boss_setting.h"
#include "stage/boss_stage_scene.h"
#include "stage/fall_test_scene.h"

namespace {

using namespace pendulum;

constexpr int kTicks = 40;

struct Game {
  fuzzing::FuzzFolder folder;
  GameContext context;

  Game() {
    auto text = [&](const char* name, const char* body) {
      folder.write(name, reinterpret_cast<const std::uint8_t*>(body), std::strlen(body));
    };
    text("ec.txt",
         "#setobjectmax:16;\n#setpatternmax:64;\n#setparam:1,0,1000,1000;\n#setparam:2,0,0,0;\n"
         "#setparam:3,0,2147483647,2147483647;\n#setparam:4,0,FFFFFFFFh,5;\n");
    text("sc.txt", "#setobjectmax:4;\n#setpatternmax:4;\n");
    text("ef.txt", "#setobjectmax:64;\n#setpatternmax:256;\n#setparam:244,5,1,1;\n#setparam:245,5,1,1;\n");
    SceneCatalogue& catalogue = context.scenes.catalogue();
    catalogue.registerFactory(SceneClass::Loading,
                              [](const CatalogueEntry&, GameContext& g) { return std::make_unique<LoadingScene>(g); });
    catalogue.registerFactory(SceneClass::BossStage, [](const CatalogueEntry&, GameContext& g) {
      return std::make_unique<BossStageScene>(g, "setting.txt");
    });
    catalogue.registerFactory(SceneClass::FallTest, [](const CatalogueEntry&, GameContext& g) {
      return std::make_unique<FallTestScene>(g, "setting.txt");
    });
  }

  void run(std::int32_t number) {
    SceneManager& scenes = context.scenes;
    scenes.reset();
    scenes.pushNext(number);
    scenes.createNext();
    for (int i = 0; i < kTicks && scenes.current() != nullptr; ++i) {
      scenes.removeFinished();
      scenes.draw();
      scenes.update();
    }
    scenes.reset();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Game game;
  game.folder.write("setting.txt", data, size);

  StageSetting setting;
  BossSetting bosses;
  readBossStageSetting("setting.txt", setting, bosses);
  if (bosses.count < 0 || bosses.count > BossSetting::kMaxBosses) __builtin_trap();
  StageSetting fallSetting;
  BossSetting fallBosses;
  readFallTestSetting("setting.txt", fallSetting, fallBosses);
  if (fallBosses.count < 0 || fallBosses.count > BossSetting::kMaxBosses) __builtin_trap();

  game.run(1201);
  game.run(1);
  return 0;
}
