// The interpreter: the run loop, control flow, registers, the motion buffer, the special blocks
// and the random generator.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "motion_world.h"

namespace pendulum {
namespace {

using testing::MotionWorld;
using Registers = std::array<std::int32_t, 12>;

// Runs `body` once in a fresh object (after a `setcellmaxauto`, ending with `stop`) and returns
// the registers it leaves, starting from `initial`.
Registers runOnce(const std::string& body, const Registers& initial = {}) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion("#setcellmaxauto:;\n" + body + "#stop:;\n"));
  // Set after the spawn, because creation may run a constructor block; the body then starts from
  // exactly these values.
  o.registers = initial;
  pendulum::Run(o);
  return o.registers;
}

// `setcellmaxauto` takes up cell 0, so the label is in cell 1, the stop in 4 and the jump in 5.
// The first run executes cells 0 to 4; each later run starts at the jump, goes on at the label and
// ends at the same stop. Both paths come to five cells.
TEST(MotionRun, ALoopWithOneStopRunsItsBodyOncePerTick) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(
      "#setcellmaxauto:;\n"
      "#flag:0;\n"
      "#setvelocity:256,0;\n"
      "#addregister:0,1;\n"
      "#stop:;\n"
      "#jumptoflag:0;\n"));
  for (int tick = 1; tick <= 3; ++tick) {
    o.velocityX = 0;
    const std::uint64_t cellsBefore = motionCellsExecuted();
    pendulum::Run(o);
    EXPECT_EQ(motionCellsExecuted() - cellsBefore, 5u);  // the stop included
    EXPECT_EQ(o.registers[0], tick);
    EXPECT_EQ(o.velocityX, 256);
    EXPECT_EQ(o.currentInstruction, 4);
    EXPECT_EQ(o.instructionPointer, 5);
  }
}

// `setcellmax`, unlike `setcellmaxauto`, takes up no cell. The skip in cell 5 points at 5 + 1 +
// 100 = 106, and 106 mod 6 is 4, the stop: wrapping by remainder would leave R0 at 1, while the
// restart at cell 0 makes it 2.
TEST(MotionRun, SkipsCountFromTheNextCellAndRestartAtCellZeroWhenOutside) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(
      "#setcellmax:6;\n"
      "#addregister:0,1;\n"    // 0
      "#skip:2;\n"             // 1
      "#addregister:1,1;\n"    // 2: jumped over
      "#addregister:1,1;\n"    // 3: jumped over
      "#stop:;\n"              // 4
      "#skip:100;\n"));        // 5: far past the end: restart at 0, not at 100 mod 6
  pendulum::Run(o);
  EXPECT_EQ(o.registers[0], 1);
  EXPECT_EQ(o.registers[1], 0);
  pendulum::Run(o);  // cell 5 skips out of the motion, so cell 0 runs next in the same run
  EXPECT_EQ(o.registers[0], 2);
  EXPECT_EQ(o.registers[1], 0);
  EXPECT_EQ(o.instructionPointer, 5);
}

TEST(MotionRun, RunningPastTheLastCellWrapsToCellZero) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion("#setcellmax:3;\n#stop:;\n#addregister:0,1;\n#addregister:0,10;\n"));
  pendulum::Run(o);
  pendulum::Run(o);
  EXPECT_EQ(o.registers[0], 11);
  EXPECT_EQ(o.instructionPointer, 1);
}

// The script defines label 2 and no other, so none of these jumps has a target; 99999 becomes
// -31073 in 16 bits. A jump that ended the run would leave R0 at 0.
TEST(MotionRun, UndefinedOrNonexistentLabelsContinueWithTheNextCell) {
  for (const char* jump : {"#jumptoflag:3;\n", "#jumptoflag:22;\n", "#jumptoflag:-1;\n",
                           "#setregister:5,99999;\n#jumptoflagur:5;\n", "#jumptoflagur:12;\n"}) {
    const Registers r = runOnce(std::string(jump) + "#addregister:0,1;\n#flag:2;\n");
    EXPECT_EQ(r[0], 1) << jump;
  }
}

