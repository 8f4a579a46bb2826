/*
 * Plays a scripted scene: the script text is cut into statements, and each one starts a message,
 * sound, wait, object change or scene change. update() is the driver: it takes input, advances the
 * objects, runs statements until one has to wait, then applies the slow moves. Scripts name
 * objects by slot, and slots_ maps a slot to an index in the EF object manager. wait_,
 * waitingForInput_ and ended_ are the state through which commands and input hold back or release
 * the script.
 */
#include "event/event_scene.h"

#include <array>

#include "platform/dialog.h"
#include "platform/draw/back_buffer.h"
#include "platform/game_folder.h"
#include "platform/text.h"
#include "scene/game_context.h"
#include "script/command_file_reader.h"
#include "util/arith.h"
#include "world/geometry.h"
#include "world/object_files.h"
#include "world/object_manager.h"

namespace pendulum {

using arith::add32;
using arith::mul32;
using arith::sub32;
using arith::trunc16;

namespace {

enum class Command {
  WaitTime,
  WaitInput,
  EndScript,
  Message,
  ObjectCreate,
  ObjectChannel,
  ObjectPriority,
  ObjectMove,
  ObjectMoveSlow,
  PlayBgm,
  StopBgm,
  PlaySound,
  StopSound,
  SetObjectMax,
  SetNextScene,
  Ignored,  // recognised, read as text, then reported like an unknown keyword
};

struct CommandInfo {
  std::u16string_view keyword;
  Command command;
  int integers;  // how many integers it reads; -1: it reads a text
};

// Keywords are stored in lower case because execute() folds the script's keyword before the
// lookup. No entry may ask for more than four integers, the size of the array execute() reads them
// into.
constexpr std::array<CommandInfo, 18> kCommands{{
    {u"waittime", Command::WaitTime, 1},
    {u"waitinput", Command::WaitInput, -1},
    {u"endscript", Command::EndScript, -1},
    {u"message", Command::Message, -1},
    {u"objectcreate", Command::ObjectCreate, 4},
    {u"objectchannel", Command::ObjectChannel, 2},
    {u"objectpriority", Command::ObjectPriority, 2},
    {u"objectmove", Command::ObjectMove, 4},
    {u"objectmoveslow", Command::ObjectMoveSlow, 4},
    {u"playbgm", Command::PlayBgm, 1},
    {u"stopbgm", Command::StopBgm, 1},
    {u"playsound", Command::PlaySound, 1},
    {u"stopsound", Command::StopSound, 1},
    {u"setobjectmax", Command::SetObjectMax, 1},
    {u"setnextscene", Command::SetNextScene, 1},
    {u"settextspeed", Command::Ignored, -1},
    {u"setfontcolor", Command::Ignored, -1},
    {u"setfontsize", Command::Ignored, -1},
}};

const CommandInfo* findCommand(std::u16string_view keyword) {
  for (const CommandInfo& c : kCommands)
    if (c.keyword == keyword) return &c;
  return nullptr;
}

void reportUnknown(std::u16string_view keyword) {
  dialogs().show(Dialog{"Command = " + text::utf16ToUtf8(keyword), std::string(EventScene::kUnknownCommandCaption),
                        DialogIcon::None});
}


}  // namespace

// The remaining tokens of a statement joined into one text: "\" + "n..." gives a line feed, and a
// "\" token before any other token is dropped. A backslash inside a longer delimiter run (such
// as "!\") is part of that token and stays.
std::u16string readMessageText(script::TextCursor& st) {
  std::u16string out;
  for (std::u16string_view tok = st.readToken(); !tok.empty(); tok = st.readToken()) {
    if (tok != u"\\") {
      out.append(tok);
      continue;
    }
    std::u16string_view next = st.readToken();
    // A lone backslash at the very end has nothing to act on and is dropped.
    if (next.empty()) break;
    // Only the first letter is the escape: the tokens "\" and "next" give a line feed followed by
    // "ext".
    if (next.front() == u'n') {
      out.push_back(u'\n');
      next.remove_prefix(1);
    }
    out.append(next);
  }
  return out;
}

std::vector<EventScriptKeyword> eventScriptKeywords() {
  // The keywords are ASCII, so each UTF-16 unit is one character.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const CommandInfo& c : kCommands) out.emplace_back(c.keyword.begin(), c.keyword.end());
    return out;
  }();
  std::vector<EventScriptKeyword> out;
  for (std::size_t i = 0; i < kCommands.size(); ++i) out.push_back({names[i], kCommands[i].integers, kCommands[i].command == Command::Ignored});
  return out;
}

EventScene::EventScene(GameContext& game, std::string scriptPath, std::string settingPath)
    : Scene(game), scriptPath_(std::move(scriptPath)), settingPath_(std::move(settingPath)) {
  tickCounter = 0;
}

