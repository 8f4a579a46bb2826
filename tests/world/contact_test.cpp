/*
 * Strikes one object with another through CGameObject::Hit and checks the result on both sides:
 * life, stun, knock-back, blocked flags, score, combo, sounds and spawned objects. The struck
 * object's hitClass picks an entry from the striker's reactionTable, and the bits of that word
 * decide what the contact does. The fixture gives type 0 of five categories a recording motion, so
 * a block started by Hit leaves its number and arguments in registers that can be read afterwards.
 * Score, combo and effects belong to the shared world, so tests with repeated contacts reset them
 * or expect running totals.
 */
#include <gtest/gtest.h>

#include "world/game_object.h"
#include "world/geometry.h"
#include "world/object_fixture.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

using testing::ObjectWorld;
using testing::TempGameFolder;
using Objects = std::vector<std::tuple<int, int, int>>;
constexpr auto SC = ObjectCategory::SC;
constexpr auto SB = ObjectCategory::SB;
constexpr auto EC = ObjectCategory::EC;
constexpr auto MO = ObjectCategory::MO;
constexpr auto IT = ObjectCategory::IT;
constexpr auto EF = ObjectCategory::EF;

// Motion 0 records which special block ran in R11 (1 hit, 2 no hit, 3 damage, 4 no damage) and
// the three values it was handed in R8-R10.
const std::u16string kRecorder =
    u"#setcellmax:30;\n"
    u"#stop:0;\n"
    u"#flaghit:0;\n#copyregtoreg:8,0;\n#copyregtoreg:9,1;\n#copyregtoreg:10,2;\n#setregister:11,1;\n#stop:0;\n"
    u"#flagnohit:0;\n#copyregtoreg:8,0;\n#copyregtoreg:9,1;\n#copyregtoreg:10,2;\n#setregister:11,2;\n#stop:0;\n"
    u"#flagdamage:0;\n#copyregtoreg:8,0;\n#copyregtoreg:9,1;\n#copyregtoreg:10,2;\n#setregister:11,3;\n#stop:0;\n"
    u"#flagnodamage:0;\n#copyregtoreg:8,0;\n#copyregtoreg:9,1;\n#copyregtoreg:10,2;\n#setregister:11,4;\n"
    u"#stop:0;\n";

class Contact : public ::testing::Test {
 protected:
  // The recorder becomes motion 0, and the types then name it by that number. Life starts at 100,
  // which the expected values below build on: a damage of 30 leaves 70.
  Contact() {
    w.setMotions({kRecorder});
    for (ObjectCategory c : {SC, SB, EC, MO, IT}) {
      ObjectType& t = w.type(c, 0);
      t.motionNumber = 0;
      t.life = t.maxLife = 100;
    }
  }
  // A of category ca hits B of category cb with reaction word r.
  std::pair<CGameObject*, CGameObject*> pair(ObjectCategory ca, ObjectCategory cb, std::int16_t r,
                                             std::int32_t bx = 330, std::int32_t by = 5040) {
    // By default B stands 30 to the right of A and 40 below it, a distance of 50. B's hitClass and
    // the index written in A's table must agree, or Hit would read a different word.
    CGameObject& a = w.create(ca, 0, 300, 5000);
    CGameObject& b = w.create(cb, 0, bx, by);
    b.hitClass = 3;
    a.reactionTable[3] = r;
    return {&a, &b};
  }

  // Members are built in this order and destroyed in reverse, so the folder exists before the
  // world and outlives it.
  TempGameFolder g;
  ObjectWorld w;
};

TEST_F(Contact, AReactionWordOfZeroDoesNothing) {
  auto [a, b] = pair(EC, SC, 0);
  // The attacker's values are large, so any effect that ignored the reaction word would show in
  // the checks below.
  a->attack = 99, a->impact = 99, a->defeat = 9, a->shock = 9;
  const CGameObject before = *b;
  a->Hit(*b, ContactSegment{0, 0, 4000, 0});
  EXPECT_EQ(b->life, before.life);
  EXPECT_EQ(b->knockBackX, 0);
  EXPECT_EQ(b->invincibility, 0);
  EXPECT_EQ(b->stun, 0);
  EXPECT_EQ(b->blockedDown, 0);
  EXPECT_EQ(b->registers, before.registers);
  EXPECT_EQ(a->registers[11], 0);
  EXPECT_TRUE(w.live(EF).empty());
  EXPECT_EQ(w.status.score, 0);
}

TEST_F(Contact, HitClassOutsideTheTableReadsAsNoReaction) {
  auto [a, b] = pair(EC, SC, 4);
  a->attack = 50;
  // -1 and 16 lie just outside the two ends of the table. The word 4 stored at index 3 would cost
  // life with this attack, so an unchanged 100 shows that it was not reached.
  for (std::int16_t cls : {std::int16_t{-1}, std::int16_t{16}, std::int16_t{1000}}) {
    b->hitClass = cls;
    a->Hit(*b, {});
    EXPECT_EQ(b->life, 100);
  }
}

