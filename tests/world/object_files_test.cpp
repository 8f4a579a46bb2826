/*
 * Checks how an object file, and the setting file that names such files, fill the managers: pool
 * size, type table, the fields of a type and the dialogs raised for bad input. A test writes its
 * files into a temporary game folder, has them read, then looks at the managers and the captured
 * dialogs. Statements act in file order: #setobjectmax has to come before #setpatternmax for the
 * type table to be there, and #setpatternmax before the statements that fill types. Errors show up
 * as dialogs, so tests with valid input check that there are none.
 */
#include <gtest/gtest.h>

#include "world/object_files.h"
#include "world/object_fixture.h"
#include "world/object_manager.h"
#include "world/world.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

using testing::TempGameFolder;

// A manager as a stage loader prepares it, before it reads its object file.
struct Loader {
  // The declaration order matters: world is built on context, and m refers into world.
  WorldContext context;
  World world{context};
  CObjectManager& m = world.objectManager(ObjectCategory::EC);
  Loader() { m.categoryWord = stageCategoryWord(ObjectCategory::EC); }
};

// The first number of a #setbase, #setparam, #settype, #setshape or #setetc statement picks the
// type, and the rest fill its fields in order. Several values are too large for 16 bits on
// purpose, to pin down what is stored then.
TEST(ObjectFile, EveryCommandStoresItsFieldsAtTheirWidths) {
  TempGameFolder g;
  g.writeText("Object\\Obj_EC.txt",
              "#setobjectmax:10;\n"
              "#setpatternmax:5;\n"
              "#SETBASE:3,12,7;\n"
              "#setbase:1,65537,-2,70000,1,2,3,4,5,6,7,8,4;\n"
              "#setparam:1,60,900,800,1,2,3,4,5,6,7,8,9,10,11;\n"
              "#settype:1,2,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,65535;\n"
              "#setshape:1,8,12,1,30,-16,16,-8,24;\n"
              "#setetc:1,40000,4,5,6,7,0;\n"
              "#setshape:2,1,0,0,0,-9,9,-9,9;\n");
  Loader l;
  l.m.readObjectFile("Object\\Obj_EC.txt");
  EXPECT_TRUE(g.dialogs().empty());
  EXPECT_EQ(l.m.count(), 10);
  ASSERT_EQ(l.m.typeCount(), 5);

  // Capitals are read as the lower-case keyword; missing values read as 0.
  const ObjectType& t3 = *l.m.type(3);
  EXPECT_EQ(t3.motionNumber, 12);
  EXPECT_EQ(t3.spriteNumber, 7);
  EXPECT_EQ(t3.drawKey, 0);
  EXPECT_EQ(t3.activityClass, 0);

  const ObjectType& t = *l.m.type(1);
  EXPECT_EQ(t.motionNumber, 1);  // 65537 in 16 bits
  EXPECT_EQ(t.spriteNumber, -2);
  // 70000 - 65536 = 4464.
  EXPECT_EQ(t.drawKey, 4464);
  EXPECT_EQ(t.initialRegisters, (std::array<std::int32_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(t.activityClass, 4);
  EXPECT_EQ(t.lifetime, 60);
  EXPECT_EQ(t.maxLife, 900);
  EXPECT_EQ(t.life, 800);
  EXPECT_EQ(t.attack, 1);
  EXPECT_EQ(t.defense, 2);
  EXPECT_EQ(t.shock, 3);
  EXPECT_EQ(t.endurance, 4);
  EXPECT_EQ(t.recovery, 5);
  EXPECT_EQ(t.impact, 6);
  EXPECT_EQ(t.weight, 7);
  EXPECT_EQ(t.sputter, 8);
  EXPECT_EQ(t.gravity, 9);
  EXPECT_EQ(t.friction, 10);
  EXPECT_EQ(t.defeat, 11);
  EXPECT_EQ(t.hitClass, 2);
  EXPECT_EQ(t.reactionTable[0], 0);
  EXPECT_EQ(t.reactionTable[14], 14);
  // The file has 65535 here, which reads back as -1 from a signed 16-bit entry.
  EXPECT_EQ(t.reactionTable[15], -1);
  EXPECT_EQ(t.imageDirections, 8);
  EXPECT_EQ(t.solidSides, 12);
  EXPECT_EQ(t.shapeKind, 1);
  EXPECT_EQ(t.attractionRadius, 30);
  // The file gives left, right, top, bottom (-16, 16, -8, 24). They become four corners in the
  // order left top, right top, right bottom, left bottom; the other four entries stay 0.
  EXPECT_EQ(t.cornerX, (std::array<std::int16_t, 8>{-16, 16, 16, -16, 0, 0, 0, 0}));
  EXPECT_EQ(t.cornerY, (std::array<std::int16_t, 8>{-8, -8, 24, 24, 0, 0, 0, 0}));
  EXPECT_EQ(t.score, -25536);  // 40000 stored in 16 bits
  EXPECT_EQ(t.dropType, 4);
  EXPECT_EQ(t.defeatEffectType, 5);
  EXPECT_EQ(t.vanishEffectType, 6);
  // The file has 7: this field keeps only whether the value was nonzero.
  EXPECT_EQ(t.attracts, 1);
  EXPECT_EQ(t.attractable, 0);

  // Shape kind 0: no contact, and the corners stay as they were.
  const ObjectType& t2 = *l.m.type(2);
  EXPECT_EQ(t2.shapeKind, 0);
  EXPECT_EQ(t2.cornerX, (std::array<std::int16_t, 8>{}));
  // The shape kind carries over to objects made from the type: kind 0 gives an object without
  // contact points, although the statement lists corner values.
  EXPECT_EQ(l.m.object(l.m.CreateObject(2, 300, 5000, 0, 0))->pointCount, 0);
}

// In this order the manager ends up with a pool but no type table, so #setbase has nowhere to
// store its values and type() returns null. No table is no bar to creating objects.
TEST(ObjectFile, PatternMaxBeforeObjectMaxLosesTheTypes) {
  TempGameFolder g;
  g.writeText("o.txt",
              "#setpatternmax:4;\n"
              "#setobjectmax:3;\n"
              "#setbase:1,5,6;\n");
  Loader l;
  l.m.readObjectFile("o.txt");
  EXPECT_EQ(l.m.count(), 3);
  EXPECT_EQ(l.m.typeTableSize(), 0);
  EXPECT_EQ(l.m.type(1), nullptr);
  // Objects still come with the defaults: no script, no picture.
  const std::int32_t i = l.m.CreateObject(1, 300, 5000, 0, 0);
  // A refused creation gives a negative index, which must not reach object().
  ASSERT_GE(i, 0);
  EXPECT_EQ(l.m.object(i)->motionNumber, -1);
  EXPECT_EQ(l.m.object(i)->spriteNumber, -1);
}

// The first #setpatternmax fixes the table at 2 entries, and the second raises only the count to
// 8. Type 6 is therefore below typeCount() and still null, so code that looks up a type must test
// the pointer and not rely on the count.
TEST(ObjectFile, ALaterPatternMaxChangesOnlyTheCount) {
  TempGameFolder g;
  g.writeText("o.txt",
              "#setobjectmax:3;\n"
              "#setpatternmax:2;\n"
              "#setpatternmax:8;\n"
              "#setbase:1,5,6;\n"
              "#setbase:6,5,6;\n");
  Loader l;
  l.m.readObjectFile("o.txt");
  EXPECT_EQ(l.m.typeCount(), 8);
  EXPECT_EQ(l.m.typeTableSize(), 2);
  EXPECT_EQ(l.m.type(1)->motionNumber, 5);
  EXPECT_EQ(l.m.type(6), nullptr) << "statements beyond the table store nothing";
  EXPECT_TRUE(g.dialogs().empty());
}

// A statement with an unknown keyword is reported with its line number, counted from 1, and its
// keyword in lower case. Reading then goes on, which is why the #setobjectmax after it still runs
// and raises the second dialog.
TEST(ObjectFile, ObjectMaxRebuildsThePoolAndBadStatementsAreReported) {
  TempGameFolder g;
  g.writeText("o.txt",
              "#setobjectmax:2;\n"
              "#setpatternmax:2;\n"
              "#SetBogus:1;\n"
              "#setobjectmax:40000;\n");
  Loader l;
  l.m.readObjectFile("o.txt");
  const auto d = g.dialogs();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].text, "o.txt  3行目  setbogus  そんなコマンドないです");
  EXPECT_EQ(d[0].caption, "文法エラー");
  // 40000 does not fit the 16-bit count: no pool.
  EXPECT_EQ(d[1].text, "CObjectManager::InitializeListに失敗しました");
  // The failed rebuild does not bring back the pool of 2 made by the first statement.
  EXPECT_EQ(l.m.count(), 0);
}

