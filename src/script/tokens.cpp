/*
 * Splits command text into tokens by character class; the cursor's pos is the state that moves,
 * going forward past whatever a method consumes.
 */
#include "script/tokens.h"

#include "util/command_integer.h"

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

// A Single stands alone, while runs of Delimiter or Word characters join: "#getrect:-1,2" gives
// "#", "getrect", ":-", "1", "," and "2". Whitespace classes as Delimiter, hence the test for
// codes above 32 that ends a run there.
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
  // False also after a last line that was skipped normally, so the caller takes it as the end of
  // the text.
  return !atEnd();
}

std::int32_t TextCursor::readInteger() {
  const util::CommandInteger n = util::readCommandInteger(text, pos);
  pos = n.end;
  return n.value;
}

}  // namespace pendulum::script
