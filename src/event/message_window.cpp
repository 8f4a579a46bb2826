/*
 * Turns the scene's typing counter into a number of glyphs and draws that much of the laid-out
 * message. showAll works both ways: set beforehand it skips to the end, and draw then rewrites it.
 */
#include "event/message_window.h"

#include <algorithm>

#include "platform/draw/picture.h"
#include "util/arith.h"

namespace pendulum {

FontSettings MessageWindow::fontSettings() {
  FontSettings s;
  s.face = "MS UI GOTHIC";
  s.height = 24;
  s.width = 0;
  s.weight = 0;
  s.italic = false;
  return s;
}

LayoutSettings MessageWindow::boxSettings() {
  return LayoutSettings{.left = 40, .top = 380, .right = 440, .bottom = 470, .firstX = 40, .firstY = 380,
                        .linePitch = 28, .indent = 0, .minHyphenatedWord = 6};
}

void MessageWindow::draw(Picture& target, MessageTyping& typing) {
  // Lengths and counters are the game's 32-bit values, so the arithmetic wraps as they do.
  const auto length = static_cast<std::int32_t>(typing.message.size());
  // 20 code units at speed 10 give 210: counter / speed reaches 20 at 200, and 10 more updates
  // complete the message.
  const std::int32_t complete = arith::add32(arith::mul32(length, typing.textSpeed), 10);
  if (typing.showAll == 1) typing.typeCounter = complete;

  GlyphSource& glyphs = glyphs_ != nullptr ? *glyphs_ : renderer_.font(fontSettings());
  const TextLayout& layout = renderer_.layout(glyphs, typing.message, boxSettings());

  const std::int32_t typed = arith::div32(typing.typeCounter, typing.textSpeed);
  // A negative count must be caught before the cast, which would make it huge and show everything.
  const std::size_t shown = typed <= 0 ? 0 : std::min(static_cast<std::size_t>(typed), layout.size());
  layout.draw(target, shown, kTextColour, kTransparency);
  lastLayout_ = &layout;
  lastShown_ = shown;

  typing.showAll =
      static_cast<std::uint32_t>(typing.typeCounter) >= static_cast<std::uint32_t>(complete) ? 1 : 0;
}

}  // namespace pendulum
