/*
 * Exercises the pools that hold game objects and the per-tick step of a single object. Creation
 * copies a type into a free slot, Kill marks the object ended and Reap frees the slot later, so
 * links to it stay usable in between. During a tick, Move writes the new position to the current
 * fields, and EndTick commits it to the previous fields and adds up the next velocity. Positions
 * and velocities are in 1/256 pixel, while CreateObject takes whole pixels. The last test runs a
 * small script to check when its constructor and destructor sections execute.
 */
#include "world/object_manager.h"

#include <gtest/gtest.h>

#include "world/game_object.h"
#include "world/object_fixture.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

using testing::ObjectWorld;
using testing::TempGameFolder;
constexpr auto EC = ObjectCategory::EC;
constexpr auto EB = ObjectCategory::EB;
constexpr auto EF = ObjectCategory::EF;
constexpr auto SC = ObjectCategory::SC;

// The pool has three slots, so the fourth creation returns -1. Killing slot 1 changes nothing for
// the creator until Reap hands the slot back, and the next object then gets index 1.
TEST(ObjectPool, SlotsInOrderAndReuse) {
  TempGameFolder g;
  ObjectWorld w(3);
  CObjectManager& m = w[EC];
  // The stage camera centre is (300, 5000): create inside the window.
  EXPECT_EQ(m.CreateObject(0, 300, 5000, 0, 0), 0);
  EXPECT_EQ(m.CreateObject(0, 300, 5000, 0, 0), 1);
  EXPECT_EQ(m.CreateObject(0, 300, 5000, 0, 0), 2);
  EXPECT_EQ(m.CreateObject(0, 300, 5000, 0, 0), -1);
  m.Kill(1);
  EXPECT_EQ(m.CreateObject(0, 300, 5000, 0, 0), -1) << "an ended object keeps its slot until Reap";
  m.Reap();
  EXPECT_EQ(m.CreateObject(0, 300, 5000, 0, 0), 1);

  // Slots freed in one Reap come back highest first.
  m.Kill(0);
  // Slots 0 and 2 are freed together while slot 1 stays in use, so the two creations below must
  // return 2 and then 0.
  m.Kill(2);
  m.Reap();
  EXPECT_EQ(m.CreateObject(0, 300, 5000, 0, 0), 2);
  EXPECT_EQ(m.CreateObject(0, 300, 5000, 0, 0), 0);
  EXPECT_TRUE(g.dialogs().empty());
}