// A file that cannot be opened costs one dialog and changes nothing in the manager: the pool of 4
// made beforehand is still there.
TEST(ObjectFile, MissingFileKeepsWhatTheManagerHad) {
  TempGameFolder g;
  Loader l;
  l.m.InitializeList(4);
  l.m.readObjectFile("Object\\none.txt");
  ASSERT_EQ(g.dialogs().size(), 1u);
  EXPECT_EQ(g.dialogs()[0].text, "Object\\none.txtを開けませんでした。");
  EXPECT_EQ(l.m.count(), 4);
}

// The EF file is named twice and the later name wins. first.txt does not exist, so an attempt to
// open it would show up as a dialog with its name.
TEST(ObjectSettingFile, LoadsEachCategoryWithEventWordsAndTheScreenCamera) {
  TempGameFolder g;
  g.writeText("DataC\\01_Setting.txt",
              "#setobjm_ef:Object\\first.txt;\n"
              "#setobjm_ef:Object\\Obj_EF.txt;\n");
  g.writeText("Object\\Obj_EF.txt", "#setobjectmax:6;\n#setpatternmax:3;\n");
  WorldContext context;
  World world{context};
  readObjectSettingFile(world, "DataC\\01_Setting.txt");

  const auto d = g.dialogs();
  // Eight categories less the named one leave seven. An unnamed category is still read, with no
  // file name, so its message has nothing in front of the usual text.
  ASSERT_EQ(d.size(), 7u) << "one open failure per unnamed category";
  for (const Dialog& x : d) EXPECT_EQ(x.text, "を開けませんでした。");
  EXPECT_EQ(world.objectFileNames[categoryIndex(ObjectCategory::EF)], "Object\\Obj_EF.txt");
  EXPECT_EQ(world.objectManager(ObjectCategory::EF).count(), 6);
  EXPECT_EQ(world.objectManager(ObjectCategory::EC).count(), 0);
  // In category index order. The test sets no words itself, so these come from reading the setting
  // file.
  const std::uint32_t words[] = {0x220000, 0x210000, 0x420000, 0x410000, 0x40000, 0x100000, 0x80000, 0x80000};
  for (int i = 0; i < kObjectCategoryCount; ++i) {
    const CObjectManager& m = world.objectManagers[static_cast<std::size_t>(i)];
    EXPECT_EQ(m.categoryWord, words[i]) << categoryName(static_cast<ObjectCategory>(i));
    EXPECT_EQ(m.owner, &world);
    EXPECT_EQ(m.drawQueue, &world.drawQueue);
  }
  // No object has been created yet: the slots of a new pool already carry their owner.
  EXPECT_EQ(world.objectManager(ObjectCategory::EF).object(0)->owner, &world);
  // Camera values are in 1/256 pixel. The centre is the middle of a 640 x 480 screen, 320 and 240,
  // and the extents are the full 640 and 480.
  EXPECT_EQ(world.camera.centerX, 320 * 256);
  EXPECT_EQ(world.camera.centerY, 240 * 256);
  EXPECT_EQ(world.camera.scrollWidth, 640 * 256);
  EXPECT_EQ(world.camera.activityHeight, 480 * 256);
}

}  // namespace
}  // namespace pendulum
