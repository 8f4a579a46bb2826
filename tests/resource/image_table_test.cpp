#include "resource/image_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "media/eri.h"
#include "media/eri_encoder.h"
#include "platform/draw/draw.h"
#include "raw_picture.h"
#include "resource/draw_queue.h"
#include "resource/media_budget.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

using testing::decodeRaw;
using testing::rawPicture;
using testing::TempGameFolder;

const std::string kNotLoaded =
    "番の画像は読み込まれていません\n\r"
    "大変そうなので10進に変更\n\r"
    "＆ついでに読み込んでない画像はその場で読むように変更\n\r"
    "これでLoadImageの設定はかなり楽なはず。";

std::uint32_t colourOf(int n) { return 0xFF000000u | static_cast<std::uint32_t>(0x102030 * (n + 1)); }

class ImageTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.setDecoder([this](std::span<const std::uint8_t> b) {
      ++decodes;
      return decodeRaw(b);
    });
  }

  // Images 0..n−1 at "Image\pN.eri" (2×2 pictures of colourOf(N)); the files of `missing` are
  // not written.
  void define(int n, std::initializer_list<int> missing = {}) {
    std::string text = "#setimagemax:" + std::to_string(n) + ";\r\n";
    for (int i = 0; i < n; ++i) {
      text += "#setimage:Image\\p" + std::to_string(i) + ".eri;\r\n";
      if (std::find(missing.begin(), missing.end(), i) == missing.end())
        folder.writeBytes("Image\\p" + std::to_string(i) + ".eri", rawPicture(2, 2, colourOf(i)));
    }
    folder.writeText("Image\\DefineImage.txt", text);
    table.loadDefinitions("Image\\DefineImage.txt");
  }
  void list(const std::string& name, std::initializer_list<int> images) {
    std::string text;
    // Negative numbers in hexadecimal (":-" would be one token and the ':' missing).
    for (int i : images) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%Xh", static_cast<unsigned>(i));
      text += "#loadimage:" + (i < 0 ? std::string(hex) : std::to_string(i)) + ";\r\n";
    }
    folder.writeText(name, text);
  }
  std::vector<int> held() const {
    std::vector<int> out;
    for (int i = 0; i < table.count(); ++i)
      if (table.picture(i)) out.push_back(i);
    return out;
  }
  std::vector<int> residents() const {
    std::vector<int> out;
    for (int i = 0; i < table.count(); ++i)
      if (table.resident(i)) out.push_back(i);
    return out;
  }

  TempGameFolder folder;
  ImageTable table;
  int decodes = 0;
};

// ---------------------------------------------------------------- definitions

TEST_F(ImageTableTest, DefinitionsNumberImagesInLineOrder) {
  EXPECT_FALSE(table.ready());
  EXPECT_EQ(table.count(), -1);
  folder.writeText("Image\\DefineImage.txt",
                   "#setimagemax : 3 ;\r\n"
                   "#setimage : Image\\Title.eri ;\r\n"
                   "# setimage : Image\\タイトル.eri;\r\n"
                   "#SETIMAGE:Image\\c.eri;\r\n");
  table.loadDefinitions("Image\\DefineImage.txt");
  EXPECT_TRUE(table.ready());
  EXPECT_EQ(table.count(), 3);
  EXPECT_EQ(table.path(0), "Image\\Title.eri");
  EXPECT_EQ(table.path(1), "Image\\\x83\x5E\x83\x43\x83\x67\x83\x8B.eri");  // CP932
  EXPECT_EQ(table.path(2), "Image\\c.eri");
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(table.resident(i));
    EXPECT_EQ(table.picture(i), nullptr);
  }
  EXPECT_TRUE(folder.dialogs().empty());
}

TEST_F(ImageTableTest, SetImageMaxUsesTheFirstValueOfAList) {
  folder.writeText("Image\\DefineImage.txt", "#setimagemax:5,7;");
  table.loadDefinitions("Image\\DefineImage.txt");
  EXPECT_EQ(table.count(), 5);
}