// Damage is attack less defense, 50 - 20 = 30, and is 0 when defense is higher or B is invincible.
// Stun is shock less endurance, 10 - 3 = 7, and comes even without damage. B then records hit or
// no hit (1 or 2), while A records damage or no damage (3 or 4).
TEST_F(Contact, DamageStunAndTheBlocks) {
  struct Case {
    const char* name;
    std::int16_t attack, defense, invincibility;
    std::int32_t life, flash, damage, bBlock, aBlock;
  } cases[] = {
      {"50 against 20", 50, 20, 0, 70, 12, 30, 1, 3},
      {"30 against 50", 30, 50, 0, 100, 0, 0, 2, 4},
      {"invincible", 50, 20, 5, 100, 0, 0, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [a, b] = pair(EC, SC, 4 | 8 | 16);
    a->attack = c.attack, b->defense = c.defense, b->invincibility = c.invincibility;
    a->shock = 10, b->endurance = 3;
    // A sputter of 0 is itself the direction, pointing along +x, so the whole impact of 100 lands
    // in knockBackX. The defeat value 40 becomes B's invincibility when none is running.
    a->impact = 100, a->sputter = 0, a->defeat = 40;
    // The offset (30, 40) lies at 53.13 degrees, which is 75.56 of the 512 steps in a circle and
    // is cut to 75. A facing other than 0 shows that the block receives the angle relative to it.
    a->angle = 64;
    a->Hit(*b, {});
    EXPECT_EQ(b->life, c.life);
    EXPECT_EQ(b->flash, c.flash);
    EXPECT_EQ(b->stun, 7);
    EXPECT_EQ(b->knockBackX, 100) << "knock-back applies to an invincible object too";
    EXPECT_EQ(b->invincibility, c.invincibility > 0 ? c.invincibility : 40) << "running invincibility is kept";
    // B at (+30, +40): distance 50, direction 75, relative to A's facing 64: 11.
    EXPECT_EQ(b->registers[11], c.bBlock);
    EXPECT_EQ(a->registers[11], c.aBlock);
    for (const CGameObject* o : {a, b}) {
      EXPECT_EQ(o->registers[8], 50);
      EXPECT_EQ(o->registers[9], 11);
      EXPECT_EQ(o->registers[10], c.damage);
      EXPECT_EQ(o->registers[0], 0) << "R0-R7 come back after the block";
    }
  }
  // A running stun is not extended; a negative difference stuns nothing.
  auto [a, b] = pair(EC, SC, 4);
  b->stun = 2;
  a->shock = 50;
  a->Hit(*b, {});
  EXPECT_EQ(b->stun, 2);
  auto [a2, b2] = pair(EC, SC, 4);
  a2->shock = 1, b2->endurance = 5;
  a2->Hit(*b2, {});
  EXPECT_EQ(b2->stun, 0);
}

TEST_F(Contact, DefeatBitEndsLifeAndCountsAsHugeDamage) {
  // Without the damage bit 4, attack and defense play no part: life goes straight to 0 and R10
  // holds a fixed number instead of a difference.
  auto [a, b] = pair(EC, SC, 1 | 16);
  a->Hit(*b, {});
  EXPECT_EQ(b->life, 0);
  EXPECT_EQ(b->registers[11], 1);
  EXPECT_EQ(b->registers[10], 99999999);
}

TEST_F(Contact, SolidBlocksAlongTheSegment) {
  struct Case {
    // The segment is written as start x, start y, end x, end y. Its direction selects the blocked
    // side, and its length must exceed 4 for it to count.
    ContactSegment s;
    int left, right, up, down, ground;
  } cases[] = {
      {{0, 0, 4000, 0}, 0, 0, 0, 1, 1},      // left to right: B stands on A
      {{4000, 0, 0, 0}, 0, 0, 1, 0, 0},      // right to left: blocked upwards
      {{0, 0, 0, 4000}, 0, 1, 0, 0, 0},      // top to bottom
      {{0, 4000, 0, 0}, 1, 0, 0, 0, 0},      // bottom to top
      {{0, 0, 4, 0}, 0, 0, 0, 0, 0},         // 4 units is not longer than 4
      {{0, 0, 5, 0}, 0, 0, 0, 1, 1},
      {{}, 0, 0, 0, 0, 0},                   // all zero
      {{0, 0, 300, 300}, 0, 0, 0, 0, 0},     // diagonal: neither horizontal nor vertical
  };
  for (const Case& c : cases) {
    // A new pair per case keeps flags set by one segment out of the next check.
    auto [a, b] = pair(MO, SC, 2);
    a->Hit(*b, c.s);
    EXPECT_EQ(b->blockedLeft, c.left);
    EXPECT_EQ(b->blockedRight, c.right);
    EXPECT_EQ(b->blockedUp, c.up);
    EXPECT_EQ(b->blockedDown, c.down);
    EXPECT_EQ(b->onGround, c.ground);
  }
}

// A sputter of 0 or more is the knock direction itself, while the negative values tested choose a
// rule. Weight is taken off the impact, 100 - 60 = 40, and the result stops at 0, so a weight of
// 160 does not pull B backwards. With -20 the push goes into velocity and base velocity, and
// knock-back stays 0.
TEST_F(Contact, KnockBackBySputter) {
  struct Case {
    const char* name;
    std::int16_t sputter, impact, weight;
    std::int32_t bx, by;
    geometry::Vector knock, velocity;
  } cases[] = {
      // Straight away from A: B at (+40, +30) lies in direction 52.
      {"-1", -1, 100, 0, 340, 5030, geometry::polar(100, 52), {0, 0}},
      // Above A, slightly left (direction 376): snapped straight up.
      {"-2", -2, 100, 0, 295, 4950, {0, -100}, {0, 0}},
      {"-3 uses A's facing", -3, 100, 0, 340, 5030, geometry::polar(100, 200), {0, 0}},
      {"fixed 128", 128, 100, 0, 295, 4950, {0, 100}, {0, 0}},
      {"weight", 128, 100, 60, 295, 4950, {0, 40}, {0, 0}},
      {"heavier than the impact", 128, 100, 160, 295, 4950, {0, 0}, {0, 0}},
      {"-20 flings B", -20, 256, 0, 295, 4950, {0, 0}, geometry::polar(256, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [a, b] = pair(EC, SC, 4, c.bx, c.by);
    a->sputter = c.sputter, a->impact = c.impact, b->weight = c.weight;
    // Set for all cases, though only -3 and -20 expect it in their result; the others show that
    // A's facing is ignored.
    a->angle = 200;
    a->Hit(*b, {});
    EXPECT_EQ((geometry::Vector{b->knockBackX, b->knockBackY}), c.knock);
    EXPECT_EQ((geometry::Vector{b->velocityX, b->velocityY}), c.velocity);
    EXPECT_EQ((geometry::Vector{b->baseVelocityX, b->baseVelocityY}), c.velocity);
  }
}

TEST_F(Contact, ItemPickups) {
  struct Case {
    std::int32_t type, lifeGain, power, stockSlot, sound;
  } cases[] = {
      {1, 1000, 0, -1, 50}, {2, 1000, 0, -1, 50}, {3, 500, 0, -1, 50}, {4, 100, 0, -1, 50},
      {5, 0, 1, -1, 51},    {6, 0, 0, 0, 51},     {7, 0, 0, 1, 51},    {9, 0, 0, 3, 51},
      {12, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PlayerStatus& ps = w.status;
    ps = PlayerStatus(w.context.subWeapons, w.context.random);
    // Discards sounds recorded so far, so the later comparison sees this pickup alone.
    w.playedSounds();
    CGameObject& player = w.create(SC, 0, 300, 5000);
    // Has to follow the assignment above, which replaces the whole status, this pointer included.
    ps.playerObject = &player;
    // Leaves exactly enough room for the largest gain: 4000 + 1000 reaches the maximum of 5000
    // without being cut.
    player.life = 4000;
    CGameObject& item = w.create(IT, c.type, 300, 5000);
    player.Hit(item, {});  // the reaction word is not needed
    EXPECT_EQ(item.life, 0);
    EXPECT_EQ(player.life, 4000 + c.lifeGain);  // level 0: maximum energy 5000
    EXPECT_EQ(ps.powerCount, c.power);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(ps.slotStock[static_cast<std::size_t>(s)], s == c.stockSlot ? 1 : 0);
    const std::vector<std::pair<std::int32_t, std::int32_t>> sounds =
        c.sound < 0 ? std::vector<std::pair<std::int32_t, std::int32_t>>{}
                    : std::vector<std::pair<std::int32_t, std::int32_t>>{{c.sound, 0}};
    EXPECT_EQ(w.playedSounds(), sounds);
    EXPECT_EQ(ps.comboTime, 0);
  }
  // A pickup during a combo renews its time.
  w.status.comboCount = 2;
  w.status.comboTime = 3;
  CGameObject& player = w.create(SC, 0, 300, 5000);
  player.Hit(w.create(IT, 5, 300, 5000), {});
  EXPECT_EQ(w.status.comboTime, 1000);
}

TEST_F(Contact, ItemScoreIsShownInFigures) {
  w.type(IT, 12).score = 95;
  CGameObject& player = w.create(SC, 0, 300, 5000);
  CGameObject& item = w.create(IT, 12, 200, 5100);
  player.Hit(item, {});
  // The score is rounded down to a multiple of ten, so 95 adds 90.
  EXPECT_EQ(w.status.score, 90);
  // Entries are type, x and y. A figure's effect type is 20 plus its digit, units first, with the
  // next one 13 pixels to the left: 0 at 200, 9 at 187.
  EXPECT_EQ(w.live(EF), (Objects{{20, 200, 5100}, {29, 187, 5100}}));
  EXPECT_EQ(w.status.comboCount, 0) << "only shots on characters count for the combo";
}

TEST_F(Contact, ComboMultiplierAndFigures) {
  ObjectType& enemy = w.type(EC, 1);
  enemy.score = 1000;
  CGameObject& shot = w.create(SB, 0, 300, 5000);
  // The enemies keep hitClass 0, so entry 0 of the shot's table applies to them.
  shot.reactionTable[0] = 1;
  CGameObject& e1 = w.create(EC, 1, 200, 5100);
  shot.Hit(e1, {});
  EXPECT_EQ(w.status.score, 1000);
  EXPECT_EQ(w.status.comboCount, 1);
  EXPECT_EQ(w.status.comboTime, 1000);
  EXPECT_EQ(w.live(EF), (Objects{{20, 200, 5100}, {20, 187, 5100}, {20, 174, 5100}, {21, 161, 5100}}));

  // Removes the first contact's figures, so the next list holds only those of the second.
  for (CGameObject& o : w[EF]) o.alive = 0;
  CGameObject& e2 = w.create(EC, 1, 200, 5100);
  shot.Hit(e2, {});
  // The second defeat in the combo is worth 1000 times 2.25. The multiplier's digits use types
  // from 170, so 5 is 175 and 2 is 172.
  EXPECT_EQ(w.status.score, 1000 + 2250);
  EXPECT_EQ(w.status.comboCount, 2);
  // The mark, the multiplier 225 (units first, 11 pixels apart) 32 pixels above the figure 2250.
  EXPECT_EQ(w.live(EF), (Objects{{180, 200, 5068},
                                 {175, 189, 5068},
                                 {172, 178, 5068},
                                 {172, 167, 5068},
                                 {20, 200, 5100},
                                 {25, 187, 5100},
                                 {22, 174, 5100},
                                 {22, 161, 5100}}));
}

TEST_F(Contact, OnlyTheContactThatEndsALifeRewards) {
  ObjectType& enemy = w.type(EC, 1);
  enemy.score = 100;
  enemy.life = 10;
  enemy.dropType = 3;
  enemy.defeatEffectType = 9;
  CGameObject& s1 = w.create(SB, 0, 300, 5000);
  CGameObject& s2 = w.create(SB, 0, 300, 5000);
  s1.reactionTable[0] = s2.reactionTable[0] = 4;
  s1.attack = s2.attack = 50;
  CGameObject& e = w.create(EC, 1, 250, 5010);
  s1.Hit(e, {});
  s2.Hit(e, {});
  // Life is not held at 0: 10 - 50 = -40, then -90. The second shot still does damage, but the
  // life was already gone, so score, drop and effect come once.
  EXPECT_EQ(e.life, -90);
  EXPECT_EQ(w.status.score, 100);
  EXPECT_EQ(w.live(IT), (Objects{{3, 250, 5010}}));
  EXPECT_EQ(w.live(EF), (Objects{{9, 250, 5010}, {20, 250, 5010}, {20, 237, 5010}, {21, 224, 5010}}));
}

TEST_F(Contact, DefeatEffectNeedsABoundedHitterAndDropsNeedAShot) {
  ObjectType& victim = w.type(SC, 1);
  victim.dropType = 3;
  victim.defeatEffectType = 9;
  victim.score = 500;
  CGameObject& chip = w.create(MO, 0, 300, 5000);  // map chips are not bounded
  chip.reactionTable[0] = 1;
  chip.Hit(w.create(SC, 1, 300, 5000), {});
  EXPECT_TRUE(w.live(EF).empty());
  EXPECT_TRUE(w.live(IT).empty());
  EXPECT_EQ(w.status.score, 0);

  // An enemy bullet is bounded but no player shot: the effect appears, nothing drops.
  CGameObject& bullet = w.create(ObjectCategory::EB, 0, 300, 5000);
  bullet.reactionTable[0] = 1;
  bullet.Hit(w.create(SC, 1, 310, 5020), {});
  EXPECT_EQ(w.live(EF), (Objects{{9, 310, 5020}}));
  EXPECT_TRUE(w.live(IT).empty());
  EXPECT_EQ(w.status.score, 0);
}

}  // namespace
}  // namespace pendulum
