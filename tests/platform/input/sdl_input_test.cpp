#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <memory>
#include <set>
#include <thread>

#include "input/input_mapper.h"
#include "input/joystick_manager.h"
#include "platform/input/dik.h"
#include "platform/input/joystick_axis.h"
#include "platform/input/sdl_keymap.h"

namespace pendulum::device {
namespace {

TEST(SdlKeymap, KeysMapToTheirDirectInputCodes) {
  struct Case {
    SDL_Scancode scancode;
    int dik;
  };
  const Case cases[] = {
      {SDL_SCANCODE_Z, 44},         {SDL_SCANCODE_X, 45},          {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_DOWN, 208},      {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},    {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_TAB, 15},       {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_KP_7, 71},       {SDL_SCANCODE_KP_PERIOD, 83},
      {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_RALT, 184},     {SDL_SCANCODE_LALT, 56},
      {SDL_SCANCODE_F11, 87},       {SDL_SCANCODE_PAGEDOWN, 209},  {SDL_SCANCODE_PAUSE, 197},
      {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
      {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
      {SDL_SCANCODE_UNKNOWN, 0},    {SDL_SCANCODE_LANG1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    EXPECT_EQ(dikFromScancode(c.scancode), c.dik);
  }
  EXPECT_EQ(dikFromScancode(-1), 0);
  EXPECT_EQ(dikFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST(SdlKeymap, EveryKeyOfAPcKeyboardHasItsOwnCode) {
  // The main block, function keys, editing keys, cursor keys, keypad, ISO key and modifiers.
  std::vector<int> keys;
  for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_NONUSBACKSLASH; ++s) keys.push_back(s);
  keys.push_back(SDL_SCANCODE_APPLICATION);
  for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s) keys.push_back(s);
  for (int s = SDL_SCANCODE_INTERNATIONAL1; s <= SDL_SCANCODE_INTERNATIONAL5; ++s) keys.push_back(s);
  for (int s : keys) EXPECT_NE(dikFromScancode(s), 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s));

  // No two scancodes share a code, except the pairs that are one PC key.
  const std::set<std::set<int>> sharing = {
      {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH},
      {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_SYSREQ},
      {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE},
      {SDL_SCANCODE_WWW, SDL_SCANCODE_AC_HOME},
      {SDL_SCANCODE_STOP, SDL_SCANCODE_AC_STOP},
  };
  std::map<int, std::set<int>> byCode;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (int d = dikFromScancode(s)) byCode[d].insert(s);
  for (const auto& [code, scancodes] : byCode) {
    if (scancodes.size() > 1) {
      EXPECT_TRUE(sharing.count(scancodes)) << "code " << code << " shared";
    }
  }
  // Every code that has a scancode has a DirectInput name.
  for (const auto& [code, scancodes] : byCode) EXPECT_FALSE(dikName(static_cast<std::uint8_t>(code)).empty()) << code;
}

TEST(SdlKeymap, KeyboardStateUsesDirectInputCodes) {
  std::vector<std::uint8_t> sdl(SDL_NUM_SCANCODES, 0);
  sdl[SDL_SCANCODE_Z] = 1;
  sdl[SDL_SCANCODE_NONUSHASH] = 1;  // the key at the backslash code
  sdl[SDL_SCANCODE_LANG1] = 1;      // no code
  KeyState keys;
  keys.fill(0x55);
  mapKeyboardState(sdl.data(), static_cast<int>(sdl.size()), keys);
  KeyState expected{};
  expected[DIK_Z] = 0x80;
  expected[DIK_BACKSLASH] = 0x80;
  EXPECT_EQ(keys, expected);
  mapKeyboardState(sdl.data(), SDL_SCANCODE_Z, keys);  // a shorter array reads only what it has
  EXPECT_EQ(keys, KeyState{});
}

TEST(JoystickAxis, OnlyTheEndsOfTheAxisReachTheEndsOfTheRange) {
  struct Case {
    std::int32_t raw;
    std::int32_t deadZone;
    std::int32_t expected;
  };
  const Case cases[] = {
      {32767, 100, 1000},  {-32768, 100, -1000}, {-32767, 100, -1000}, {0, 100, 0},
      {327, 100, 0},       {-327, 100, 0},       {32000, 100, 976},    {16384, 100, 495},
      {-16384, 100, -495}, {32767, 0, 1000},     {1000, 0, 31},        {32767, 10000, 0},
      {-32768, 10000, 0},  {32767, -5, 1000},    {32767, 20000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.raw << " dz " << c.deadZone);
    EXPECT_EQ(scaleAxis(c.raw, -1000, 1000, c.deadZone), c.expected);
  }
  EXPECT_EQ(scaleAxis(-32768, 0, 65535, 0), 0);
  EXPECT_EQ(scaleAxis(32767, 0, 65535, 0), 65535);
  EXPECT_EQ(scaleAxis(32767, INT32_MIN, INT32_MAX, 0), INT32_MAX);
  EXPECT_EQ(scaleAxis(-32768, INT32_MIN, INT32_MAX, 0), INT32_MIN);
}

// Virtual joysticks stand in for real ones: no hardware and no display are needed.
class SdlJoysticks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) GTEST_SKIP() << "no SDL joystick subsystem: " << SDL_GetError();
    first_ = SDL_NumJoysticks();
    for (int i = 0; i < 2; ++i) {
      const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 0);
      ASSERT_GE(index, 0) << SDL_GetError();
      handles_.push_back(SDL_JoystickOpen(index));
      ASSERT_NE(handles_.back(), nullptr) << SDL_GetError();
    }
  }
  void TearDown() override {
    for (SDL_Joystick* j : handles_) {
      const SDL_JoystickID id = SDL_JoystickInstanceID(j);
      SDL_JoystickClose(j);
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  int first_ = 0;
  std::vector<SDL_Joystick*> handles_;
};

TEST_F(SdlJoysticks, GameThreadSeesTheStatePublishedByTheMainThread) {
  SdlInput sdl;
  input::JoyStickManager manager;
  ASSERT_EQ(manager.start(&sdl, 1000, 100), 0);
  ASSERT_EQ(input::JoyStickManager::joystickCount(), first_ + 2);
  input::InputMapper& mapper = manager.attach(std::make_unique<input::InputMapper>());
  mapper.bindDefaults();  // joystick 1: stick and buttons 1-12

  auto readOnGameThread = [&] {
    InputWord w;
    std::thread game([&] { w = input::inputStep(manager, mapper); });
    game.join();
    return w;
  };

  // Button 1 of the joystick attached first, then of the one attached last (joystick 1).
  SDL_JoystickSetVirtualButton(handles_[0], 0, SDL_PRESSED);
  SDL_JoystickUpdate();
  sdl.update();
  EXPECT_EQ(readOnGameThread().held, 0);
  SDL_JoystickSetVirtualButton(handles_[1], 0, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(handles_[1], 1, -32768);  // full up
  SDL_JoystickSetVirtualAxis(handles_[1], 0, 31000);   // most of the way right: no direction
  SDL_JoystickUpdate();
  EXPECT_EQ(readOnGameThread().held, 0);  // not published yet
  sdl.update();
  EXPECT_EQ(readOnGameThread().held, 0x11);
  SDL_JoystickSetVirtualAxis(handles_[1], 0, 32767);
  SDL_JoystickUpdate();
  sdl.update();
  EXPECT_EQ(readOnGameThread().held, 0x19);

  // As an event listener: joystick and keyboard events publish, others do not.
  SDL_JoystickSetVirtualButton(handles_[1], 0, SDL_RELEASED);
  SDL_JoystickUpdate();
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  sdl.handleEvent(e);
  EXPECT_EQ(readOnGameThread().held, 0x19);
  e.type = SDL_JOYBUTTONUP;
  sdl.handleEvent(e);
  EXPECT_EQ(readOnGameThread(), (InputWord{0x09, 0x10, 0, 0x10}));
}

// A button pressed and let go between two updates of the game still counts: pressed in the next
// update, released in the one after.
TEST_F(SdlJoysticks, ATapBetweenTwoUpdatesIsOnePress) {
  SdlInput sdl;
  input::JoyStickManager manager;
  ASSERT_EQ(manager.start(&sdl, 1000, 100), 0);
  input::InputMapper& mapper = manager.attach(std::make_unique<input::InputMapper>());
  mapper.bindDefaults();
  auto readOnGameThread = [&] {
    InputWord w;
    std::thread game([&] { w = input::inputStep(manager, mapper); });
    game.join();
    return w;
  };
  EXPECT_EQ(readOnGameThread().held, 0);
  SDL_JoystickSetVirtualButton(handles_[1], 0, SDL_PRESSED);
  SDL_JoystickUpdate();
  sdl.update();
  SDL_JoystickSetVirtualButton(handles_[1], 0, SDL_RELEASED);
  SDL_JoystickUpdate();
  sdl.update();
  EXPECT_EQ(readOnGameThread(), (InputWord{0x10, 0x10, 0x10, 0}));
  EXPECT_EQ(readOnGameThread(), (InputWord{0, 0x10, 0, 0x10}));
  EXPECT_EQ(readOnGameThread(), (InputWord{0, 0, 0, 0}));
}


// A virtual pad of the game-controller kind: SDL gives it the standard layout, its button i being
// SDL's game-controller button i and its axis i the controller axis i.
class SdlPad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no SDL game controllers: " << SDL_GetError();
    ASSERT_EQ(SDL_NumJoysticks(), 0) << "a real joystick is attached";
    pad_ = attach();
  }
  void TearDown() override {
    for (SDL_Joystick* j : handles_) {
      const SDL_JoystickID id = SDL_JoystickInstanceID(j);
      SDL_JoystickClose(j);
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  SDL_Joystick* attach() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index));
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    handles_.push_back(j);
    return j;
  }
  void detach(SDL_Joystick* j) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    SDL_JoystickClose(j);
    handles_.erase(std::find(handles_.begin(), handles_.end(), j));
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  // Hands SDL's pending events to `sdl`, as the window's event pump does.
  static void pump(SdlInput& sdl) {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) sdl.handleEvent(e);
    sdl.update();
  }
  static void set(SDL_Joystick* j, SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(j, b, down ? SDL_PRESSED : SDL_RELEASED);
  }

  SDL_Joystick* pad_ = nullptr;
  std::vector<SDL_Joystick*> handles_;
};

