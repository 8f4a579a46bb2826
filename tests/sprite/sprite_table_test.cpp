#include "sprite/sprite_table.h"

#include <gtest/gtest.h>

#include "resource/draw_queue.h"
#include "resource/image_table.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

class SpriteTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.writeText("Sprite\\DefineSprite.txt",
                "#setspritemax:3;\r\n#setsprite:Sprite\\a.txt;\r\n#setsprite:Sprite\\b.txt;\r\n"
                "#setsprite:Sprite\\c.txt;\r\n#setsprite:Sprite\\a.txt;\r\n");  // the fourth has no room
    g.writeText("Sprite\\a.txt",
                "#setplaneid:7;\r\n#setrectnum:8;\r\n"
                "#getrect:4,32,48,0,96,16,47;\r\n"
                "#getrect:2,10,10,0,0,1,2;\r\n"
                "#getrect:5,8,8,0,200,0,0;\r\n"  // only rectangles 6 and 7 have room
                "#setchnlnum:2;\r\n"
                "#setchannel:3,5,0,1,2;\r\n"
                "#setchannel:1,1,7;\r\n"
                "#setchannel:1,1,0;\r\n"  // no third channel
                "#rectenlarge:1,510;\r\n#recttrans:2,100;\r\n#recttrans:9,1;\r\n");
    g.writeText("Sprite\\b.txt", "#setplaneid:8;\r\n");
    g.writeText("Sprite\\c.txt", "#setplaneid:9;\r\n#setrectnum:1;\r\n#setchnlnum:2;\r\n#setchannel:1,0,0;\r\n"
                                 "#setchannel:1,1,5;\r\n");
    table.loadSpriteDefinitions("Sprite\\DefineSprite.txt");
  }
  // Draws sprite 0 and returns (rectangle drawn as its left/top, returned counter).
  const DrawRequest* draw(std::int16_t channel, std::int16_t counter, std::int16_t* kept = nullptr,
                          std::int32_t transparency = 0) {
    queue.clear();
    std::int16_t k = table.drawSprite(0, queue, channel, counter, 100, 50, 3, transparency, 0xFFFFFF, 0, 0, 0, 1, 1);
    if (kept) *kept = k;
    return queue.empty() ? nullptr : &queue.requests().back();
  }
  testing::TempGameFolder g;
  SpriteTable table;
  ImageTable images;
  DrawQueue queue{images};
};

TEST_F(SpriteTableTest, DefinitionFileNamesSpritesInOrder) {
  ASSERT_EQ(table.count(), 3);
  EXPECT_EQ(table.sprite(0)->imageNumber, 7);
  EXPECT_EQ(table.sprite(1)->imageNumber, 8);
  EXPECT_EQ(table.sprite(2)->imageNumber, 9);
  EXPECT_TRUE(g.dialogs().empty());
}

TEST_F(SpriteTableTest, GetRectCutsSideBySideAndStopsAtTheCount) {
  const auto& r = table.sprite(0)->rectangles;
  const SpriteRect expect[] = {{0, 96, 32, 143}, {32, 96, 64, 143}, {64, 96, 96, 143}, {96, 96, 128, 143},
                               {0, 0, 10, 9},    {10, 0, 20, 9},    {0, 200, 8, 207},  {8, 200, 16, 207}};
  ASSERT_EQ(r.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(r[i], expect[i]) << i;
  EXPECT_EQ(table.sprite(0)->pivotX[3], 16);
  EXPECT_EQ(table.sprite(0)->pivotY[3], 47);
  EXPECT_EQ(table.sprite(0)->pivotY[5], 2);
}

TEST_F(SpriteTableTest, FrameSelectionRestartsAtTheEnd) {
  struct Case {
    std::int16_t channel, counter;
    std::int32_t left;  // left edge of the rectangle drawn
    std::int16_t kept;
  } cases[] = {
      {0, 0, 0, 0},  {0, 4, 0, 4},     {0, 5, 32, 5},  {0, 14, 64, 14}, {0, 15, 0, 0},
      {0, -1, 0, 0},  // a negative counter restarts the channel
      {3, 0, 8, 0},   // channel 3 of two channels is channel 1 (rectangle 7)
      {-1, 0, 8, 0},  // 4294967295 mod 2 = 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channel << "/" << c.counter);
    std::int16_t kept = 99;
    const DrawRequest* r = draw(c.channel, c.counter, &kept);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->source[0], c.left);
    EXPECT_EQ(kept, c.kept);
  }
}

