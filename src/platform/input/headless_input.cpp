/*
 * Stands in for real input hardware by playing a text script or a list of recorded input words.
 * The parser turns a script into down and up events sorted by tick, and one timeline applies them
 * to a key array and joystick states as the tick moves. The keyboard and joystick objects hold
 * that same timeline through shared pointers, so one setTick call changes what they all report.
 * Set the tick before reading the devices for an update. A replay bypasses this state: its word
 * for the current tick is handed out directly, until the words run out.
 */
#include "platform/input/headless_input.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "platform/input/dik.h"

namespace pendulum::device {

namespace {
constexpr int kMaxScriptJoysticks = 16;
}

// State shared by the provider and the devices it opened. The keys and joysticks equal the effect
// of the first `applied` events on an all-released state, which lets a move forward apply only
// what is new.
struct HeadlessInputDevices::Timeline {
  struct Joy {
    bool up = false, down = false, left = false, right = false;
    std::array<std::uint8_t, kJoystickButtons> buttons{};
  };

  InputScript script;
  std::vector<InputWord> replay;
  std::uint64_t tick = 0;
  std::size_t applied = 0;  // script events already applied
  KeyState keys{};
  std::vector<Joy> joys;

  // Sizes the joystick list from the script, so the script must be in place first; the tick is
  // left to the caller.
  void reset() {
    applied = 0;
    keys.fill(0);
    joys.assign(static_cast<std::size_t>(script.joysticks), Joy{});
  }

  void apply(const ScriptEvent& e) {
    const std::uint8_t v = e.down ? 0x80 : 0x00;
    if (e.target == ScriptEvent::Target::Key) {
      keys[e.code] = v;
      return;
    }
    if (e.joystick < 1 || static_cast<std::size_t>(e.joystick) > joys.size()) return;
    Joy& j = joys[static_cast<std::size_t>(e.joystick - 1)];
    switch (e.target) {
      case ScriptEvent::Target::JoyUp: j.up = e.down; break;
      case ScriptEvent::Target::JoyDown: j.down = e.down; break;
      case ScriptEvent::Target::JoyLeft: j.left = e.down; break;
      case ScriptEvent::Target::JoyRight: j.right = e.down; break;
      case ScriptEvent::Target::JoyButton:
        if (e.code < kJoystickButtons) j.buttons[e.code] = v;
        break;
      case ScriptEvent::Target::Key: break;
    }
  }

  // Events have no inverse, so going back releases everything and replays from the first event:
  // from tick 50 to 20, the events up to 20 are applied anew. The loop stops at the first event
  // later than the tick and therefore needs them sorted. Events at the tick itself count as having
  // happened.
  void moveTo(std::uint64_t t) {
    if (t < tick) reset();
    tick = t;
    while (applied < script.events.size() && script.events[applied].tick <= tick)
      apply(script.events[applied++]);
  }
};

namespace {

using Timeline = HeadlessInputDevices::Timeline;

class HeadlessKeyboard : public KeyboardDevice {
 public:
  explicit HeadlessKeyboard(std::shared_ptr<Timeline> t) : timeline_(std::move(t)) {}
  bool acquire() override { return true; }
  void unacquire() override {}
  bool readState(KeyState& out) override {
    out = timeline_->keys;
    return true;
  }

 private:
  std::shared_ptr<Timeline> timeline_;
};

class HeadlessJoystick : public JoystickDevice {
 public:
  HeadlessJoystick(std::shared_ptr<Timeline> t, std::size_t index) : timeline_(std::move(t)), index_(index) {}
  bool setAxisRange(std::int32_t min, std::int32_t max) override {
    min_ = min;
    max_ = max;
    return true;
  }
  bool setDeadZone(std::int32_t) override { return true; }
  bool acquire() override { return true; }
  void unacquire() override {}
  bool poll() override { return true; }
  bool readState(JoystickState& out) override {
    if (index_ >= timeline_->joys.size()) return false;
    const Timeline::Joy& j = timeline_->joys[index_];
    // The subtraction is done in 64 bits because a range wider than the 32-bit maximum would
    // overflow. The range 0 to 65535 gives 32767, and -1000 to 1000 gives 0.
    const std::int32_t centre = static_cast<std::int32_t>(min_ + (std::int64_t{max_} - min_) / 2);
    // Opposite directions held together cancel out to the centre.
    out.x = j.left && !j.right ? min_ : j.right && !j.left ? max_ : centre;
    out.y = j.up && !j.down ? min_ : j.down && !j.up ? max_ : centre;
    out.buttons = j.buttons;
    return true;
  }

