#pragma once
// Checks of what a player sees rather than what the engine reads: a message that needs more lines
// than the event scenes' window shows, a line break that leaves one or two characters alone, and
// a sprite rectangle that reaches into another rectangle cut from the same picture.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/tokens.h"

namespace pendulum::check {

// The text of a `message` statement as the event scene reads it, from the token after the ":".
std::u16string readMessageText(script::TextCursor& statement);

// What is wrong with `message` in the window, laid out by the engine's own renderer with the
// window's font and box: each entry is one problem, in English; empty when it fits.
std::vector<std::string> messageProblems(std::u16string_view message);

// One rectangle a `getrect` cuts (left, top inclusive; right, bottom exclusive).
struct SheetRect {
  std::string file;  // CP932, as the game names it
  std::uint32_t line = 0;
  std::int32_t plane = 0;  // the picture it is cut from (setplaneid)
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct RectOverlap {
  std::string file;
  std::uint32_t line = 0;
  std::string message;
};

// Rectangles of one picture that share pixels without being the same rectangle: each pair is
// reported once, at the later statement (by file and line). Rectangles that are equal are one
// frame used twice and are fine.
std::vector<RectOverlap> rectangleOverlaps(std::vector<SheetRect> rects);

}  // namespace pendulum::check
