// What scripts read from and do to the world: queries on the object, its mother and the player,
// velocity, position, facing, channels, life, creating objects, combat parameters and sound.
#include <gtest/gtest.h>

#include <string>

#include "motion_world.h"

namespace pendulum {
namespace {

using testing::MotionWorld;

// The body starts in cell 1, after `setcellmaxauto`. The added stop is the last cell, so a second
// run of the same object wraps to the beginning.
std::int16_t script(MotionWorld& w, const std::string& body) {
  return w.motion("#setcellmaxauto:;\n" + body + "#stop:;\n");
}

// A full turn is 512 units and y grows downward. The heading keeps the sign that atan2 gives it,
// so straight up is -128; masked to the range of an object's angle it would be 384.
TEST(MotionQueries, SelfVelocityGivesSpeedAndUnmaskedHeading) {
  struct Case {
    std::int16_t vx, vy;
    std::int32_t speed, heading;
  };
  const Case cases[] = {
      {0, -256, 256, -128},
      {-300, 0, 300, 256},
      {0, 0, 0, 0},
      {300, 400, 500, 75},           // atan2(400, 300) * 256 / pi = 75.5...
      {-32768, -32768, 0, -192},     // the 32-bit sum of squares overflows: no speed
      {32767, 32767, 46339 - 65536, 64},  // 46339 does not fit in 16 bits
  };
  for (const auto& c : cases) {
    MotionWorld w;
    CGameObject& o = w.spawn(script(w, "#getselfvelocity:3,4;\n"));
    o.velocityX = c.vx;
    o.velocityY = c.vy;
    pendulum::Run(o);
    EXPECT_EQ(o.registers[3], c.speed) << c.vx << "," << c.vy;
    EXPECT_EQ(o.registers[4], c.heading) << c.vx << "," << c.vy;
  }
}

// The current x of 999 must not appear in any result. -769 shifted right by 8 is -4, and the
// camera's 10 * 256 + 255 counts as 10 whole pixels, so the screen x is -4 - 10 + 320 = 306. The
// 320 and 240 put the camera centre in the middle of the screen.
TEST(MotionQueries, SelfFieldsUseThePreviousPositionAndTheCamera) {
  MotionWorld w;
  CGameObject& o = w.spawn(script(w,
                                  "#getselfmapposition:0,1;\n"
                                  "#getselfscrposition:2,3;\n"
                                  "#getselfangle:4;\n#getselfmaxlife:5;\n#getselfcurlife:6;\n#getselfchannel:7;\n"
                                  "#getcannotmove_l:8;\n#getcannotmove_r:9;\n#getcannotmove_u:10;\n"
                                  "#getcannotmove_d:11;\n"));
  o.previousX = -3 * 256 - 1;  // the shift rounds down
  o.previousY = 50 * 256;
  o.currentX = 999 * 256;
  o.angle = 300;
  o.maxLife = 70;
  o.life = -4;
  o.channel = -2;
  o.blockedLeft = 1, o.blockedRight = 2, o.blockedUp = 3, o.blockedDown = 4;
  w.world.camera.centerX = 10 * 256 + 255;
  w.world.camera.centerY = 20 * 256;
  pendulum::Run(o);
  EXPECT_EQ(o.registers, (std::array<std::int32_t, 12>{-4, 50, -4 - 10 + 320, 50 - 20 + 240, 300, 70, -4, -2, 1, 2, 3, 4}));

  // A second object, because the first one's twelve registers are all in use.
  CGameObject& g = w.spawn(script(w, "#getonground:0;\n"));
  g.onGround = 1;
  pendulum::Run(g);
  EXPECT_EQ(g.registers[0], 1);
}

// The angle operand is added to the object's own angle of 256. The second form takes distance and
// angle from R4 and R5, so both must be set before it. Since y grows downward, up subtracts from
// 200 and down adds to it.
TEST(MotionQueries, PositionTargetPointsFromThePreviousPositionAlongTheFacing) {
  MotionWorld w;
  CGameObject& o = w.spawn(script(w,
                                  "#getpostarget:10,128,0,1;\n"
                                  "#setregister:4,20;\n#setregister:5,-128;\n"
                                  "#getpostargetur:4,5,2,3;\n"));
  o.previousX = 100 * 256;
  o.previousY = 200 * 256;
  o.angle = 256;  // facing left
  pendulum::Run(o);
  EXPECT_EQ(o.registers[0], 100);  // 256 + 128: straight up; cos(384) is 0
  EXPECT_EQ(o.registers[1], 190);
  EXPECT_EQ(o.registers[2], 100);  // 256 - 128: straight down
  EXPECT_EQ(o.registers[3], 220);
}

// `generate` makes the new object a child of its creator and `create` does not, so one script is
// run both with and without a mother. It sets R10 itself, which is why R10 alone changes in the
// object without one.
TEST(MotionQueries, MotherQueriesReadTheGeneratorAndDoNothingWithoutOne) {
  MotionWorld w;
  const std::string queries =
      "#getmotherdistance:0;\n#getmotherdirection:1;\n#getmotherangle:2;\n#getmotherrelposition:3,4;\n"
      "#getmothermapposition:5,6;\n#getmothermaxlife:7;\n#getmothercurlife:8;\n#getmotherchannel:9;\n"
      "#increasemotlife:5;\n#setregister:10,2;\n#decreasemotlifeur:10;\n";
  const std::int16_t child = script(w, queries);
  w.type(ObjectCategory::EB, 2).motionNumber = child;
  w.type(ObjectCategory::EB, 2).activityClass = 3;
  CGameObject& mother = w.spawn(script(w,
                                       "#generateeb:0,0,2,0,0;\n"
                                       "#createeb:0,0,2,0,0;\n"));
  mother.previousX = mother.currentX = 100 * 256;
  mother.previousY = mother.currentY = 100 * 256;
  mother.angle = 128;
  mother.maxLife = 50;
  mother.life = 40;
  mother.channel = 3;
  pendulum::Run(mother);
  const auto eb = w.live(ObjectCategory::EB);
  // Live objects come in slot order, so the generated one is first. The checks are fatal because
  // everything below would otherwise use the wrong object.
  ASSERT_EQ(eb.size(), 2u);
  CGameObject& generated = *eb[0];
  CGameObject& created = *eb[1];
  ASSERT_EQ(generated.mother, &mother);
  ASSERT_EQ(created.mother, nullptr);
  EXPECT_EQ(mother.children, 1);

  generated.previousX = 130 * 256;  // 30 pixels right of the mother, 40 below
  generated.previousY = 140 * 256;
  created.registers = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  pendulum::Run(generated);
  pendulum::Run(created);
  // direction from the child to the mother: atan2(-40, -30) = -126.9 degrees -> -180.47 units
  EXPECT_EQ(generated.registers[0], 50);
  // -180 & 511 is 332: this direction is masked, unlike the heading from `getselfvelocity`.
  EXPECT_EQ(generated.registers[1], -180 & 511);
  EXPECT_EQ(generated.registers[2], 128);
  EXPECT_EQ(generated.registers[3], 50);
  // seen from the mother, facing down (128): the child lies at -180 - 256 - 128 = -564 -> 460
  EXPECT_EQ(generated.registers[4], (-180 - 256 - 128) & 511);
  EXPECT_EQ(generated.registers[5], 100);
  EXPECT_EQ(generated.registers[6], 100);
  EXPECT_EQ(generated.registers[7], 50);
  EXPECT_EQ(generated.registers[8], 40);
  EXPECT_EQ(generated.registers[9], 3);
  EXPECT_EQ(mother.life, 40 + 5 - 2);
  EXPECT_EQ(created.registers, (std::array<std::int32_t, 12>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1}));
}

// In the first run the queries leave their registers at 0 and the two facing cells leave the angle
// at 0, which R10 and R11 read back. The object picks up its player from the context during the
// second run.
TEST(MotionQueries, PlayerQueriesFollowThePlayerStatusAndDoNothingWithoutAPlayer) {
  MotionWorld w;
  const std::int16_t m = script(w,
                                "#getcharadistance:0;\n#getcharadirection:1;\n#getcharaangle:2;\n"
                                "#getchararelposition:3,4;\n#getcharamapposition:5,6;\n#getcharamaxlife:7;\n"
                                "#getcharacurlife:8;\n#getcharasetid:9;\n#aimchara:;\n#getselfangle:10;\n"
                                "#antichara:;\n#getselfangle:11;\n");
  CGameObject& o = w.spawn(m);
  pendulum::Run(o);
  EXPECT_EQ(o.registers, (std::array<std::int32_t, 12>{}));
  EXPECT_EQ(o.player, nullptr);

  w.type(ObjectCategory::SC, 7).activityClass = 3;
  // The fourth argument is the angle: the player stands 40 pixels above the object and faces up.
  CGameObject& player = *w.manager(ObjectCategory::SC).object(w.manager(ObjectCategory::SC).CreateObject(7, 100, 60, 384, 0));
  player.maxLife = 900;
  player.life = 800;
  w.context.player.playerObject = &player;
  pendulum::Run(o);
  EXPECT_EQ(o.player, &player);
  EXPECT_EQ(o.registers[0], 40);
  EXPECT_EQ(o.registers[1], 384);  // straight up
  EXPECT_EQ(o.registers[2], 384);
  EXPECT_EQ(o.registers[3], 40);
  EXPECT_EQ(o.registers[4], 256);  // the player faces up and the object lies below it: right behind
  EXPECT_EQ(o.registers[5], 100);
  EXPECT_EQ(o.registers[6], 60);
  EXPECT_EQ(o.registers[7], 900);
  EXPECT_EQ(o.registers[8], 800);
  EXPECT_EQ(o.registers[9], 7);
  EXPECT_EQ(o.registers[10], 384);
  EXPECT_EQ(o.registers[11], 128);
}

// Velocity, base and impulse are checked separately because the cells write to different ones:
// `setvelocity` changes the velocity alone, `setvelocityx` the base as well, and the `accell` and
// `addveloc` cells only the impulse.
TEST(MotionVelocity, SettingTurningAndImpulses) {
  struct Case {
    const char* name;
    std::string body;
    std::int16_t vx0, vy0, angle0;
    std::int16_t vx, vy, bx, by, ix, iy, angle;
  };
  // 70000 * 46340 wraps to -1051167296, and shifting that right by 16 rounds down to -16040. 65636
  // and 65664 are 100 and 128 in 16 bits. 600 & 511 is 88, and 5 - 10 masks to 507. Negating
  // -32768 gives 32768, which is -32768 again in 16 bits. In the last case (300, 400) keeps its
  // speed of 500 and turns to 128, down.
  const Case cases[] = {
      {"setvelocity 512,128 moves down", "#setvelocity:512,128;\n", 0, 0, 0, 0, 512, 0, 0, 0, 0, 0},
      {"setvelocity keeps the base", "#setvelocity:256,256;\n", 5, 5, 0, -256, 0, 0, 0, 0, 0, 0},
      {"accell at rest goes right", "#accell:100;\n", 0, 0, 0, 0, 0, 0, 0, 100, 0, 0},
      {"accell along the heading", "#accell:100;\n", 0, -50, 0, 0, -50, 0, 0, 0, -100, 0},
      {"addvelocabs truncates amount and angle", "#addvelocabs:65636,65664;\n", 0, 0, 0, 0, 0, 0, 0, 0, 100, 0},
      {"addvelocrel turns from the heading", "#addvelocrel:65636,128;\n", 10, 0, 0, 10, 0, 0, 0, 0, 100, 0},
      // cos(64) = sin(64) = 46340: 70000 * 46340 wraps in 32 bits; a 16-bit amount (4464) would give 3156
      {"addvelocabsur is 32-bit", "#setregister:0,70000;\n#setregister:1,64;\n#addvelocabsur:0,1;\n", 0, 0, 0, 0, 0,
       0, 0, -16040, -16040, 0},
      {"addvelocabs is 16-bit", "#addvelocabs:70000,64;\n", 0, 0, 0, 0, 0, 0, 0, 3156, 3156, 0},
      {"turn 600 from 0", "#turn:600;\n", 0, 0, 0, 0, 0, 0, 0, 0, 0, 88},
      {"turn backwards", "#turn:-10;\n", 0, 0, 5, 0, 0, 0, 0, 0, 0, 507},
      {"setangle masks", "#setangle:-1;\n", 0, 0, 0, 0, 0, 0, 0, 0, 0, 511},
      {"setvelocityx sets the base", "#setvelocityx:-70;\n", 3, 4, 0, -70, 4, -70, 0, 0, 0, 0},
      {"setvelocityy truncates", "#setvelocityy:65537;\n", 3, 4, 0, 3, 1, 0, 1, 0, 0, 0},
      {"inversevelocityx", "#inversevelocityx:;\n", 3, 4, 0, -3, 4, -3, 0, 0, 0, 0},
      {"inversevelocityy of -32768", "#inversevelocityy:;\n", 3, -32768, 0, 3, -32768, 0, -32768, 0, 0, 0},
      {"register forms", "#setregister:0,300;\n#setregister:1,256;\n#setvelocityur:0,1;\n#setangleur:1;\n#turnur:0;\n",
       0, 0, 0, -300, 0, 0, 0, 0, 0, 44},
      {"alignimageangle faces the heading", "#alignimageangle:;\n", 0, -5, 0, 0, -5, 0, 0, 0, 0, 384},
      {"alignvelocangle turns the velocity", "#setangle:128;\n#setvectortoangle:;\n", 300, 400, 0, 0, 500, 0, 0, 0, 0, 128},
  };
  for (const auto& c : cases) {
    MotionWorld w;
    CGameObject& o = w.spawn(script(w, c.body));
    o.velocityX = c.vx0;
    o.velocityY = c.vy0;
    o.angle = c.angle0;
    pendulum::Run(o);
    EXPECT_EQ(o.velocityX, c.vx) << c.name;
    EXPECT_EQ(o.velocityY, c.vy) << c.name;
    EXPECT_EQ(o.baseVelocityX, c.bx) << c.name;
    EXPECT_EQ(o.baseVelocityY, c.by) << c.name;
    EXPECT_EQ(o.impulseX, c.ix) << c.name;
    EXPECT_EQ(o.impulseY, c.iy) << c.name;
    EXPECT_EQ(o.angle, c.angle) << c.name;
  }
}

TEST(MotionVelocity, BrakeRule) {
  struct Case {
    const char* name;
    std::string body;
    std::int16_t vx, vy, ix0, iy0;
    std::int16_t ix, iy;
  };
  // The step is velocity times factor, shifted right by 8, and is subtracted from the impulse: 800
  // * 32 / 256 = 100 gives -100. If a nonzero factor yields a step of 0, a step of 1 is used,
  // signed like the velocity in x but like the impulse in y, and none where that value is 0.
  const Case cases[] = {
      {"256 cancels the velocity", "#brake:256,256;\n", 300, -300, 0, 0, -300, 300},
      {"32 removes an eighth", "#brake:32,32;\n", 800, -800, 0, 0, -100, 100},
      {"minimum step follows the velocity in x", "#brake:1,1;\n", 100, 100, 0, 0, -1, 0},
      {"minimum step follows the impulse in y", "#brake:1,1;\n", -100, 100, 0, -7, 1, -6},
      {"positive impulse y", "#brake:1,1;\n", 0, 100, 0, 3, 0, 2},
      {"a step of -1 is not the minimum", "#brake:1,1;\n", -100, -100, 0, 3, 1, 4},
      {"zero factor does nothing", "#brake:0,0;\n", 100, 100, 4, 4, 4, 4},
      {"factors are 16-bit", "#brake:65792,65536;\n", 300, 300, 0, 0, -300, 0},
      {"register form", "#setregister:0,128;\n#brakeur:0,0;\n", 100, -100, 0, 0, -50, 50},
  };
  // In the "step of -1" case, -100 * 1 shifted right rounds down to -1. That is a real step, so y
  // goes from 3 to 4 although the impulse is positive. 65792 is 256 in 16 bits and 65536 is 0, so
  // x brakes fully and y not at all.
  for (const auto& c : cases) {
    MotionWorld w;
    CGameObject& o = w.spawn(script(w, c.body));
    o.velocityX = c.vx;
    o.velocityY = c.vy;
    o.impulseX = c.ix0;
    o.impulseY = c.iy0;
    pendulum::Run(o);
    EXPECT_EQ(o.impulseX, c.ix) << c.name;
    EXPECT_EQ(o.impulseY, c.iy) << c.name;
  }
}

// `setvelocity` leaves the base alone, while `setvelocityy` sets it too. `EndTick` returns the
// velocity to the base, so x falls from 512 to 0 and y keeps its 300.
TEST(MotionVelocity, OnlyChangesOfTheBaseVelocityOutlastAHitBlock) {
  MotionWorld w;
  CGameObject& o = w.spawn(w.motion(
      "#setcellmaxauto:;\n#stop:;\n#flaghit:;\n#setvelocity:512,0;\n#setvelocityy:300;\n#stop:;\n"));
  pendulum::Run(o);
  RunBlock(o, kLabelHit, 0, 0, 0);
  EXPECT_EQ(o.velocityX, 512);
  o.EndTick();
  EXPECT_EQ(o.velocityX, 0);
  EXPECT_EQ(o.velocityY, 300);
}

// Screen positions become map positions through the camera's whole pixels; its fractions 77 and
// 255 are dropped. Screen (0, 0) lies 320 left of the centre and 240 above it: 1000 - 320 = 680
// and 2000 - 240 = 1760.
TEST(MotionPosition, KeepOperationsSetBothPositions) {
  MotionWorld w;
  w.world.camera.centerX = 1000 * 256 + 77;
  w.world.camera.centerY = 2000 * 256 + 255;
  struct Case {
    const char* name;
    std::string body;
    std::int32_t x, y;
  };
  const Case cases[] = {
      {"map", "#keepmapposition:-5,7;\n", -5 * 256, 7 * 256},
      {"map register", "#setregister:0,12;\n#setregister:1,13;\n#keepmappositionur:0,1;\n", 12 * 256, 13 * 256},
      {"screen centre", "#keepscrposition:320,240;\n", 1000 * 256, 2000 * 256},
      {"screen corner", "#setregister:0,0;\n#keepscrpositionur:0,0;\n", 680 * 256, 1760 * 256},
  };
  for (const auto& c : cases) {
    CGameObject& o = w.spawn(script(w, c.body));
    pendulum::Run(o);
    EXPECT_EQ(o.previousX, c.x) << c.name;
    EXPECT_EQ(o.currentX, c.x) << c.name;
    EXPECT_EQ(o.previousY, c.y) << c.name;
    EXPECT_EQ(o.currentY, c.y) << c.name;
  }
}

// The mother's previous position is still pixel (100, 100), so results around 50 show that the
// current one is read; its fraction of 200 is dropped. The angle operand is added to the mother's
// angle, not to the child's.
TEST(MotionPosition, KeepOnTheMotherUsesItsCurrentPositionInWholePixels) {
  MotionWorld w;
  // The first placement is read into R2 and R3 before the register form moves the object again.
  const std::int16_t follower = script(w,
                                       "#keepmotposition:10,128;\n#getselfmapposition:2,3;\n"
                                       "#setregister:0,20;\n#setregister:1,0;\n#keepmotpositionur:0,1;\n");
  w.type(ObjectCategory::EF, 3).motionNumber = follower;
  CGameObject& mother = w.spawn(script(w, "#generateef:0,0,3,0,0;\n"));
  mother.currentX = 50 * 256 + 200;
  mother.currentY = 60 * 256;
  mother.angle = 128;
  pendulum::Run(mother);
  CGameObject& child = *w.live(ObjectCategory::EF).at(0);
  pendulum::Run(child);
  // 10 pixels at 128 + 128 (left), then the register form: 20 pixels at 128 (down)
  EXPECT_EQ(child.registers[2], 40);
  EXPECT_EQ(child.registers[3], 60);
  EXPECT_EQ(child.previousX, 50 * 256);
  EXPECT_EQ(child.previousY, 80 * 256);
  EXPECT_EQ(child.currentY, 80 * 256);

  // Without a mother, both cells leave the object where it was created.
  CGameObject& orphan = w.spawn(follower, ObjectCategory::EF, 3, 4, 3);
  pendulum::Run(orphan);
  EXPECT_EQ(orphan.previousX, 3 * 256);
  EXPECT_EQ(orphan.previousY, 4 * 256);
}

// Each object starts at angle 33, a value that none of the aims here produces, so an unchanged
// angle is easy to tell. The point (500, 500) is equally far right and down, an eighth of a turn
// or 64; the anti form adds 256 and gives 320.
TEST(MotionFacing, AimAndAntiFaceOppositeWays) {
  MotionWorld w;
  w.world.camera.centerX = 500 * 256;
  w.world.camera.centerY = 500 * 256;
  struct Case {
    std::string body;
    std::int16_t angle;
  };
  const Case cases[] = {
      {"#aimmapposition:100,50;\n", 384},        // from (100, 100): straight up
      {"#antimapposition:100,50;\n", 128},
      {"#aimmapposition:50,100;\n", 256},
      {"#aimscrposition:320,240;\n", 64},        // the camera centre (500, 500): down-right
      {"#antiscrposition:320,240;\n", 320},
      {"#aimmother:;\n", 33},                     // no mother: unchanged
      {"#alignmotherangle:;\n", 33},
  };
  for (const auto& c : cases) {
    CGameObject& o = w.spawn(script(w, c.body));
    o.angle = 33;
    pendulum::Run(o);
    EXPECT_EQ(o.angle, c.angle) << c.body;
  }
}

TEST(MotionFacing, GeneratedObjectsFaceTheirMother) {
  MotionWorld w;
  // `#setangle:0` is needed because the anti cell already leaves 128, the mother's own angle;
  // without it the last check would pass even if the alignment did nothing.
  w.type(ObjectCategory::EF, 3).motionNumber = script(
      w, "#aimmother:;\n#getselfangle:0;\n#antimother:;\n#getselfangle:1;\n#setangle:0;\n#alignmotherangle:;\n");
  CGameObject& mother = w.spawn(script(w, "#generateef:40,0,3,0,0;\n"));
  // This must come before the mother's run, because the distance of 40 is measured along its
  // angle: 128 is down, so the child starts at y = 140 and finds the mother at 384.
  mother.angle = 128;
  pendulum::Run(mother);
  CGameObject& child = *w.live(ObjectCategory::EF).at(0);
  ASSERT_EQ(child.previousY, 140 * 256);
  pendulum::Run(child);
  EXPECT_EQ(child.registers[0], 384);
  EXPECT_EQ(child.registers[1], 128);
  EXPECT_EQ(child.angle, 128);
}

// Setting the channel an object already has keeps its frame counter. 65541 is 5 in 16 bits, which
// differs from 4, so the counter starts again at 0.
TEST(MotionAnimation, ChannelRestartsOnlyWhenItChanges) {
  MotionWorld w;
  CGameObject& same = w.spawn(script(w, "#channel:4;\n"));
  same.channel = 4;
  same.frameCounter = 9;
  pendulum::Run(same);
  EXPECT_EQ(same.frameCounter, 9);

  CGameObject& other = w.spawn(script(w, "#setregister:0,65541;\n#channelur:0;\n"));
  other.channel = 4;
  other.frameCounter = 9;
  pendulum::Run(other);
  EXPECT_EQ(other.channel, 5);
  EXPECT_EQ(other.frameCounter, 0);
}

// The cell only sets life to 0; the object is still alive when the run ends, and the cells behind
// it are executed.
TEST(MotionAnimation, KillSelfEmptiesLifeAndTheRunGoesOn) {
  MotionWorld w;
  CGameObject& o = w.spawn(script(w, "#killself:;\n#setregister:0,1;\n"));
  o.life = 50;
  pendulum::Run(o);
  EXPECT_EQ(o.life, 0);
  EXPECT_EQ(o.registers[0], 1);
  EXPECT_EQ(o.alive, 1);
}

// The operands are distance, placing angle, type, speed and launch angle. The new object faces the
// placing angle but moves along the launch angle. Its constructor runs during creation, before the
// launch, so the 999 is overwritten while R3 is kept.
TEST(MotionCreate, CreateAndGeneratePlaceFaceAndLaunch) {
  MotionWorld w;
  // The constructor's velocity is replaced, its other changes stay.
  w.type(ObjectCategory::EC, 5).motionNumber =
      w.motion("#setcellmaxauto:;\n#stop:;\n#flagconstructor:;\n#setvelocity:999,0;\n#setregister:3,33;\n#stop:;\n");
  w.type(ObjectCategory::EC, 5).activityClass = 3;
  CGameObject& o = w.spawn(script(w, "#createec:32,0,5,256,0;\n#generateec:16,128,5,512,-128;\n"));
  o.previousX = o.currentX = 100 * 256;
  o.previousY = o.currentY = 100 * 256;
  pendulum::Run(o);
  const auto ec = w.live(ObjectCategory::EC);
  // The creator belongs to this category too and holds the first slot, so the new objects are
  // elements 1 and 2.
  ASSERT_EQ(ec.size(), 3u);
  const CGameObject& created = *ec[1];
  EXPECT_EQ(created.typeNumber(), 5);
  EXPECT_EQ(created.previousX, 132 * 256);
  EXPECT_EQ(created.previousY, 100 * 256);
  EXPECT_EQ(created.angle, 0);
  EXPECT_EQ(created.velocityX, 256);
  EXPECT_EQ(created.velocityY, 0);
  // The launch also sets the base, so the speed is not lost when `EndTick` returns the velocity to
  // it.
  EXPECT_EQ(created.baseVelocityX, 256);
  EXPECT_EQ(created.registers[3], 33);
  EXPECT_EQ(created.mother, nullptr);

  const CGameObject& generated = *ec[2];
  EXPECT_EQ(generated.previousX, 100 * 256);
  EXPECT_EQ(generated.previousY, 116 * 256);
  EXPECT_EQ(generated.angle, 128);
  EXPECT_EQ(generated.velocityX, 0);  // launched at 0 - 128: straight up
  EXPECT_EQ(generated.velocityY, -512);
  EXPECT_EQ(generated.baseVelocityY, -512);
  EXPECT_EQ(generated.mother, &o);
  EXPECT_EQ(o.children, 1);
}

// With the previous x at 100 and the current x at 104, the place tells which one was read. Even
// the register form `createsbur` uses the previous one; it takes its type, 1, from R2.
TEST(MotionCreate, OnlyCreateSbPlacesFromTheCurrentPosition) {
  MotionWorld w;
  w.type(ObjectCategory::SB, 1).activityClass = 3;
  w.type(ObjectCategory::EF, 1).activityClass = 3;
  CGameObject& o = w.spawn(script(w,
                                  "#createsb:0,0,1,0,0;\n"
                                  "#createef:0,0,1,0,0;\n"
                                  "#setregisterall:0,0,1,0,0,0,0,0;\n"
                                  "#createsbur:0,1,2,3,4;\n"));
  o.previousX = 100 * 256;
  o.currentX = 104 * 256;
  pendulum::Run(o);
  const auto sb = w.live(ObjectCategory::SB);
  ASSERT_EQ(sb.size(), 2u);
  EXPECT_EQ(sb[0]->previousX, 104 * 256);
  EXPECT_EQ(sb[1]->previousX, 100 * 256);
  EXPECT_EQ(w.live(ObjectCategory::EF).at(0)->previousX, 100 * 256);
}

TEST(MotionCreate, EveryCodeCreatesInItsCategory) {
  const std::pair<const char*, ObjectCategory> forms[] = {
      {"sb", ObjectCategory::SB}, {"it", ObjectCategory::IT}, {"ea", ObjectCategory::EA}, {"eb", ObjectCategory::EB},
      {"ec", ObjectCategory::EC}, {"ef", ObjectCategory::EF}, {"mo", ObjectCategory::MO},
  };
  // The creator is in SC, which none of these cells fills, so the live objects of the tested
  // category are just the four made here, in the order of the cells. Only the two `generate` cells
  // raise the child count.
  for (const auto& [suffix, category] : forms) {
    MotionWorld w;
    w.type(category, 2).activityClass = 3;
    CGameObject& o = w.spawn(script(w, std::string("#setregisterall:0,0,2,0,0,0,0,0;\n") + "#create" + suffix +
                                           ":0,0,2,0,0;\n#generate" + suffix + ":0,0,2,0,0;\n#create" + suffix +
                                           "ur:0,1,2,3,4;\n#generate" + suffix + "ur:0,1,2,3,4;\n"),
                             ObjectCategory::SC);
    pendulum::Run(o);
    const auto made = w.live(category);
    ASSERT_EQ(made.size(), 4u) << suffix;
    EXPECT_EQ(made[0]->mother, nullptr) << suffix;
    EXPECT_EQ(made[1]->mother, &o) << suffix;
    EXPECT_EQ(made[2]->mother, nullptr) << suffix;
    EXPECT_EQ(made[3]->mother, &o) << suffix;
    EXPECT_EQ(o.children, 2) << suffix;
  }
}

// The 16 slots of EB are taken before the script runs. A refused `generateeb` must not count as a
// child, and the run must still reach its last cell.
TEST(MotionCreate, FullPoolsAndRefusedPlacesCreateNothing) {
  MotionWorld w;
  w.type(ObjectCategory::EB, 1).activityClass = 3;
  for (int i = 0; i < MotionWorld::kPool; ++i) w.manager(ObjectCategory::EB).CreateObject(1, 100, 100, 0, 0);
  CGameObject& o = w.spawn(script(w, "#generateeb:0,0,1,0,0;\n#createeb:0,0,1,0,0;\n#setregister:0,1;\n"));
  pendulum::Run(o);
  EXPECT_EQ(o.children, 0);
  EXPECT_EQ(o.registers[0], 1);

  // EB is bounded: a type below activity class 3 is refused outside the camera's window.
  w.type(ObjectCategory::EA, 4).activityClass = 0;
  // The three cells are refused for different reasons: a place 5000 pixels away for a type of
  // class 0, type -1, and type 65535, which is -1 in 16 bits.
  CGameObject& far = w.spawn(script(w, "#generateea:5000,0,4,0,0;\n#generateea:0,0,-1,0,0;\n#generateea:0,0,65535,0,0;\n"));
  pendulum::Run(far);
  EXPECT_EQ(far.children, 0);
  EXPECT_TRUE(w.live(ObjectCategory::EA).empty());
}

// 65539 is 65536 + 3, so the low 16 bits name type 3.
TEST(MotionCreate, TypeNumbersAreTruncatedTo16Bits) {
  MotionWorld w;
  w.type(ObjectCategory::IT, 3).activityClass = 3;
  CGameObject& o = w.spawn(script(w, "#createit:0,0,65539,0,0;\n"));
  pendulum::Run(o);
  ASSERT_EQ(w.live(ObjectCategory::IT).size(), 1u);
  EXPECT_EQ(w.live(ObjectCategory::IT)[0]->typeNumber(), 3);
}

// The 16-bit field keeps 70000 - 65536 = 4464, and -2 must come back as -2 rather than 65534.
// `names` and `fields` share an index, so their order must match.
TEST(MotionParameters, SetTruncatesGetSignExtendsInPairs) {
  const char* names[] = {"attack", "defense", "defeat", "shock", "endurance", "recovery", "impact", "weight", "sputter"};
  for (int i = 0; i < 9; ++i) {
    MotionWorld w;
    CGameObject& o = w.spawn(script(w, std::string("#setregister:3,70000;\n#set") + names[i] + ":3;\n#get" +
                                           names[i] + ":4;\n#setregister:3,-2;\n#set" + names[i] + ":3;\n#get" +
                                           names[i] + ":5;\n"));
    pendulum::Run(o);
    EXPECT_EQ(o.registers[4], 4464) << names[i];
    EXPECT_EQ(o.registers[5], -2) << names[i];
    const std::int16_t fields[] = {o.attack, o.defense, o.defeat, o.shock, o.endurance,
                                   o.recovery, o.impact, o.weight, o.sputter};
    // -2 was stored last, so one field holds it and the other eight must still be 0. This catches
    // a set and get pair that agree with each other on the wrong field.
    for (int j = 0; j < 9; ++j) EXPECT_EQ(fields[j], i == j ? -2 : 0) << names[i] << " touched " << names[j];
  }
}

// The second operand is only a flag: 5 and -1 are both reported as 1. The probe lists sounds by
// number, so 12 comes last although it was played first.
TEST(MotionSound, PlaysWithTheLoopFlag) {
  MotionWorld w;
  CGameObject& o = w.spawn(script(w, "#sound:12,5;\n#sound:3,0;\n#sound:4,-1;\n"));
  pendulum::Run(o);
  EXPECT_EQ(w.sounds(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 0}, {4, 1}, {12, 1}}));
}

}  // namespace
}  // namespace pendulum