// The result is 0 even if the script cannot be opened. loadScript() then leaves an empty text,
// which ends the script at its first step.
int EventScene::initialize() {
  readObjectSettingFile(world, settingPath_);
  loadScript(scriptPath_);
  return 0;
}

void EventScene::loadScript(std::string_view path) {
  auto data = gameFolder().readFile(path, script::kMaxCommandFileBytes);
  if (!data) {
    showError(text::cp932ToUtf8(path) + "を開けませんでした。", "エラー");
    setScriptText(u"");
    return;
  }
  setScriptText(text::cp932ToUtf16(std::string_view(reinterpret_cast<const char*>(data->data()), data->size())));
}

void EventScene::setScriptText(std::u16string text) {
  script_ = std::move(text);
  // The cursor reads from script_, so it has to be made anew after the text is replaced.
  cursor_ = script::TextCursor{script_, 0};
  typing_.showAll = 0;
  typing_.textSpeed = 2;
  typing_.typeCounter = 0;
  wait_ = 0;
  waitingForInput_ = 0;
}

// Returns null for a slot outside the table and for one holding -1, so callers must test the
// result before using it.
CGameObject* EventScene::slotObject(std::int32_t slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
  const std::int32_t index = slots_[static_cast<std::size_t>(slot)];
  if (index < 0) return nullptr;
  return world.objectManager(ObjectCategory::EF).object(index);
}

// The message window is drawn after the queue is flushed, which keeps it on top of the objects.
void EventScene::draw() {
  world.objectManager(ObjectCategory::EF).DrawAll();
  world.drawQueue.flush();
  if (drawTarget != nullptr) window_.draw(drawTarget->picture(), typing_);
}

void EventScene::update() {
  // The counter is tested before it is advanced: starting from 0, the first eleven updates ignore
  // input and the twelfth sees 11 and accepts it. The unsigned comparison keeps input on if the
  // counter wraps to negative values.
  inputEnabled_ = static_cast<std::uint32_t>(tickCounter) > 10 && !ended_ ? 1 : 0;
  const InputWord input = game.readInput();
  if (inputEnabled_) applyInput(input);

  tickCounter = add32(tickCounter, 1);
  typing_.typeCounter = add32(typing_.typeCounter, 1);

  CObjectManager& ef = world.objectManager(ObjectCategory::EF);
  ef.UpdateVisibility();
  ef.UpdateAll();

  // Tested before the script runs, so a script that ends in this update finishes the scene in the
  // next one at the earliest, and not until the slow moves have run out.
  if (ended_ && slowMoves_.empty()) game.scenes.finish(this);

  // The script goes before the slow moves, so a move it starts takes its first step in the same
  // update.
  runScript();
  runSlowMoves();

  ef.EndTicks();
  ef.KillDefeated();
  ef.Reap();
}

void EventScene::applyInput(const InputWord& input) {
  // Function 1 on release, function 2 while held: first complete the typing, then release a
  // wait for input. Nothing happens while a timed wait runs.
  for (const bool on : {(input.released & kFunction1) != 0, (input.held & kFunction2) != 0}) {
    if (!on) continue;
    if (wait_ > 0) return;
    if (typing_.showAll == 0) {
      // If function 1 is released while function 2 is held, both turns of the loop act, and one
      // update can complete the typing and then release the wait.
      typing_.showAll = 1;
    } else if (waitingForInput_) {
      waitingForInput_ = 0;
    }
  }
}

// Statements run back to back within one update until one of them waits or the script ends. After
// "waittime 3" the next three updates only count 3, 2, 1 down to 0, and the fourth runs the
// following statement. A wait of zero or less does not pause at all.
void EventScene::runScript() {
  for (;;) {
    if (wait_ > 0 || waitingForInput_ || ended_) {
      // While waiting for input or after the end, wait_ alternates between -1 and 0; neither
      // counts as a timed wait, so input is not blocked.
      wait_ = wait_ >= 0 ? sub32(wait_, 1) : 0;
      return;
    }
    step();
    if (wait_ > 0 || waitingForInput_) return;
  }
}

// Joins the tokens up to ";" into out. False means that the text is used up with nothing
// collected; a last statement without ";" is still returned, and an empty one counts as read.
bool EventScene::readStatement(std::u16string& out) {
  out.clear();
  for (;;) {
    const std::u16string_view tok = cursor_.readToken();
    if (tok.empty()) return !out.empty();
    if (tok == u";") return true;
    // A comment does not end the statement: what was collected before it is joined to what follows
    // on later lines.
    if (tok == u"//") {
      cursor_.skipLine();
      continue;
    }
    out.append(tok);
  }
}

void EventScene::step() {
  if (!readStatement(statement_)) {
    // The end of the text ends the script as `endscript` would.
    ended_ = 1;
    return;
  }
  execute(statement_);
}