 private:
  std::shared_ptr<Timeline> timeline_;
  std::size_t index_;
  std::int32_t min_ = 0;
  std::int32_t max_ = 65535;
};

// The words are views into `line`, whose text must outlive them. Counting '\r' as a blank lets
// files with CRLF line ends parse the same.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

template <typename T>
bool parseUnsigned(std::string_view s, T& out) {
  // from_chars takes a minus sign for signed types, so the first character must be a digit; the
  // end check then refuses trailing text such as "12x".
  if (s.empty() || s.front() < '0' || s.front() > '9') return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// "JOY<n>_UP|DOWN|LEFT|RIGHT|B<k>" or a DirectInput key name.
bool parseTarget(std::string_view name, ScriptEvent& e, std::string& why) {
  const std::string u = upper(name);
  if (u.rfind("JOY", 0) == 0) {
    const std::size_t underscore = u.find('_');
    int n = 0;
    // The number lies between "JOY" and the underscore; "JOY_UP" leaves it empty and is refused.
    if (underscore == std::string::npos || !parseUnsigned(std::string_view(u).substr(3, underscore - 3), n) ||
        n < 1 || n > kMaxScriptJoysticks) {
      why = "joystick inputs are written JOY1_UP ... JOY" + std::to_string(kMaxScriptJoysticks) + "_B32";
      return false;
    }
    e.joystick = n;
    const std::string_view what = std::string_view(u).substr(underscore + 1);
    if (what == "UP") e.target = ScriptEvent::Target::JoyUp;
    else if (what == "DOWN") e.target = ScriptEvent::Target::JoyDown;
    else if (what == "LEFT") e.target = ScriptEvent::Target::JoyLeft;
    else if (what == "RIGHT") e.target = ScriptEvent::Target::JoyRight;
    else {
      int button = 0;
      if (what.size() < 2 || what[0] != 'B' || !parseUnsigned(what.substr(1), button) || button < 1 ||
          button > kJoystickButtons) {
        why = "unknown joystick input \"" + std::string(name) + "\" (UP, DOWN, LEFT, RIGHT or B1 ... B32)";
        return false;
      }
      e.target = ScriptEvent::Target::JoyButton;
      // Buttons are numbered from 1 in the script and from 0 in the state: B32 becomes code 31.
      e.code = static_cast<std::uint8_t>(button - 1);
    }
    return true;
  }
  auto code = dikFromName(name);
  if (!code) {
    why = "unknown key name \"" + std::string(name) + "\"";
    return false;
  }
  e.target = ScriptEvent::Target::Key;
  e.code = *code;
  return true;
}

}  // namespace

std::optional<InputScript> parseInputScript(std::string_view text, std::string& error) {
  InputScript script;
  int declaredJoysticks = -1;
  int usedJoysticks = 0;
  std::size_t usedLine = 0;  // where the highest joystick number is first used
  std::uint64_t lastTick = 0;
  std::size_t lineNo = 0;
  std::size_t pos = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto w = splitWords(line);
    if (w.empty()) continue;

    if (upper(w[0]) == "JOYSTICKS") {
      if (w.size() != 2 || !parseUnsigned(w[1], declaredJoysticks) || declaredJoysticks > kMaxScriptJoysticks)
        return fail("expected \"joysticks N\" with N from 0 to " + std::to_string(kMaxScriptJoysticks));
      continue;
    }

    std::uint64_t tick = 0;
    const bool relative = w[0].front() == '+';
    if (!parseUnsigned(relative ? w[0].substr(1) : w[0], tick))
      return fail("expected a tick number or +N, found \"" + std::string(w[0]) + "\"");
    if (relative) {
      if (tick > std::numeric_limits<std::uint64_t>::max() - lastTick) return fail("tick too large");
      tick += lastTick;
    }
    if (w.size() < 3) return fail("expected \"TICK down|up|press NAME\"");
    const std::string verb = upper(w[1]);
    ScriptEvent e;
    e.tick = tick;
    std::string why;
    if (!parseTarget(w[2], e, why)) return fail(why);
    if (e.target != ScriptEvent::Target::Key && e.joystick > usedJoysticks) {
      usedJoysticks = e.joystick;
      usedLine = lineNo;
    }

    if (verb == "DOWN" || verb == "UP") {
      if (w.size() != 3) return fail("unexpected text after \"" + std::string(w[2]) + "\"");
      e.down = verb == "DOWN";
      script.events.push_back(e);
    } else if (verb == "PRESS") {
      std::uint64_t count = 1;
      if (w.size() > 4 || (w.size() == 4 && (!parseUnsigned(w[3], count) || count == 0)))
        return fail("expected \"TICK press NAME [TICKS]\" with TICKS at least 1");
      if (count > std::numeric_limits<std::uint64_t>::max() - tick) return fail("tick too large");
      e.down = true;
      script.events.push_back(e);
      // The release falls on the first tick the input is no longer held: "10 press Z 3" is down at
      // 10, 11 and 12 and up at 13.
      e.tick = tick + count;
      e.down = false;
      script.events.push_back(e);
    } else {
      return fail("unknown action \"" + std::string(w[1]) + "\" (down, up or press)");
    }
    // For a press this is its start, not its release: after "100 press Z 5", "+10" means tick 110.
    lastTick = tick;
  }
  // Checked after the whole text, so the joysticks line may stand anywhere; -1 means none was
  // given.
  if (declaredJoysticks >= 0 && declaredJoysticks < usedJoysticks) {
    lineNo = usedLine;
    return fail("joystick " + std::to_string(usedJoysticks) + " is used but only " +
                std::to_string(declaredJoysticks) + " declared");
  }
  script.joysticks = std::max(declaredJoysticks, usedJoysticks);
  // Releases are stored right behind their press and lines may be out of order, so sorting is
  // needed. It must be stable: events of the same tick keep file order, and the last one for an
  // input decides its state.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
  error.clear();
  return script;
}

HeadlessInputDevices::HeadlessInputDevices() : HeadlessInputDevices(InputScript{}) {}

HeadlessInputDevices::HeadlessInputDevices(InputScript script) : timeline_(std::make_shared<Timeline>()) {
  timeline_->script = std::move(script);
  // reset() sizes the joystick list before the events of tick 0 are applied; moveTo(0) alone would
  // not reset, as the tick already is 0.
  timeline_->reset();
  timeline_->moveTo(0);
}

// Delegates to an empty script, so no joysticks exist and the keyboard reports every key up.
HeadlessInputDevices::HeadlessInputDevices(std::vector<InputWord> replay) : HeadlessInputDevices() {
  timeline_->replay = std::move(replay);
}

HeadlessInputDevices::~HeadlessInputDevices() = default;

std::unique_ptr<HeadlessInputDevices> HeadlessInputDevices::fromFile(std::span<const std::uint8_t> bytes,
                                                                     FileKind kind, std::string& error) {
  // Index of the first control byte other than tab, line feed or carriage return, or the size when
  // there is none; bytes from 128 up pass as text.
  std::size_t notText = bytes.size();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if ((b < 32 && b != '\t' && b != '\n' && b != '\r') || b == 127) {
      notText = i;
      break;
    }
  }
  // Text wins: an empty file, or one without such control bytes, is a script whatever its size. An
  // explicit kind skips this check.
  if (kind == FileKind::Auto) {
    if (notText == bytes.size()) {
      kind = FileKind::Script;
    } else if (bytes.size() % kInputWordRecordSize != 0) {
      error = "neither an input script (byte " + std::to_string(bytes[notText]) + " at offset " +
              std::to_string(notText) + " is not text) nor a replay (the size is not a multiple of 8)";
      return nullptr;
    } else {
      kind = FileKind::Replay;
    }
  }
  if (kind == FileKind::Replay) {
    error.clear();
    return std::make_unique<HeadlessInputDevices>(decodeInputWords(bytes));
  }
  auto script = parseInputScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
  if (!script) return nullptr;
  return std::make_unique<HeadlessInputDevices>(std::move(*script));
}

