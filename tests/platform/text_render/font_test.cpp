/*
 * Checks the path from font settings to pixels: findFontFiles turns a face name into candidate
 * files, Font opens one and scales and rasterises its glyphs, TextLayout places them, and
 * TextRenderer keeps fonts for reuse. The expected names and metrics rest on the fonts of the
 * machine: IPAGothic, IPAPGothic and DejaVu Sans must be installed and MS UI Gothic must not be.
 * Pixel checks avoid exact glyph shapes and use sums, bounds or a comparison between two
 * renderings.
 */
#include "platform/text_render/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/text_render/font_locator.h"
#include "platform/text_render/layout.h"
#include "platform/text_render/text_renderer.h"
#include "platform/text_render/fake_font.h"

namespace pendulum {
namespace {

// The face is not installed, so tests using these settings get the first fallback, IPAGothic. A
// positive height is a cell height; a negative one is an em height.
const FontSettings kMessageFont{.face = "MS UI GOTHIC", .height = 24};
constexpr std::uint32_t kBlack = 0xFF000000u;

std::vector<std::string> families(const std::vector<FontFile>& files) {
  std::vector<std::string> out;
  for (const FontFile& f : files) out.push_back(f.family);
  return out;
}

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, so a char goes through unsigned
  // char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(FontLocator, UnknownFaceFallsBackToIpaGothicThenIpaPGothic) {
  const auto files = findFontFiles(kMessageFont);
  const auto names = families(files);
  // Must be an ASSERT, since names[0] and names[1] are read next.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "IPAGothic") << "MS UI Gothic is not installed, so the first fallback leads";
  EXPECT_EQ(names[1], "IPAPGothic");
  for (const FontFile& f : files) EXPECT_TRUE(std::filesystem::exists(f.path)) << f.path;
}

TEST(FontLocator, InstalledFaceComesFirstAndNothingRepeats) {
  for (const char* face : {"DejaVu Sans", "ipapgothic"}) {
    const auto files = findFontFiles(FontSettings{.face = face, .height = 24});
    ASSERT_FALSE(files.empty()) << face;
    // The second face is given in lower case, so the lookup has to ignore case and the comparison
    // does too.
    EXPECT_EQ(lower(files[0].family), lower(face));
    std::set<std::pair<std::string, int>> seen;
    // Path and index together identify a face, so two faces of one file do not count as a repeat.
    for (const FontFile& f : files) EXPECT_TRUE(seen.insert({f.path, f.index}).second) << f.path << " repeats";
  }
}

// Cell height: ascender - descender of the face spans the height. IPAGothic's span is one em
// (1802 + 246 of 2048 units): 24 pixels per em, descent 246 x 24 / 2048 = 2.9 -> 3, and its
// full-width characters advance 24 pixels. DejaVu Sans spans 1901 + 483 = 2384 units: about
// 20.6 pixels per em, descent 4.9 -> 5. As em height (-24) DejaVu Sans has 24 pixels per em,
// ascent 1901 x 24 / 2048 = 22.3 -> 22 and descent 483 x 24 / 2048 = 5.7 -> 6.
TEST(Font, CellHeightSpansAscenderToDescender) {
  struct Case {
    FontSettings settings;
    const char* family;
    double ppem;
    int ascent, descent;
  };
  // With a cell height, ascent and descent add up to the height: 21 + 3 and 19 + 5 are both 24.
  // With the em height of -24 the cell grows past it, to 22 + 6 = 28.
  for (const Case& c : {Case{kMessageFont, "IPAGothic", 24.0, 21, 3},
                        Case{{.face = "DejaVu Sans", .height = 24}, "DejaVu Sans", 20.62, 19, 5},
                        Case{{.face = "DejaVu Sans", .height = -24}, "DejaVu Sans", 24.0, 22, 6}}) {
    Font font(c.settings);
    ASSERT_TRUE(font.hasFace()) << c.settings.face;
    EXPECT_EQ(font.family(), c.family);
    EXPECT_NEAR(font.pixelsPerEm(), c.ppem, 0.5) << c.settings.face << " " << c.settings.height;
    EXPECT_EQ(font.ascent(), c.ascent) << c.settings.face << " " << c.settings.height;
    EXPECT_EQ(font.descent(), c.descent) << c.settings.face << " " << c.settings.height;
  }
  Font font(kMessageFont);
  for (char32_t c : {U'漢', U'あ', U'ア', U'。', U'　'}) EXPECT_EQ(font.advance(c), 24) << std::hex << static_cast<std::uint32_t>(c);
}

// Adds up the alpha of all pixels as a measure of how much ink a glyph has, so that weights can be
// compared without knowing the shapes.
std::int64_t coverageSum(const Picture& p) {
  std::int64_t sum = 0;
  for (std::uint32_t px : p.pixels()) sum += px >> 24;
  return sum;
}

TEST(Font, WidthWeightAndItalicChangeTheGlyphs) {
  Font plain(kMessageFont);
  FontSettings s = kMessageFont;
  s.width = 6;  // half IPAGothic's average width of 12 pixels at this size
  // The full-width advance shrinks by the same factor as the average width: 24 x 6 / 12 = 12.
  EXPECT_EQ(Font(s).advance(U'漢'), 12);

  s = kMessageFont;
  s.weight = 700;
  Font bold(s);
  // Bold must add more than a tenth to the ink, so that a few changed edge pixels are not enough.
  EXPECT_GT(coverageSum(bold.glyph(U'漢').picture), coverageSum(plain.glyph(U'漢').picture) * 11 / 10);
  s.weight = 500;
  EXPECT_EQ(Font(s).glyph(U'漢').picture, plain.glyph(U'漢').picture) << "below 600 is not bold";

  // Starts again from the plain settings; otherwise the weight set above would carry over into the
  // italic font.
  s = kMessageFont;
  s.italic = true;
  Font italic(s);
  EXPECT_NE(italic.glyph(U'漢').picture, plain.glyph(U'漢').picture);
  EXPECT_EQ(italic.advance(U'漢'), 24);
}

TEST(Font, JapaneseMessageRendersGrayGlyphsInsideTheBox) {
  Font font(kMessageFont);
  ASSERT_TRUE(font.hasFace());
  TextLayout layout;
  layout.layout(font, u"あいうえお、漢字とカタカナです。\nABCxyz", testing::kMessageBox);
  // 16 characters before the line feed and 6 after it; the line feed itself gets no glyph. The
  // first line needs 16 x 24 = 384 of the 400 pixels, so it does not wrap.
  ASSERT_EQ(layout.size(), 22u);

  std::set<std::uint32_t> tableAlphas;
  for (int c = 0; c <= 64; ++c) tableAlphas.insert(alphaFromGrayLevel(c));
  std::set<std::uint32_t> seen;
  for (const PlacedGlyph& g : layout.glyphs()) {
    ASSERT_FALSE(g.glyph->picture.empty()) << std::hex << static_cast<std::uint32_t>(g.ch);
    for (std::uint32_t px : g.glyph->picture.pixels()) seen.insert(px >> 24);
  }
  for (std::uint32_t a : seen) EXPECT_TRUE(tableAlphas.count(a)) << "alpha " << a << " is not a gray level's";
  // A 1-bit rendering would give at most two different alphas, 0 and 255.
  EXPECT_GT(seen.size(), 8u) << "anti-aliased, not 1-bit";

  // "あ" sits on the baseline (line top + 28 - descent), below the line top.
  const PlacedGlyph& a = layout.glyphs()[0];
  // With a descent of 3 this is 405, so the bottom edge of the glyph may lie from 402 to 406.
  const int baseline = 380 + 28 - font.descent();
  EXPECT_GE(a.y, 380);
  EXPECT_LE(a.y + a.glyph->picture.height(), baseline + 1);
  EXPECT_GE(a.y + a.glyph->picture.height(), baseline - 3);
  EXPECT_EQ(layout.glyphs()[16].lineTop, 408);  // "A" after the line feed

  Picture target(640, 480, false, kBlack);
  layout.draw(target, layout.size(), 0xFFFFFF, 0);
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (target.at(x, y) != kBlack) {
        ++lit;
        // Two lines of 28 pixels end at 436. On the right, 5 pixels beyond the box edge at 440 are
        // tolerated.
        EXPECT_TRUE(x >= 40 && x < 445 && y >= 380 && y < 380 + 2 * 28) << x << "," << y;
      }
  // Guards against a blank target, which would pass the loop above unnoticed.
  EXPECT_GT(lit, 500);
}

TEST(Font, WithoutAFaceNothingShowsAndItIsSaidOnce) {
  // Verbose logging and the capture have to be on before the fonts are constructed, as the message
  // is expected from there. Both are undone before the checks, so later tests are not affected.
  log::setVerbose(true);
  ::testing::internal::CaptureStderr();
  const FontFile bogus{"/nonexistent/font.ttf", 0, "Nothing"};
  Font none(kMessageFont, {});
  Font unreadable(kMessageFont, std::vector<FontFile>{bogus});
  // This one goes through the normal lookup; it is the height of 0 that leaves it without a face.
  Font zeroHeight(FontSettings{.face = "MS UI GOTHIC", .height = 0});
  const std::string err = ::testing::internal::GetCapturedStderr();
  log::setVerbose(false);

  for (Font* font : {&none, &unreadable, &zeroHeight}) {
    EXPECT_FALSE(font->hasFace());
    EXPECT_EQ(font->descent(), 0);
    TextLayout layout;
    layout.layout(*font, u"あいう\nえお", testing::kMessageBox);
    for (const PlacedGlyph& g : layout.glyphs()) EXPECT_TRUE(g.glyph->picture.empty());
    Picture target(640, 480, false, kBlack);
    layout.draw(target, layout.size(), 0xFFFFFF, 0);
    EXPECT_EQ(target, Picture(640, 480, false, kBlack));
  }
  std::size_t count = 0;
  for (std::size_t at = err.find("no font"); at != std::string::npos; at = err.find("no font", at + 1)) ++count;
  // Three fonts without a face were constructed, yet the message may appear only once in total.
  EXPECT_EQ(count, 1u) << err;
}

TEST(Font, AFileThatWillNotOpenIsSkipped) {
  const auto files = findFontFiles(kMessageFont);
  ASSERT_FALSE(files.empty());
  std::vector<FontFile> candidates = {{"/nonexistent/font.ttf", 0, "Nothing"}, files[0]};
  Font font(kMessageFont, candidates);
  ASSERT_TRUE(font.hasFace());
  // The path shows which candidate was taken: the second, after the first failed to open.
  EXPECT_EQ(font.path(), files[0].path);
}

TEST(TextRenderer, FontsAreKeptBySettings) {
  TextRenderer renderer;
  Font& a = renderer.font(kMessageFont);
  // Compares addresses: equal settings must return the same Font object, not merely an equal one.
  EXPECT_EQ(&renderer.font(kMessageFont), &a);
  FontSettings other = kMessageFont;
  other.height = 12;
  EXPECT_NE(&renderer.font(other), &a);
  EXPECT_EQ(renderer.fontCount(), 2u);
}

TEST(TextRenderer, EveryFrameDrawsWhatAFreshFontAndLayoutDraw) {
  const std::u16string message = u"はじめまして。ここはペンデュラムの世界です。\nよろしくお願いします！";
  Picture fresh(640, 480, false, kBlack);
  {
    Font font(kMessageFont);
    TextLayout layout;
    layout.layout(font, message, testing::kMessageBox);
    // The message has 33 characters besides the line feed, so a count of 30 also covers a text
    // that is only partly shown.
    layout.draw(fresh, 30, 0xFFFFFF, 0);
  }
  // If nothing were drawn, the comparisons below would hold for blank pictures and prove nothing.
  ASSERT_NE(fresh, Picture(640, 480, false, kBlack));

  TextRenderer renderer;
  std::size_t glyphsAfterFirstFrame = 0;
  for (int frame = 0; frame < 3; ++frame) {
    Picture target(640, 480, false, kBlack);
    Font& font = renderer.font(kMessageFont);
    renderer.layout(font, message, testing::kMessageBox).draw(target, 30, 0xFFFFFF, 0);
    EXPECT_EQ(target, fresh) << "frame " << frame;
    if (frame == 0) glyphsAfterFirstFrame = font.cachedGlyphs();
    // The first frame fills the glyph cache; later frames with the same text must not add to it.
    EXPECT_EQ(font.cachedGlyphs(), glyphsAfterFirstFrame);
  }
}

}  // namespace
}  // namespace pendulum