TEST_F(ImageTableTest, HugeSetImageMaxIsRefusedWithoutExhaustingMemory) {
  folder.writeText("Image\\DefineImage.txt", "#setimagemax:2;\r\n#setimagemax:7FFFFFFFh;\r\n#setimage:Image\\a.eri;\r\n");
  table.loadDefinitions("Image\\DefineImage.txt");
  EXPECT_EQ(table.count(), 2);  // the first count stands
  EXPECT_EQ(table.path(0), "Image\\a.eri");
}

TEST_F(ImageTableTest, SetImageOutsideTheCountStoresNothing) {
  folder.writeText("Image\\DefineImage.txt",
                   "#setimage:Image\\early.eri;\r\n"  // before setimagemax: no entry, takes number 0
                   "#setimagemax:2;\r\n"
                   "#setimage:Image\\one.eri;\r\n"
                   "#setimage:Image\\two.eri;\r\n"  // number 2: beyond the count
                   "#setimage:Image\\three.eri;\r\n");
  table.loadDefinitions("Image\\DefineImage.txt");
  EXPECT_EQ(table.count(), 2);
  EXPECT_EQ(table.path(0), "");
  EXPECT_EQ(table.path(1), "Image\\one.eri");
  EXPECT_EQ(table.path(2), "");
  EXPECT_FALSE(table.resident(2));
  EXPECT_EQ(table.picture(3), nullptr);
}

TEST_F(ImageTableTest, MissingDefinitionFileStillSetsReady) {
  table.loadDefinitions("Image\\DefineImage.txt");
  EXPECT_TRUE(table.ready());
  EXPECT_EQ(table.count(), -1);
  ASSERT_EQ(folder.dialogs().size(), 1u);
  EXPECT_EQ(folder.dialogs()[0].text, "Image\\DefineImage.txtを開けませんでした。");
  // With no entries nothing can be loaded, and the scheduled walk is over at once.
  list("DataA\\list.txt", {0});
  table.scheduleList("DataA\\list.txt");
  EXPECT_EQ(table.loadNextScheduled(), 1);
  EXPECT_EQ(table.loadImage(0), 1);
}

TEST_F(ImageTableTest, ListOperationsDoNothingBeforeTheDefinitions) {
  list("DataA\\list.txt", {0});
  table.loadListNow("DataA\\list.txt");
  table.scheduleList("DataA\\nothing.txt");  // not even read: no dialog
  EXPECT_EQ(table.loadNextScheduled(), 1);
  EXPECT_TRUE(folder.dialogs().empty());
}

// ---------------------------------------------------------------- loading at once