// `other` has to be added first: 65536 cut to 16 bits is 0, so the script depends on it being
// motion 0. R7 is 77 only if the new motion runs within the same call.
TEST(MotionRun, RegisterLabelsAndMotionsAreTruncatedTo16Bits) {
  MotionWorld w;
  const std::int16_t other = w.motion("#setcellmax:2;\n#setregister:7,77;\n#stop:;\n");
  CGameObject& o = w.spawn(w.motion(
      "#setcellmaxauto:;\n"
      "#setregister:0,65538;\n"  // label 2
      "#jumptoflagur:0;\n"
      "#setregister:1,1;\n"      // jumped over
      "#flag:2;\n"
      "#setregister:2,65536;\n"  // motion 0
      "#changemotionur:2;\n"));
  pendulum::Run(o);
  EXPECT_EQ(o.registers[1], 0);
  EXPECT_EQ(o.motionNumber, other);
  EXPECT_EQ(o.registers[7], 77);
}

// The pairs of INT_MIN and INT_MAX prove the comparison signed: as unsigned numbers INT_MIN is the
// larger, and their difference does not fit in 32 bits.
TEST(MotionRun, ConditionalJumpsSkipsAndAssignmentsCompareSigned) {
  struct Case {
    std::string cmp;  // a keyword of the "low", "up" or "equal" family
    std::int32_t reg, value;
    bool taken;
  };
  const Case cases[] = {
      {"low", -5, -4, true},  {"low", -4, -4, false}, {"low", INT_MIN, INT_MAX, true},
      {"up", -3, -4, true},   {"up", -4, -4, false},  {"up", INT_MAX, INT_MIN, true},
      {"equal", 7, 7, true},  {"equal", 7, 8, false},
  };
  for (const auto& c : cases) {
    const std::string v = std::to_string(c.value);
    const std::string label = c.cmp == "equal" ? "regequal" : "reg" + c.cmp;
    Registers in{};
    in[0] = c.reg;
    in[1] = 3;  // the label number for the register forms
    // Each form sets R4 when its condition holds, or R5 when it does not.
    const std::string forms[] = {
        "#jumpcheck" + label + ":0," + v + ",3;\n#setregister:5,1;\n#skip:2;\n#flag:3;\n#setregister:4,1;\n",
        "#jumpcheck" + label + "ur:0," + v + ",1;\n#setregister:5,1;\n#skip:2;\n#flag:3;\n#setregister:4,1;\n",
        "#skipcheck" + label + ":0," + v + ",2;\n#setregister:5,1;\n#skip:1;\n#setregister:4,1;\n",
        "#assigncheck" + label + ":0," + v + ",4,1;\n#assigncheckregequal:4,0,5,1;\n",
    };
    // A jump that is taken lands on label 3 and sets R4; otherwise R5 is set and the skip of 2
    // passes over the label and the R4 cell. In the skip form the tested skip passes over the R5
    // cell and the inner skip. The assign form sets R4 directly, then R5 if R4 is still 0.
    for (const auto& form : forms) {
      const Registers r = runOnce(form, in);
      EXPECT_EQ(r[4], c.taken ? 1 : 0) << form << " with R0 = " << c.reg;
      EXPECT_EQ(r[5], c.taken ? 0 : 1) << form << " with R0 = " << c.reg;
    }
  }
}

TEST(MotionRun, SpecialModeSkips) {
  for (std::uint8_t mode : {0, 1}) {
    MotionWorld w;
    w.context.player.specialMode = mode;
    CGameObject& o = w.spawn(w.motion(
        "#setcellmaxauto:;\n"
        "#skipcheckburst:1;\n#setregister:0,1;\n"
        "#skipchecknoneburst:1;\n#setregister:1,1;\n#stop:;\n"));
    pendulum::Run(o);
    EXPECT_EQ(o.registers[0], mode ? 0 : 1);
    EXPECT_EQ(o.registers[1], mode ? 1 : 0);
  }
}

