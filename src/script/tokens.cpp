#include "script/tokens.h"

namespace pendulum::script {

CharClass classify(char16_t c) {
  if (c >= 128) return CharClass::Word;
  switch (c) {
    case u'"': case u'\'': case u'(': case u')': case u',': case u';':
    case u'<': case u'>': case u'[': case u']': case u'{': case u'}':
      return CharClass::Single;
    case u'!': case u'#': case u'$': case u'%': case u'&': case u'*': case u'+': case u'-':
    case u'.': case u'/': case u':': case u'=': case u'\\': case u'^': case u'`': case u'|':
    case u'~': case 127:
      return CharClass::Delimiter;
    default:
      return c <= 32 ? CharClass::Delimiter : CharClass::Word;
  }
}

void TextCursor::skipWhitespace() {
  while (!atEnd() && isWhitespace(text[pos])) ++pos;
}

std::u16string_view TextCursor::readToken() {
  skipWhitespace();
  if (atEnd()) return {};
  const size_t start = pos;
  const CharClass first = classify(text[pos++]);
  if (first == CharClass::Delimiter) {
    while (!atEnd() && text[pos] > 32 && classify(text[pos]) == CharClass::Delimiter) ++pos;
  } else if (first == CharClass::Word) {
    while (!atEnd() && !isWhitespace(text[pos]) && classify(text[pos]) == CharClass::Word) ++pos;
  }
  return text.substr(start, pos - start);
}

bool TextCursor::skipLine() {
  while (!atEnd()) {
    char16_t c = text[pos++];
    if (c == u'\r' || c == u'\n') {
      char16_t other = c == u'\r' ? u'\n' : u'\r';
      if (!atEnd() && text[pos] == other) ++pos;
      break;
    }
  }
  return !atEnd();
}

namespace {
int digitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
}  // namespace

std::int32_t TextCursor::readInteger() {
  skipWhitespace();
  size_t p = pos;
  bool negative = false;
  if (p < text.size() && (text[p] == u'+' || text[p] == u'-')) negative = text[p++] == u'-';
  const size_t digitsStart = p;
  while (p < text.size() && digitValue(text[p]) >= 0) ++p;
  const size_t digitsEnd = p;
  if (digitsEnd == digitsStart) return 0;
  unsigned radix = 10;
  if (p < text.size()) {
    switch (text[p]) {
      case u'h': case u'H': radix = 16; ++p; break;
      case u'o': case u'O': radix = 8; ++p; break;
      case u't': case u'T': radix = 10; ++p; break;
      default: break;
    }
  }
  std::uint32_t value = 0;  // wraps like the 32-bit accumulator of the data's own tools
  for (size_t i = digitsStart; i < digitsEnd; ++i) {
    int d = digitValue(text[i]);
    if (static_cast<unsigned>(d) >= radix) return 0;
    value = value * radix + static_cast<std::uint32_t>(d);
  }
  pos = p;
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace pendulum::script