TEST(ObjectPool, CreationCopiesTheType) {
  TempGameFolder g;
  ObjectWorld w;
  ObjectType& t = w.type(EF, 7);
  t.spriteNumber = 4;
  t.drawKey = 9;
  t.motionNumber = -1;
  t.initialRegisters = {1, 2, 3, 4, 5, 6, 7, 8};
  t.activityClass = 2;
  t.lifetime = -5;
  t.maxLife = 70;
  t.life = 60;
  // The values 11 to 21 differ from field to field, so a copy into the wrong field shows in the
  // ones read back below.
  t.attack = 11, t.defense = 12, t.shock = 13, t.endurance = 14, t.recovery = 15, t.impact = 16, t.weight = 17;
  t.sputter = 18, t.gravity = 19, t.friction = 20, t.defeat = 21;
  t.hitClass = 3;
  t.reactionTable[5] = 0x14;
  t.imageDirections = 8;
  t.solidSides = 0xC;
  t.shapeKind = 1;
  t.attractionRadius = 40;
  // Shape kind 1 uses four points, so the 99 entries must not count; point 2 pairs cornerX[2] = 8
  // with cornerY[2] = 4.
  t.cornerX = {-8, 8, 8, -8, 99, 99, 99, 99};
  t.cornerY = {-4, -4, 4, 4, 99, 99, 99, 99};
  t.score = 500;
  t.dropType = 2, t.vanishEffectType = 3, t.defeatEffectType = 4;
  t.attracts = 1, t.attractable = 1;

  // The arguments after the type are x, y, angle and channel. The angle wraps at 256, so 600
  // becomes 600 - 512 = 88, and 70000 loses 65536 to become 4464.
  const std::int32_t i = w[EF].CreateObject(7, 100, -20, 600, 70000);
  ASSERT_EQ(i, 0);
  const CGameObject& o = *w[EF].object(i);
  EXPECT_EQ(o.previousX, 100 * 256);
  EXPECT_EQ(o.currentY, -20 * 256);
  EXPECT_EQ(o.angle, 88);
  EXPECT_EQ(o.channel, 4464);  // 70000 in 16 bits
  EXPECT_EQ(o.spriteNumber, 4);
  EXPECT_EQ(o.drawKey, 9);
  EXPECT_EQ(o.registers[7], 8);
  EXPECT_EQ(o.registers[8], 0);
  EXPECT_EQ(o.activityClass, 2);
  EXPECT_EQ(o.lifetime, -5);
  EXPECT_EQ(o.maxLife, 70);
  EXPECT_EQ(o.life, 60);
  EXPECT_EQ(o.attack, 11);
  EXPECT_EQ(o.defeat, 21);
  EXPECT_EQ(o.friction, 20);
  EXPECT_EQ(o.hitClass, 3);
  EXPECT_EQ(o.reactionTable[5], 0x14);
  EXPECT_EQ(o.imageDirections, 8);
  EXPECT_EQ(o.solidSides, 0xC);
  EXPECT_EQ(o.shapeKind, 1);
  EXPECT_EQ(o.pointCount, 4);
  EXPECT_EQ(o.attractionRadius, 40);
  EXPECT_EQ(o.corners[2], (ObjectPoint{8, 4}));
  EXPECT_EQ(o.score, 500);
  EXPECT_EQ(o.dropType, 2);
  EXPECT_EQ(o.vanishEffectType, 3);
  EXPECT_EQ(o.defeatEffectType, 4);
  EXPECT_EQ(o.attracts, 1);
  // The lower 16 bits hold the type number 7, and the upper half is 8 for this category.
  EXPECT_EQ(o.categoryWord, 0x80007u);
  EXPECT_EQ(o.typeNumber(), 7);
  EXPECT_EQ(o.mother, nullptr);
  EXPECT_TRUE(o.inUse && o.alive);

  // A type the file left undefined beyond the table gets the defaults; shape kind 0: no points.
  w.type(EF, 8).shapeKind = 0;
  EXPECT_EQ(w[EF].object(w[EF].CreateObject(8, 0, 0, 0, 0))->pointCount, 0);
  // Type 1000 lies past the end of the table but still yields an object: no motion (-1), life 1,
  // and its own number kept.
  const std::int32_t beyond = w[EF].CreateObject(1000, 0, 0, 0, 0);
  ASSERT_GE(beyond, 0);
  EXPECT_EQ(w[EF].object(beyond)->motionNumber, -1);
  EXPECT_EQ(w[EF].object(beyond)->life, 1);
  EXPECT_EQ(w[EF].object(beyond)->typeNumber(), 1000);
  // Negative type numbers name nothing.
  EXPECT_EQ(w[EF].CreateObject(-1, 0, 0, 0, 0), -1);
}

// Half of the 960 pixel window is 480, so y 5480 is the last position accepted for activity class
// 0, and class 3 is exempt from the check.
TEST(ObjectPool, BoundedCategoryRefusesCreationOutsideTheWindow) {
  TempGameFolder g;
  ObjectWorld w;
  w.type(EB, 0).activityClass = 0;
  w.type(EB, 1).activityClass = 3;
  // The scroll window is 600 x 960 around (300, 5000): y 4520 ... 5480.
  EXPECT_EQ(w[EB].CreateObject(0, 300, 5480, 0, 0), 0);
  EXPECT_EQ(w[EB].CreateObject(0, 300, 5481, 0, 0), -1);
  // Index 1 also shows that the refused creation before it used up no slot.
  EXPECT_EQ(w[EB].CreateObject(1, 300, 5481, 0, 0), 1);
  // EF is not bounded.
  EXPECT_EQ(w[EF].CreateObject(0, 300, 9000, 0, 0), 0);
}

