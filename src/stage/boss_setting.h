#pragma once
// The setting files of the boss stages ("DataB\01_StageSetting.txt" ...) and of the fall-test
// scene ("DataB\FallTest.txt"): the stage commands they keep, the boss list (`addboss`, at most
// three) and the time limit (`settimelimit`). Reading stores the values only; the scene does the
// loading they ask for once the whole file is read.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "stage/stage_setting.h"

namespace pendulum {

// One boss: what the file says (type, name picture, place) and what the scene keeps of its object
// (its slot in the EC pool, its life as last drawn and its maximum).
struct BossRecord {
  std::int32_t type = -1;
  std::int32_t index = -1;  // slot in the EC pool; -1 before it is created
  std::int32_t nameImage = -1;
  std::int32_t x = 0, y = 0;
  std::int32_t life = 0;
  std::int32_t maxLife = 0;
  bool operator==(const BossRecord&) const = default;
};

struct BossSetting {
  static constexpr std::int32_t kMaxBosses = 3;
  std::int32_t count = 0;  // `addboss` commands accepted
  std::array<BossRecord, kMaxBosses> records{};
  std::int32_t timeLeft = 300;  // ticks (`settimelimit`)
};

// The keywords of boss stage setting files and of the fall test's file.
std::span<const script::CommandSpec> bossStageKeywords();
std::span<const script::CommandSpec> fallTestKeywords();

// A boss stage's file: setmapdata, setimageload, setsoundload, setmcspriteid, setbgimageid,
// setbgmusicid, setstagetitleid, setstartpoint, seteventbefore, seteventafter, the eight
// setobjm_ commands, setnextscene, addboss and settimelimit. Any other command (setcharacter,
// settimethreshold and the replay commands among them) is reported as unknown and skipped.
void readBossStageSetting(std::string_view path, StageSetting& setting, BossSetting& bosses);

// The fall test's file: setimageload, setsoundload, setbgimageid, setbgmusicid, addboss,
// settimelimit, the eight setobjm_ commands and setnextscene.
void readFallTestSetting(std::string_view path, StageSetting& setting, BossSetting& bosses);

}  // namespace pendulum