// The pad's buttons reach the game as the joystick's: with the default bindings, A is function 1,
// Start function 12, the d-pad the directions, a trigger pulled all the way function 8.
TEST_F(SdlPad, APadsStandardButtonsReachTheGameAsJoystickButtons) {
  SdlInput sdl;
  input::JoyStickManager manager;
  ASSERT_EQ(manager.start(&sdl, 1000, 100), 0);
  ASSERT_EQ(input::JoyStickManager::joystickCount(), 1);
  input::InputMapper& mapper = manager.attach(std::make_unique<input::InputMapper>());
  mapper.bindDefaults();

  struct Case {
    const char* name;
    std::function<void(SDL_Joystick*)> press;
    std::uint16_t held;
  };
  const Case cases[] = {
      {"A", [](SDL_Joystick* j) { set(j, SDL_CONTROLLER_BUTTON_A, true); }, 1 << 4},
      {"B", [](SDL_Joystick* j) { set(j, SDL_CONTROLLER_BUTTON_B, true); }, 1 << 5},
      {"Y", [](SDL_Joystick* j) { set(j, SDL_CONTROLLER_BUTTON_Y, true); }, 1 << 7},
      {"Back", [](SDL_Joystick* j) { set(j, SDL_CONTROLLER_BUTTON_BACK, true); }, 1 << 14},
      {"Start", [](SDL_Joystick* j) { set(j, SDL_CONTROLLER_BUTTON_START, true); }, 1 << 15},
      {"Guide", [](SDL_Joystick* j) { set(j, SDL_CONTROLLER_BUTTON_GUIDE, true); }, 0},
      {"d-pad up and left",
       [](SDL_Joystick* j) {
         set(j, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
         set(j, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
       },
       0x1 | 0x4},
      {"left stick full right", [](SDL_Joystick* j) { SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 32767); },
       0x8},
      {"left stick most of the way down",
       [](SDL_Joystick* j) { SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 31000); }, 0},
      {"right trigger", [](SDL_Joystick* j) { SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); },
       1 << 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.press(pad_);
    pump(sdl);
    EXPECT_EQ(input::inputStep(manager, mapper).held, c.held);
    for (int b = 0; b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++b) SDL_JoystickSetVirtualButton(pad_, b, SDL_RELEASED);
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) SDL_JoystickSetVirtualAxis(pad_, a, 0);
    pump(sdl);
    EXPECT_EQ(input::inputStep(manager, mapper).held, 0);
  }
}