// The target is motion 0, so R1 holds 0, and 0 < 5 triggers the change. The new motion adds 10 in
// cell 0 and stops in cell 1; entering it at cell 2 would add 1000 instead.
TEST(MotionRun, MotionChangesTakeEffectAtOnceFromCellZero) {
  MotionWorld w;
  const std::int16_t target = w.motion("#setcellmax:3;\n#addregister:0,10;\n#stop:;\n#addregister:0,1000;\n");
  CGameObject& o = w.spawn(w.motion(
      "#setcellmaxauto:;\n#setregister:1," + std::to_string(target) + ";\n#changemotreglow:1,5,0;\n#stop:;\n"));
  pendulum::Run(o);
  EXPECT_EQ(o.motionNumber, target);
  EXPECT_EQ(o.registers[0], 10);
  EXPECT_EQ(o.instructionPointer, 2);
}

// 50 and -1 name no motion, and 2 names one without cells. The failed change leaves the pointer at
// 0, and the second run must not move it.
TEST(MotionRun, MotionsThatDoNotExistEndTheRunAndLaterRunsDoNothing) {
  for (const char* change : {"#changemotion:50;\n", "#changemotion:-1;\n", "#changemotion:2;\n"}) {
    MotionWorld w;
    CGameObject& o = w.spawn(w.motion("#setcellmaxauto:;\n" + std::string(change) + "#setregister:0,1;\n#stop:;\n"));
    w.motion("#setcellmax:3;\n#stop:;\n");
    w.motion(Motion{});  // motion 2: declared, no cells
    pendulum::Run(o);
    pendulum::Run(o);
    EXPECT_EQ(o.registers[0], 0) << change;
    EXPECT_EQ(o.instructionPointer, 0) << change;
  }
}

// A skip counts from the following cell, so -1 in cell 1 leads to 1 + 1 - 1 = 1, itself. The next
// run starts on that same cell, which is why R0 is still 1 after it.
TEST(MotionRun, ARunWithoutStopEndsAfterTheCellBudget) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion("#setcellmax:2;\n#addregister:0,1;\n#skip:-1;\n"));
  pendulum::Run(o);
  // The first cell runs once; the skip repeats itself for the rest of the budget.
  EXPECT_EQ(o.registers[0], 1);
  EXPECT_EQ(o.currentInstruction, 1);
  pendulum::Run(o);
  EXPECT_EQ(o.registers[0], 1);

  // A single cell wraps to itself, so the whole budget goes into additions and R0 counts the
  // executed cells.
  CGameObject& p = w.spawn(w.motion("#setcellmax:1;\n#addregister:0,1;\n"));
  pendulum::Run(p);
  EXPECT_EQ(p.registers[0], kMaxCellsPerRun);
}

TEST(MotionRun, JumpToAbsoluteCellAndOutOfRangePointers) {
  Motion m;
  m.capacity = 4;
  m.cells.resize(4);
  m.cells[0] = {op::kJumpToCell, {3}};
  m.cells[1] = {op::kAddRegister, {0, 1}};
  m.cells[2] = {op::kStop, {}};
  m.cells[3] = {op::kAddRegister, {1, 1}};
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(m));
  pendulum::Run(o);  // 0 -> 3 -> wraps to 0 -> 3 ... until the budget: cell 1 is never reached
  EXPECT_EQ(o.registers[0], 0);
  // Cells 0 and 3 alternate, beginning with the jump, so the addition gets half of the budget,
  // rounded down.
  EXPECT_EQ(o.registers[1], kMaxCellsPerRun / 2);

  // A pointer outside the cells starts the motion again at cell 0.
  Motion n;
  // Two cells are written but the capacity is 3. That makes 3 the first pointer outside, while 2,
  // where the stop leaves it, is still inside.
  n.capacity = 3;
  n.cells = {{op::kAddRegister, {2, 1}}, {op::kStop, {}}};
  const std::int16_t restart = w.motion(n);
  for (std::int16_t ip : {std::int16_t(-7), std::int16_t(3), std::int16_t(32767)}) {
    CGameObject& p = w.spawn(restart);
    p.instructionPointer = ip;
    pendulum::Run(p);
    EXPECT_EQ(p.registers[2], 1) << ip;
    EXPECT_EQ(p.instructionPointer, 2) << ip;
  }
}