void EventScene::execute(std::u16string_view statement) {
  script::TextCursor st{statement, 0};
  // Text that does not start with "#", including an empty statement, is passed over without a
  // report.
  if (st.readToken() != u"#") return;

  std::u16string keyword(st.readToken());
  for (char16_t& c : keyword)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');

  if (st.readToken() != u":") {
    reportUnknown(keyword);
    return;
  }
  const CommandInfo* info = findCommand(keyword);
  if (info == nullptr) {
    reportUnknown(keyword);
    return;
  }

  std::array<std::int32_t, 4> v{};
  std::u16string text;
  if (info->integers < 0) {
    text = readMessageText(st);
  } else {
    for (int i = 0; i < info->integers; ++i) {
      v[static_cast<std::size_t>(i)] = st.readInteger();
      st.skipWhitespace();
      // The comma between numbers is optional, so it is stepped over only if present.
      if (st.peek() == u',' && !st.atEnd()) ++st.pos;
    }
  }

  CObjectManager& ef = world.objectManager(ObjectCategory::EF);
  switch (info->command) {
    case Command::WaitTime:
      wait_ = v[0];
      break;
    case Command::WaitInput:
      waitingForInput_ = 1;
      break;
    case Command::EndScript:
      ended_ = 1;
      break;
    case Command::Message:
      typing_.setMessage(std::move(text));
      break;
    case Command::ObjectCreate: {
      // The object is created even if v[0] lies outside the table; it then has no slot through
      // which later commands could reach it.
      const std::int32_t index = ef.CreateObject(v[1], v[2], v[3], 0, 0);
      // A failed creation leaves the slot naming no object.
      if (v[0] >= 0 && static_cast<std::size_t>(v[0]) < slots_.size())
        slots_[static_cast<std::size_t>(v[0])] = index < 0 ? -1 : index;
      break;
    }
    case Command::ObjectChannel:
      if (CGameObject* o = slotObject(v[0])) o->channel = trunc16(v[1]);
      break;
    case Command::ObjectPriority:
      if (CGameObject* o = slotObject(v[0])) o->drawKey = trunc16(v[1]);
      break;
    case Command::ObjectMove:
      if (CGameObject* o = slotObject(v[0])) {
        // Script coordinates are scaled by 256, so 100 is stored as 25600. Setting previous and
        // current together makes this a jump with no movement between them.
        o->previousX = o->currentX = mul32(v[1], 256);
        o->previousY = o->currentY = mul32(v[2], 256);
      }
      break;
    case Command::ObjectMoveSlow:
      // Inserted at the front, so the newest move is applied first.
      slowMoves_.insert(slowMoves_.begin(), SlowMove{v[0], v[1], v[2], v[3]});
      break;
    case Command::PlayBgm:
      game.sounds.playMusic(v[0]);
      break;
    case Command::StopBgm:
    case Command::StopSound:
      game.sounds.stopSound(v[0]);
      break;
    case Command::PlaySound:
      game.sounds.playSound(v[0], 0);
      break;
    case Command::SetObjectMax:
      setSlotCount(v[0]);
      break;
    case Command::SetNextScene:
      // Only the next scene is queued here; this one carries on until its script has ended.
      game.scenes.pushNext(v[0]);
      break;
    case Command::Ignored:
      reportUnknown(keyword);
      break;
  }
}

// Clamps the count to 0 .. kMaxSlots. Existing slots keep their objects and new ones start at -1;
// shrinking forgets the mapping but does not remove the objects.
void EventScene::setSlotCount(std::int32_t count) {
  if (count < 0) count = 0;
  if (count > kMaxSlots) count = kMaxSlots;
  slots_.resize(static_cast<std::size_t>(count), -1);
}

// Applies one step of each move and closes the gaps left by finished ones, keeping their order. A
// move with ticks of 2 steps at 2, 1 and 0, three times in all, and is removed on the fourth call.
void EventScene::runSlowMoves() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < slowMoves_.size(); ++i) {
    SlowMove m = slowMoves_[i];
    if (m.ticks < 0) continue;  // done: removed
    m.ticks = sub32(m.ticks, 1);
    // The slot is looked up again on every step, so the move acts on whatever object the slot
    // names now; with none there, it still counts down.
    if (CGameObject* o = slotObject(m.slot)) {
      const geometry::Vector d = geometry::polar(m.speed, m.direction);
      o->previousX = add32(o->previousX, d.x);
      o->currentX = add32(o->currentX, d.x);
      o->previousY = add32(o->previousY, d.y);
      o->currentY = add32(o->currentY, d.y);
    }
    slowMoves_[kept++] = m;
  }
  slowMoves_.resize(kept);
}

}  // namespace pendulum
