/*
 * Turns a boss-stage or fall-test setting file into plain values in a StageSetting and a
 * BossSetting. Both public readers go through one shared routine and differ only in the keyword
 * table they hand it, which decides the commands that reach the switch. Nothing is loaded or
 * created here; the scenes act on the stored values afterwards. Neither structure is reset first,
 * so a setting without a command in the file keeps what the caller put there.
 */
#include "stage/boss_setting.h"

#include <span>

#include "script/command_file_reader.h"
#include "util/arith.h"

namespace pendulum {

using script::ArgKind;
using script::CommandSpec;
using script::Statement;

namespace {

// kObjEa to kObjSc must stay consecutive and in the order of kObjectFileCommandCategories, because
// read() subtracts kObjEa to index that table.
enum Code {
  kMapData, kImageLoad, kSoundLoad, kMapChipSprite, kBgImage, kBgMusic, kStageTitle, kStartPoint, kEventBefore,
  kEventAfter, kObjEa, kObjEb, kObjEc, kObjEf, kObjIt, kObjMo, kObjSb, kObjSc, kNextScene, kAddBoss, kTimeLimit,
};

constexpr CommandSpec kBossCommands[] = {
    {"setmapdata", kMapData, ArgKind::String},
    {"setimageload", kImageLoad, ArgKind::String},
    {"setsoundload", kSoundLoad, ArgKind::String},
    {"setmcspriteid", kMapChipSprite, ArgKind::Integers},
    {"setbgimageid", kBgImage, ArgKind::Integers},
    {"setbgmusicid", kBgMusic, ArgKind::Integers},
    {"setstagetitleid", kStageTitle, ArgKind::Integers},
    {"setstartpoint", kStartPoint, ArgKind::Integers},
    {"seteventbefore", kEventBefore, ArgKind::Integers},
    {"seteventafter", kEventAfter, ArgKind::Integers},
    {"setobjm_ea", kObjEa, ArgKind::String},
    {"setobjm_eb", kObjEb, ArgKind::String},
    {"setobjm_ec", kObjEc, ArgKind::String},
    {"setobjm_ef", kObjEf, ArgKind::String},
    {"setobjm_it", kObjIt, ArgKind::String},
    {"setobjm_mo", kObjMo, ArgKind::String},
    {"setobjm_sb", kObjSb, ArgKind::String},
    {"setobjm_sc", kObjSc, ArgKind::String},
    {"setnextscene", kNextScene, ArgKind::Integers},
    {"addboss", kAddBoss, ArgKind::Integers},
    {"settimelimit", kTimeLimit, ArgKind::Integers},
};

// Reuses the codes of the boss table but has no setmapdata, setstartpoint or event commands, so
// those fields keep the caller's values; the fall-test scene sets its start point itself.
constexpr CommandSpec kFallTestCommands[] = {
    {"setimageload", kImageLoad, ArgKind::String},
    {"setsoundload", kSoundLoad, ArgKind::String},
    {"setbgimageid", kBgImage, ArgKind::Integers},
    {"setbgmusicid", kBgMusic, ArgKind::Integers},
    {"addboss", kAddBoss, ArgKind::Integers},
    {"settimelimit", kTimeLimit, ArgKind::Integers},
    {"setobjm_ea", kObjEa, ArgKind::String},
    {"setobjm_eb", kObjEb, ArgKind::String},
    {"setobjm_ec", kObjEc, ArgKind::String},
    {"setobjm_ef", kObjEf, ArgKind::String},
    {"setobjm_it", kObjIt, ArgKind::String},
    {"setobjm_mo", kObjMo, ArgKind::String},
    {"setobjm_sb", kObjSb, ArgKind::String},
    {"setobjm_sc", kObjSc, ArgKind::String},
    {"setnextscene", kNextScene, ArgKind::Integers},
};

// Commands are applied in file order, so a repeated setting overwrites the earlier value, while
// addboss appends after the bosses already counted in b.
void read(std::string_view path, std::span<const CommandSpec> table, StageSetting& s, BossSetting& b) {
  script::CommandFileReader reader(table);
  reader.open(path);
  reader.forEachCommand([&](const Statement& st) {
    const std::int32_t v = st.ints[0];
    switch (st.code) {
      case kMapData: s.mapFile = st.text; break;
      case kImageLoad: s.imageListFile = st.text; break;
      case kSoundLoad: s.soundListFile = st.text; break;
      case kMapChipSprite: s.mapChipSprite = arith::trunc16(v); break;
      case kBgImage: s.backgroundImage = v; break;
      case kBgMusic: s.backgroundMusic = v; break;
      case kStageTitle: s.stageTitleType = v; break;
      case kStartPoint:
        s.startX = v;
        s.startY = st.ints[1];
        break;
      case kEventBefore: s.eventBefore = v; break;
      case kEventAfter: s.eventAfter = v; break;
      case kNextScene: s.nextScene = v; break;
      case kAddBoss: {
        // A fourth boss and any after it are ignored.
        if (b.count >= BossSetting::kMaxBosses) break;
        // The count before the increment is the slot: the first addboss fills records[0], the
        // third records[2] and leaves count at 3. Slot number and life fields keep their defaults
        // until the scene creates the object.
        BossRecord& r = b.records[static_cast<std::size_t>(b.count)];
        r.type = v;
        r.nameImage = st.ints[1];
        r.x = st.ints[2];
        r.y = st.ints[3];
        ++b.count;
        break;
      }
      case kTimeLimit: b.timeLeft = v; break;
      default: {  // setobjm_ea … setobjm_sc
        // Reached only by the object-file codes, since the other codes have their own case.
        // kObjEc, for example, gives offset 2 and so the third category. A new code in the tables
        // needs its own case, or it would land here with a wrong offset.
        const ObjectCategory c = kObjectFileCommandCategories[st.code - kObjEa];
        s.objectFiles[static_cast<std::size_t>(categoryIndex(c))] = st.text;
        break;
      }
    }
  });
}

}  // namespace

void readBossStageSetting(std::string_view path, StageSetting& setting, BossSetting& bosses) {
  read(path, kBossCommands, setting, bosses);
}

void readFallTestSetting(std::string_view path, StageSetting& setting, BossSetting& bosses) {
  read(path, kFallTestCommands, setting, bosses);
}

std::span<const script::CommandSpec> bossStageKeywords() { return kBossCommands; }
std::span<const script::CommandSpec> fallTestKeywords() { return kFallTestCommands; }

}  // namespace pendulum
