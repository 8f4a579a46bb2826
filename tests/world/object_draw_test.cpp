/*
 * Checks what drawing makes of live objects: which ones give a DrawRequest, where it lands on the
 * screen, and which frame, colour, mirroring and wrap copy it carries. The fixture writes two
 * small sprite definitions into a temporary game folder and loads them into a world. A test then
 * places objects, sets their fields by hand and calls requests(), which empties the world's draw
 * queue and lets the managers fill it again. A draw also writes to the objects (frameCounter,
 * colour), so the order of draws within a test matters.
 */
#include <gtest/gtest.h>

#include "world/object_fixture.h"
#include "resource/draw_queue.h"
#include "sprite/sprite_table.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

using testing::ObjectWorld;
using testing::TempGameFolder;
constexpr auto EC = ObjectCategory::EC;
constexpr auto EB = ObjectCategory::EB;
constexpr auto EF = ObjectCategory::EF;

// Sprite 0: two 32 x 32 frames with the pivot in the middle (frame box -16, -16, 16, 15) shown
// 5 ticks each, image 5, the second frame 100 more transparent. Sprite 1: one 600-pixel-wide frame.
class ObjectDraw : public ::testing::Test {
 protected:
  ObjectDraw() {
    g.writeText("Sprite\\DefineSprite.txt", "#setspritemax:2;\n#setsprite:Sprite\\s0.txt;\n#setsprite:Sprite\\s1.txt;\n");
    // Two frames of 5 ticks make a cycle of 10: counter 7 shows frame 1, and 10 is already past
    // the end.
    g.writeText("Sprite\\s0.txt",
                "#setplaneid:5;\n#setrectnum:2;\n#getrect:2,32,32,0,0,16,16;\n"
                "#setchnlnum:1;\n#setchannel:2,5,0,1;\n#recttrans:1,100;\n");
    g.writeText("Sprite\\s1.txt",
                "#setplaneid:6;\n#setrectnum:1;\n#getrect:1,600,10,0,0,300,0;\n#setchnlnum:1;\n#setchannel:1,1,0;\n");
    loadSprites(w);
  }

  // Each ObjectWorld has a context, and so a sprite table, of its own; a test that builds another
  // world has to load the definitions into it as well.
  void loadSprites(ObjectWorld& world) { world.context.sprites.loadSpriteDefinitions("Sprite\\DefineSprite.txt"); }

  // The sprite number is set after creation, over whatever the type gave. nearby is set by hand
  // because DrawAll passes over an object without it; WhoIsDrawn shows the exception.
  CGameObject& drawn(ObjectWorld& world, ObjectCategory c, std::int32_t x, std::int32_t y, std::int16_t sprite = 0) {
    CGameObject& o = world.create(c, 0, x, y);
    o.spriteNumber = sprite;
    o.nearby = 1;
    return o;
  }
  // The result refers into the world's queue, so a second call changes what an earlier result
  // shows. Copy a request to keep it across calls.
  const std::vector<DrawRequest>& requests(ObjectWorld& world) {
    world.world.drawQueue.clear();
    for (CObjectManager& m : world.world.objectManagers) m.DrawAll();
    return world.world.drawQueue.requests();
  }

  TempGameFolder g;
  ObjectWorld w;
};

TEST_F(ObjectDraw, MapsThroughTheStageCamera) {
  CGameObject& o = drawn(w, EF, 300, 4990);
  o.drawKey = 12;
  const auto& r = requests(w);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].image, 5);
  EXPECT_EQ(r[0].key, 12u);
  EXPECT_EQ(r[0].x, 240);  // camera x 300 lands on 480 / 2
  // The offset in y is 4760, where x has 60: 4990 - 4760 = 230.
  EXPECT_EQ(r[0].y, 230);
  EXPECT_EQ(r[0].pivotX, 16);
  EXPECT_EQ(r[0].transparency, 0);
  EXPECT_EQ(r[0].addColour, 0xFFFFFFu);
  EXPECT_EQ(r[0].mirrorV, 0.0);
  EXPECT_EQ(r[0].scaleX, 1.0);

  o.drawKey = -1;
  EXPECT_EQ(requests(w)[0].key, 0xFFFFFFFFu) << "negative keys sort last";
}

TEST_F(ObjectDraw, EventScenesDrawAtWorldPositions) {
  ObjectWorld event(4, 4, ObjectWorld::Kind::Event);
  loadSprites(event);
  drawn(event, EF, 100, 200);
  const auto& r = requests(event);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].x, 100);
  EXPECT_EQ(r[0].y, 200);
}

TEST_F(ObjectDraw, WhoIsDrawn) {
  // Five objects, four of them skipped, each for a different reason. The one expected stands at x
  // 301, a pixel right of the others, so the single request at 241 identifies it.
  CGameObject& noSprite = drawn(w, EF, 300, 5000, -1);
  CGameObject& hidden = drawn(w, EF, 300, 5000);
  hidden.hidden = 5;
  hidden.frameCounter = 7;
  CGameObject& far = drawn(w, EF, 300, 5000);
  far.nearby = 0;
  CGameObject& farButClass4 = drawn(w, EF, 301, 5000);
  farButClass4.nearby = 0;
  farButClass4.activityClass = 4;
  CGameObject& ended = drawn(w, EF, 300, 5000);
  w[EF].Kill(ended.index);
  const auto& r = requests(w);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].x, 241);
  EXPECT_EQ(hidden.frameCounter, 7);
  EXPECT_EQ(noSprite.frameCounter, 0);
}

