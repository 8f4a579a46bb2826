/*
 * Tests of the path from device state to the input word of one step, and of how the manager starts
 * and lets go of devices. A Rig starts a manager on fake devices and attaches a mapper; the test
 * binds inputs, alters the fake state and calls step(). The changed, pressed and released bits
 * compare a step with the one before, so adding or dropping a step() call alters what later lines
 * see. Only one manager can be started at a time, so one Rig must be gone before the next is made.
 */
#include <gtest/gtest.h>

#include <memory>

#include "input/input_mapper.h"
#include "input/joystick_manager.h"
#include "input/key_config.h"
#include "input/fake_devices.h"

namespace pendulum::input {
namespace {

using testing::FakeDevices;

constexpr std::uint8_t kZ = 44, kX = 45, kQ = 16;
// Bit 4, because inputs 0 to 3 are the four directions and the functions follow them.
constexpr std::uint16_t kFn1 = 1 << 4;

// Declaration order matters: members are destroyed in reverse, so the manager goes before the
// devices it was given a pointer to. `mapper` points at an object handed over to the manager and
// must not be used after it. `result` keeps what start() returned for the test to check.
struct Rig {
  explicit Rig(int joysticks = 0, bool keyboard = true) : devices(joysticks, keyboard) {
    result = manager.start(&devices, 1000, 100);
    mapper = &manager.attach(std::make_unique<InputMapper>());
  }
  InputWord step() { return inputStep(manager, *mapper); }

  FakeDevices devices;
  JoyStickManager manager;
  InputMapper* mapper = nullptr;
  int result = 0;
};

InputWord word(std::uint16_t held, std::uint16_t changed, std::uint16_t pressed, std::uint16_t released) {
  return {held, changed, pressed, released};
}

TEST(InputMapper, HoldingZGivesPressedThenHeldThenReleased) {
  Rig rig;
  ASSERT_EQ(rig.result, 0);
  rig.mapper->bindDefaults();
  // An idle step first, so the press in the next one can only come from the key.
  EXPECT_EQ(rig.step(), word(0, 0, 0, 0));
  rig.devices.key(kZ, true);
  EXPECT_EQ(rig.step(), word(kFn1, kFn1, kFn1, 0));
  // Nothing moved since the last step: the input stays held, but the pressed bit lasts for one
  // step only.
  EXPECT_EQ(rig.step(), word(kFn1, 0, 0, 0));
  rig.devices.key(kZ, false);
  EXPECT_EQ(rig.step(), word(0, kFn1, 0, kFn1));
  EXPECT_EQ(rig.step(), word(0, 0, 0, 0));
}

TEST(InputMapper, KeyAndButtonOnOneInputHoldWhileEitherIsDown) {
  Rig rig(1);
  rig.mapper->bindDefaults();
  rig.devices.key(kZ, true);
  EXPECT_EQ(rig.step(), word(kFn1, kFn1, kFn1, 0));
  rig.devices.button(0, 1, true);  // the second source while the first is held: no new press
  EXPECT_EQ(rig.step(), word(kFn1, 0, 0, 0));
  rig.devices.key(kZ, false);  // still held by the button
  EXPECT_EQ(rig.step(), word(kFn1, 0, 0, 0));
  rig.devices.button(0, 1, false);
  EXPECT_EQ(rig.step(), word(0, kFn1, 0, kFn1));
}

TEST(InputMapper, DefaultBindingsCoverEveryInput) {
  struct Case {
    std::uint8_t key;
    int button;  // 0: none
    int bit;
  };
  // Columns are key, button, bit. {44, 1, 4} means that key 44 alone and button 1 alone must each
  // give 1 << 4 = 0x10.
  const Case cases[] = {
      {200, 0, 0}, {208, 0, 1}, {203, 0, 2}, {205, 0, 3},  {44, 1, 4},   {45, 2, 5},
      {46, 3, 6},  {47, 4, 7},  {30, 5, 8},  {31, 6, 9},   {32, 7, 10},  {33, 8, 11},
      {29, 9, 12}, {157, 10, 13}, {15, 11, 14}, {1, 12, 15},
  };
  Rig rig(1);
  rig.mapper->bindDefaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    rig.devices.key(c.key, true);
    // Compares the whole word, so a key that also set some other input would fail here.
    EXPECT_EQ(rig.step().held, 1u << c.bit);
    rig.devices.key(c.key, false);
    rig.step();
    // The four directions have no button; the stick drives them, which the next test covers.
    if (c.button) {
      rig.devices.button(0, c.button, true);
      EXPECT_EQ(rig.step().held, 1u << c.bit);
      rig.devices.button(0, c.button, false);
      rig.step();
    }
  }
}

// An axis counts only at exactly -1000 or 1000, the ends of the range Rig passes to start(). 990
// and 999 give nothing, and neither does 1001. The axes combine: x = 1000 with y = -1000 gives 0x8
// | 0x1 = 0x9.
TEST(InputMapper, OnlyFullDeflectionOfTheStickIsADirection) {
  struct Case {
    std::int32_t x, y;
    std::uint16_t held;
  };
  const Case cases[] = {
      {0, -1000, 0x1},   {0, 1000, 0x2},     {-1000, 0, 0x4}, {1000, 0, 0x8},
      {0, 990, 0},       {0, -999, 0},       {999, 0, 0},     {-990, 0, 0},
      {1000, -1000, 0x9}, {-1000, 1000, 0x6}, {0, 0, 0},       {0, 1001, 0},
  };
  Rig rig(1);
  rig.mapper->bindDefaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    rig.devices.joys[0]->state.x = c.x;
    rig.devices.joys[0]->state.y = c.y;
    EXPECT_EQ(rig.step().held, c.held);
  }
}