TEST_F(ImageTableTest, LoadListNowKeepsExactlyTheListedPictures) {
  define(7);
  list("DataD\\a.txt", {0, 1, 2});
  table.loadListNow("DataD\\a.txt");
  EXPECT_EQ(held(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(decodes, 3);
  list("DataD\\b.txt", {2, 5});
  table.loadListNow("DataD\\b.txt");
  EXPECT_EQ(held(), (std::vector<int>{2, 5}));
  EXPECT_EQ(residents(), (std::vector<int>{2, 5}));
  EXPECT_EQ(decodes, 4);  // image 2 was kept, not read again
  ASSERT_NE(table.picture(5), nullptr);
  EXPECT_EQ(table.picture(5)->at(1, 1), colourOf(5));
  EXPECT_TRUE(folder.dialogs().empty());
}

TEST_F(ImageTableTest, ListNumbersOutsideTheTableAreIgnored) {
  define(3);
  list("DataD\\a.txt", {-1, 3, 99999999, 1});
  table.loadListNow("DataD\\a.txt");
  EXPECT_EQ(held(), (std::vector<int>{1}));
  EXPECT_TRUE(folder.dialogs().empty());
}

TEST_F(ImageTableTest, UnopenableListedFileShowsTheDialogAndIsNotResident) {
  define(3, {1});
  list("DataD\\a.txt", {0, 1});
  table.loadListNow("DataD\\a.txt");
  EXPECT_EQ(held(), (std::vector<int>{0}));
  EXPECT_EQ(residents(), (std::vector<int>{0}));
  auto d = folder.dialogs();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "Image\\p1.eriを開けませんでした。");
  EXPECT_EQ(d[0].caption, "エラー");
  EXPECT_EQ(d[0].icon, DialogIcon::Error);
}

TEST_F(ImageTableTest, MissingListFileReleasesEverything) {
  define(3);
  list("DataD\\a.txt", {0, 2});
  table.loadListNow("DataD\\a.txt");
  table.loadListNow("DataD\\none.txt");
  EXPECT_TRUE(held().empty());
  ASSERT_EQ(folder.dialogs().size(), 1u);
  EXPECT_EQ(folder.dialogs()[0].text, "DataD\\none.txtを開けませんでした。");
}

TEST_F(ImageTableTest, FileThatIsNoPictureIsResidentWithoutPicture) {
  define(2);
  folder.writeBytes("Image\\p1.eri", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'e', 'r', 'i'});
  list("DataD\\a.txt", {0, 1});
  table.loadListNow("DataD\\a.txt");
  EXPECT_EQ(residents(), (std::vector<int>{0, 1}));
  EXPECT_EQ(held(), (std::vector<int>{0}));
  // The load says so once, with the message of a picture that cannot be opened.
  ASSERT_EQ(folder.dialogs().size(), 1u);
  EXPECT_EQ(folder.dialogs()[0].text, "Image\\p1.eriを開けませんでした。");
  // Drawing it does nothing and asks nothing.
  Picture target(8, 8, false, 0);
  DrawQueue q(table, &target);
  q.addPlain(1, 0, 0, 0);
  q.flush();
  EXPECT_EQ(target, Picture(8, 8, false, 0));
  EXPECT_EQ(folder.dialogs().size(), 1u);
}

TEST_F(ImageTableTest, LoadImage) {
  define(3, {2});
  EXPECT_EQ(table.loadImage(1), 0);
  EXPECT_TRUE(table.resident(1));
  ASSERT_NE(table.picture(1), nullptr);
  EXPECT_EQ(table.loadImage(2), 1);
  EXPECT_FALSE(table.resident(2));
  ASSERT_EQ(folder.dialogs().size(), 1u);
  EXPECT_EQ(folder.dialogs()[0].text, "Image\\p2.eriを開けませんでした。");
  EXPECT_EQ(table.loadImage(3), 1);
  EXPECT_EQ(table.loadImage(-1), 1);
  EXPECT_EQ(folder.dialogs().size(), 1u);
}

// ---------------------------------------------------------------- scheduled loading

TEST_F(ImageTableTest, ScheduledListLoadsOnePicturePerCall) {
  define(8);
  list("DataA\\s.txt", {1, 2, 4, 6, 7});
  table.scheduleList("DataA\\s.txt");
  EXPECT_TRUE(held().empty());  // nothing loaded yet
  EXPECT_EQ(residents(), (std::vector<int>{1, 2, 4, 6, 7}));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(table.loadNextScheduled(), 0) << i;
    EXPECT_EQ(decodes, i + 1);
  }
  EXPECT_EQ(table.loadNextScheduled(), 1);
  EXPECT_EQ(table.loadNextScheduled(), 1);
  EXPECT_EQ(held(), (std::vector<int>{1, 2, 4, 6, 7}));
}

TEST_F(ImageTableTest, ScheduledListOfLoadedPicturesFinishesAtOnce) {
  define(6);
  list("DataA\\s.txt", {0, 3, 5});
  table.loadListNow("DataA\\s.txt");
  list("DataA\\t.txt", {3, 5});
  table.scheduleList("DataA\\t.txt");
  EXPECT_EQ(table.loadNextScheduled(), 1);  // image 0 released on the way, nothing loaded
  EXPECT_EQ(held(), (std::vector<int>{3, 5}));
  EXPECT_EQ(decodes, 3);
}

