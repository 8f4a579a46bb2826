/*
 * Checks that a game context gives empty input until its input is started, and that a world built
 * on it shares the context itself and links its object managers back to the world.
 */
#include "scene/game_context.h"

#include <gtest/gtest.h>

#include "input/fake_devices.h"
#include "input/input_startup.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

TEST(GameContext, InputStepIsEmptyUntilTheInputStartsThenReadsTheDevices) {
  testing::TempGameFolder folder;  // no user key file: the default keys
  testing::FakeDevices devices(0);
  GameContext game;
  // The key goes down before the input starts, so the first read is empty for want of a start, not
  // of a key.
  devices.key(44, true);  // Z, function 1
  EXPECT_EQ(game.readInput().held, 0);

  ASSERT_EQ(input::startInput(game.input, game.keyConfig, &devices, game.inputMapper), 0);
  const InputWord word = game.readInput();
  EXPECT_EQ(word.held, 1 << 4);
  EXPECT_EQ(word.pressed, 1 << 4);
}

TEST(GameContext, ObjectsOfAScenesWorldReachTheContextTables) {
  GameContext game;
  World world(game);
  // Compares addresses, so a copied context would fail.
  EXPECT_EQ(&world.context, static_cast<WorldContext*>(&game));
  for (const CObjectManager& m : world.objectManagers) {
    EXPECT_EQ(m.owner, &world);
    EXPECT_EQ(m.drawQueue, &world.drawQueue);
  }
}

}  // namespace
}  // namespace pendulum
