/*
 * Turns a command file into Statement values. open decodes CP932 bytes to UTF-16 and hands them to
 * openText, which resets the pass; each next call then joins one statement's tokens, splits off
 * keyword and colon, looks the keyword up in table_ and fills in integers or text. forEachCommand
 * loops over next and passes on only the recognised commands. Two positions run side by side:
 * counter_, printed in messages, and the text line from lineAt.
 */
#include "script/command_file_reader.h"

#include <cstdio>

#include "platform/dialog.h"
#include "platform/game_folder.h"
#include "platform/text.h"

namespace pendulum::script {
namespace {
const char* kSyntaxCaption = "文法エラー";

thread_local StatementObserver* t_observer = nullptr;

// In CP932 the second byte of a two-byte character can fall in the range of ASCII letters: ア is 83
// 41, and 41 is also 'A'. Lowering that byte would change the character.
std::string lowerAsciiCp932(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;  // a trail byte may look like a letter: leave it alone
      continue;
    }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}
}  // namespace

StatementObserverScope::StatementObserverScope(StatementObserver& observer) : previous_(t_observer) {
  t_observer = &observer;
}
StatementObserverScope::~StatementObserverScope() { t_observer = previous_; }

ReaderVariant ReaderVariant::objectFile() {
  ReaderVariant v;
  v.lowercaseStatement = true;
  v.unknownMessage = UnknownMessage::KeywordAfterCounter;
  return v;
}

ReaderVariant ReaderVariant::motionScript() {
  ReaderVariant v;
  v.colonIsNextChar = true;
  v.unknownMessage = UnknownMessage::KeywordBeforeCounter;
  return v;
}

ReaderVariant ReaderVariant::subWeaponFile() { return motionScript(); }

CommandFileReader::CommandFileReader(std::span<const CommandSpec> table, ReaderVariant variant)
    : table_(table), variant_(variant) {}

std::string CommandFileReader::counterText(std::uint32_t counter) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", counter);
  return buf;
}

bool CommandFileReader::open(std::string_view path) {
  auto data = gameFolder().readFile(path, kMaxCommandFileBytes);
  if (t_observer) t_observer->onOpen(path, data.has_value());
  if (!data) {
    openText(path, u"");
    showError(text::cp932ToUtf8(path) + "を開けませんでした。", "エラー");
    return false;
  }
  openText(path, text::cp932ToUtf16(std::string_view(reinterpret_cast<const char*>(data->data()), data->size())));
  return true;
}

void CommandFileReader::openText(std::string_view path, std::u16string text) {
  path_ = std::string(path);
  text_ = std::move(text);
  // cursor_ views text_, so it is set after the move; changing text_ later without resetting it
  // would leave the view dangling.
  cursor_ = TextCursor{text_, 0};
  counter_ = 0;
  finished_ = false;
  statementStart_ = 0;
  linePos_ = 0;
  lineAtPos_ = 1;
}

std::uint32_t CommandFileReader::lineAt(std::size_t pos) {
  // A line ends at LF, at CR LF, or at a CR on its own.
  for (; linePos_ < pos && linePos_ < text_.size(); ++linePos_) {
    const char16_t c = text_[linePos_];
    if (c == u'\n' || (c == u'\r' && (linePos_ + 1 >= text_.size() || text_[linePos_ + 1] != u'\n'))) ++lineAtPos_;
  }
  return lineAtPos_;
}

void CommandFileReader::report(const std::string& what, std::uint32_t line) const {
  Dialog d{text::cp932ToUtf8(path_) + "  " + what, kSyntaxCaption, DialogIcon::Error};
  d.sourcePath = path_;
  d.sourceLine = line;
  dialogs().show(d);
}

void CommandFileReader::reportCountExceeded(const Statement& st) const {
  report(counterText(st.counter) + "行目 設定数を超えました", st.line);
}

// Collects the tokens of one statement, joined without separators, up to ";", "//" or the end.
bool CommandFileReader::assembleStatement(std::u16string& out) {
  // Whitespace between tokens is lost: "#getrect : 1, 2 ;" becomes "#getrect:1,2", and "1 2" would
  // become "12". A false return leaves out empty, which is how next notices the comment.
  out.clear();
  cursor_.skipWhitespace();
  statementStart_ = cursor_.pos;
  std::u16string_view tok = cursor_.readToken();
  if (tok == u"//") return false;
  for (;;) {
    out.append(tok);
    cursor_.skipWhitespace();
    if (cursor_.peek() == u';' && !cursor_.atEnd()) {
      ++cursor_.pos;
      return true;
    }
    if (cursor_.atEnd()) return true;
    tok = cursor_.readToken();
    if (tok == u"//") return true;
  }
}