TEST_F(ImageTableTest, ScheduledWalkReleasesOnTheWayAndLoadsTheDifference) {
  define(6);
  list("DataA\\s.txt", {0, 1, 2});
  table.loadListNow("DataA\\s.txt");
  list("DataA\\t.txt", {1, 4});
  table.scheduleList("DataA\\t.txt");
  // Pictures of the earlier list stay until the cursor passes them.
  EXPECT_EQ(held(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(table.loadNextScheduled(), 0);  // releases 0 and 2 (1 is kept), loads 4
  EXPECT_EQ(held(), (std::vector<int>{1, 4}));
  EXPECT_EQ(table.cursor(), 5);
  EXPECT_EQ(table.loadNextScheduled(), 1);
}

TEST_F(ImageTableTest, ScheduledFailureCountsAsAnAttempt) {
  define(4, {1});
  list("DataA\\s.txt", {1, 2});
  table.scheduleList("DataA\\s.txt");
  EXPECT_EQ(table.loadNextScheduled(), 0);
  EXPECT_EQ(folder.dialogs().size(), 1u);
  EXPECT_FALSE(table.resident(1));
  EXPECT_EQ(table.loadNextScheduled(), 0);
  EXPECT_EQ(table.loadNextScheduled(), 1);
  EXPECT_EQ(residents(), (std::vector<int>{2}));
}

TEST_F(ImageTableTest, PictureLoadedDuringTheWalkStaysResident) {
  // The loading scene loads image 4 after the stage scheduled a list without it.
  define(6);
  list("DataA\\s.txt", {1});
  table.scheduleList("DataA\\s.txt");
  EXPECT_EQ(table.loadImage(4), 0);
  while (table.loadNextScheduled() == 0) {
  }
  EXPECT_EQ(held(), (std::vector<int>{1, 4}));
}

// ---------------------------------------------------------------- drawing

TEST_F(ImageTableTest, LazyLoadWarnsOnceAndLaterRequestsOfTheSameFlushDraw) {
  define(4);
  Picture target(10, 4, false, 0);
  DrawQueue q(table, &target);
  q.addPlain(3, 1, 0, 0);  // drawn first (key 1): meets the unloaded picture
  q.addPlain(3, 2, 4, 0);  // drawn second: the picture is there now
  q.addPlain(3, 3, 8, 2);
  q.flush();
  auto d = folder.dialogs();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "3" + kNotLoaded);
  EXPECT_EQ(d[0].caption, "error");
  EXPECT_EQ(d[0].icon, DialogIcon::None);
  EXPECT_EQ(target.at(0, 0), 0u);
  EXPECT_EQ(target.at(1, 1), 0u);
  EXPECT_EQ(target.at(4, 0), colourOf(3));
  EXPECT_EQ(target.at(5, 1), colourOf(3));
  EXPECT_EQ(target.at(9, 3), colourOf(3));
  EXPECT_TRUE(table.resident(3));
}

TEST_F(ImageTableTest, LazyLoadOfAMissingFileWarnsThenReportsTheFile) {
  define(13, {12});
  Picture target(4, 4, false, 0);
  DrawQueue q(table, &target);
  q.addPlain(12, 0, 0, 0);
  q.addPlain(12, 0, 0, 0);
  q.flush();
  auto d = folder.dialogs();
  ASSERT_EQ(d.size(), 4u);  // both requests: warning, then the open failure
  EXPECT_EQ(d[0].text, "12" + kNotLoaded);
  EXPECT_EQ(d[1].text, "Image\\p12.eriを開けませんでした。");
  EXPECT_EQ(d[2].text, "12" + kNotLoaded);
  EXPECT_EQ(d[3].caption, "エラー");
  EXPECT_EQ(target, Picture(4, 4, false, 0));
}

TEST_F(ImageTableTest, ImagesMinusOneAnd99999999AndOutOfRangeDrawNothing) {
  define(3);
  list("DataD\\a.txt", {0, 1, 2});
  table.loadListNow("DataD\\a.txt");
  Picture target(4, 4, false, 0);
  DrawQueue q(table, &target);
  for (std::int32_t n : {-1, 99999999, 3, -2, 2147483647, -2147483647 - 1}) q.addPlain(n, 0, 0, 0);
  q.flush();
  EXPECT_TRUE(folder.dialogs().empty());
  EXPECT_EQ(target, Picture(4, 4, false, 0));
  EXPECT_TRUE(q.empty());
}

TEST_F(ImageTableTest, RequestsArePassedToTheDrawingContext) {
  define(2);
  folder.writeBytes("Image\\p1.eri", rawPicture(4, 4, 0x80FF0000u, true));
  list("DataD\\a.txt", {1});
  table.loadListNow("DataD\\a.txt");
  const std::int32_t rect[4] = {1, 1, 3, 2};  // 2 × 2
  Picture target(12, 12, false, 0xFF000000u);
  DrawQueue q(table, &target);
  // Pivot (1, 0) at (6, 6), quarter turn: pixel (u, v) → (X − v − 1, Y + u) with X = 6, Y = 5.
  q.add(1, 0, 6, 6, 1, 0, rect, 0, 0x00FF00, 0.0, 0.0, 128.0, 1.0, 1.0);
  q.flush();
  // Alpha 0x80 red plus green × 129 / 256 over black: w = 129.
  const std::uint32_t px = 0xFF000000u | (((0xFFu * 129) >> 8) << 16) | (((0x80u * 129) >> 8) << 8);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool in = (x == 4 || x == 5) && (y == 5 || y == 6);
      EXPECT_EQ(target.at(x, y), in ? px : 0xFF000000u) << x << "," << y;
    }
}

