/*
 * Checks the defaults of the sub weapon table and how DataE\sbwpassign.txt changes them. The tests
 * that read the file write it, or leave it out, in a temporary game folder and call loadFile, then
 * compare the loaded table with a freshly built one, which stands for the defaults. The folder
 * also collects the dialogs raised while loading, so a test can tell a silent load from a reported
 * error. The folder must therefore exist before loadFile runs.
 */
#include "resource/subweapon/sub_weapon_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace pendulum::resource {
namespace {

using T = SubWeaponTable;

// Joins caption and text as "caption|text" in the order of the dialogs, so comparing the whole
// vector pins their number and order as well as their wording.
std::vector<std::string> shown(const testing::TempGameFolder& g) {
  std::vector<std::string> out;
  for (const auto& d : g.dialogs()) out.push_back(d.caption + "|" + d.text);
  return out;
}

// Every index whose value differs between the two tables.
std::vector<int> differences(const T& a, const T& b) {
  // Indices come out in ascending order, so an expected list has to be built ascending too.
  std::vector<int> out;
  for (int i = 0; i < T::kSize; ++i)
    if (a.value(i) != b.value(i)) out.push_back(i);
  return out;
}

TEST(SubWeaponTable, DefaultsMatchTheBalanceTables) {
  struct Case {
    int index;
    std::int32_t value;
  };
  // The indices are plain numbers rather than paramIndex results, so a shift in the layout fails
  // here even if paramIndex shifts along with it.
  const Case cases[] = {
      {0, 5000},       {1, 5200},       {5, 6100},       {30, 20500},     {59, 88000},
      {60, 99999},     // maximum energy [60], also threshold entry 0
      {61, 50000},     {62, 120000},    {83, 6310000},   {98, 17320000},
      {99, 18210000},  {100, 28120000}, // threshold entries 39 and 40: the jump
      {101, 29050000}, {120, 50520000}, {121, 52000000},
      {122, 10000},    {123, 30},
      {124, 113},      {125, 210},      {126, 113},      {127, 115},      {128, 212},
      {129, 115},      {130, 17},       {131, 216},      {132, 232},      {133, 16},
      {134, 215},      {135, 16},       {136, 19},       {137, 29},       {138, 39},
      {139, 30},       {140, 190},      {141, 239},      {142, 280},      {143, 280},
      {144, 400},      {145, 6},        {146, 4},        {147, 3},        {151, 6},
      {152, 4},        {153, 3},
      {154, 0},        {157, 3},        {158, 4},        {161, 7},        {162, 8},
      {163, 9},        {164, 8},        {165, 9},
      {166, 34},       {170, 194},      {175, 235},      // type
      {176, 40},       {185, 40},                        // distance
      {186, 1200},     {187, 0},        {188, 350},      {189, 20},       {195, 0},   // recoil
      {196, 0},        {205, 0},                         // stop
      {206, 60},       {207, 30},       {208, 20},       {209, 1},        {215, 60},  // cooldown
      {216, 15},       {225, 15},                        // shot cooldown
      {226, 4000},     {227, 2800},     {228, 1300},     {229, 80},       {233, 80},
      {234, 4000},     {235, 4000},                      // cost
      {236, 5},        {245, 5},                         // steering lock
      {246, 15},       {249, 0},        {250, 15},       {255, 15},       // input lock
      {256, 0},        {265, 0},        {266, 0},        {275, 0},        // invulnerability, hidden
      {276, 1000},     {277, 9000},
  };
  const T t;
  for (const Case& c : cases) EXPECT_EQ(t.value(c.index), c.value) << "index " << c.index;
  EXPECT_EQ(t.startScene(), 9000);

  // Maximum energy and the thresholds rise strictly, so a value typed out of place shows.
  for (int i = 1; i <= 60; ++i) EXPECT_LT(t.value(i - 1), t.value(i)) << i;
  // Starts at k = 2 because entry 0 (99999) is above entry 1 (50000). The last step compares index
  // 120 with 121; index 122 drops to 10000 and belongs to another group.
  for (int k = 2; k <= 61; ++k) EXPECT_LT(t.value(T::kLevelThreshold + k - 1), t.value(T::kLevelThreshold + k)) << k;

  // Weapon 3 costs 80 gauge and has no input lock.
  EXPECT_EQ(t.value(T::paramIndex(T::kCost, 3)), 80);
  EXPECT_EQ(t.value(T::paramIndex(T::kInputLock, 3)), 0);
  // Reads just outside either end of the table give 0.
  EXPECT_EQ(t.value(-1), 0);
  EXPECT_EQ(t.value(T::kSize), 0);
}

TEST(SubWeaponTable, SetDefaultsRestoresTheRecordAndClearsTheMotionBuffer) {
  testing::TempGameFolder g;
  // Eleven ones for weapon 0 and scene 5 move the table off its defaults first; otherwise
  // setDefaults could do nothing and still pass.
  g.writeText("DataE\\sbwpassign.txt", "#setsubweaponparam:0,1,1,1,1,1,1,1,1,1,1,1;\n#rewritestartscene:5;\n");
  T t;
  t.loadFile();
  t.motionBuffer()[0] = 7;
  t.motionBuffer()[127] = -7;
  t.setDefaults();
  EXPECT_TRUE(differences(t, T()).empty());
  for (std::int32_t v : t.motionBuffer()) EXPECT_EQ(v, 0);
}

TEST(SubWeaponTable, WeaponRowChangesOnlyThatWeaponsColumn) {
  testing::TempGameFolder g;
  // The first number picks the weapon and the other eleven fill its columns in order. The comment
  // line, the spaces and the CR LF endings must all pass without a dialog.
  g.writeText("DataE\\sbwpassign.txt",
              "// balance\r\n"
              "#setsubweaponparam : 2, 99, 40, 0, 0, 20, 15, 500, 5, 15, 0, 0;\r\n");
  T t;
  t.loadFile();
  EXPECT_TRUE(shown(g).empty());
  std::vector<int> changedExpected;
  // Type becomes 99, recoil goes from 350 to 0 and cost from 1300 to 500.
  for (int c : {0, 2, 6}) changedExpected.push_back(T::paramIndex(c, 2));  // the others equal the defaults
  EXPECT_EQ(differences(t, T()), changedExpected);
  const std::int32_t want[11] = {99, 40, 0, 0, 20, 15, 500, 5, 15, 0, 0};
  // Weapon 2's type is at 166 + 2 = 168 and each further column lies 10 higher, so cost (column 6)
  // is at 228.
  for (int c = 0; c < 11; ++c) EXPECT_EQ(t.value(168 + 10 * c), want[c]) << c;
}

TEST(SubWeaponTable, StartSceneMayBeNegativeRightAfterTheColon) {
  struct Case {
    const char* statement;
    std::int32_t scene;
  };
  // An empty number reads as 0, which differs from the default 9000, so the statement did take
  // effect. INT32_MIN checks that the lowest value survives the parsing.
  const Case cases[] = {
      {"#rewritestartscene:1101;", 1101},
      {"#rewritestartscene:-1;", -1},
      {"#RewriteStartScene:-2147483648;", INT32_MIN},
      {"#rewritestartscene: -5;", -5},
      {"#rewritestartscene:+7;", 7},
      {"#rewritestartscene:;", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    testing::TempGameFolder g;
    g.writeText("DataE\\sbwpassign.txt", c.statement);
    T t;
    t.loadFile();
    EXPECT_EQ(t.startScene(), c.scene);
    EXPECT_TRUE(shown(g).empty());
  }
}

TEST(SubWeaponTable, WeaponNumbersOutsideTheRecordWriteNothing) {
  testing::TempGameFolder g;
  // Only 0 to 9 are weapons. Unchecked, weapon 10 in column 0 would land on 166 + 10 = 176, weapon
  // 0's distance, and the extreme numbers would overflow the index sum. The valid row comes last
  // to show that reading goes on after the rejected ones.
  g.writeText("DataE\\sbwpassign.txt",
              "#setsubweaponparam:-1,1,2,3,4,5,6,7,8,9,10,11;\n"
              "#setsubweaponparam:10,1,2,3,4,5,6,7,8,9,10,11;\n"
              "#setsubweaponparam:2147483647,1,2,3,4,5,6,7,8,9,10,11;\n"
              "#setsubweaponparam:-2147483648,1,2,3,4,5,6,7,8,9,10,11;\n"
              "#setsubweaponparam:9,1,2,3,4,5,6,7,8,9,10,11;\n");
  T t;
  t.loadFile();
  // Keeps just the columns where the new value c + 1 differs from the default, since an equal
  // value would not appear in differences.
  std::vector<int> weapon9;
  for (int c = 0; c < 11; ++c)
    if (T().value(T::paramIndex(c, 9)) != c + 1) weapon9.push_back(T::paramIndex(c, 9));
  EXPECT_EQ(differences(t, T()), weapon9);
  EXPECT_EQ(t.value(T::paramIndex(T::kHidden, 9)), 11);
  EXPECT_TRUE(shown(g).empty());
}

TEST(SubWeaponTable, MissingFileKeepsEveryDefault) {
  testing::TempGameFolder g;
  T t;
  t.loadFile();
  EXPECT_TRUE(differences(t, T()).empty());
  EXPECT_EQ(t.startScene(), 9000);
  // A missing file raises exactly one dialog and is not fatal.
  EXPECT_EQ(shown(g), std::vector<std::string>{"エラー|DataE\\sbwpassign.txtを開けませんでした。"});
}

TEST(SubWeaponTable, BadStatementsAreReportedAndSkipped) {
  testing::TempGameFolder g;
  g.writeText("DataE\\sbwpassign.txt",
              "#SetStartScene:1101;\r\n"         // 1: unknown keyword, named in lower case
              "#rewritestartscene 1101;\r\n"     // 3: no ':'
              "#rewritestartscene :1101;\r\n"    // 5: spaces vanish from a statement: read
              "#setsubweaponparam:1,7;\r\n");    // 7: still read
  T t;
  t.loadFile();
  EXPECT_EQ(shown(g), (std::vector<std::string>{
                          "文法エラー|DataE\\sbwpassign.txt  setstartscene  1行目 そんなコマンドないです",
                          "文法エラー|DataE\\sbwpassign.txt  3行目",
                      }));
  EXPECT_EQ(t.startScene(), 1101);
  EXPECT_EQ(t.value(T::paramIndex(T::kType, 1)), 7);
  // A row with too few values is still written, and the distance it leaves out becomes 0.
  EXPECT_EQ(t.value(T::paramIndex(T::kDistance, 1)), 0);
}

}  // namespace
}  // namespace pendulum::resource
