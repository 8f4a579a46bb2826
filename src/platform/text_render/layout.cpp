/*
 * Turns UTF-16 text into positioned glyph pictures and draws them. layout() decodes the text into
 * chars_ and the parallel units_, then handles one line per pass: it measures up to the width
 * limit, adjusts the break, and walks the line again to place its glyphs. glyphs_ is the result
 * that draw() reads. Pen arithmetic stays in 64 bits and is clamped to int when a glyph is stored.
 */
#include "platform/text_render/layout.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "platform/draw/draw.h"

namespace pendulum {
namespace {

constexpr char32_t kNoLineStart[] = {
    U',',   U'.',   U'!',   U'?',   U';',   U':',   U')',   U']',                              // ASCII
    0xFF0C, 0xFF0E, 0x3001, 0x3002, 0xFF01, 0xFF1F, 0xFF1B, 0xFF1A, 0x300D, 0x3011, 0xFF09,  // full-width
    0x3015, 0xFF5D, 0x3009, 0x300B, 0x300F,                                                  // punctuation
    0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,                  // small hiragana
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7,                  // small katakana
};
// 8 ASCII, 16 full-width and 18 small kana entries; a change to the table must change this number
// and the list in the header.
static_assert(std::size(kNoLineStart) == 42);

bool isAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool isControl(char32_t c) { return c < 0x20; }

int clampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

bool mayNotBeginLine(char32_t ch) {
  return std::find(std::begin(kNoLineStart), std::end(kNoLineStart), ch) != std::end(kNoLineStart);
}

void TextLayout::layout(GlyphSource& font, std::u16string_view text, const LayoutSettings& s) {
  glyphs_.clear();
  chars_.clear();
  units_.clear();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    chars_.push_back(c);
    units_.push_back(start);
  }

  const std::size_t n = chars_.size();
  // Widening before the addition keeps right = INT_MAX from overflowing. With right = 99 the limit
  // is 100, so ten glyphs 10 wide starting at 0 fit exactly.
  const std::int64_t limit = static_cast<std::int64_t>(s.right) + 1;
  const int descent = font.descent();
  auto advanceOf = [&](std::size_t k) -> std::int64_t {
    return isControl(chars_[k]) ? 0 : font.glyph(chars_[k]).advance;
  };

