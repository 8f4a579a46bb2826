// The command-file reader in each dialect that fills a table, on arbitrary bytes read through the
// game folder: the first byte chooses the dialect, the rest is the file. The image and sound
// definitions are then used by a list read from the same file, the sprite file is drawn from and
// the motion definitions name the input itself as a script, so that the readers' results reach
// their users.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../stage/fuzz_folder.h"
#include "resource/draw_queue.h"
#include "world/object_files.h"
#include "world/world.h"
#include "world/world_context.h"

namespace {

using namespace pendulum;

enum Dialect : std::uint8_t {
  kImages,
  kSounds,
  kSpriteDefinitions,
  kSpriteFile,
  kMotionDefinitions,
  kSubWeapons,
  kObjectSetting,
  kObjectFile,
  kDialects
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzFolder folder;
  if (size == 0) return 0;
  const auto dialect = static_cast<Dialect>(data[0] % kDialects);
  folder.write("f.txt", data + 1, size - 1);
  WorldContext context;
  switch (dialect) {
    case kImages:
      context.images.loadDefinitions("f.txt");
      context.images.loadListNow("f.txt");
      break;
    case kSounds:
      context.sounds.loadDefinitions("f.txt");
      context.sounds.loadListNow("f.txt");
      break;
    case kSpriteDefinitions:
      context.sprites.loadSpriteDefinitions("f.txt");
      break;
    case kSpriteFile: {
      SpriteDefinition s;
      context.sprites.loadSpriteFile(s, "f.txt");
      break;
    }
    case kMotionDefinitions: {
      // A definition file naming the input as its script, as many times as the input says.
      static const char kDefine[] = "#setmotionmax:4;\r\n#setmotion:f.txt;\r\n#setmotion:f.txt;\r\n";
      folder.write("d.txt", reinterpret_cast<const std::uint8_t*>(kDefine), std::strlen(kDefine));
      context.motions.loadMotionDefinitions("d.txt");
      context.motions.loadMotionDefinitions("f.txt");
      break;
    }
    case kSubWeapons:
      context.subWeapons.loadFile("f.txt");
      break;
    case kObjectSetting:
    case kObjectFile: {
      // An object file is reached through a setting file naming it for every category.
      static const char kSetting[] =
          "#setobjm_sc:f.txt;\r\n#setobjm_sb:f.txt;\r\n#setobjm_ec:f.txt;\r\n#setobjm_eb:f.txt;\r\n"
          "#setobjm_mo:f.txt;\r\n#setobjm_it:f.txt;\r\n#setobjm_ef:f.txt;\r\n#setobjm_ea:f.txt;\r\n";
      folder.write("s.txt", reinterpret_cast<const std::uint8_t*>(kSetting), std::strlen(kSetting));
      World world(context);
      readObjectSettingFile(world, dialect == kObjectFile ? "s.txt" : "f.txt");
      for (CObjectManager& m : world.objectManagers)
        for (std::int32_t t = 0; t < 4; ++t) m.CreateObject(t, 300, 300, 0, 0);
      break;
    }
    default:
      break;
  }
  return 0;
}