// Long channels and long frame times: the frame is the counter divided by the ticks per frame,
// with one channel and with several, up to the last tick of the last frame.
TEST(SpriteTableFrames, LongChannelsPickTheFrameOfTheCounter) {
  testing::TempGameFolder g;
  g.writeText("Sprite\\DefineSprite.txt", "#setspritemax:2;\r\n#setsprite:Sprite\\one.txt;\r\n#setsprite:Sprite\\two.txt;\r\n");
  // Rectangle k is 1 pixel wide at column k; frame i of a channel shows rectangle i mod 8.
  std::string frames16, frames20;
  for (int i = 0; i < 20; ++i) (i < 16 ? frames16 : frames20) += "," + std::to_string(i % 8);
  frames20 = frames16 + frames20;
  const std::string rects = "#setrectnum:8;\r\n#getrect:8,1,1,0,0,0,0;\r\n";
  g.writeText("Sprite\\one.txt", "#setplaneid:1;\r\n" + rects + "#setchnlnum:1;\r\n#setchannel:16,2000" + frames16 + ";\r\n");
  g.writeText("Sprite\\two.txt", "#setplaneid:1;\r\n" + rects + "#setchnlnum:3;\r\n#setchannel:1,1,0;\r\n"
                                   "#setchannel:20,1000" + frames20 + ";\r\n#setchannel:3,7,1,2,3;\r\n");
  SpriteTable table;
  table.loadSpriteDefinitions("Sprite\\DefineSprite.txt");
  ASSERT_EQ(table.count(), 2);
  ImageTable images;
  DrawQueue queue{images};
  struct Case {
    std::int32_t sprite;
    std::int16_t channel, counter;
    std::int32_t column;  // of the rectangle drawn
    std::int16_t kept;
  } cases[] = {
      {0, 0, 0, 0, 0},        {0, 5, 1999, 0, 1999},   {0, -3, 2000, 1, 2000},  {0, 0, 3999, 1, 3999},
      {0, 0, 4000, 2, 4000},  {0, 0, 29999, 6, 29999}, {0, 0, 30000, 7, 30000}, {0, 0, 31999, 7, 31999},
      {0, 0, 32000, 0, 0},    {0, 0, 32767, 0, 0},     {0, 0, -1, 0, 0},
      {1, 1, 999, 0, 999},    {1, 1, 1000, 1, 1000},   {1, 1, 16999, 0, 16999}, {1, 1, 17000, 1, 17000},
      {1, 1, 19999, 3, 19999}, {1, 1, 20000, 0, 0},    {1, 4, 19999, 3, 19999},  // channel 4 of 3 is 1
      {1, 2, 6, 1, 6},        {1, 2, 7, 2, 7},         {1, 2, 20, 3, 20},       {1, 2, 21, 1, 0},
      {1, -1, 13, 0, 0},  // 4294967295 mod 3 = 0: channel 0, one frame of one tick, so 13 restarts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sprite << "/" << c.channel << "/" << c.counter);
    queue.clear();
    const std::int16_t kept = table.drawSprite(c.sprite, queue, c.channel, c.counter, 0, 0, 0, 0, 0xFFFFFF, 0, 0, 0, 1, 1);
    ASSERT_EQ(queue.requests().size(), 1u);
    EXPECT_EQ(queue.requests().back().source[0], c.column);
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(SpriteTableTest, RequestCarriesPivotEnlargementAndTransparency) {
  const DrawRequest* r = draw(0, 5);  // rectangle 1, enlarged to 510
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->image, 7);
  EXPECT_EQ(r->key, 3u);
  EXPECT_EQ(r->x, 100);
  EXPECT_EQ(r->pivotX, 16);
  EXPECT_EQ(r->pivotY, 47);
  EXPECT_DOUBLE_EQ(r->scaleX, 510 * 0.00392156862745098);
  EXPECT_NEAR(r->scaleY, 2.0, 1e-12);
  EXPECT_EQ(r->source, table.sprite(0)->rectangles[1].data());  // points into the table, no copy

  EXPECT_EQ(draw(0, 10)->transparency, 100);
  EXPECT_EQ(draw(0, 10, nullptr, 200)->transparency, 44);  // 200 + 100 wraps at 256
  EXPECT_EQ(draw(0, 0, nullptr, 200)->transparency, 200);
}

TEST_F(SpriteTableTest, FrameBoxAroundThePivot) {
  EXPECT_EQ(table.frameBox(0, 0, 0), (FrameBox{-16, -47, 16, 0}));
  EXPECT_EQ(table.frameBox(-1, 0, 0), FrameBox{});
}

TEST_F(SpriteTableTest, BrokenSpriteDataDrawsNothing) {
  struct Case {
    std::int32_t sprite;
    std::int16_t channel;
  } cases[] = {
      {3, 0},   // beyond the table
      {-5, 0},  // negative
      {1, 0},   // no channels
      {2, 0},   // ticks per frame 0
      {2, 1},   // frame names rectangle 5 of 1
  };
  for (const auto& c : cases) {
    queue.clear();
    EXPECT_EQ(table.drawSprite(c.sprite, queue, c.channel, 12, 0, 0, 0, 0, 0xFFFFFF, 0, 0, 0, 1, 1), 12);
    EXPECT_TRUE(queue.empty()) << c.sprite << "/" << c.channel;
    EXPECT_EQ(table.frameBox(c.sprite, c.channel, 0), FrameBox{});
  }
}

TEST(SpriteTableFiles, MissingSpriteFileIsReportedAndLeavesItEmpty) {
  testing::TempGameFolder g;
  g.writeText("Sprite\\DefineSprite.txt", "#SetSpriteMax:1;\r\n#setsprite:Sprite\\none.txt;\r\n");
  SpriteTable t;
  t.loadSpriteDefinitions("Sprite\\DefineSprite.txt");
  ASSERT_EQ(t.count(), 1);
  EXPECT_TRUE(t.sprite(0)->rectangles.empty());
  ASSERT_EQ(g.dialogs().size(), 1u);
  EXPECT_EQ(g.dialogs()[0].text, "Sprite\\none.txtを開けませんでした。");
}

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

// A definition file naming one small sprite file many times, the file claiming 65,536
// rectangles and channels: the table fills up to its budget, and every sprite beyond it reads as
// a file that cannot be opened (empty), each with the open-failure message.
TEST(SpriteTableBudget, SpritesBeyondTheBudgetAreRefusedAsUnopenable) {
  testing::TempGameFolder g;
  std::string define = "#setspritemax:6;\r\n";
  for (int i = 0; i < 6; ++i) define += "#setsprite:Sprite\\huge.txt;\r\n";
  g.writeText("Sprite\\DefineSprite.txt", define);
  g.writeText("Sprite\\huge.txt", "#setplaneid:1;\r\n#setrectnum:65536;\r\n#getrect:2,8,8,0,0,0,0;\r\n"
                                  "#setchnlnum:65536;\r\n#setchannel:2,1,0,1;\r\n");
  SpriteTable table;
  table.setEntryLimit(3 * (65536 + 65536 + 2) + 10);  // room for three of the six
  table.loadSpriteDefinitions("Sprite\\DefineSprite.txt");
  ASSERT_EQ(table.count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const SpriteDefinition* s = table.sprite(i);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rectangles.size(), i < 3 ? 65536u : 0u);
    EXPECT_EQ(s->channels.size(), i < 3 ? 65536u : 0u);
  }
  const auto dialogs = g.dialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  for (const Dialog& d : dialogs) {
    EXPECT_EQ(d.text, "Sprite\\huge.txtを開けませんでした。");
    EXPECT_EQ(d.caption, "エラー");
  }
}

// Frames of channels count too: a file that fits by its counts but whose channels hold more
// frames than are left is refused.
TEST(SpriteTableBudget, ChannelFramesCountAgainstTheBudget) {
  testing::TempGameFolder g;
  g.writeText("Sprite\\s.txt", "#setrectnum:1;\r\n#setchnlnum:2;\r\n#setchannel:3,1,0,0,0;\r\n#setchannel:3,1,0,0,0;\r\n");
  for (const auto& [limit, kept] : {std::pair{9u, true}, std::pair{8u, false}}) {
    SCOPED_TRACE(limit);
    g.sink().clear();
    SpriteTable table;
    table.setEntryLimit(limit);  // 1 rectangle + 2 channels + 6 frames = 9
    SpriteDefinition s;
    table.loadSpriteFile(s, "Sprite\\s.txt");
    EXPECT_EQ(s.channels.size(), kept ? 2u : 0u);
    EXPECT_EQ(g.dialogs().size(), kept ? 0u : 1u);
  }
}

}  // namespace
}  // namespace pendulum