  std::size_t pos = 0;
  bool force = false;  // the line's first character is placed whatever its width
  std::int64_t top = s.firstY, startX = s.firstX;
  // Every pass moves `pos` forward, or sets `force` so that the next one does: the loop ends
  // whatever the settings.
  for (int line = 0; pos < n && top <= s.bottom; ++line) {
    // Where the line would end by width or by a line feed.
    std::size_t end = pos;
    std::int64_t x = startX;
    bool feed = false, placed = false;
    for (; end < n; ++end) {
      const char32_t c = chars_[end];
      if (c == U'\n') {
        feed = true;
        break;
      }
      if (isControl(c)) continue;
      const std::int64_t w = advanceOf(end);
      if (x + w > limit && !(force && end == pos)) break;
      x += w;
      placed = true;
    }
    force = false;
    std::size_t next = feed ? end + 1 : end;
    bool hyphen = false;

    if (!feed && end < n) {
      if (!placed) {
        // Control characters skipped so far are used up with this line, so the forced character is
        // the first of the next one, as the end == pos test needs.
        force = true;  // nothing fits: this line stays empty
      } else {
        std::size_t brk = end;
        while (mayNotBeginLine(chars_[brk])) {
          // brk stays above pos, so the line keeps at least one character and chars_[brk - 1] is
          // valid. When two characters of "あい、" fit, brk goes from 2 to 1 and the next line begins
          // with い.
          if (brk - 1 <= pos) {
            brk = end;
            break;
          }
          if (isControl(chars_[brk - 1])) break;
          --brk;
        }
        if (isAsciiLetter(chars_[brk - 1]) && isAsciiLetter(chars_[brk])) {
          // The run is measured even before pos, so the rest of a word split on the previous line
          // still counts with its full length; `from` limits the split to this line's letters.
          std::size_t runStart = brk - 1;
          while (runStart > 0 && isAsciiLetter(chars_[runStart - 1])) --runStart;
          std::size_t runEnd = brk;
          while (runEnd < n && isAsciiLetter(chars_[runEnd])) ++runEnd;
          const std::size_t from = std::max(runStart, pos);
          const std::size_t before = brk - from;
          if (static_cast<std::int64_t>(runEnd - runStart) >= s.minHyphenatedWord && before >= 3) {
            std::int64_t px = startX;
            for (std::size_t k = pos; k < from; ++k) px += advanceOf(k);
            const std::int64_t hyphenWidth = font.glyph(U'-').advance;
            // With all advances 10, limit 100 and the pen from 0, "go wonderful" first breaks at
            // 10; from is 3 and px 30. Six letters fit with the hyphen (30 + 60 + 10 = 100),
            // giving "go wonder-" and a break at 9.
            std::size_t kept = 0;
            while (kept < before && px + advanceOf(from + kept) + hyphenWidth <= limit) px += advanceOf(from + kept++);
            if (kept > 0) {
              brk = from + kept;
              hyphen = true;
            }
          }
          // Moving the run down needs something before it on the line; with from == pos the line
          // would be empty and pos would not advance.
          if (!hyphen && from > pos) brk = from;
        }
        end = next = brk;
      }
    }

    const std::int64_t baseline = top + s.linePitch - descent;
    auto place = [&](const Glyph& g, char32_t c, std::size_t unit, std::int64_t penX) {
      PlacedGlyph p;
      p.glyph = &g;
      p.ch = c;
      p.textIndex = unit;
      p.line = line;
      p.lineTop = clampToInt(top);
      p.penX = clampToInt(penX);
      p.x = clampToInt(penX + g.originX);
      p.y = clampToInt(baseline - g.originY);
      glyphs_.push_back(p);
    };
    // The pen starts over because the measured x may include characters that the break has since
    // handed to the next line.
    x = startX;
    for (std::size_t k = pos; k < end; ++k) {
      const char32_t c = chars_[k];
      if (isControl(c)) continue;
      const Glyph& g = font.glyph(c);
      if (c != U' ') place(g, c, units_[k], x);
      x += g.advance;
    }
    if (hyphen) place(font.glyph(U'-'), U'-', units_[end], x);

    pos = next;
    top += s.linePitch;
    startX = static_cast<std::int64_t>(s.left) + s.indent;
  }
}

void TextLayout::draw(Picture& target, std::size_t count, std::uint32_t colour, int transparency) const {
  drawGlyphs(target, std::span<const PlacedGlyph>(glyphs_).first(std::min(count, glyphs_.size())), colour,
             transparency);
}

void drawGlyphs(Picture& target, std::span<const PlacedGlyph> glyphs, std::uint32_t colour, int transparency) {
  const std::uint32_t rgb = colour & 0x00FFFFFFu;
  Picture tinted;  // used for colours other than white, the colour of the glyph pictures
  for (const PlacedGlyph& g : glyphs) {
    if (!g.glyph || g.glyph->picture.empty()) continue;
    DrawParams p;
    p.x = g.x;
    p.y = g.y;
    p.transparency = transparency;
    const Picture* picture = &g.glyph->picture;
    if (rgb != 0x00FFFFFFu) {
      tinted.reset(picture->width(), picture->height(), true);
      const auto src = picture->pixels();
      const auto dst = tinted.pixels();
      // The alpha is kept and the colour replaced: 0x80FFFFFF drawn in 0x203040 becomes
      // 0x80203040.
      for (std::size_t i = 0; i < src.size(); ++i) dst[i] = (src[i] & 0xFF000000u) | rgb;
      picture = &tinted;
    }
    drawPicture(target, *picture, p);
  }
}

}  // namespace pendulum