// A pad pulled out reads as idle; the next pad plugged in takes its number.
TEST_F(SdlPad, APadPluggedInTakesTheNumberLeftFree) {
  SdlInput sdl;
  pump(sdl);  // the events of the pad found at start change nothing
  input::JoyStickManager manager;
  ASSERT_EQ(manager.start(&sdl, 1000, 100), 0);
  input::InputMapper& mapper = manager.attach(std::make_unique<input::InputMapper>());
  mapper.bindDefaults();

  set(pad_, SDL_CONTROLLER_BUTTON_A, true);
  pump(sdl);
  EXPECT_EQ(input::inputStep(manager, mapper).held, 0x10);
  detach(pad_);
  pump(sdl);
  EXPECT_EQ(input::inputStep(manager, mapper).held, 0);

  SDL_Joystick* second = attach();
  set(second, SDL_CONTROLLER_BUTTON_START, true);
  pump(sdl);
  EXPECT_EQ(input::inputStep(manager, mapper).held, 0x8000);
  EXPECT_EQ(input::JoyStickManager::joystickCount(), 1);

  // No number free: a further pad is not used.
  SDL_Joystick* third = attach();
  set(second, SDL_CONTROLLER_BUTTON_START, false);
  set(third, SDL_CONTROLLER_BUTTON_A, true);
  pump(sdl);
  EXPECT_EQ(input::inputStep(manager, mapper).held, 0);
}

