/*
 * Turns a stage's setting file into a StageSetting. The command table gives each keyword a code
 * and an argument kind, the reader yields one statement per command, and store uses the code to
 * pick the field that receives the text or the integers.
 */
#include "stage/stage_setting.h"

#include "script/command_file_reader.h"
#include "util/arith.h"

namespace pendulum {

using script::ArgKind;
using script::CommandSpec;
using script::Statement;

namespace {

// kObjEa to kObjSc must stay together and in the order of kObjectFileCommandCategories, because
// store subtracts kObjEa to index that table: kObjEc gives 2, the third entry.
enum Code {
  kMapData, kImageLoad, kSoundLoad, kBgImage, kBgMusic, kStartPoint, kStageTitle, kMapChipSprite, kCharacter,
  kEventBefore, kEventAfter, kTimeThreshold, kObjEa, kObjEb, kObjEc, kObjEf, kObjIt, kObjMo, kObjSb, kObjSc,
  kLoadReplay, kSaveReplay, kReplayTime, kNextScene,
};

constexpr CommandSpec kCommands[] = {
    {"setmapdata", kMapData, ArgKind::String},
    {"setimageload", kImageLoad, ArgKind::String},
    {"setsoundload", kSoundLoad, ArgKind::String},
    {"setbgimageid", kBgImage, ArgKind::Integers},
    {"setbgmusicid", kBgMusic, ArgKind::Integers},
    {"setstartpoint", kStartPoint, ArgKind::Integers},
    {"setstagetitleid", kStageTitle, ArgKind::Integers},
    {"setmcspriteid", kMapChipSprite, ArgKind::Integers},
    {"setcharacter", kCharacter, ArgKind::Integers},
    {"seteventbefore", kEventBefore, ArgKind::Integers},
    {"seteventafter", kEventAfter, ArgKind::Integers},
    {"settimethreshold", kTimeThreshold, ArgKind::Integers},
    {"setobjm_ea", kObjEa, ArgKind::String},
    {"setobjm_eb", kObjEb, ArgKind::String},
    {"setobjm_ec", kObjEc, ArgKind::String},
    {"setobjm_ef", kObjEf, ArgKind::String},
    {"setobjm_it", kObjIt, ArgKind::String},
    {"setobjm_mo", kObjMo, ArgKind::String},
    {"setobjm_sb", kObjSb, ArgKind::String},
    {"setobjm_sc", kObjSc, ArgKind::String},
    {"loadreplay", kLoadReplay, ArgKind::String},
    {"savereplay", kSaveReplay, ArgKind::String},
    {"setreplaytime", kReplayTime, ArgKind::Integers},
    {"setnextscene", kNextScene, ArgKind::Integers},
};

// Stores the value of every command in the field it names.
void store(script::CommandFileReader& reader, StageSetting& s) {
  // A command that occurs twice leaves the value stored last.
  reader.forEachCommand([&](const Statement& st) {
    // Read for string commands too, so ints[0] must exist in every statement, though only the
    // integer cases use it.
    const std::int32_t v = st.ints[0];
    switch (st.code) {
      case kMapData: s.mapFile = st.text; break;
      case kImageLoad: s.imageListFile = st.text; break;
      case kSoundLoad: s.soundListFile = st.text; break;
      case kBgImage: s.backgroundImage = v; break;
      case kBgMusic: s.backgroundMusic = v; break;
      case kStartPoint:
        s.startX = v;
        s.startY = st.ints[1];
        break;
      case kStageTitle: s.stageTitleType = v; break;
      case kMapChipSprite: s.mapChipSprite = arith::trunc16(v); break;
      case kCharacter: s.character = v; break;
      case kEventBefore: s.eventBefore = v; break;
      case kEventAfter: s.eventAfter = v; break;
      case kTimeThreshold: s.timeThreshold = v; break;
      case kLoadReplay:
        s.loadReplayFile = st.text;
        // Naming a replay file is also what turns the play-back on; saving works the same way
        // below.
        s.loadReplay = true;
        break;
      case kSaveReplay:
        s.saveReplayFile = st.text;
        s.saveReplay = true;
        break;
      case kReplayTime: s.replayTicks = v; break;
      case kNextScene: s.nextScene = v; break;
      // Takes every code without a case of its own, so a new command that is not an object file
      // needs its own case, or its code would index the category table wrongly.
      default: {  // setobjm_ea … setobjm_sc
        const ObjectCategory c = kObjectFileCommandCategories[st.code - kObjEa];
        s.objectFiles[static_cast<std::size_t>(categoryIndex(c))] = st.text;
        break;
      }
    }
  });
}

}  // namespace

// The view refers to a constant table with static lifetime, so callers may keep it.
std::span<const CommandSpec> stageSettingKeywords() { return kCommands; }

void readStageSetting(std::string_view path, StageSetting& setting) {
  script::CommandFileReader reader(kCommands);
  reader.open(path);
  // Only fields named by a command are written; the others keep what the caller's setting held
  // before.
  store(reader, setting);
}

}  // namespace pendulum