// Bytes 0 to 11 of the record are the keys of functions 1 to 12, bytes 12 to 23 their joystick
// codes. Joystick codes 0 to 3 are the stick directions and 4 is button 1, so code 16 is button 16
// - 4 + 1 = 13.
TEST(InputMapper, BindFromConfigurationUsesTheConfiguredCodes) {
  KeyConfig config;
  config.bytes[0] = kQ;   // function 1 on Q instead of Z
  config.bytes[12] = 16;  // function 1 on button 13 instead of button 1

  {  // No joystick: keyboard only, reported with 1.
    Rig rig(0);
    EXPECT_EQ(JoyStickManager::joystickCount(), 0);
    EXPECT_EQ(rig.mapper->bindFromConfiguration(config), 1);
    for (int i = 0; i < kLogicalInputs; ++i) {
      // Must be an ASSERT, since the next line indexes the vector.
      ASSERT_EQ(rig.mapper->bindings(i).size(), 1u) << i;
      EXPECT_EQ(rig.mapper->bindings(i)[0].device, InputBinding::kKeyboard);
    }
    // The record has no bytes for the directions, so input 0 keeps its fixed key 200. Input 15 is
    // function 12 and takes its key from bytes[11], which is 1 by default.
    EXPECT_EQ(rig.mapper->bindings(0)[0].code, 200);
    EXPECT_EQ(rig.mapper->bindings(15)[0].code, 1);
    rig.devices.key(kZ, true);
    EXPECT_EQ(rig.step().held, 0);
    rig.devices.key(kQ, true);
    EXPECT_EQ(rig.step().held, kFn1);
    rig.devices.key(kX, true);  // function 2 keeps its default key
    EXPECT_EQ(rig.step().held, kFn1 | 0x20);
  }
  {  // One joystick: joystick 1's stick and configured buttons as well.
    Rig rig(1);
    EXPECT_EQ(rig.mapper->bindFromConfiguration(config), 0);
    // The keyboard binding comes first, then the joystick's. In {0, kQ} the 0 is the keyboard; in
    // {1, 16} the 1 is joystick 1.
    EXPECT_EQ(rig.mapper->bindings(4), (std::vector<InputBinding>{{0, kQ}, {1, 16}}));
    EXPECT_EQ(rig.mapper->bindings(0), (std::vector<InputBinding>{{0, 200}, {1, 0}}));
    // Button 1 is code 4, which only bytes[12] held by default. With that byte now 16, the button
    // drives nothing.
    rig.devices.button(0, 1, true);
    EXPECT_EQ(rig.step().held, 0);
    rig.devices.button(0, 13, true);
    EXPECT_EQ(rig.step().held, kFn1);
    rig.devices.joys[0]->state.y = -1000;
    EXPECT_EQ(rig.step().held, kFn1 | 0x1);
  }
}

TEST(InputMapper, DefaultJoystickBindingsWithoutAJoystickNeverReadDown) {
  Rig rig(0);
  rig.mapper->bindDefaults();
  for (int i = 0; i < kLogicalInputs; ++i) {
    ASSERT_FALSE(rig.mapper->bindings(i).empty());
    // Unlike bindFromConfiguration, bindDefaults adds the joystick bindings even when no joystick
    // is present, so reading them has to give "up". The code equals the input number.
    EXPECT_EQ(rig.mapper->bindings(i).back(), (InputBinding{1, static_cast<std::uint8_t>(i)}));
  }
  EXPECT_EQ(rig.step(), word(0, 0, 0, 0));
}

TEST(InputMapper, CodesAndDevicesThatNameNothingNeverReadDown) {
  Rig rig(1);
  auto& js = rig.devices.joys[0]->state;
  js.x = 1000;
  js.y = 1000;
  // With the stick at its ends and all buttons down, a code that named anything real would read as
  // held.
  js.buttons.fill(0x80);
  // A user key file can hold any byte as a joystick code; the state has 36 bytes.
  KeyConfig config;
  // 36 is the first value past the last valid index, 35; 200 and 255 lie well beyond it.
  config.bytes[12] = 36;
  config.bytes[13] = 200;
  config.bytes[14] = 255;
  ASSERT_EQ(rig.mapper->bindFromConfiguration(config), 0);
  // 0x70 is bits 4 to 6, the functions whose codes were spoiled. The rest of the word is masked
  // out because the stick and the other buttons are down.
  EXPECT_EQ(rig.step().held & 0x70, 0);
  // Joystick 2 does not exist.
  rig.mapper->clearBindings();
  // Arguments are input, device, code. Code 4 would read down on joystick 1, so only the device
  // number keeps these two up.
  rig.mapper->addBinding(4, 2, 4);
  rig.mapper->addBinding(5, 255, 4);
  EXPECT_EQ(rig.step().held, 0);
}

