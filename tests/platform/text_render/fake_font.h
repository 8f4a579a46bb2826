#pragma once
// A glyph source with chosen advance widths, for testing the layout independently of real fonts.
// Every glyph picture is 2 x 2 opaque white with origin (1, 20).
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text_render/layout.h"

namespace pendulum::testing {

class FakeFont : public GlyphSource {
 public:
  explicit FakeFont(int width = 24, int descent = 4) : width_(width), descent_(descent) {}
  FakeFont(std::map<char32_t, int> widths, int width = 24) : width_(width), widths_(std::move(widths)) {}

  int descent() const override { return descent_; }
  const Glyph& glyph(char32_t ch) override {
    ++queries;
    auto [it, fresh] = glyphs_.try_emplace(ch);
    if (fresh) {
      auto w = widths_.find(ch);
      it->second.advance = w == widths_.end() ? width_ : w->second;
      it->second.picture = Picture(2, 2, true, 0xFFFFFFFFu);
      it->second.originX = 1;
      it->second.originY = 20;
    }
    return it->second;
  }

  int queries = 0;

 private:
  int width_;
  int descent_ = 4;
  std::map<char32_t, int> widths_;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

inline std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The glyphs of a layout as UTF-8 text, one string per line up to the last line holding a glyph.
inline std::vector<std::string> lines(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const PlacedGlyph& g : layout.glyphs()) {
    if (g.line >= static_cast<int>(out.size())) out.resize(static_cast<std::size_t>(g.line) + 1);
    out[static_cast<std::size_t>(g.line)] += utf8(g.ch);
  }
  return out;
}

inline std::u16string repeat(std::u16string_view s, int n) {
  std::u16string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

inline std::string repeat8(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The message window's box: left 40, top 380, right 440, bottom 470, first line at (40, 380),
// line pitch 28, no indent, hyphenated words from 6 letters.
inline constexpr LayoutSettings kMessageBox{.left = 40, .top = 380, .right = 440, .bottom = 470,
                                            .firstX = 40, .firstY = 380, .linePitch = 28, .indent = 0,
                                            .minHyphenatedWord = 6};

}  // namespace pendulum::testing