// CreateChild links the child to its mother and raises the mother's count. Kill on a child lowers
// the count at once, whereas the mother's slot is freed by a Reap that finds it ended with a count
// of 0. Otherwise the slot could be reused while children still point to it.
TEST(ObjectPool, MotherKeepsItsSlotUntilItsChildrenAreReaped) {
  TempGameFolder g;
  ObjectWorld w(4);
  CObjectManager& ec = w[EC];
  CObjectManager& eb = w[EB];
  CGameObject& mother = w.create(EC, 0, 300, 5000);
  const std::int32_t c1 = eb.CreateChild(&mother, 0, 300, 5000, 0, 0);
  const std::int32_t c2 = eb.CreateChild(&mother, 0, 300, 5000, 0, 0);
  EXPECT_EQ(mother.children, 2);
  EXPECT_EQ(eb.object(c1)->mother, &mother);

  ec.Kill(mother.index);
  ec.Reap();
  EXPECT_TRUE(mother.inUse);
  EXPECT_EQ(ec.CreateObject(0, 300, 5000, 0, 0), 1) << "slot 0 must not be reused";

  eb.Kill(c1);
  eb.Reap();
  ec.Reap();
  EXPECT_EQ(mother.children, 1);
  EXPECT_TRUE(mother.inUse);
  eb.Kill(c2);
  ec.Reap();  // the child has ended but is not reaped yet: the mother still may go
  EXPECT_FALSE(mother.inUse);
  EXPECT_EQ(eb.object(c2)->mother, &mother) << "an ended child keeps its link until reaped";
}

TEST(ObjectPool, KillingAChildOfAMotherWithoutChildrenShowsTheMessage) {
  TempGameFolder g;
  ObjectWorld w;
  CGameObject& mother = w.create(EC, 0, 300, 5000);
  const std::int32_t c = w[EB].CreateChild(&mother, 0, 300, 5000, 0, 0);
  // Forcing the count to 0 makes it disagree with the living child. Kill then shows the dialog and
  // returns with the child alive and the count still 0, which is why a second attempt gives the
  // same result.
  mother.children = 0;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    w[EB].Kill(c);
    ASSERT_EQ(g.dialogs().size(), static_cast<std::size_t>(attempt));
    EXPECT_EQ(g.dialogs().back().text, "CObjectManager::Kill() 子供の数が足りない");
    EXPECT_EQ(g.dialogs().back().caption, "Error");
    EXPECT_EQ(g.dialogs().back().icon, DialogIcon::Error);
    EXPECT_TRUE(w[EB].object(c)->alive);
  }
  EXPECT_EQ(mother.children, 0);
}

// KillDefeated runs on all managers here, yet the player with life 0 stays alive, while the enemy
// at -3 ends.
TEST(ObjectPool, KillDefeatedSparesThePlayerCategory) {
  TempGameFolder g;
  ObjectWorld w;
  CGameObject& player = w.create(SC, 0, 300, 5000);
  CGameObject& enemy = w.create(EC, 0, 300, 5000);
  CGameObject& healthy = w.create(EC, 0, 300, 5000);
  player.life = 0;
  enemy.life = -3;
  for (CObjectManager& m : w.world.objectManagers) m.KillDefeated();
  EXPECT_TRUE(player.alive);
  EXPECT_FALSE(enemy.alive);
  EXPECT_TRUE(healthy.alive);
}

// Of two slots, slot 0 stays occupied after Kill and Reap, so just one more object fits and the
// next creation returns -1.
TEST(ObjectPool, RetainedObjectsKeepTheirSlots) {
  TempGameFolder g;
  ObjectWorld w(2);
  CGameObject& boss = w.create(EC, 0, 300, 5000);
  boss.retained = 1;
  w[EC].Kill(boss.index);
  w[EC].Reap();
  EXPECT_TRUE(boss.inUse);
  EXPECT_EQ(w[EC].CreateObject(0, 300, 5000, 0, 0), 1);
  EXPECT_EQ(w[EC].CreateObject(0, 300, 5000, 0, 0), -1);
}