TEST(InputMapper, AddBindingRefusesInputsOutside0To15) {
  InputMapper mapper;
  EXPECT_FALSE(mapper.addBinding(-1, 0, 44));
  EXPECT_FALSE(mapper.addBinding(16, 0, 44));
  EXPECT_TRUE(mapper.addBinding(0, 0, 44));
  EXPECT_TRUE(mapper.addBinding(15, 0, 44));
  EXPECT_EQ(mapper.bindings(0).size(), 1u);
  EXPECT_EQ(mapper.bindings(15).size(), 1u);
}

TEST(JoyStickManager, NewestJoystickIsJoystickOneAndEveryJoystickIsSetUp) {
  Rig rig(2);
  ASSERT_EQ(rig.result, 0);
  EXPECT_EQ(JoyStickManager::joystickCount(), 2);
  // The whole log is compared, so range and dead zone must be set before the device is acquired,
  // and nothing may be called twice.
  for (const auto& j : rig.devices.joys)
    EXPECT_EQ(j->calls, (std::vector<std::string>{"range -1000 1000", "deadzone 100", "acquire"}));
  EXPECT_EQ(rig.devices.keyboard->calls, (std::vector<std::string>{"acquire"}));

  rig.mapper->bindDefaults();  // function 1 on joystick 1, button 1
  rig.devices.button(0, 1, true);
  EXPECT_EQ(rig.step().held, 0);  // the first enumerated is joystick 2
  rig.devices.button(1, 1, true);
  EXPECT_EQ(rig.step().held, kFn1);
}

TEST(JoyStickManager, OnlyOneManagerStartsAtATime) {
  FakeDevices devices(1);
  {
    JoyStickManager first;
    ASSERT_EQ(first.start(&devices, 1000, 100), 0);
    JoyStickManager second;
    // A refused start must not disturb the running manager, whether it comes from another object
    // or from the same one; the count of 1 below confirms it.
    EXPECT_EQ(second.start(&devices, 1000, 100), JoyStickManager::kAlreadyStarted);
    EXPECT_EQ(first.start(&devices, 1000, 100), JoyStickManager::kAlreadyStarted);
    EXPECT_EQ(JoyStickManager::joystickCount(), 1);
  }
  {  // The first is gone: a new one starts; without an input system it fails with -3.
    JoyStickManager third;
    // A start that fails for want of an input system still takes the single place: `fourth` is
    // refused while `third` exists, and `fifth` succeeds once both are gone.
    EXPECT_EQ(third.start(nullptr, 1000, 100), JoyStickManager::kNoInputSystem);
    EXPECT_EQ(JoyStickManager::joystickCount(), 0);
    JoyStickManager fourth;
    EXPECT_EQ(fourth.start(&devices, 1000, 100), JoyStickManager::kAlreadyStarted);
  }
  JoyStickManager fifth;
  EXPECT_EQ(fifth.start(&devices, 1000, 100), 0);
}

TEST(JoyStickManager, DestructionReleasesTheDevices) {
  FakeDevices devices(1);
  {
    JoyStickManager m;
    ASSERT_EQ(m.start(&devices, 1000, 100), 0);
  }
  EXPECT_EQ(devices.keyboard->calls.back(), "unacquire");
  EXPECT_EQ(devices.joys[0]->calls.back(), "unacquire");
}

TEST(JoyStickManager, FailedReadsKeepTheLastState) {
  Rig rig(1);
  rig.mapper->bindDefaults();
  rig.devices.key(kZ, true);
  rig.devices.button(0, 2, true);
  // 0x30 is bit 4 from Z and bit 5 from button 2, so the keyboard and the joystick each contribute
  // one bit.
  EXPECT_EQ(rig.step().held, 0x30);
  rig.devices.keyboard->readFails = true;
  rig.devices.joys[0]->readFails = true;
  rig.devices.key(kZ, false);
  rig.devices.button(0, 2, false);
  // Both were let go in the fake state, but no read gets through, so the mapper goes on seeing the
  // last good one.
  EXPECT_EQ(rig.step().held, 0x30);
  EXPECT_FALSE(rig.manager.joystick(1)->lastReadOk);
  rig.devices.keyboard->readFails = false;
  rig.devices.joys[0]->readFails = false;
  // The release that happened during the failed reads shows up as an ordinary release in the first
  // step that reads again.
  EXPECT_EQ(rig.step(), word(0, 0x30, 0, 0x30));
}

TEST(JoyStickManager, StartsWithoutAKeyboard) {
  Rig rig(1, /*keyboard=*/false);
  ASSERT_EQ(rig.result, 0);
  rig.mapper->bindDefaults();
  rig.devices.button(0, 12, true);
  // Button 12 is function 12, input 15: 1 << 15 = 0x8000.
  EXPECT_EQ(rig.step().held, 0x8000);
}

}  // namespace
}  // namespace pendulum::input
