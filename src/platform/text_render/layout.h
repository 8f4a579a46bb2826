#pragma once
// Laying out a text in a box as positioned glyph pictures, and drawing them.
//
// The text is UTF-16; a surrogate pair is one character, a lone surrogate counts as U+FFFD. Rules:
// - Lines start at (firstX, firstY), each following one at x = left + indent, linePitch lower.
//   Lines are laid out while their top is at most `bottom`; characters beyond the last line are
//   dropped.
// - Each character advances the pen by its glyph's advance. A line feed (U+000A) ends the line.
//   Characters below U+0020 produce nothing and do not move the pen; the space moves the pen but
//   produces no picture; every other character produces one glyph picture (possibly blank).
// - A line ends before the first character whose advance would carry the pen past right + 1.
// - Break adjustments, in this order:
//   a. If the character that would begin the next line may not begin a line (mayNotBeginLine),
//      the break moves back one character, and again while the character at the break may not
//      begin a line either. It stops, keeping the break where it is, when the character before
//      the break is a control character (below U+0020); when it would reach the line's first
//      character, the line breaks where it first would have.
//   b. If the break then falls between two ASCII letters (A-Z, a-z), the run of letters is kept
//      whole: the break moves back to the start of the run (or of the line's part of it). When
//      the whole run is at least minHyphenatedWord letters long and at least three of its letters
//      are before the break, it is split instead: as many of those letters as fit together with
//      the width of a hyphen stay on the line, followed by a "-" (U+002D) glyph; if not even one
//      letter fits with the hyphen, the run is kept whole. A run that starts the line and cannot
//      be split breaks where it would have, so no line is left empty by this rule.
// - If not even the line's first character fits, the line stays empty and the next line takes
//   that character regardless of its width, so the layout always moves forward.
// - A glyph's picture has its top-left corner at x = pen x + originX,
//   y = line top + linePitch - originY - descent: the baseline is at line top + linePitch - descent.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/draw/picture.h"
#include "platform/text_render/font.h"

namespace pendulum {

struct LayoutSettings {
  int left = 0, top = 0, right = 0, bottom = 0;  // the box; the pen may reach x = right + 1
  int firstX = 0, firstY = 0;                    // top-left of the first line
  int linePitch = 0;
  int indent = 0;  // following lines start at x = left + indent
  int minHyphenatedWord = 6;

  bool operator==(const LayoutSettings&) const = default;
};

struct PlacedGlyph {
  const Glyph* glyph = nullptr;  // owned by the glyph source
  char32_t ch = 0;
  std::size_t textIndex = 0;  // first code unit of the character; for a hyphen, of the letter after it
  int line = 0;               // 0 for the first line
  int lineTop = 0;
  int penX = 0;
  int x = 0, y = 0;  // top-left corner of the picture in the target
};

// The 42 characters that may not begin a line:
// ",.!?;:)]，．、。！？；：」】）〕｝〉》』ぁぃぅぇぉっゃゅょァィゥェォッャュョ".
bool mayNotBeginLine(char32_t ch);

// A layout, reusable from frame to frame without allocating once its buffers have grown.
class TextLayout {
 public:
  // Replaces the layout by that of `text`. The glyph pointers stay valid as long as `font` lives.
  void layout(GlyphSource& font, std::u16string_view text, const LayoutSettings& settings);
  void clear() { glyphs_.clear(); }

  std::span<const PlacedGlyph> glyphs() const { return glyphs_; }
  std::size_t size() const { return glyphs_.size(); }

  // Draws glyph pictures 0 to count - 1 (all of them when the layout holds fewer).
  void draw(Picture& target, std::size_t count, std::uint32_t colour, int transparency) const;

 private:
  std::vector<char32_t> chars_;
  std::vector<std::size_t> units_;  // first code unit of each character
  std::vector<PlacedGlyph> glyphs_;
};

// Draws each glyph's picture at (x, y) in `colour` (0xRRGGBB; the top byte is ignored) with its
// coverage as alpha, through the drawing context (drawPicture) with `transparency`, clipped to
// `target` only.
void drawGlyphs(Picture& target, std::span<const PlacedGlyph> glyphs, std::uint32_t colour, int transparency);

}  // namespace pendulum
