#pragma once
// The message window of the event scenes: the current message typed out character by character in
// a fixed box in the lower part of the screen, in white, drawn straight into the back buffer after
// the scene's objects. The window keeps nothing of its own between frames except the renderer's
// caches; what persists is the scene's typing state.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text_render/text_renderer.h"

namespace pendulum {

class Picture;

// The event scene's fields the window reads and writes.
struct MessageTyping {
  std::u16string message;           // its length in code units is the message length L
  std::int32_t typeCounter = 1;     // updates since the message began
  std::int32_t textSpeed = 10;      // updates per typed character (S)
  std::uint8_t showAll = 0;         // 1: the whole message stands (typed out or skipped)

  // Starts typing `text` from its first character.
  void setMessage(std::u16string text) {
    message = std::move(text);
    typeCounter = 0;
    showAll = 0;
  }
};

class MessageWindow {
 public:
  static constexpr std::uint32_t kTextColour = 0xFFFFFF;
  static constexpr int kTransparency = 0;

  // "MS UI GOTHIC", cell height 24, default width and weight, upright.
  static FontSettings fontSettings();
  // Box (40, 380)-(440, 470), first line at (40, 380), line pitch 28, no indent, hyphenated
  // words from 6 letters.
  static LayoutSettings boxSettings();

  // Draws the typed part of the message into `target` and updates the completion flag:
  // show all forces the counter to L x S + 10; the first counter / S glyphs are drawn; show all
  // becomes 1 exactly when the counter has reached L x S + 10 (compared unsigned).
  void draw(Picture& target, MessageTyping& typing);

  // Glyphs come from `glyphs` (not owned) instead of the window's font; nullptr restores the font.
  void setGlyphSource(GlyphSource* glyphs) { glyphs_ = glyphs; }

  // The layout and the number of glyph pictures of the last draw.
  const TextLayout* lastLayout() const { return lastLayout_; }
  std::size_t lastShown() const { return lastShown_; }

 private:
  TextRenderer renderer_;
  GlyphSource* glyphs_ = nullptr;
  const TextLayout* lastLayout_ = nullptr;
  std::size_t lastShown_ = 0;
};

}  // namespace pendulum