TEST(MotionRegisters, ArithmeticWrapsAndTruncatesTowardZero) {
  struct Case {
    const char* name;
    std::string body;
    Registers in;
    std::int32_t r0;
  };
  // Division rounds toward zero: -7 / 2 is -3, where rounding down would give -4. Other results
  // keep their low 32 bits: 65536 * 65536 is 2^32 and leaves 0. INT_MIN / -1 needs handling of its
  // own in C++, because the quotient does not fit in a signed 32-bit number.
  const Case cases[] = {
      {"-7 / 2", "#divregister:0,2;\n", {-7}, -3},
      {"7 / -2", "#divregister:0,-2;\n", {7}, -3},
      {"div by zero keeps", "#divregister:0,0;\n", {9}, 9},
      {"INT_MIN / -1 wraps", "#divregister:0,-1;\n", {INT_MIN}, INT_MIN},
      {"reg / reg", "#divregtoreg:0,1;\n", {-9, 4}, -2},
      {"reg / zero reg keeps", "#divregtoreg:0,1;\n", {-9, 0}, -9},
      {"mul wraps", "#mltregister:0,65536;\n", {65536}, 0},
      {"mul reg", "#mltregtoreg:0,1;\n", {-3, 70000}, -210000},
      {"add wraps", "#addregister:0,1;\n", {INT_MAX}, INT_MIN},
      {"add reg", "#addregtoreg:0,1;\n", {INT_MIN, -1}, INT_MAX},
      {"sub reg wraps", "#subregtoreg:0,1;\n", {INT_MIN, 1}, INT_MAX},
      {"copy", "#copyregtoreg:0,11;\n", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42}, 42},
      {"set", "#setregister:0,-123;\n", {}, -123},
  };
  for (const auto& c : cases) EXPECT_EQ(runOnce(c.body, c.in)[0], c.r0) << c.name;
}

TEST(MotionRegisters, SetRegisterAllCopiesTheUpperHalfIntoR8ToR11) {
  EXPECT_EQ(runOnce("#setregisterall:1,2,3,4,5,6,7,8;\n"), (Registers{1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));
}

// The twelve start values all differ, so a stray write shows. Some cells name one valid register
// and one outside: `#getselfmapposition:0,12` must not store even its valid half, which would turn
// R0 from 1 into 100.
TEST(MotionRegisters, RegisterNumbersOutsideR0ToR11ChangeNothing) {
  const Registers in{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (const char* body :
       {"#setregister:12,5;\n", "#setregister:-1,5;\n", "#addregtoreg:0,12;\n", "#copyregtoreg:2147483647,0;\n",
        "#divregtoreg:0,-2147483648;\n", "#assigncheckregequal:0,1,40,5;\n", "#assigncheckregequal:13,1,0,5;\n",
        "#setregisterrnd:12,0,10;\n", "#copyregtobuf:99,0;\n", "#getselfangle:12;\n", "#getselfmapposition:0,12;\n",
        "#jumpcheckregequal:12,0,0;\n", "#setattack:12;\n", "#channelur:12;\n", "#createecur:0,1,2,3,12;\n"}) {
    EXPECT_EQ(runOnce(body, in), in) << body;
  }
}

// The motion has two cells, so each run wraps to cell 0 and draws again. Base 10 with range 5
// allows 10 to 14: the range is the number of values.
TEST(MotionRegisters, RandomValuesFallInBasePlusRange) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion("#setcellmax:2;\n#setregisterrnd:0,10,5;\n#stop:;\n"));
  std::array<int, 5> seen{};
  for (int i = 0; i < 200; ++i) {
    pendulum::Run(o);
    ASSERT_GE(o.registers[0], 10);
    ASSERT_LE(o.registers[0], 14);
    ++seen[static_cast<std::size_t>(o.registers[0] - 10)];
  }
  for (int n : seen) EXPECT_GT(n, 0);
}

