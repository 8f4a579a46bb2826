// Compiles the input as a motion script (CP932 text), then runs the compiled motion for a few
// ticks on an object that has a mother and a player, so that arbitrary cells and operands reach
// the interpreter too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dialog.h"
#include "platform/text.h"
#include "world/motion_table.h"
#include "world/motion_vm.h"
#include "world/object_manager.h"
#include "world/world.h"

namespace {

class QuietDialogs : public pendulum::DialogSink {
 public:
  void show(const pendulum::Dialog&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pendulum;
  static QuietDialogs quiet;
  setDialogSink(&quiet);

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Motion motion;
  compileMotionText(motion, "Motion\\fuzz.txt", text::cp932ToUtf16(bytes));

  WorldContext context;
  context.motions.assign({motion});
  {
    World world(context);
    for (int c = 0; c < kObjectCategoryCount; ++c) {
      CObjectManager& m = world.objectManagers[static_cast<std::size_t>(c)];
      m.categoryWord = stageCategoryWord(static_cast<ObjectCategory>(c));
      m.InitializeList(8);
      m.setPatternMax(2);
      for (std::int32_t t = 0; t < 2; ++t) {
        m.type(t)->motionNumber = static_cast<std::int16_t>(t - 1);  // type 1 runs the script
        m.type(t)->activityClass = 3;
      }
    }
    CObjectManager& sc = world.objectManager(ObjectCategory::SC);
    CObjectManager& ec = world.objectManager(ObjectCategory::EC);
    context.player.playerObject = sc.object(sc.CreateObject(0, 300, 400, 384, 0));
    CGameObject* mother = ec.object(ec.CreateObject(0, 320, 200, 128, 0));
    if (mother != nullptr) {
      const std::int32_t index = ec.CreateChild(mother, 1, 330, 210, 0, 0);
      if (CGameObject* o = ec.object(index)) {
        for (int tick = 0; tick < 3 && o->alive; ++tick) {
          Run(*o);
          RunBlock(*o, kLabelHit, 10, 20, 30);
          RunBlock(*o, kLabelNoDamage, 0, 0, 0);
          for (CObjectManager& m : world.objectManagers) m.EndTicks();
        }
        ec.Kill(index);
      }
    }
  }
  setDialogSink(nullptr);
  return 0;
}