TEST(ObjectPool, InitializeListRefusesImpossibleSizesAndClearsLinksIntoTheOldPool) {
  TempGameFolder g;
  ObjectWorld w;
  CGameObject& mother = w.create(EC, 0, 300, 5000);
  CGameObject& child = *w[EB].object(w[EB].CreateChild(&mother, 0, 300, 5000, 0, 0));
  CGameObject& player = w.create(SC, 0, 300, 5000);
  w.status.playerObject = &player;
  child.player = &player;

  // Replacing the EC pool must clear pointers to its objects held elsewhere, such as child.mother,
  // and leave those into SC alone. The reference mother is not used from here on.
  w[EC].InitializeList(5);
  EXPECT_EQ(child.mother, nullptr);
  EXPECT_EQ(w.status.playerObject, &player);
  EXPECT_EQ(w[EC].count(), 5);
  EXPECT_EQ(w[EC].typeTableSize(), 0) << "the type table goes with the pool";

  // A negative size fails with a dialog, but the links into the old pool are cleared all the same
  // and the pool ends up with no slots.
  w[SC].InitializeList(-1);
  EXPECT_EQ(w.status.playerObject, nullptr);
  EXPECT_EQ(child.player, nullptr);
  ASSERT_EQ(g.dialogs().size(), 1u);
  EXPECT_EQ(g.dialogs()[0].text, "CObjectManager::InitializeListに失敗しました");
  EXPECT_EQ(g.dialogs()[0].caption, "Error");
  EXPECT_EQ(w[SC].count(), 0);
  EXPECT_EQ(w[SC].CreateObject(0, 300, 5000, 0, 0), -1);
  // An empty pool is not an error.
  w[SC].InitializeList(0);
  EXPECT_EQ(g.dialogs().size(), 1u);
}

// Class 0 moves when nearby and class 2 when inside; classes 3 and 4 move with both flags off.
// Class 1 stays still when it is merely inside.
TEST(ObjectPool, UpdateAllMovesByActivityClassAndWindows) {
  TempGameFolder g;
  ObjectWorld w(8);
  struct Case {
    int activityClass;
    bool nearby, inside, moves;
  } cases[] = {
      {0, true, false, true},  {0, false, true, false}, {1, false, true, false}, {2, false, true, true},
      {2, false, false, false}, {3, false, false, true}, {4, false, false, true},
  };
  std::vector<CGameObject*> objects;
  for (const Case& c : cases) {
    CGameObject& o = w.create(EF, 0, 300, 5000);
    o.activityClass = static_cast<std::int16_t>(c.activityClass);
    // The flags are set by hand, since UpdateVisibility would derive them from the position.
    o.nearby = c.nearby;
    o.inside = c.inside;
    o.velocityX = 256;
    objects.push_back(&o);
  }
  w[EF].UpdateAll();
  // Move changes currentX alone; without EndTick the two positions differ exactly when the object
  // moved.
  for (std::size_t i = 0; i < objects.size(); ++i)
    EXPECT_EQ(objects[i]->currentX != objects[i]->previousX, cases[i].moves) << "case " << i;
}

TEST(ObjectPool, UpdateVisibilityAndShift) {
  TempGameFolder g;
  ObjectWorld w;
  // Camera (300, 5000): is-near reaches F/2 + 100 = 340 pixels down, is-inside B/2 = 480.
  CGameObject& both = w.create(EF, 0, 300, 5000 + 340);
  CGameObject& insideOnly = w.create(EF, 0, 300, 5000 + 341);
  CGameObject& neither = w.create(EF, 0, 300, 5000 + 481);
  CGameObject& freeSlot = *w[EF].object(5);
  freeSlot.previousX = 300 * 256, freeSlot.previousY = 5000 * 256;
  w[EF].UpdateVisibility();
  EXPECT_TRUE(both.inside && both.nearby);
  EXPECT_TRUE(insideOnly.inside && !insideOnly.nearby);
  EXPECT_TRUE(!neither.inside && !neither.nearby);
  EXPECT_TRUE(freeSlot.inside && freeSlot.nearby) << "every slot is refreshed, in use or not";

  w[EF].Kill(neither.index);
  // The offsets are in position units: one pixel right and two up, applied to previous and current
  // positions alike.
  w[EF].Shift(256, -512);
  EXPECT_EQ(both.previousX, 301 * 256);
  EXPECT_EQ(both.currentY, (5000 + 340 - 2) * 256);
  EXPECT_EQ(neither.previousX, 300 * 256) << "ended objects are not shifted";
}

