// pendulum-check's checks of what a player sees: messages that do not fit the event window or
// leave a character or two alone after the engine's line break, and sprite rectangles that reach
// into a neighbour on their picture.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "media/eri_encoder.h"
#include "pendulum-check/game_check.h"
#include "pendulum-check/layout_check.h"
#include "support/game_fixture.h"

namespace pendulum::check {
namespace {

using testing::TempGameFolder;

// Messages as the scene reads them (after "#message:"). The window shows three lines.
TEST(LayoutCheck, MessagesAreMeasuredWithTheEnginesOwnLineBreaking) {
  struct Case {
    const char16_t* text;
    bool tooLong;
    bool stranded;
  };
  const Case cases[] = {
      {u"", false, false},
      {u"シオン「聞こえる？」", false, false},
      {u"一行目\n二行目\n三行目", false, false},
      {u"一\n二\n三\n四", true, false},  // four lines by line feeds alone
      {u"一\n\n\n\n五", true, false},     // empty lines count too
      // 18 full-width characters: the 17th and 18th go to a second line of their own.
      {u"あいうえおかきくけこさしすせそたちつ", false, true},
      // Three full lines of 16, then a fourth.
      {u"あいうえおかきくけこさしすせそたあいうえおかきくけこさしすせそたあいうえおかきくけこさしすせそたあいう", true,
       false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const std::vector<std::string> problems = messageProblems(c.text);
    bool tooLong = false, stranded = false;
    for (const std::string& p : problems) {
      tooLong |= p.find("lines after line breaking, the window shows 3") != std::string::npos;
      stranded |= p.find("alone on line") != std::string::npos;
    }
    EXPECT_EQ(tooLong, c.tooLong);
    EXPECT_EQ(stranded, c.stranded);
  }
}

// The text is read as the scene reads it: "\" + "n" is a line feed, tokens are joined without the
// spaces between them.
TEST(LayoutCheck, MessageTextIsReadAsTheSceneReadsIt) {
  script::TextCursor st{u"一 \\n二\\n 三 ;", 0};
  EXPECT_EQ(readMessageText(st), u"一\n二\n三;");
}

TEST(LayoutCheck, RectanglesThatShareSomeButNotAllPixelsOverlap) {
  const std::vector<SheetRect> rects = {
      {"Sprite\\a.txt", 3, 0, 0, 0, 16, 16},
      {"Sprite\\a.txt", 4, 0, 16, 0, 32, 16},   // beside the first: fine
      {"Sprite\\b.txt", 2, 0, 0, 0, 16, 16},    // the same frame again: fine
      {"Sprite\\b.txt", 5, 0, 31, 8, 40, 20},   // one column into the second
      {"Sprite\\c.txt", 2, 1, 0, 0, 16, 16},    // another picture
  };
  const std::vector<RectOverlap> found = rectangleOverlaps(rects);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, "Sprite\\b.txt");
  EXPECT_EQ(found[0].line, 5u);
  EXPECT_NE(found[0].message.find("reaches into the rectangle (16, 0)-(32, 16) of Sprite\\a.txt:4"), std::string::npos)
      << found[0].message;
}

// A game folder with an over-long message, a stranded line end and a sprite reaching into its
// neighbour: each is reported at its file and line.
TEST(LayoutCheck, PlantedFaultsAreReportedAtTheirFileAndLine) {
  TempGameFolder game;
  game.writeText("Image\\DefineImage.txt", "#setimagemax:1;\n#setimage:Image\\a.eri;\n");
  media::Picture p = media::Picture::make(64, 32, media::PixelLayout::Bgr32);
  game.writeBytes("Image\\a.eri", media::encodeEri(p));
  game.writeText("Sprite\\DefineSprite.txt", "#setspritemax:2;\n#setsprite:Sprite\\p.txt;\n#setsprite:Sprite\\q.txt;\n");
  game.writeText("Sprite\\p.txt", "#setplaneid:0;\n#setrectnum:2;\n#getrect:2,16,16,0,0,8,8;\n#setchnlnum:1;\n"
                                  "#setchannel:2,4,0,1;\n");
  // Line 4: a frame from x 24, inside the second rectangle of p.txt; line 3 repeats p's first.
  game.writeText("Sprite\\q.txt", "#setplaneid:0;\n#setrectnum:2;\n#getrect:1,16,16,0,0,8,8;\n"
                                  "#getrect:1,16,16,24,0,8,8;\n#setchnlnum:1;\n#setchannel:2,4,0,1;\n");
  game.writeText("Object\\Ef.txt", "#setobjectmax:4;\n#setpatternmax:1;\n#setbase:0,-1,0,10;\n");
  game.writeText("DataC\\01_Setting.txt", "#setobjm_ef:Object\\Ef.txt;\n");
  game.writeText("DataC\\01_Script.txt",
                 "// opening\n#setobjectmax:1;\n#message:一\\n二\\n三\\n四;\n#waitinput:;\n"
                 "#message:あいうえおかきくけこさしすせそたちつ;\n#message:あいうえおかきくけこさしすせそ\\nたちつ;\n"
                 "#endscript:;\n");
  std::vector<Finding> mine;
  for (const Finding& f : checkGameFolder(game.root()))
    if (f.message.starts_with("message:") || f.message.find("reaches into") != std::string::npos) mine.push_back(f);
  std::string all;
  for (const Finding& f : mine) all += formatFinding(f) + "\n";
  ASSERT_EQ(mine.size(), 3u) << all;
  EXPECT_EQ(formatFinding(mine[0]), "DataC\\01_Script.txt:3: message: needs 4 lines after line breaking, the window shows 3");
  EXPECT_EQ(mine[1].file, "DataC\\01_Script.txt");
  EXPECT_EQ(mine[1].line, 5u);
  EXPECT_NE(mine[1].message.find("leaves \"ちつ\" alone on line 2"), std::string::npos) << all;
  EXPECT_EQ(mine[2].file, "Sprite\\q.txt");
  EXPECT_EQ(mine[2].line, 4u);
  EXPECT_NE(mine[2].message.find("(24, 0)-(40, 16) of image 0 reaches into the rectangle (16, 0)-(32, 16) of Sprite\\p.txt:3"),
            std::string::npos)
      << all;
}

}  // namespace
}  // namespace pendulum::check
