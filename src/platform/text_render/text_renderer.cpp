/*
 * Answers repeated requests from memory: a linear search by settings finds a font, and a single
 * remembered set of inputs decides whether the last layout still stands.
 */
#include "platform/text_render/text_renderer.h"

namespace pendulum {

Font& TextRenderer::font(const FontSettings& settings) {
  for (const auto& f : fonts_)
    if (f->settings() == settings) return *f;
  // Held by pointer, so references handed out earlier survive the vector's growth.
  fonts_.push_back(std::make_unique<Font>(settings));
  return *fonts_.back();
}

const TextLayout& TextRenderer::layout(GlyphSource& font, std::u16string_view text, const LayoutSettings& settings) {
  if (layoutFont_ == &font && layoutText_ == text && layoutSettings_ == settings) return layout_;
  layout_.layout(font, text, settings);
  layoutFont_ = &font;
  layoutText_.assign(text);
  layoutSettings_ = settings;
  return layout_;
}

}  // namespace pendulum