// A zero range takes no draw, so R0 gets the first number and R1 the second; otherwise both would
// be one draw late. Range -1 is read as 4294967295, and the base -1 is added with 32-bit wrapping.
TEST(MotionRegisters, RandomRangeIsUnsignedAndZeroRangeKeepsTheRegister) {
  // After seed(0) the draws are fixed; the register forms use them in order.
  RandomGenerator drawn;
  drawn.seed(0);
  const std::uint32_t first = drawn.next();
  const std::uint32_t second = drawn.next();
  const Registers r = runOnce(
      "#setregister:2,77;\n"
      "#setregisterrnd:2,5,0;\n"           // modulo zero: unchanged, nothing drawn
      "#setregisterrnd:0,-1,-1;\n"         // range 0xFFFFFFFF
      "#setregisterrnd:1,0,1000;\n");
  EXPECT_EQ(r[2], 77);
  EXPECT_EQ(r[0], static_cast<std::int32_t>(first % 0xFFFFFFFFu - 1u));
  EXPECT_EQ(r[1], static_cast<std::int32_t>(second % 1000u));
}

// The generator as first published: a linear congruential fill of the state, the twist and the
// tempering, written out here independently of the engine's generator.
class ReferenceMt19937 {
 public:
  // Each state word joins the upper halves of two successive values of the linear sequence, so the
  // order of the four statements matters. The added 1 keeps seed 0 from filling the state with
  // zeros.
  explicit ReferenceMt19937(std::uint32_t seed) {
    for (int i = 0; i < 624; ++i) {
      mt_[i] = seed & 0xffff0000u;
      seed = 69069u * seed + 1u;
      mt_[i] |= (seed & 0xffff0000u) >> 16;
      seed = 69069u * seed + 1u;
    }
  }
  std::uint32_t next() {
    static constexpr std::uint32_t mag01[2] = {0u, 0x9908b0dfu};
    // `index_` starts at 624, so the first call twists the seeded state before handing out a word.
    if (index_ >= 624) {
      int k = 0;
      std::uint32_t y;
      // Here k ends at 226, so k + 397 is at most 623 and still reads words of the old state.
      for (; k < 624 - 397; ++k) {
        y = (mt_[k] & 0x80000000u) | (mt_[k + 1] & 0x7fffffffu);
        mt_[k] = mt_[k + 397] ^ (y >> 1) ^ mag01[y & 1u];
      }
      // From k = 227 on, the index k + 397 - 624 starts again at 0 and reads words already
      // renewed, so the pass must work in place and upward.
      for (; k < 623; ++k) {
        y = (mt_[k] & 0x80000000u) | (mt_[k + 1] & 0x7fffffffu);
        mt_[k] = mt_[k + 397 - 624] ^ (y >> 1) ^ mag01[y & 1u];
      }
      y = (mt_[623] & 0x80000000u) | (mt_[0] & 0x7fffffffu);
      mt_[623] = mt_[396] ^ (y >> 1) ^ mag01[y & 1u];
      index_ = 0;
    }
    // The tempering changes a copy, so the next twist sees the state untouched. Its four steps
    // must keep this order.
    std::uint32_t y = mt_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
  }

 private:
  std::uint32_t mt_[624];
  int index_ = 624;
};

