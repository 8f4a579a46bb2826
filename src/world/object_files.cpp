// Object files (pool size and object types of one category) and object setting files (which
// object file each category of a scene loads).
#include "world/object_files.h"

#include <array>

#include "world/object_manager.h"
#include "script/command_file_reader.h"
#include "util/arith.h"
#include "world/world.h"

namespace pendulum {

using arith::trunc16;
using script::ArgKind;
using script::CommandFileReader;
using script::CommandSpec;
using script::Statement;

namespace {

// The first two commands size the pool and the type table; the other five each fill one part of a
// type and carry the type number as their first value.
enum ObjectFileCode { kSetObjectMax, kSetPatternMax, kSetBase, kSetParam, kSetType, kSetShape, kSetEtc };

constexpr std::array<CommandSpec, 7> kObjectFileCommands{{
    {"setobjectmax", kSetObjectMax, ArgKind::Integers},
    {"setpatternmax", kSetPatternMax, ArgKind::Integers},
    {"setbase", kSetBase, ArgKind::Integers},
    {"setparam", kSetParam, ArgKind::Integers},
    {"settype", kSetType, ArgKind::Integers},
    {"setshape", kSetShape, ArgKind::Integers},
    {"setetc", kSetEtc, ArgKind::Integers},
}};

// The setting commands carry the category they name as their code.
constexpr std::array<CommandSpec, 8> kSettingCommands{{
    {"setobjm_sc", categoryIndex(ObjectCategory::SC), ArgKind::String},
    {"setobjm_sb", categoryIndex(ObjectCategory::SB), ArgKind::String},
    {"setobjm_ec", categoryIndex(ObjectCategory::EC), ArgKind::String},
    {"setobjm_eb", categoryIndex(ObjectCategory::EB), ArgKind::String},
    {"setobjm_mo", categoryIndex(ObjectCategory::MO), ArgKind::String},
    {"setobjm_it", categoryIndex(ObjectCategory::IT), ArgKind::String},
    {"setobjm_ef", categoryIndex(ObjectCategory::EF), ArgKind::String},
    {"setobjm_ea", categoryIndex(ObjectCategory::EA), ArgKind::String},
}};

// The loader below walks this array to give each manager its category word and its file, so every
// category has to appear here exactly once; one left out would get neither.
constexpr std::array<ObjectCategory, kObjectCategoryCount> kEventLoadOrder{
    ObjectCategory::EC, ObjectCategory::EB, ObjectCategory::SC, ObjectCategory::SB,
    ObjectCategory::MO, ObjectCategory::EF, ObjectCategory::EA, ObjectCategory::IT};

// Stores one type definition statement; `t` is the statement's first value.
void applyTypeStatement(ObjectType& t, const Statement& st) {
  const auto& v = st.ints;  // v[0] is the type number
  // Each statement stores just its own group of fields, so the statements of one type can come in
  // any order, and a type that lacks one keeps the ObjectType defaults for that group.
  switch (st.code) {
    case kSetBase:
      t.motionNumber = trunc16(v[1]);
      t.spriteNumber = trunc16(v[2]);
      t.drawKey = trunc16(v[3]);
      // R0-R7 take v[4] to v[11], which is why the activity class follows at v[12].
      for (std::size_t i = 0; i < t.initialRegisters.size(); ++i) t.initialRegisters[i] = v[4 + i];
      t.activityClass = trunc16(v[12]);
      break;
    case kSetParam:
      t.lifetime = trunc16(v[1]);
      t.maxLife = v[2];
      t.life = v[3];
      t.attack = trunc16(v[4]);
      t.defense = trunc16(v[5]);
      t.shock = trunc16(v[6]);
      t.endurance = trunc16(v[7]);
      t.recovery = trunc16(v[8]);
      t.impact = trunc16(v[9]);
      t.weight = trunc16(v[10]);
      t.sputter = trunc16(v[11]);
      t.gravity = trunc16(v[12]);
      t.friction = trunc16(v[13]);
      t.defeat = trunc16(v[14]);
      break;
    case kSetType:
      t.hitClass = trunc16(v[1]);
      for (std::size_t i = 0; i < t.reactionTable.size(); ++i) t.reactionTable[i] = trunc16(v[2 + i]);
      break;
    case kSetShape:
      t.imageDirections = trunc16(v[1]);
      t.solidSides = trunc16(v[2]);
      t.shapeKind = trunc16(v[3]);
      t.attractionRadius = trunc16(v[4]);
      // Only kind 1 reads a box, given as left, right, top, bottom: -8, 8, -16, 16 becomes the
      // corners (-8,-16), (8,-16), (8,16), (-8,16). For another kind the corners stay as they
      // were.
      if (t.shapeKind == 1) {
        const std::int16_t left = trunc16(v[5]), right = trunc16(v[6]), top = trunc16(v[7]), bottom = trunc16(v[8]);
        t.cornerX[0] = left, t.cornerY[0] = top;
        t.cornerX[1] = right, t.cornerY[1] = top;
        t.cornerX[2] = right, t.cornerY[2] = bottom;
        t.cornerX[3] = left, t.cornerY[3] = bottom;
      }
      break;
    case kSetEtc:
      t.score = trunc16(v[1]);
      t.dropType = trunc16(v[2]);
      t.defeatEffectType = trunc16(v[3]);
      t.vanishEffectType = trunc16(v[4]);
      t.attracts = v[5] != 0 ? 1 : 0;
      t.attractable = v[6] != 0 ? 1 : 0;
      break;
    default:
      break;
  }
}

}  // namespace

std::span<const CommandSpec> objectFileKeywords() { return kObjectFileCommands; }
std::span<const CommandSpec> objectSettingKeywords() { return kSettingCommands; }

// Statements take effect in file order, and that order matters: `setobjectmax` discards the type
// table along with the pool, and a type statement is dropped while no table exists. A file
// therefore needs `setobjectmax`, then `setpatternmax`, then its types.
void CObjectManager::readObjectFile(std::string_view path) {
  CommandFileReader reader(kObjectFileCommands, script::ReaderVariant::objectFile());
  reader.open(path);
  reader.forEachCommand([&](const Statement& st) {
    switch (st.code) {
      case kSetObjectMax:
        // The count is cut to 16 bits first, so 40000 arrives as -25536 and is refused as
        // negative, leaving an empty pool.
        InitializeList(trunc16(st.ints[0]));
        break;
      case kSetPatternMax:
        setPatternMax(st.ints[0]);
        break;
      default:
        // A type number outside the table names no type: the statement stores nothing.
        if (ObjectType* t = type(st.ints[0])) applyTypeStatement(*t, st);
        break;
    }
  });
}

// Works in two passes: all file names are gathered before any object file is read, so the order of
// the commands in the setting file has no effect on the load order.
void readObjectSettingFile(World& world, std::string_view path) {
  CommandFileReader reader(kSettingCommands);
  reader.open(path);
  reader.forEachCommand([&](const Statement& st) {
    // The code doubles as the index of the name. If a category is named twice the later name wins;
    // a category not named keeps the name the world already had.
    world.objectFileNames[static_cast<std::size_t>(st.code)] = st.text;
  });
  for (ObjectCategory c : kEventLoadOrder) {
    CObjectManager& m = world.objectManager(c);
    m.categoryWord = eventCategoryWord(c);
    m.readObjectFile(world.objectFileNames[static_cast<std::size_t>(categoryIndex(c))]);
  }
  world.camera.configure(640, 480, 640, 480, 640, 480);
}

}  // namespace pendulum
