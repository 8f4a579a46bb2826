/*
 * Tests how scripted and recorded input turns into the words the game reads once per tick.
 * fromScript builds devices from text, and run steps them through a fresh manager and mapper, so
 * that the word at index t belongs to tick t. Where the mapper would hide the detail under test, a
 * test reads the keyboard or the recorded word straight from the devices. The later tests cover
 * how a file's kind is chosen, the byte layout of records and the lookup of key names, the last
 * two without any devices.
 */
#include "platform/input/headless_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/input_mapper.h"
#include "input/joystick_manager.h"
#include "platform/input/dik.h"

namespace pendulum::device {
namespace {

using input::InputMapper;
using input::JoyStickManager;

// The span points into the caller's characters and copies nothing, so the text must outlive it;
// the string literals used here do.
std::span<const std::uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Runs `ticks` updates on the devices with the default bindings and returns the words.
std::vector<InputWord> run(HeadlessInputDevices& devices, std::uint64_t ticks) {
  // A new manager and mapper on each call mean that no held bits carry over from an earlier run on
  // the same devices.
  JoyStickManager manager;
  EXPECT_EQ(manager.start(&devices, 1000, 100), 0);
  InputMapper& mapper = manager.attach(std::make_unique<InputMapper>());
  mapper.bindDefaults();
  std::vector<InputWord> words;
  for (std::uint64_t t = 0; t < ticks; ++t) {
    // The tick must be set before the step, because the step reads the devices as they stand at
    // that moment.
    devices.setTick(t);
    words.push_back(input::inputStep(manager, mapper));
  }
  return words;
}

std::unique_ptr<HeadlessInputDevices> fromScript(std::string_view text) {
  std::string error;
  auto d = HeadlessInputDevices::fromFile(bytesOf(text), HeadlessInputDevices::FileKind::Auto, error);
  // A fatal ASSERT needs a void function, so a parse failure is only recorded here and null is
  // returned. Callers therefore check the pointer before using it.
  EXPECT_TRUE(d) << error;
  return d;
}

TEST(HeadlessInput, ScriptedHoldOfZGivesPressedHeldReleased) {
  auto devices = fromScript("# hold Z for two ticks\n3 down Z\n5 up Z\n");
  ASSERT_TRUE(devices);
  const auto words = run(*devices, 7);
  const InputWord none{};
  // Each word is held, changed, pressed, released. Z gives bit 0x10: it goes down on tick 3, stays
  // held without a change on tick 4, and is already up on tick 5, the tick of its release.
  const std::vector<InputWord> expected = {
      none, none, none, {0x10, 0x10, 0x10, 0}, {0x10, 0, 0, 0}, {0, 0x10, 0, 0x10}, none,
  };
  EXPECT_EQ(words, expected);
}

TEST(HeadlessInput, ScriptActionsNamesAndOrder) {
  auto devices = fromScript(
      "joysticks 2\r\n"
      "0 press RETURN        # not bound: no bit\r\n"
      "1 press x 2\r\n"       // X held on ticks 1 and 2
      "+3 down JOY1_UP\r\n"   // tick 4
      "4 down joy2_b12\r\n"
      "+1 up JOY1_UP\r\n"     // tick 5
      "5 up JOY2_B12\r\n"
      "6 down LCONTROL\n"
      "6 up LCONTROL\n"       // up again within the same tick: never seen down
      "7 down ESCAPE\n"
      "7 press JOY1_RIGHT\n");
  ASSERT_TRUE(devices);
  std::vector<std::uint16_t> held;
  for (const InputWord& w : run(*devices, 9)) held.push_back(w.held);
  // The +3 counts from the tick of the line before it, 1 + 3 = 4, not from the end of that press.
  // Tick 7 joins ESCAPE (0x8000) and JOY1_RIGHT (0x8) into 0x8008; a press without a length lasts
  // one tick, so tick 8 keeps just ESCAPE, which is never let up.
  EXPECT_EQ(held, (std::vector<std::uint16_t>{0, 0x20, 0x20, 0, 0x1, 0, 0, 0x8008, 0x8000}));

  // JOY2_B12 is joystick 2's button 12: the default bindings read joystick 1 only.
  JoyStickManager manager;
  ASSERT_EQ(manager.start(devices.get(), 1000, 100), 0);
  EXPECT_EQ(JoyStickManager::joystickCount(), 2);
  InputMapper& mapper = manager.attach(std::make_unique<InputMapper>());
  // This mapper has no default bindings, so JOY1_UP, also down on tick 4, adds no bit. Input 4 +
  // 11 is button 12, counted from zero after the four directions, and it sets bit 15, which is
  // 0x8000.
  mapper.addBinding(15, 2, 4 + 11);
  // The run above left the devices at tick 8, so this also steps back in time.
  devices->setTick(4);
  EXPECT_EQ(input::inputStep(manager, mapper).held, 0x8000);
}

TEST(HeadlessInput, GoingBackInTimeReplaysTheScriptFromTheStart) {
  auto devices = fromScript("2 down A\n4 up A\n");
  ASSERT_TRUE(devices);
  auto keyboard = devices->createKeyboard();
  KeyState keys{};
  devices->setTick(3);
  keyboard->readState(keys);
  EXPECT_EQ(keys[DIK_A], 0x80);
  devices->setTick(5);
  keyboard->readState(keys);
  EXPECT_EQ(keys[DIK_A], 0);
  // Tick 2 lies before the release already played at tick 4, so the state has to be rebuilt from
  // the start; an event counts on its own tick, hence A is down.
  devices->setTick(2);
  keyboard->readState(keys);
  EXPECT_EQ(keys[DIK_A], 0x80);
  // Before the first event nothing may remain of the state built for later ticks.
  devices->setTick(1);
  keyboard->readState(keys);
  EXPECT_EQ(keys[DIK_A], 0);
}

TEST(HeadlessInput, ScriptErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0 down Z\n1 down NOSUCHKEY\n", "line 2: unknown key name \"NOSUCHKEY\""},
      {"x down Z\n", "line 1: expected a tick number or +N, found \"x\""},
      {"-1 down Z\n", "line 1: expected a tick number or +N, found \"-1\""},
      {"\n\n5 hold Z\n", "line 3: unknown action \"hold\" (down, up or press)"},
      {"5 down\n", "line 1: expected \"TICK down|up|press NAME\""},
      {"5 down Z X\n", "line 1: unexpected text after \"Z\""},
      {"5 press Z 0\n", "line 1: expected \"TICK press NAME [TICKS]\" with TICKS at least 1"},
      {"5 down JOY1_B33\n", "line 1: unknown joystick input \"JOY1_B33\" (UP, DOWN, LEFT, RIGHT or B1 ... B32)"},
      {"5 down JOY0_B1\n", "line 1: joystick inputs are written JOY1_UP ... JOY16_B32"},
      {"joysticks 1\n5 down JOY2_UP\n", "line 2: joystick 2 is used but only 1 declared"},
      {"joysticks 17\n", "line 1: expected \"joysticks N\" with N from 0 to 16"},
      {"18446744073709551615 press Z\n", "line 1: tick too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(parseInputScript(c.text, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(HeadlessInput, ReplayIsPlayedBackWordForWord) {
  // Words no live input could give (held without a press on the first record, a press of an input
  // that is not held) come back as they stand.
  const std::vector<InputWord> recorded = {
      {0x0010, 0x0000, 0x0000, 0x0000},
      {0x8001, 0x8011, 0x8001, 0x0010},
      {0x0000, 0x0000, 0x0040, 0x0000},
      {0xFFFF, 0x1234, 0x5678, 0x9ABC},
  };
  const auto file = encodeInputWords(recorded);
  std::string error;
  auto devices = HeadlessInputDevices::fromFile(file, HeadlessInputDevices::FileKind::Auto, error);
  ASSERT_TRUE(devices) << error;
  const auto words = run(*devices, 6);
  ASSERT_EQ(words.size(), 6u);
  EXPECT_EQ(std::vector<InputWord>(words.begin(), words.begin() + 4), recorded);
  // After the last record the live devices take over, continuing from the last held word.
  EXPECT_EQ(words[4], (InputWord{0, 0xFFFF, 0, 0xFFFF}));
  // The released bits last one tick: the step before left nothing held, so there is no further
  // change.
  EXPECT_EQ(words[5], InputWord{});
}

TEST(HeadlessInput, FileKindDetection) {
  std::string error;
  using Kind = HeadlessInputDevices::FileKind;
  // Eight bytes of text form a script, not a record.
  auto script = HeadlessInputDevices::fromFile(bytesOf("0 down Z"), Kind::Auto, error);
  ASSERT_TRUE(script) << error;
  // The size alone would allow a replay, so being readable as text has to win over being a
  // multiple of 8.
  EXPECT_FALSE(script->recordedWord());

  const std::uint8_t oneRecord[] = {0x10, 0, 0x10, 0, 0x10, 0, 0, 0};
  auto replay = HeadlessInputDevices::fromFile(oneRecord, Kind::Auto, error);
  ASSERT_TRUE(replay) << error;
  // No tick has been set yet, so the devices start at tick 0, the first record.
  EXPECT_EQ(replay->recordedWord(), (InputWord{0x10, 0x10, 0x10, 0}));

  const std::uint8_t broken[] = {0x10, 0, 0x10, 0, 0x10, 0, 0, 0, 1};
  EXPECT_FALSE(HeadlessInputDevices::fromFile(broken, Kind::Auto, error));
  EXPECT_EQ(error, "neither an input script (byte 16 at offset 0 is not text) nor a replay (the size is not a multiple of 8)");
  // Named a replay, its whole records are played and the partial one is dropped.
  auto forced = HeadlessInputDevices::fromFile(broken, Kind::Replay, error);
  ASSERT_TRUE(forced);
  // Nine bytes hold one whole record, for tick 0, so tick 1 is already past the end.
  forced->setTick(1);
  EXPECT_FALSE(forced->recordedWord());

  // Named a replay, text is read as records too.
  auto textAsReplay = HeadlessInputDevices::fromFile(bytesOf("0 down Z"), Kind::Replay, error);
  ASSERT_TRUE(textAsReplay);
  EXPECT_TRUE(textAsReplay->recordedWord());
  EXPECT_FALSE(HeadlessInputDevices::fromFile(bytesOf("zz"), Kind::Script, error));
}

TEST(InputWordFile, RecordsAreLittleEndianHeldChangedPressedReleased) {
  const std::vector<InputWord> words = {{0x0102, 0x0304, 0x0506, 0x0708}, {0xFFFF, 0, 0x8000, 1}};
  // Every field of the first word has two different bytes, so swapped bytes or swapped fields
  // would both show.
  const std::vector<std::uint8_t> bytes = {2, 1, 4, 3, 6, 5, 8, 7, 0xFF, 0xFF, 0, 0, 0, 0x80, 1, 0};
  EXPECT_EQ(encodeInputWords(words), bytes);
  EXPECT_EQ(decodeInputWords(bytes), words);
}

TEST(DikNames, NamesAndAliasesResolve) {
  struct Case {
    const char* name;
    int code;
  };
  // A code of -1 marks a name that must not resolve. Lookup ignores case, as "x" shows, and
  // several names may share a code: LALT gives 56, yet the reverse lookup below answers LMENU.
  const Case cases[] = {
      {"Z", 44},        {"x", 45},      {"UP", 200},        {"DOWN", 208},   {"LEFT", 203},
      {"RIGHT", 205},   {"RETURN", 28}, {"ESCAPE", 1},      {"LCONTROL", 29}, {"RCONTROL", 157},
      {"TAB", 15},      {"1", 2},       {"0", 11},          {"NUMPADENTER", 156}, {"LALT", 56},
      {"PGDN", 209},    {"KANA", 112},  {"YEN", 125},       {"F12", 88},     {"SYSRQ", 183},
      {"ENTER", -1},    {"", -1},       {"DIK_Z", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto code = dikFromName(c.name);
    if (c.code < 0) {
      EXPECT_FALSE(code);
    } else {
      ASSERT_TRUE(code);
      EXPECT_EQ(*code, c.code);
    }
  }
  EXPECT_EQ(dikName(200), "UP");
  EXPECT_EQ(dikName(56), "LMENU");
  EXPECT_EQ(dikName(0), "");
}

}  // namespace
}  // namespace pendulum::device
