#pragma once
// The text renderer's caches. A caller that re-creates its font and layout on every frame asks
// this object instead: fonts are kept by their settings (each keeps its glyph pictures by
// character), and the last layout is kept until its font, text or settings change. What is drawn
// is the same as with a fresh font and layout, since both are pure functions of their inputs.
//
//   TextRenderer text;                        // lives as long as the caller
//   Font& font = text.font(fontSettings);     // every frame
//   text.layout(font, message, box).draw(backBuffer, shown, 0xFFFFFF, 0);
//
// Not thread-safe: one thread at a time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_render/font.h"
#include "platform/text_render/layout.h"

namespace pendulum {

class TextRenderer {
 public:
  // The font for `settings`, created on first use; the reference stays valid as long as this
  // renderer.
  Font& font(const FontSettings& settings);

  // The layout of `text` in `settings` with `font`. The previous result is returned as it is when
  // `font` is the same object as last time and `text` and `settings` are equal. `font` must not
  // be destroyed while this renderer may still hand out a layout made with it; the fonts of
  // font() never are.
  const TextLayout& layout(GlyphSource& font, std::u16string_view text, const LayoutSettings& settings);

  std::size_t fontCount() const { return fonts_.size(); }

 private:
  std::vector<std::unique_ptr<Font>> fonts_;
  TextLayout layout_;
  const GlyphSource* layoutFont_ = nullptr;
  std::u16string layoutText_;
  LayoutSettings layoutSettings_;
};

}  // namespace pendulum