TEST(ObjectTick, MoveAppliesVelocityGravityFrictionAndImageAngle) {
  TempGameFolder g;
  ObjectWorld w;
  CGameObject& o = w.create(EF, 0, 300, 5000);
  o.gravity = 8;
  o.velocityX = 100;
  o.velocityY = -50;
  o.angle = 40;
  o.imageDirections = 8;
  o.flash = 1;
  o.Move();
  EXPECT_EQ(o.currentX, 300 * 256 + 100);
  EXPECT_EQ(o.currentY, 5000 * 256 - 50);
  // The move uses the old velocity; gravity only enters the base velocity, -50 to -48, which
  // EndTick later turns into velocity.
  EXPECT_EQ(o.baseVelocityX, 100);
  EXPECT_EQ(o.baseVelocityY, -48);
  EXPECT_EQ(o.impulseX, 0) << "friction 0 changes nothing";
  EXPECT_EQ(o.imageAngle, 64);
  EXPECT_EQ(o.flash, 0);
  o.Move();
  EXPECT_EQ(o.flash, 0) << "flash stops at 0";

  o.onGround = 1;
  o.Move();
  EXPECT_EQ(o.baseVelocityY, -50) << "no gravity on ground";

  // Friction is the brake rule with the friction as both factors.
  o.friction = 32;
  o.velocityX = 800;
  o.velocityY = 4;
  o.impulseY = -3;
  // Horizontally 800 * 32 / 256 = 100 is taken from the impulse; vertically 4 * 32 / 256 rounds to
  // 0, so -3 goes to -2.
  o.Move();
  EXPECT_EQ(o.impulseX, -100);
  EXPECT_EQ(o.impulseY, -2) << "a zero vertical step moves the impulse towards 0";
}

// The impulse loses velocity * factor / 256. When that rounds to 0, a nonzero factor still gives
// one unit: against the velocity horizontally, towards a zero impulse vertically. A factor of -256
// adds the velocity instead.
TEST(ObjectTick, BrakeRule) {
  CGameObject o;
  struct Case {
    std::int16_t vx, vy, ix, iy, fx, fy, wantX, wantY;
  } cases[] = {
      {300, -300, 0, 0, 256, 256, -300, 300},
      {100, 100, 0, 0, 1, 1, -1, 0},     // horizontal minimum step; the vertical one needs an impulse
      {100, 100, 0, 5, 1, 1, -1, 4},
      {-100, 100, 0, -5, 1, 1, 1, -4},
      {100, 100, 7, 7, 0, 0, 7, 7},      // factor 0: nothing
      {0, 0, 7, 7, 1, 1, 7, 6},          // at rest the horizontal impulse stays
      {1000, 0, 0, 0, -256, 0, 1000, 0},
  };
  for (const Case& c : cases) {
    o.velocityX = c.vx, o.velocityY = c.vy, o.impulseX = c.ix, o.impulseY = c.iy;
    applyBrake(o, c.fx, c.fy);
    EXPECT_EQ(o.impulseX, c.wantX) << c.vx << "," << c.vy << " by " << c.fx;
    EXPECT_EQ(o.impulseY, c.wantY) << c.vx << "," << c.vy << " by " << c.fy;
  }
}

