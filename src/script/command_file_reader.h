#pragma once
// The one reader of the game's text command files: statements written "#", keyword, ":",
// arguments, ";". The owner of a file kind supplies its keyword table and receives each
// recognised statement's code and arguments in file order. Bad statements are reported through
// the dialog sink and skipped; a file that cannot be opened is reported and reads as empty.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "script/tokens.h"

namespace pendulum::script {

enum class ArgKind { Integers, String };

struct CommandSpec {
  std::string_view keyword;  // lower case
  int code;
  ArgKind kind;
};

// Where file kinds differ from the common rules.
struct ReaderVariant {
  // false: the token after the keyword must be exactly ":".
  // true: the code unit right after the keyword must be ':' and only it is consumed, so a first
  // argument may begin with '-' (motion scripts, the sub-weapon file).
  bool colonIsNextChar = false;
  // Object files: after "#" every ASCII letter of the statement is lower-cased.
  bool lowercaseStatement = false;
  enum class UnknownMessage {
    Standard,             // path  N行目 そんなコマンドないです
    KeywordAfterCounter,  // path  N行目  keyword  そんなコマンドないです   (object files)
    KeywordBeforeCounter  // path  keyword  N行目 そんなコマンドないです    (motion scripts, sub-weapon file)
  } unknownMessage = UnknownMessage::Standard;

  static ReaderVariant objectFile();
  static ReaderVariant motionScript();
  static ReaderVariant subWeaponFile();
};

struct Statement {
  enum class Kind { Command, MissingColon, UnknownKeyword };
  Kind kind = Kind::Command;
  int code = -1;
  std::uint32_t counter = 0;      // the position counter shown as the "line" in messages
  std::uint32_t line = 0;         // the 1-based text line where the statement begins
  std::string keyword;            // CP932, lower-cased
  std::array<std::int32_t, 256> ints{};  // integer-list arguments; missing ones 0
  std::string text;               // string argument, CP932
};

// Sees every file a reader opens and every "#" statement it reads, on the thread that installed
// it (tools that check a game folder; the game installs none).
class StatementObserver {
 public:
  virtual ~StatementObserver() = default;
  virtual void onOpen(std::string_view path, bool opened) = 0;
  virtual void onStatement(std::string_view path, const Statement& statement) = 0;
};

// Installs an observer for the calling thread while it lives; the previous one comes back after.
class StatementObserverScope {
 public:
  explicit StatementObserverScope(StatementObserver& observer);
  ~StatementObserverScope();
  StatementObserverScope(const StatementObserverScope&) = delete;
  StatementObserverScope& operator=(const StatementObserverScope&) = delete;

 private:
  StatementObserver* previous_;
};

// The largest command file read: a text file beyond it reads as one that cannot be opened.
inline constexpr std::uint64_t kMaxCommandFileBytes = std::uint64_t{8} << 20;

class CommandFileReader {
 public:
  explicit CommandFileReader(std::span<const CommandSpec> table, ReaderVariant variant = {});

  // Reads the file (a data path in CP932, resolved in the game folder). When it cannot be
  // opened, shows "<path>を開けませんでした。" and reads as empty; returns false then.
  bool open(std::string_view path);
  // Uses text that is already in memory (UTF-16), reported under `path`.
  void openText(std::string_view path, std::u16string text);

  // The next statement that begins with "#". Missing ":" and unknown keywords have already been
  // reported when they are returned. Returns false at the end of the text.
  bool next(Statement& out);

  // Reads every statement and hands the recognised commands to `onCommand`.
  void forEachCommand(const std::function<void(const Statement&)>& onCommand);

  // "path  N行目 設定数を超えました"
  void reportCountExceeded(const Statement& st) const;

  const std::string& path() const { return path_; }
  // The whole text as read (UTF-16), for owners that need a pre-pass over it.
  const std::u16string& text() const { return text_; }

  static std::string counterText(std::uint32_t counter);  // upper-case hexadecimal, no prefix

 private:
  bool assembleStatement(std::u16string& out);
  void report(const std::string& what, std::uint32_t line) const;
  // The 1-based line of text position `pos`; positions only grow during a pass.
  std::uint32_t lineAt(std::size_t pos);

  std::span<const CommandSpec> table_;
  ReaderVariant variant_;
  std::string path_;
  std::u16string text_;
  TextCursor cursor_;
  std::uint32_t counter_ = 0;
  bool finished_ = false;
  std::size_t statementStart_ = 0;
  std::size_t linePos_ = 0;       // lineAt: text scanned so far
  std::uint32_t lineAtPos_ = 1;
};

}  // namespace pendulum::script