bool CommandFileReader::next(Statement& out) {
  std::u16string stmt;
  while (!finished_) {
    // One count per statement, plus one per blank line met where a statement would begin.
    ++counter_;
    while (!cursor_.atEnd() && cursor_.peek() == u'\r') {
      cursor_.skipLine();
      ++counter_;
    }
    assembleStatement(stmt);

    TextCursor st{stmt, 0};
    std::u16string_view first = st.readToken();
    // An empty statement comes from a leading "//", a lone ";" or the end of the text; the rest of
    // that line is dropped, and the pass ends when nothing follows.
    if (first.empty() || first == u"//") {
      if (!cursor_.skipLine()) {
        finished_ = true;
        return false;
      }
      ++counter_;
      continue;
    }
    if (first != u"#") continue;

    // st views stmt, so lowering in place is seen by the reads below; the size stays the same and
    // the view remains valid. It also affects string arguments, not just the keyword.
    if (variant_.lowercaseStatement) {
      for (size_t i = st.pos; i < stmt.size(); ++i)
        if (stmt[i] >= u'A' && stmt[i] <= u'Z') stmt[i] = static_cast<char16_t>(stmt[i] - u'A' + u'a');
    }
    out = Statement{};
    out.counter = counter_;
    out.line = lineAt(statementStart_);
    std::u16string_view kw = st.readToken();
    out.keyword = lowerAsciiCp932(text::utf16ToCp932(kw));

    bool colon = false;
    // readToken joins neighbouring delimiters, so in "#k:-5" it returns ":-", which is not ":" and
    // counts as a missing colon. Testing one code unit leaves "-5" for the argument.
    if (variant_.colonIsNextChar) {
      if (!st.atEnd() && st.peek() == u':') {
        ++st.pos;
        colon = true;
      }
    } else {
      colon = st.readToken() == u":";
    }
    if (!colon) {
      out.kind = Statement::Kind::MissingColon;
      report(counterText(out.counter) + "行目", out.line);
      if (t_observer) t_observer->onStatement(path_, out);
      return true;
    }

    const CommandSpec* spec = nullptr;
    for (const auto& c : table_)
      if (c.keyword == out.keyword) {
        spec = &c;
        break;
      }
    if (!spec) {
      out.kind = Statement::Kind::UnknownKeyword;
      const std::string kwUtf8 = text::cp932ToUtf8(out.keyword);
      const std::string n = counterText(out.counter);
      switch (variant_.unknownMessage) {
        case ReaderVariant::UnknownMessage::Standard:
          report(n + "行目 そんなコマンドないです", out.line);
          break;
        case ReaderVariant::UnknownMessage::KeywordAfterCounter:
          report(n + "行目  " + kwUtf8 + "  そんなコマンドないです", out.line);
          break;
        case ReaderVariant::UnknownMessage::KeywordBeforeCounter:
          report(kwUtf8 + "  " + n + "行目 そんなコマンドないです", out.line);
          break;
      }
      if (t_observer) t_observer->onStatement(path_, out);
      return true;
    }

    out.kind = Statement::Kind::Command;
    out.code = spec->code;
    if (spec->kind == ArgKind::Integers) {
      // Always fills 256 values. A field without a number gives 0 and leaves the cursor in place,
      // so "1,,3" reads 1, 0, 3 and then zeros.
      for (auto& v : out.ints) {
        v = st.readInteger();
        st.skipWhitespace();
        if (!st.atEnd() && st.peek() == u',') ++st.pos;
      }
    } else {
      out.text = text::utf16ToCp932(std::u16string_view(stmt).substr(st.pos));
    }
    if (t_observer) t_observer->onStatement(path_, out);
    return true;
  }
  return false;
}

void CommandFileReader::forEachCommand(const std::function<void(const Statement&)>& onCommand) {
  Statement st;
  while (next(st))
    if (st.kind == Statement::Kind::Command) onCommand(st);
}

}  // namespace pendulum::script