// One state gives 624 numbers, so 2000 draws pass through four states, made at draws 0, 624, 1248
// and 1872.
TEST(MotionRandom, MatchesTheOriginalSeedingOverSeveralRegenerations) {
  for (std::uint32_t seed : {0u, 1u, 4357u, 0xFFFFFFFFu}) {
    ReferenceMt19937 reference(seed);
    RandomGenerator generator;
    generator.seed(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(generator.next(), reference.next()) << "seed " << seed << " draw " << i;
  }
}

// Zero is an ordinary seed. The second call comes after eight draws, so it must reset the position
// in the state as well as its words.
TEST(MotionRandom, SeedingWithZeroRestartsTheSequence) {
  RandomGenerator generator;
  generator.seed(0);
  std::array<std::uint32_t, 8> a{}, b{};
  for (auto& v : a) v = generator.next();
  generator.seed(0);
  for (auto& v : b) v = generator.next();
  EXPECT_EQ(a, b);
}

TEST(MotionBuffer, OperationsAndTheirReversedNames) {
  MotionWorld w;
  // `buffer` refers to the world's own motion buffer: it supplies the script's input and shows the
  // results after the run. Order counts: R3 gets B1 while it is still 40, and B2 is added to B1
  // before it becomes 5 - (-8) = 13.
  auto buffer = w.context.subWeapons.motionBuffer();
  buffer[1] = 40;
  buffer[2] = 5;
  buffer[127] = -8;
  CGameObject& o = w.spawn(w.motion(
      "#setcellmaxauto:;\n"
      "#setregister:1,900;\n"
      "#copybuftoreg:3,1;\n"    // B3 := R1
      "#copyregtobuf:3,1;\n"    // R3 := B1
      "#setbuffer:0,2147483647;\n"
      "#addbuffer:0,1;\n"       // wraps
      "#bddbuftobuf:1,2;\n"     // 45
      "#subbuftobuf:2,127;\n"   // 13
      "#copybuftobuf:126,127;\n"
      "#stop:;\n"));
  pendulum::Run(o);
  EXPECT_EQ(buffer[3], 900);
  EXPECT_EQ(o.registers[3], 40);
  EXPECT_EQ(buffer[0], INT_MIN);
  EXPECT_EQ(buffer[1], 45);
  EXPECT_EQ(buffer[2], 13);
  EXPECT_EQ(buffer[126], -8);
}

TEST(MotionBuffer, IndicesOutsideTheBufferChangeNothing) {
  MotionWorld w;
  auto buffer = w.context.subWeapons.motionBuffer();
  // Each element holds its own index, so a stray write shows. Cells with one valid index, such as
  // `#bddbuftobuf:0,128`, must leave that element alone too.
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::int32_t>(i);
  const std::vector<std::int32_t> before(buffer.begin(), buffer.end());
  CGameObject& o = w.spawn(w.motion(
      "#setcellmaxauto:;\n"
      "#setbuffer:128,1;\n#setbuffer:-1,1;\n#addbuffer:2147483647,1;\n#bddbuftobuf:0,128;\n"
      "#subbuftobuf:-5,0;\n#copybuftobuf:0,200;\n#copybuftoreg:128,0;\n#copyregtobuf:0,-1;\n#stop:;\n"));
  o.registers[0] = 55;
  pendulum::Run(o);
  EXPECT_EQ(std::vector<std::int32_t>(buffer.begin(), buffer.end()), before);
  EXPECT_EQ(o.registers[0], 55);
}

// Main script: sets R0-R7, stops at cell 2; its next cell adds 100 to R0.
// Hit block at cell 5: reads the handed-over values and leaves R9 and R10.
const char* kBlockScript =
    "#setcellmaxauto:;\n"
    "#setregisterall:1,2,3,4,5,6,7,8;\n"
    "#stop:;\n"
    "#addregister:0,100;\n"
    "#stop:;\n"
    "#flaghit:;\n"
    "#copyregtoreg:9,1;\n"
    "#copyregtoreg:10,3;\n"
    "#setregister:0,-1;\n"
    "#stop:;\n";

// The block sees 20 in R1 and 0 in R3 and copies them to R9 and R10. When it ends, R0 to R7 are
// put back, which undoes its R0 = -1, while R8 to R11 keep what it left. The next run continues at
// cell 3 and makes R0 1 + 100 = 101.
TEST(MotionBlocks, HitBlockReturnsToTheExactCellAndRegisters) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(kBlockScript));
  pendulum::Run(o);
  ASSERT_EQ(o.instructionPointer, 3);
  RunBlock(o, kLabelHit, 10, 20, 30);
  EXPECT_EQ(o.currentInstruction, 2);
  EXPECT_EQ(o.instructionPointer, 3);
  EXPECT_EQ(o.registers, (Registers{1, 2, 3, 4, 5, 6, 7, 8, 5, 20, 0, 8}));  // R9 = b, R10 = R3 cleared to 0
  pendulum::Run(o);
  EXPECT_EQ(o.registers[0], 101);
}

