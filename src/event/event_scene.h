#pragma once
// Event scenes: a script typed out in the message window over effect objects that appear and
// glide about, with music. The script is not compiled: the scene keeps a position in its text and
// on every update runs statements until one makes it wait (for time or for the player), then goes
// on from there on the next update.
//
// Script syntax: the tokens and integers of the command files. A statement is the concatenation
// of the tokens up to ";" or the end of the text; a "//" token drops the rest of its line and the
// statement goes on with the next line. Only statements whose first token is "#" run: "#", the
// keyword (ASCII letters lower-cased), ":", then the arguments — a fixed number of integers, or a
// text made of the remaining tokens in which "\" + "n" is a line feed and "\" before anything else
// is dropped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "event/message_window.h"
#include "platform/input/input_word.h"
#include "scene/scene.h"
#include "script/tokens.h"

namespace pendulum {

// The remaining tokens of a statement joined into one message text: "\" + "n..." gives a line
// feed, and a "\" token before any other token is dropped.
std::u16string readMessageText(script::TextCursor& st);

// A keyword of event scripts and how many integers it reads (-1: it reads a text).
struct EventScriptKeyword {
  std::string_view keyword;  // ASCII, lower case
  int integers;
  bool ignored;  // read, then reported as a command the game does not carry out
};
std::vector<EventScriptKeyword> eventScriptKeywords();

class CGameObject;

// One `objectmoveslow`: the slot's object moves by (speed, direction) on each update while
// `ticks` has not fallen below 0.
struct SlowMove {
  std::int32_t slot = 0;
  std::int32_t ticks = 0;
  std::int32_t speed = 0;      // 1/256 pixel per update
  std::int32_t direction = 0;  // 512 per turn: 0 right, 128 down
};

class EventScene : public Scene {
 public:
  // The caption of the message for unknown commands and commands without ":".
  static constexpr std::string_view kUnknownCommandCaption = "そんなコマンドありません";
  // More script slots than any object pool can hold are never needed; `setobjectmax` stops here.
  static constexpr std::int32_t kMaxSlots = 32767;
  static constexpr std::uint16_t kFunction1 = 1u << 4;
  static constexpr std::uint16_t kFunction2 = 1u << 5;

  // `scriptPath` and `settingPath` are data paths (ASCII or CP932).
  EventScene(GameContext& game, std::string scriptPath, std::string settingPath);

  // Reads the setting file as an object setting file, then loads the script.
  int initialize() override;
  // The EF objects, then the message window above them.
  void draw() override;
  void update() override;

  // Reads the script file whole and resets the typing and waiting state. A file that cannot be
  // opened is reported and gives an empty script.
  void loadScript(std::string_view path);
  // Uses script text already in memory.
  void setScriptText(std::u16string text);

  // State, for the window, tests and traces.
  std::uint8_t inputEnabled() const { return inputEnabled_; }
  std::uint8_t ended() const { return ended_; }
  std::int32_t wait() const { return wait_; }
  std::uint8_t waitingForInput() const { return waitingForInput_; }
  const MessageTyping& typing() const { return typing_; }
  const std::vector<std::int32_t>& slots() const { return slots_; }
  const std::vector<SlowMove>& slowMoves() const { return slowMoves_; }
  std::int32_t slowMoveCount() const { return static_cast<std::int32_t>(slowMoves_.size()); }
  // The object in script slot `slot`, or null when the slot is outside the table or empty.
  CGameObject* slotObject(std::int32_t slot);
  MessageWindow& messageWindow() { return window_; }
  const std::string& scriptPath() const { return scriptPath_; }
  const std::string& settingPath() const { return settingPath_; }

 private:
  void applyInput(const InputWord& input);
  // Runs statements until one makes the scene wait, or the script has ended.
  void runScript();
  // Reads and runs the next statement; at the end of the text the script ends.
  void step();
  // The next statement's text; false at the end of the script text.
  bool readStatement(std::u16string& out);
  void execute(std::u16string_view statement);
  void runSlowMoves();
  void setSlotCount(std::int32_t count);

  std::string scriptPath_;
  std::string settingPath_;

  std::uint8_t inputEnabled_ = 0;
  std::uint8_t ended_ = 0;
  std::int32_t wait_ = 0;
  std::uint8_t waitingForInput_ = 0;
  MessageTyping typing_;

  std::u16string script_;
  script::TextCursor cursor_;
  std::u16string statement_;  // reused from statement to statement

  std::vector<std::int32_t> slots_;  // EF pool indices; -1 empty
  std::vector<SlowMove> slowMoves_;  // newest first

  MessageWindow window_;
};

}  // namespace pendulum