// The table works out once what shows of each rectangle of a picture with alpha and draws only
// that: the pixels must be those of a plain draw of the picture, and stay so when the picture is
// replaced (by putPicture, a release or a load), whatever was worked out for the one before.
TEST_F(ImageTableTest, DrawsMatchPlainDrawsAsPicturesChange) {
  define(2);
  list("DataD\\both.txt", {0, 1});
  list("DataD\\none.txt", {});
  auto picture = [](bool alpha, auto pixel) {
    Picture p(8, 8, alpha, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) p.at(x, y) = pixel(x, y);
    return p;
  };
  // One pixel that shows; every pixel showing; none showing; a picture without alpha.
  const Picture dot = picture(true, [](int x, int y) { return x == 3 && y == 4 ? 0xFF00FF00u : 0x00FF00FFu; });
  const Picture full =
      picture(true, [](int x, int y) { return 0x80000000u | static_cast<std::uint32_t>(0x1020 * (x + 8 * y)); });
  const Picture clear = picture(true, [](int, int) { return 0x00FFFFFFu; });
  const Picture opaque = picture(false, [](int x, int y) { return static_cast<std::uint32_t>(0x30405 * (x + y)); });
  const std::int32_t rects[][4] = {{0, 0, 8, 6}, {2, 2, 6, 5}, {3, 4, 4, 4}};
  struct Geometry {
    double angle, mirrorH, scale;
  };
  const Geometry geometries[] = {{0.0, 0.0, 1.0}, {0.0, 1.0, 1.0}, {100.0, 0.0, 1.0}, {64.0, 1.0, 1.5}};

  // Draws image 0 with every rectangle (and none) and geometry, twice each, through the table and
  // plainly, and compares.
  auto check = [&](const Picture& pic, const char* what) {
    SCOPED_TRACE(what);
    for (int r = -1; r < 3; ++r)
      for (const Geometry& g : geometries)
        for (int twice = 0; twice < 2; ++twice) {
          Picture got(20, 20, false, 0xFF101010u), want = got;
          DrawQueue q(table, &got);
          const std::int32_t* source = r < 0 ? nullptr : rects[r];
          q.add(0, 0, 10, 10, 4, 4, source, 0, 0xFFFFFF, 0.0, g.mirrorH, g.angle, g.scale, g.scale);
          q.flush();
          DrawParams p;
          p.x = p.y = 10, p.pivotX = p.pivotY = 4, p.source = source;
          p.mirrorH = g.mirrorH, p.angle = g.angle, p.scaleX = p.scaleY = g.scale;
          drawPicture(want, pic, p);
          ASSERT_EQ(got, want) << "rectangle " << r << ", angle " << g.angle;
        }
  };
  for (const Picture* pic : {&dot, &full, &clear, &opaque, &dot, &full}) {
    ASSERT_TRUE(table.putPicture(0, *pic));
    check(*pic, "after putPicture");
  }
  // Released by a list without it, then loaded from its file, which shows everywhere.
  folder.writeBytes("Image\\p0.eri", rawPicture(8, 8, 0x80FF0000u, true));
  ASSERT_TRUE(table.putPicture(0, dot));
  check(dot, "dot again");
  table.loadListNow("DataD\\none.txt");
  table.loadListNow("DataD\\both.txt");
  ASSERT_NE(table.picture(0), nullptr);
  check(*table.picture(0), "after a release and a load");
  EXPECT_TRUE(folder.dialogs().empty());
}

