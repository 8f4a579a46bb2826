#pragma once
// Character classes, tokens and integers of the game's text command files. The text is UTF-16
// (decoded from CP932); every code unit of 128 or more is an ordinary word character.
#include <cstdint>
#include <string>
#include <string_view>

namespace pendulum::script {

enum class CharClass { Single, Delimiter, Word };

CharClass classify(char16_t c);
inline bool isWhitespace(char16_t c) { return c <= 32; }

// A cursor over UTF-16 text.
struct TextCursor {
  std::u16string_view text;
  size_t pos = 0;

  bool atEnd() const { return pos >= text.size(); }
  char16_t peek() const { return atEnd() ? char16_t(0) : text[pos]; }
  void skipWhitespace();
  // Skips whitespace, then reads one token; empty at the end of the text.
  std::u16string_view readToken();
  // Advances past the next CR or LF (and the other one of a CR/LF or LF/CR pair).
  // Returns false when nothing is left after that.
  bool skipLine();
  // Skips whitespace, then reads an integer of the command files (util/command_integer.h). Text
  // that is not such a number reads as 0 and the cursor stays after the whitespace.
  std::int32_t readInteger();
};

}  // namespace pendulum::script
