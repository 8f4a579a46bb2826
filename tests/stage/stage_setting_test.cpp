/*
 * Tests readStageSetting by writing a settings script into a temporary game folder, parsing it and
 * comparing the resulting fields. The fixture has to exist before the read, since it installs both
 * the game folder and the sink that collects error dialogs. One test covers accepted commands, the
 * other rejected lines and an absent file.
 */
#include "stage/stage_setting.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace pendulum {
namespace {

TEST(StageSetting, EveryCommandStoresItsFieldAndTheLastOneWins) {
  testing::TempGameFolder g;
  // Commands match regardless of case: #SetMapData raises no dialog. Both it and #setnextscene
  // occur twice, so that the later value must win.
  g.writeText("DataA\\01_StageSetting.txt",
              "// a stage\r\n"
              "#SetMapData:DataA\\first.map;\r\n#setmapdata:DataA\\map.map;\r\n"
              "#setimageload:DataA\\img.txt;\r\n#setsoundload:DataA\\snd.txt;\r\n"
              "#setbgimageid:20,30;\r\n#setbgmusicid:3;\r\n#setstartpoint:300,9000;\r\n"
              "#setstagetitleid:FFFFFFFFh;\r\n#setmcspriteid:70000;\r\n#setcharacter:5;\r\n"
              "#seteventbefore:1901;\r\n#seteventafter:1902;\r\n#settimethreshold:5000;\r\n"
              "#setobjm_ea:a;\r\n#setobjm_eb:b;\r\n#setobjm_ec:c;\r\n#setobjm_ef:f;\r\n"
              "#setobjm_it:i;\r\n#setobjm_mo:m;\r\n#setobjm_sb:s;\r\n#setobjm_sc:p;\r\n"
              "#loadreplay:DataE\\in.rpl;\r\n#savereplay:DataE\\out.rpl;\r\n#setreplaytime:3600;\r\n"
              "#setnextscene:1102;\r\n#setnextscene:1103;\r\n");
  StageSetting s;
  readStageSetting("DataA\\01_StageSetting.txt", s);
  EXPECT_TRUE(g.dialogs().empty());
  EXPECT_EQ(s.mapFile, "DataA\\map.map");
  EXPECT_EQ(s.imageListFile, "DataA\\img.txt");
  EXPECT_EQ(s.soundListFile, "DataA\\snd.txt");
  EXPECT_EQ(s.backgroundImage, 20) << "integer commands use their first value";
  EXPECT_EQ(s.backgroundMusic, 3);
  EXPECT_EQ(s.startX, 300);
  EXPECT_EQ(s.startY, 9000);
  EXPECT_EQ(s.stageTitleType, -1) << "a first value cannot begin with a minus sign; hexadecimal wraps";
  // 70000 - 65536 = 4464: the value wraps instead of being clamped or rejected.
  EXPECT_EQ(s.mapChipSprite, 4464) << "a 16-bit field";
  EXPECT_EQ(s.character, 5);
  EXPECT_EQ(s.eventBefore, 1901);
  EXPECT_EQ(s.eventAfter, 1902);
  EXPECT_EQ(s.timeThreshold, 5000);
  // Listed in category order while the script uses another order, so a file name stored under the
  // wrong category fails here.
  const char* files[] = {"p", "s", "c", "b", "m", "i", "f", "a"};  // SC SB EC EB MO IT EF EA
  for (int c = 0; c < kObjectCategoryCount; ++c)
    EXPECT_EQ(s.objectFiles[static_cast<std::size_t>(c)], files[c]) << categoryName(static_cast<ObjectCategory>(c));
  EXPECT_TRUE(s.loadReplay);
  EXPECT_EQ(s.loadReplayFile, "DataE\\in.rpl");
  EXPECT_TRUE(s.saveReplay);
  EXPECT_EQ(s.saveReplayFile, "DataE\\out.rpl");
  EXPECT_EQ(s.replayTicks, 3600);
  EXPECT_EQ(s.nextScene, 1103);
}

TEST(StageSetting, BadLinesAreReportedAndAMissingFileKeepsTheDefaults) {
  testing::TempGameFolder g;
  // A missing colon, an unknown command, then a valid line: the first two raise one dialog each,
  // and the third must still be read.
  g.writeText("DataA\\01_StageSetting.txt", "#setbgimageid 20;\r\n#setfoo:1;\r\n#setbgmusicid:4;\r\n");
  StageSetting s;
  readStageSetting("DataA\\01_StageSetting.txt", s);
  EXPECT_EQ(s.backgroundImage, 13);
  EXPECT_EQ(s.backgroundMusic, 4);
  ASSERT_EQ(g.dialogs().size(), 2u);
  EXPECT_EQ(g.dialogs()[0].caption, "文法エラー");
  EXPECT_NE(g.dialogs()[1].text.find("そんなコマンドないです"), std::string::npos);

  StageSetting missing;
  readStageSetting("DataA\\02_StageSetting.txt", missing);
  // The sink still holds the two earlier dialogs, so the new one is the last.
  EXPECT_EQ(g.dialogs().back().text, "DataA\\02_StageSetting.txtを開けませんでした。");
  EXPECT_EQ(missing.backgroundImage, 13);
  EXPECT_EQ(missing.stageTitleType, 140);
  EXPECT_EQ(missing.timeThreshold, 7200);
  EXPECT_EQ(missing.eventBefore, -1);
  EXPECT_FALSE(missing.loadReplay);
}

}  // namespace
}  // namespace pendulum