// Turned draws come from stamps the table makes the second time a draw comes, keeps per picture
// and starts again when there are too many: more angles than it keeps, each drawn three times (the
// plain draw, the one that makes the stamp, one from the stamp), give the pixels of plain draws.
TEST_F(ImageTableTest, TurnedDrawsBeyondTheKeptStampsMatchPlainDraws) {
  define(1);
  Picture pic(12, 10, true, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      pic.at(x, y) = (x + y) % 5 ? 0x90000000u | static_cast<std::uint32_t>(0x30507 * (x * 11 + y)) : 0;
  ASSERT_TRUE(table.putPicture(0, pic));
  const std::int32_t rect[4] = {1, 1, 11, 9};
  for (int k = 0; k < 8300; ++k)
    for (int pass = 0; pass < 3; ++pass) {
      const double angle = 0.05 * k + 1.0;  // 8,300 different matrices
      const std::int32_t* source = k % 3 ? rect : nullptr;
      Picture got(24, 24, false, 0xFF203040u), want = got;
      DrawQueue q(table, &got);
      q.add(0, 0, 12 + k % 3, 12, 6, 5, source, k % 4 ? 0 : 100, k % 5 ? 0xFFFFFF : 0x102030, 0.0, 0.0, angle, 1.0,
            k % 2 ? 1.0 : 1.3);
      q.flush();
      DrawParams p;
      p.x = 12 + k % 3, p.y = 12, p.pivotX = 6, p.pivotY = 5, p.source = source;
      p.transparency = k % 4 ? 0 : 100, p.addColour = k % 5 ? 0xFFFFFF : 0x102030;
      p.angle = angle, p.scaleY = k % 2 ? 1.0 : 1.3;
      drawPicture(want, pic, p);
      ASSERT_EQ(got, want) << "pass " << pass << ", draw " << k;
    }
}

TEST_F(ImageTableTest, AFreshTableIsEmptyAndDrawsNothing) {
  ImageTable fresh;
  EXPECT_FALSE(fresh.ready());
  EXPECT_EQ(fresh.count(), -1);
  Picture target(2, 2, false, 0);
  DrawQueue q(fresh, &target);
  q.addPlain(0, 0, 0, 0);
  q.flush();
  EXPECT_EQ(target, Picture(2, 2, false, 0));
  EXPECT_TRUE(folder.dialogs().empty());
}

TEST(ImageTableDecoder, DefaultDecoderRejectsWhatIsNoPicture) {
  const std::uint8_t junk[] = {1, 2, 3};
  EXPECT_FALSE(decodeEriPicture(junk).has_value());
  EXPECT_FALSE(decodeEriPicture({}).has_value());
}

// ERI files written by the media encoder, read back through the table's default decoder.
TEST(ImageTableDecoder, PalettePictureComesThroughItsPalette) {
  media::Picture pal = media::Picture::make(3, 2, media::PixelLayout::Indexed8);
  pal.palette.assign(1024, 0);
  for (int i = 0; i < 256; ++i) {  // blue, green, red, reserved
    pal.palette[4 * i] = static_cast<std::uint8_t>(i);
    pal.palette[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    pal.palette[4 * i + 2] = static_cast<std::uint8_t>(i * 7);
    pal.palette[4 * i + 3] = 0x55;  // not an alpha value
  }
  const std::uint8_t idx[2][3] = {{0, 1, 2}, {200, 255, 17}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pal.pixels[y * pal.stride + x] = idx[y][x];
  auto pic = decodeEriPicture(media::encodeEri(pal));
  ASSERT_TRUE(pic.has_value());
  EXPECT_EQ(pic->width(), 3);
  EXPECT_EQ(pic->height(), 2);
  EXPECT_FALSE(pic->hasAlpha());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const std::uint32_t i = idx[y][x];
      EXPECT_EQ(pic->at(x, y), 0xFF000000u | ((i * 7) & 0xFFu) << 16 | (255 - i) << 8 | i) << x << "," << y;
    }
}

TEST(ImageTableDecoder, AlphaPicturesKeepTheirAlpha) {
  media::Picture argb = media::Picture::make(2, 2, media::PixelLayout::Bgra32);
  const std::uint32_t want[4] = {0x00112233u, 0x80445566u, 0xFF778899u, 0x01AABBCCu};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      argb.pixels[(i / 2) * argb.stride + (i % 2) * 4 + k] = static_cast<std::uint8_t>(want[i] >> (8 * k));
  auto pic = decodeEriPicture(media::encodeEri(argb));
  ASSERT_TRUE(pic.has_value());
  EXPECT_TRUE(pic->hasAlpha());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pic->at(i % 2, i / 2), want[i]);
  // The same colours without alpha: opaque.
  media::Picture rgb = argb;
  rgb.layout = media::PixelLayout::Bgr32;
  auto opaque = decodeEriPicture(media::encodeEri(rgb));
  ASSERT_TRUE(opaque.has_value());
  EXPECT_FALSE(opaque->hasAlpha());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(opaque->at(i % 2, i / 2), want[i] | 0xFF000000u);
}

TEST_F(ImageTableTest, ListedEriFilesLoadWithTheDefaultDecoder) {
  table.setDecoder(nullptr);  // back to the ERI reader
  media::Picture grey = media::Picture::make(4, 1, media::PixelLayout::Grey8);
  for (int x = 0; x < 4; ++x) grey.pixels[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(60 * x);
  folder.writeBytes("Image\\grey.eri", media::encodeEri(grey));
  folder.writeBytes("Image\\bad.eri", {'E', 'n', 't', 'i', 's'});
  folder.writeText("Image\\DefineImage.txt", "#setimagemax:2;#setimage:Image\\grey.eri;#setimage:Image\\bad.eri;");
  table.loadDefinitions("Image\\DefineImage.txt");
  list("DataD\\a.txt", {0, 1});
  table.loadListNow("DataD\\a.txt");
  ASSERT_NE(table.picture(0), nullptr);
  EXPECT_EQ(table.picture(0)->at(3, 0), 0xFFB4B4B4u);
  EXPECT_TRUE(table.resident(1));  // opened but not a picture: resident, nothing to draw
  EXPECT_EQ(table.picture(1), nullptr);
  // and said so, with the message of a picture that cannot be opened
  ASSERT_EQ(folder.dialogs().size(), 1u);
  EXPECT_EQ(folder.dialogs()[0].text, "Image\\bad.eriを開けませんでした。");
}

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

// Puts a 32-bit value into the "ImageInf" record of an ERI file at `offset` of its data.
void patchImageInfo(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value) {
  const std::string id(media::kIdImageInfo);
  const auto at = std::search(file.begin(), file.end(), id.begin(), id.end());
  ASSERT_NE(at, file.end());
  const std::size_t data = static_cast<std::size_t>(at - file.begin()) + 16;
  for (int i = 0; i < 4; ++i) file[data + offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// With the default decoder every picture that cannot be had says so with the open-failure
// message, and the entry holds no picture: pictures claiming more pixels than a picture may have,
// a picture whose data runs short, bytes that are no picture, and a picture that would take the
// media budget beyond its limit. The images that do load take their bytes from the budget and
// give them back when released.
TEST(ImageTableBudget, EveryPictureThatCannotBeHadIsReported) {
  TempGameFolder folder;
  const media::Picture small = media::Picture::make(8, 8, media::PixelLayout::Bgra32);
  const std::vector<std::uint8_t> good = media::encodeEri(small);
  std::vector<std::uint8_t> huge = good;  // 60000 x 60000
  patchImageInfo(huge, 16, 60000);
  patchImageInfo(huge, 20, 60000);
  std::vector<std::uint8_t> big = good;  // 16384 x 16384: within the reader's sides, beyond the pixels
  patchImageInfo(big, 16, 16384);
  patchImageInfo(big, 20, 16384);
  std::vector<std::uint8_t> shortData = good;  // 4096 x 4096 from the data of 8 x 8
  patchImageInfo(shortData, 16, 4096);
  patchImageInfo(shortData, 20, 4096);
  folder.writeBytes("Image\\good.eri", good);
  folder.writeBytes("Image\\huge.eri", huge);
  folder.writeBytes("Image\\big.eri", big);
  folder.writeBytes("Image\\short.eri", shortData);
  folder.writeBytes("Image\\junk.eri", std::vector<std::uint8_t>(300, 0x41));
  folder.writeText("Image\\DefineImage.txt",
                   "#setimagemax:6;\r\n#setimage:Image\\good.eri;\r\n#setimage:Image\\huge.eri;\r\n"
                   "#setimage:Image\\big.eri;\r\n#setimage:Image\\short.eri;\r\n#setimage:Image\\junk.eri;\r\n"
                   "#setimage:Image\\good.eri;\r\n");
  folder.writeText("List.txt", "#loadimage:0;\r\n#loadimage:1;\r\n#loadimage:2;\r\n#loadimage:3;\r\n#loadimage:4;\r\n");
  const std::uint64_t before = mediaBudget().used();
  {
    ImageTable table;
    table.loadDefinitions("Image\\DefineImage.txt");
    table.loadListNow("List.txt");
    std::vector<std::string> texts;
    for (const Dialog& d : folder.dialogs()) texts.push_back(d.caption + "|" + d.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"エラー|Image\\huge.eriを開けませんでした。",
                                               "エラー|Image\\big.eriを開けませんでした。",
                                               "エラー|Image\\short.eriを開けませんでした。",
                                               "エラー|Image\\junk.eriを開けませんでした。"}));
    ASSERT_NE(table.picture(0), nullptr);
    for (int n = 1; n <= 4; ++n) {
      EXPECT_EQ(table.picture(n), nullptr) << n;
      EXPECT_TRUE(table.resident(n)) << n;  // resident with no picture: drawing it does nothing
    }
    EXPECT_EQ(mediaBudget().used(), before + 8 * 8 * 4);

    // With the budget all but spent, the same small picture is refused under another number.
    folder.sink().clear();
    const std::uint64_t rest = mediaBudget().available();
    ASSERT_TRUE(mediaBudget().reserve(rest - 100));
    EXPECT_EQ(table.loadImage(5), 0);
    EXPECT_EQ(table.picture(5), nullptr);
    ASSERT_EQ(folder.dialogs().size(), 1u);
    EXPECT_EQ(folder.dialogs()[0].text, "Image\\good.eriを開けませんでした。");
    mediaBudget().release(rest - 100);
  }
  EXPECT_EQ(mediaBudget().used(), before);
}

}  // namespace
}  // namespace pendulum