TEST_F(ObjectDraw, FrameCounterRestartsThroughTheSprite) {
  CGameObject& o = drawn(w, EF, 300, 5000);
  o.frameCounter = 7;
  EXPECT_EQ(requests(w)[0].transparency, 100) << "frame 1 carries the offset";
  EXPECT_EQ(o.frameCounter, 7);
  // The draw itself writes the restarted counter back to the object, while a counter inside the
  // cycle, like the 7 above, is left alone.
  o.frameCounter = 10;
  EXPECT_EQ(requests(w)[0].transparency, 0);
  EXPECT_EQ(o.frameCounter, 0);
}

TEST_F(ObjectDraw, FlashBrightensTwoTicksOutOfFour) {
  CGameObject& o = drawn(w, EF, 300, 5000);
  o.flash = 12;
  for (int tick = 0; tick < 16; ++tick) {
    o.Move();
    o.EndTick();
    // The age after EndTick picks the phase: 5 % 4 = 1 and 6 % 4 = 2 are lit, 7 and 8 are not.
    // Once flash has run out the object stays white at any age.
    const bool lit = o.flash > 0 && (o.age % 4 == 1 || o.age % 4 == 2);
    EXPECT_EQ(requests(w)[0].addColour, lit ? 0x444444u : 0xFFFFFFu) << "age " << o.age << " flash " << o.flash;
    EXPECT_EQ(o.colour, 0xFFFFFFu);
  }
  // A colour set by scene code lasts for one draw.
  o.colour = 0x33FF66;
  EXPECT_EQ(requests(w)[0].addColour, 0x33FF66u);
  EXPECT_EQ(requests(w)[0].addColour, 0xFFFFFFu);
}

// The mirrored range is 128 to 383 inclusive; the table holds both ends and their outer
// neighbours. mirrorFacing 0 turns mirroring off even at 256.
TEST_F(ObjectDraw, MirrorForLeftHalfImageAngles) {
  CGameObject& o = drawn(w, EF, 300, 5000);
  struct Case {
    std::int16_t imageAngle, mirrorFacing;
    double mirror;
  } cases[] = {{0, 1, 0.0},   {127, 1, 0.0}, {128, 1, 256.0}, {256, 1, 256.0},
               {383, 1, 256.0}, {384, 1, 0.0}, {511, 1, 0.0},   {256, 0, 0.0}};
  for (const Case& c : cases) {
    o.imageAngle = c.imageAngle;
    o.mirrorFacing = c.mirrorFacing;
    const DrawRequest r = requests(w)[0];
    EXPECT_EQ(r.mirrorV, c.mirror) << c.imageAngle;
    EXPECT_EQ(r.mirrorH, 0.0);
    EXPECT_EQ(r.angle, static_cast<double>(c.imageAngle));
  }
  // Two directions and angle 300 round to 256: mirrored; angle 100 rounds to 0.
  o.mirrorFacing = 1;
  // Move() works out imageAngle from angle, here in steps of 512 / 2 = 256, so it has to run
  // before the draw. The last case left 256 in imageAngle, so it is the second check, at 0, that
  // shows the update.
  o.imageDirections = 2;
  o.angle = 300;
  o.Move();
  EXPECT_EQ(requests(w)[0].mirrorV, 256.0);
  o.angle = 100;
  o.Move();
  EXPECT_EQ(requests(w)[0].mirrorV, 0.0);
}

// Sprite 0 reaches from x - 16 to x + 15. World x 70 is drawn at 10 with its box starting at -6,
// so a copy goes to 10 + 480 = 490; at 76 the box starts at 0 and there is no copy. At 530 the box
// ends at 470 + 15 = 485 and the copy goes to 470 - 480 = -10. Sprite 1 covers -60 to 539, past
// both edges, yet gives one copy.
TEST_F(ObjectDraw, WrapCopies) {
  struct Case {
    const char* name;
    ObjectCategory category;
    std::int32_t x;
    std::int16_t sprite;
    std::vector<std::pair<std::int32_t, std::int32_t>> expected;  // (x, transparency)
  } cases[] = {
      {"left edge", EC, 70, 0, {{10, 0}, {490, 128}}},
      {"box just inside", EC, 76, 0, {{16, 0}}},
      {"right edge", EC, 530, 0, {{470, 0}, {-10, 128}}},
      {"bounded", EB, 70, 0, {{10, 0}}},
      {"unwrapped", EF, 70, 0, {{10, 0}}},
      {"wider than the field: the left copy only", EC, 300, 1, {{240, 0}, {-240, 128}}},
  };
  // A new world for each case keeps the objects of earlier cases out of the queue.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectWorld world;
    loadSprites(world);
    drawn(world, c.category, c.x, 5000, c.sprite);
    std::vector<std::pair<std::int32_t, std::int32_t>> got;
    for (const DrawRequest& r : requests(world)) got.emplace_back(r.x, r.transparency);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(ObjectDraw, TheCopyUsesTheCounterTheMainPictureKept) {
  CGameObject& o = drawn(w, EC, 70, 5000);
  o.frameCounter = 12;  // past the end: both pictures show frame 0
  const auto& r = requests(w);
  ASSERT_EQ(r.size(), 2u);
  // 128 alone means that frame 1's offset of 100 has no part in it: the main picture put the
  // counter back to 0 first, and the copy reads that value.
  EXPECT_EQ(r[1].transparency, 128);
  EXPECT_EQ(r[0].source, r[1].source);
  EXPECT_EQ(o.frameCounter, 0);
}

}  // namespace
}  // namespace pendulum