void HeadlessInputDevices::setTick(std::uint64_t tick) { timeline_->moveTo(tick); }

std::uint64_t HeadlessInputDevices::tick() const { return timeline_->tick; }

std::optional<std::uint64_t> HeadlessInputDevices::replayLength() const {
  if (timeline_->replay.empty()) return std::nullopt;
  return timeline_->replay.size();
}

std::unique_ptr<KeyboardDevice> HeadlessInputDevices::createKeyboard() {
  return std::make_unique<HeadlessKeyboard>(timeline_);
}

std::vector<std::unique_ptr<JoystickDevice>> HeadlessInputDevices::openJoysticks() {
  std::vector<std::unique_ptr<JoystickDevice>> out;
  // Listed in reverse so that the input manager, which numbers the last one 1, numbers them as the
  // script does: JOY1 is joystick 1.
  for (std::size_t i = timeline_->joys.size(); i-- > 0;)
    out.push_back(std::make_unique<HeadlessJoystick>(timeline_, i));
  return out;
}

// Past the last word this gives nothing, and the input step goes back to composing from the
// devices, which stay released in a replay.
std::optional<InputWord> HeadlessInputDevices::recordedWord() {
  if (timeline_->tick < timeline_->replay.size()) return timeline_->replay[timeline_->tick];
  return std::nullopt;
}

}  // namespace pendulum::device