TEST(ObjectTick, HorizontalWrapInAStage) {
  TempGameFolder g;
  ObjectWorld w;
  // A = 600, E = 480: the play field is x 60 ... 540.
  CGameObject& right = w.create(EC, 0, 540, 5000);
  right.velocityX = 256;
  right.Move();
  // 541 wraps by the field width to 541 - 480 = 61. The previous position shifts as well, so the
  // step still reads as one pixel.
  EXPECT_EQ(right.currentX, 61 * 256);
  EXPECT_EQ(right.previousX, 60 * 256);
  EXPECT_EQ(right.velocityX, 256);

  CGameObject& left = w.create(EC, 0, 60, 5000);
  left.velocityX = -1;
  left.Move();
  EXPECT_EQ(left.currentX, 540 * 256 - 1);

  CGameObject& edge = w.create(EC, 0, 540, 5000);
  edge.Move();
  EXPECT_EQ(edge.currentX, 540 * 256) << "exactly on the edge stays";

  // EF (unwrapped) and EB (bounded) are not wrapped.
  CGameObject& effect = w.create(EF, 0, 541, 5000);
  effect.Move();
  EXPECT_EQ(effect.currentX, 541 * 256);
  CGameObject& bullet = w.create(EB, 0, 541, 5000);
  bullet.Move();
  EXPECT_EQ(bullet.currentX, 541 * 256);
}

TEST(ObjectTick, BoundedObjectsDieWhenLeavingTheNearWindow) {
  TempGameFolder g;
  ObjectWorld w;
  w.type(EB, 1).activityClass = 3;
  // is-near: x within 300 +- (240 + 200).
  CGameObject& a = w.create(EB, 0, 300, 5000);
  // 740 is outside the 600 pixel creation window, so the objects are created at the centre and
  // then placed by hand at or beyond the near limit.
  a.previousX = a.currentX = 740 * 256;
  a.velocityX = 1;
  CGameObject& b = w.create(EB, 0, 300, 5000);
  b.previousX = 740 * 256;
  CGameObject& c = w.create(EB, 1, 300, 5000);
  c.previousX = 900 * 256;
  a.Move();
  b.Move();
  c.Move();
  EXPECT_EQ(a.life, 0);
  EXPECT_EQ(b.life, 1);
  EXPECT_EQ(c.life, 1) << "activity class 3 stays";
}

TEST(ObjectTick, EndTickBlocksCommitsAndCountsDown) {
  TempGameFolder g;
  ObjectWorld w;
  CGameObject& o = w.create(EF, 0, 300, 5000);
  o.currentX = o.previousX + 300;
  o.currentY = o.previousY + 200;
  o.blockedRight = 1;
  o.knockBackX = 5, o.baseVelocityX = 10, o.impulseX = 20;
  o.knockBackY = -1, o.baseVelocityY = 32767, o.impulseY = 1;
  o.stun = 10, o.recovery = 4;
  o.invincibility = 1, o.hidden = 0;
  o.frameCounter = 32767;
  o.EndTick();
  EXPECT_EQ(o.previousX, 300 * 256) << "blocked right holds x";
  EXPECT_EQ(o.previousY, 5000 * 256 + 200);
  // Velocity becomes the sum of knock-back, base and impulse: 5 + 10 + 20 = 35 and -1 + 32767 + 1
  // = 32767.
  EXPECT_EQ(o.velocityX, 35);
  EXPECT_EQ(o.velocityY, 32767);
  EXPECT_EQ(o.impulseX, 0);
  EXPECT_EQ(o.stun, 6);
  EXPECT_EQ(o.invincibility, 0);
  EXPECT_EQ(o.hidden, 0);
  EXPECT_EQ(o.frameCounter, -32768);
  EXPECT_EQ(o.age, 1);
  // Recovery 4 takes stun from 6 to 2 and then to 0, where plain subtraction would give -2.
  o.EndTick();
  o.EndTick();
  EXPECT_EQ(o.stun, 0) << "not below 0";

  // Each blocked direction only stops movement that way.
  struct Case {
    int left, right, up, down, dx, dy;
    bool keepX, keepY;
  } cases[] = {
      {1, 0, 0, 0, -5, 0, true, false}, {1, 0, 0, 0, 5, 0, false, false}, {0, 0, 1, 0, 0, -5, false, true},
      {0, 0, 1, 0, 0, 5, false, false}, {0, 0, 0, 1, 0, 5, false, true},  {0, 0, 0, 1, 0, -5, false, false},
  };
  for (const Case& c : cases) {
    o.blockedLeft = c.left, o.blockedRight = c.right, o.blockedUp = c.up, o.blockedDown = c.down;
    const std::int32_t x = o.previousX, y = o.previousY;
    o.currentX = x + c.dx, o.currentY = y + c.dy;
    o.EndTick();
    EXPECT_EQ(o.previousX, c.keepX ? x : x + c.dx);
    EXPECT_EQ(o.previousY, c.keepY ? y : y + c.dy);
  }
}