// With stun set, the normal run does not reach cell 3, so R0 is 1 and not 101. Neither call counts
// the stun down.
TEST(MotionBlocks, StunStopsTheScriptButNotItsBlocks) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(kBlockScript));
  pendulum::Run(o);
  o.stun = 5;
  pendulum::Run(o);
  EXPECT_EQ(o.registers[0], 1);
  RunBlock(o, kLabelHit, 10, 20, 30);
  EXPECT_EQ(o.registers[9], 20);
  EXPECT_EQ(o.stun, 5);
}

TEST(MotionBlocks, UndefinedBlocksDoNothing) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(kBlockScript));
  pendulum::Run(o);
  const Registers before = o.registers;
  o.stun = 3;
  for (int slot : {int(kLabelNoHit), int(kLabelDamage), int(kLabelNoDamage), -1, 22, 1000}) RunBlock(o, slot, 1, 2, 3);
  EXPECT_EQ(o.registers, before);
  EXPECT_EQ(o.instructionPointer, 3);
  EXPECT_EQ(o.stun, 3);

  CGameObject& none = w.spawn(-1);
  RunBlock(none, kLabelHit, 1, 2, 3);
  EXPECT_EQ(none.registers, Registers{});
}

// The change enters motion 1 at cell 0, whose stop ends the block. The pointer then returns to 2,
// its value before the block, but the motion number is not put back, so the next run starts in the
// middle of the new motion.
TEST(MotionBlocks, ABlockThatChangesMotionKeepsTheNewMotionAtTheRestoredPointer) {
  MotionWorld w;
  const std::int16_t main = w.motion(
      "#setcellmaxauto:;\n#stop:;\n#stop:;\n#flagdamage:;\n#changemotion:1;\n");
  const std::int16_t next = w.motion("#setcellmax:4;\n#stop:;\n#addregister:0,1;\n#addregister:0,10;\n#stop:;\n");
  CGameObject& o = w.spawn(main);
  pendulum::Run(o);
  RunBlock(o, kLabelDamage, 0, 0, 0);
  EXPECT_EQ(o.motionNumber, next);
  EXPECT_EQ(o.instructionPointer, 2);
  pendulum::Run(o);
  EXPECT_EQ(o.registers[0], 10);  // from cell 2 of the new motion
}

// The block runs inside `spawn`, so its effects are checked before the first run. Unlike the hit
// block, it keeps its change to a register below R8.
TEST(MotionBlocks, ConstructorRunsAtCreationAndKeepsThePointer) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(
      "#setcellmaxauto:;\n"
      "#addregister:0,1;\n"
      "#stop:;\n"
      "#flagconstructor:;\n"
      "#setregister:4,44;\n"
      "#setvelocityx:300;\n"
      "#stop:;\n"));
  EXPECT_EQ(o.registers[4], 44);
  EXPECT_EQ(o.velocityX, 300);
  EXPECT_EQ(o.instructionPointer, 0);
  pendulum::Run(o);
  EXPECT_EQ(o.registers[0], 1);
}

// `Kill` runs the block. R0 to R7 are cleared before it starts, so R0 becomes 0 + 5, while R8
// keeps its 1 and becomes 6. Nothing is put back afterwards.
TEST(MotionBlocks, DestructorClearsR0ToR7AndLiftsStun) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(
      "#setcellmaxauto:;\n"
      "#stop:;\n"
      "#flagdestructor:;\n"
      "#addregister:0,5;\n"
      "#addregister:8,5;\n"
      "#stop:;\n"));
  o.registers = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  o.stun = 9;
  w.manager(ObjectCategory::EC).Kill(o.index);
  EXPECT_EQ(o.registers, (Registers{5, 0, 0, 0, 0, 0, 0, 0, 6, 1, 1, 1}));
  EXPECT_EQ(o.stun, 0);
  EXPECT_EQ(o.alive, 0);
}

}  // namespace
}  // namespace pendulum