// The player's gamecontrollerdb.txt in $XDG_CONFIG_HOME/pendulum joins SDL's mappings, so pads SDL
// does not know get the standard layout. (SDL lays out its virtual pads itself, so the mapping is
// checked in SDL's table rather than through a pad.)
TEST_F(SdlPad, ThePlayersMappingFileJoinsSdlsMappings) {
  const char* guid = "03000000aaaa0000bbbb000001000000";
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("pendulum-pads-" + std::to_string(::getpid()));
  std::filesystem::create_directories(config / "pendulum");
  std::ofstream(config / "pendulum" / "gamecontrollerdb.txt")
      << "# a pad of the player's\n"
      << guid << ",Pendulum test pad,a:b1,b:b0,x:b2,y:b3,start:b6,leftx:a0,lefty:a1,platform:Linux,\n";
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const SDL_JoystickGUID id = SDL_JoystickGetGUIDFromString(guid);
  auto mapping = [&] {
    char* m = SDL_GameControllerMappingForGUID(id);
    const std::string text = m ? m : "";
    SDL_free(m);
    return text;
  };
  EXPECT_EQ(mapping(), "");
  {
    SdlInput sdl;
    EXPECT_NE(mapping().find("Pendulum test pad,a:b1,b:b0"), std::string::npos) << mapping();
  }
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(config);
}

}  // namespace
}  // namespace pendulum::device
