/*
 * Checks the order of the persistence sources and the filter on created actors, against a small
 * game with one flagged placed reference. The fixture places that reference first and builds the
 * game from the parts afterwards; each test then creates its own references through create().
 */
#include "ziz/game/ai/persistence.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/placing.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId KEEPER_REF = 0x6A80;  // a placed reference flagged persistent (0x400)

struct PersistenceTest : ::testing::Test {
  testing::ActorParts parts;
  std::optional<testing::DataGame> g;
  PersistenceTest() {
    parts.place(KEEPER_REF, sample::ROCK, "REFR", sample::CELL).flags = 0x400;
    g.emplace(parts);
  }
  Game& game() { return g->game; }
  FormId create(FormId base) {
    auto id = sim::place_at(game().sim, base, sample::CELL, {}, {}, 1);
    // EXPECT does not end the test, so a failed placing goes on with id 0 instead of reading an
    // empty result.
    EXPECT_TRUE(id);
    return id.value_or(0);
  }
};

TEST_F(PersistenceTest, OverridesComeFirst) {
  const FormId created = create(sample::ROCK);
  EXPECT_TRUE(is_persistent_ref(game(), PLAYER_REF));
  EXPECT_TRUE(is_persistent_ref(game(), KEEPER_REF));
  EXPECT_FALSE(is_persistent_ref(game(), SETTLER_REF));
  EXPECT_FALSE(is_persistent_ref(game(), created));
  // One override turns a true answer false and the other a false answer true, which shows that it
  // beats the placed flag in both directions.
  game().persistence_overrides[KEEPER_REF] = false;
  game().persistence_overrides[created] = true;
  EXPECT_FALSE(is_persistent_ref(game(), KEEPER_REF));
  EXPECT_TRUE(is_persistent_ref(game(), created));
}

TEST_F(PersistenceTest, CreatedActorsOnly) {
  EXPECT_TRUE(created_actor_refs(game()).empty());
  const FormId dog = create(DOG);
  create(sample::CHEST);  // a container
  const FormId settler = create(SETTLER);
  const FormId gone = create(DOG);
  // The entry stays in live_refs with its flag set, so leaving it out is the work of the deleted
  // check.
  game().sim.live_refs.at(gone).deleted = true;
  EXPECT_EQ(created_actor_refs(game()), (std::vector{dog, settler}));
  // One made from a TempCloneForm of an actor base is an actor too.
  constexpr FormId CLONE = 0xFF0000E0, CLONE_REF = 0xFF0000F0;
  game().instance_parents.insert_or_assign(CLONE, SETTLER);
  game().sim.live_refs.insert_or_assign(CLONE_REF, sim::RefState{.base = CLONE});
  // CLONE_REF comes last because the result is ascending, not because it was added last.
  EXPECT_EQ(created_actor_refs(game()), (std::vector{dog, settler, CLONE_REF}));
}

}  // namespace
}  // namespace ziz::game
