#include "ziz/game/data/form_resolver.hpp"

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(FormResolver, EachSourceInItsTurn) {
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  EXPECT_EQ(resolve_form_id(g, PLAYER_REF), PLAYER_BASE);
  // A live state of the player answers before the fixed base.
  sim::RefState player;
  player.base = 0x99;
  g.sim.live_refs.insert_or_assign(PLAYER_REF, player);
  EXPECT_EQ(resolve_form_id(g, PLAYER_REF), 0x99u);

  // A temporary id past the list goes on to the later sources; one within
  // it gives the item whatever its container.
  EXPECT_EQ(resolve_form_id(g, TEMP_INVENTORY_REF_FIRST + 1), std::nullopt);
  g.temp_inventory_refs = {{0x1234, testing::sample::HAT}, {0x5678, testing::sample::PISTOL}};
  EXPECT_EQ(resolve_form_id(g, TEMP_INVENTORY_REF_FIRST + 1), testing::sample::PISTOL);
  EXPECT_EQ(resolve_form_id(g, TEMP_INVENTORY_REF_FIRST + TEMP_INVENTORY_REF_SLOTS), std::nullopt);

  g.sim.deleted_created.insert_or_assign(0xFF000020, testing::sample::HAT);
  EXPECT_EQ(resolve_form_id(g, 0xFF000020), testing::sample::HAT);
  EXPECT_EQ(resolve_form_id(g, testing::sample::PISTOL), testing::sample::PISTOL);  // a weapon is its own base
  EXPECT_EQ(resolve_form_id(g, testing::sample::ROCK), std::nullopt);               // any other base is none
  EXPECT_EQ(resolve_form_id(g, testing::sample::ROCK_REF), testing::sample::ROCK);
}

}  // namespace
}  // namespace ziz::game