TEST(ObjectTick, LifetimeEndsLifeAndSpawnsTheVanishEffect) {
  TempGameFolder g;
  ObjectWorld w;
  ObjectType& t = w.type(EC, 2);
  t.lifetime = 60;
  t.vanishEffectType = 9;
  w.type(EC, 3).lifetime = 0;
  w.type(EC, 4).lifetime = -1;
  CGameObject& o = w.create(EC, 2, 300, 5000);
  CGameObject& zero = w.create(EC, 3, 300, 5000);
  CGameObject& negative = w.create(EC, 4, 300, 5000);
  for (int tick = 1; tick <= 59; ++tick) o.EndTick();
  EXPECT_EQ(o.life, 1);
  EXPECT_TRUE(w.live(EF).empty());
  // The shift before tick 60 shows that the effect appears at the newly committed position, x 310.
  // Lifetimes 0 and -1 set no limit.
  o.currentX += 10 * 256;
  o.EndTick();
  EXPECT_EQ(o.life, 0);
  EXPECT_EQ(w.live(EF), (std::vector<std::tuple<int, int, int>>{{9, 310, 5000}}));
  for (int tick = 0; tick < 100; ++tick) {
    zero.EndTick();
    negative.EndTick();
  }
  EXPECT_EQ(zero.life, 1);
  EXPECT_EQ(negative.life, 1);
}

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

// Motion 0: the constructor creates EF type 1 at the object and counts in R8; the destructor
// copies R0 (cleared for it) to R9 and marks R10; the main script sets R11 every tick.
const std::u16string kLifecycle =
    u"#setcellmax:20;\n"
    u"#addregister:11,1;\n#stop:0;\n"
    u"#flagconstructor:0;\n#createef:0,0,1,0,0;\n#addregister:8,1;\n#stop:0;\n"
    u"#flagdestructor:0;\n#copyregtoreg:9,0;\n#setregister:10,5;\n#stop:0;\n";

TEST(ObjectLifecycle, ConstructorRunsAtCreationAndDestructorAtKill) {
  testing::TempGameFolder g;
  testing::ObjectWorld w;
  w.setMotions({kLifecycle});
  ObjectType& t = w.type(ObjectCategory::EB, 0);
  t.motionNumber = 0;
  // R0 starts as 7, and R10 is set after the copy to R9, so R9 = 0 together with R10 = 5 proves
  // that the clearing came first.
  t.initialRegisters = {7, 0, 0, 0, 0, 0, 0, 0};

  CGameObject& o = w.create(ObjectCategory::EB, 0, 300, 5000);
  EXPECT_EQ(o.registers[8], 1);
  EXPECT_EQ(o.instructionPointer, 0) << "the main script starts where it was";
  EXPECT_EQ(w.live(ObjectCategory::EF), (std::vector<std::tuple<int, int, int>>{{1, 300, 5000}}));

  // Refused outside the window of a bounded category: no constructor, nothing created.
  EXPECT_EQ(w[ObjectCategory::EB].CreateObject(0, 300, 9000, 0, 0), -1);
  EXPECT_EQ(w.live(ObjectCategory::EF).size(), 1u);

  // Move runs the main script up to its stop; creation had run the constructor section alone.
  o.Move();
  EXPECT_EQ(o.registers[11], 1);
  o.stun = 3;
  w[ObjectCategory::EB].Kill(o.index);
  EXPECT_FALSE(o.alive);
  EXPECT_EQ(o.registers[9], 0) << "R0-R7 are cleared for the destructor";
  EXPECT_EQ(o.registers[10], 5) << "the destructor runs even when stunned";
  EXPECT_EQ(o.registers[8], 1) << "R8-R11 keep their values";
  EXPECT_EQ(o.stun, 0);
}

}  // namespace
}  // namespace pendulum
