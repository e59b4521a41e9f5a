#include "ziz/game/dialogue/leveled.hpp"

#include <bit>

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/load_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::game_sample::GUARD;
using testing::game_sample::LEVELED_REF;

constexpr FormId LIST = 0x5201, ITEM_A = 0x5301, ITEM_B = 0x5302, ITEM_C = 0x5303, CHANCE_GLOBAL = 0x5401;

struct Leveled : ::testing::Test {
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({}, [](snap::GameData& d) {
    snap::LeveledListData list;
    list.chance_none = 25;
    list.list_flags = 0x3;
    list.entries = {{1, ITEM_A}, {5, ITEM_B}, {9, ITEM_C}};
    list.counts = {4};
    d.leveled_lists[LIST] = list;
  });
  Game g = cooked->new_game();
};

TEST_F(Leveled, TheFirstViewHoldingTheListWins) {
  // The authored list: counts past the count list are 1. Entries the world
  // added belong to the world's own lists, which this one is not.
  g.sim.leveled_added[LIST] = {sim::LeveledEntry{2, ITEM_B, 7, std::nullopt}, sim::LeveledEntry{3, ITEM_C, 1, 0.5f}};
  const LeveledListView authored{{{ITEM_A, 1, 4, 0}, {ITEM_B, 5, 1, 0}, {ITEM_C, 9, 1, 0}}, std::nullopt, 25, 0x3};
  EXPECT_EQ(leveled_list_entries(g, LIST), authored);

  const LeveledListView rewritten{{{ITEM_C, 4, 2, 0}}, CHANCE_GLOBAL, 50, 0x4};
  g.rewritten_leveled_lists[LIST] = rewritten;
  EXPECT_EQ(leveled_list_entries(g, LIST), rewritten);

  // The world's copy comes before both, with fewer entries than the record.
  sim::LeveledList copy;
  copy.entries = {sim::LeveledEntry{1, ITEM_B, 3, 0.25f}};
  copy.chance_none_global = CHANCE_GLOBAL;
  copy.chance_none = 10;
  copy.all_levels = true;
  copy.use_all = true;
  g.sim.leveled_overrides[LIST] = copy;
  const LeveledListView world{{{ITEM_B, 1, 3, std::bit_cast<std::uint32_t>(0.25f)}}, CHANCE_GLOBAL, 10, 0x5};
  EXPECT_EQ(leveled_list_entries(g, LIST), world);
  g.leveled_flag_overrides[LIST] = 0x2;
  EXPECT_EQ(leveled_list_entries(g, LIST)->flags, 0x2);

  EXPECT_EQ(leveled_list_entries(g, 0x5999), std::nullopt);
}

TEST_F(Leveled, ResolvedBasesOfPlacedActors) {
  g.sim.placed_actor_bases[sample::RAIDER_REF] = GUARD;  // not leveled: loses its entry
  g.sim.placed_actor_bases.erase(LEVELED_REF);
  placed_refs_of(g, true);
  EXPECT_EQ(g.sim.placed_actor_bases.at(LEVELED_REF), GUARD);
  EXPECT_FALSE(g.sim.placed_actor_bases.contains(sample::RAIDER_REF));

  // After a list change, an actor with an inventory of its own keeps its pick.
  constexpr FormId EARLIER_PICK = 0x5777;
  auto live = sim::ref_mut(g.sim, LEVELED_REF);
  ASSERT_TRUE(live);
  (*live)->inventory = sim::Inventory{};
  g.sim.placed_actor_bases[LEVELED_REF] = EARLIER_PICK;
  placed_refs_of(g, false);
  EXPECT_EQ(g.sim.placed_actor_bases.at(LEVELED_REF), EARLIER_PICK);
  placed_refs_of(g, true);
  EXPECT_EQ(g.sim.placed_actor_bases.at(LEVELED_REF), GUARD);
}

TEST(LeveledCreated, ACreatedActorsBaseGoesToTheCreatedReferencesMap) {
  constexpr FormId CREATED = 0xFF000010;
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({});
  cooked->world.refs.insert_or_assign(CREATED, cooked->world.refs.at(LEVELED_REF));
  Game g = cooked->new_game();
  g.sim.placed_actor_bases[CREATED] = 0x5777;
  placed_refs_of(g, true);
  EXPECT_FALSE(g.sim.placed_actor_bases.contains(CREATED));
  EXPECT_EQ(g.sim.created_inventory_sources.at(CREATED), GUARD);
  EXPECT_EQ(g.sim.placed_actor_bases.at(LEVELED_REF), GUARD);  // placed ones as before

  // A created actor whose template resolves to its own base has no entry.
  g.sim.created_inventory_sources[CREATED] = 0x5777;
  cooked->world.refs.at(CREATED).base = GUARD;
  placed_refs_of(g, true);
  EXPECT_FALSE(g.sim.created_inventory_sources.contains(CREATED));
}

TEST_F(Leveled, TheLoadedActorsAreOutfittedAgain) {
  const FormId actors[] = {LEVELED_REF, sample::RAIDER_REF};
  repick_loaded_actors(g);  // no cell loaded
  for (FormId a : actors) EXPECT_FALSE(g.sim.is_live(a)) << a;

  g.loaded_cells = {sample::CELL};
  repick_loaded_actors(g);
  for (FormId a : actors) {
    SCOPED_TRACE(a);
    const sim::RefState* live = g.sim.live_ref(a);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->outfitted, live->inventory.has_value());  // dressed from what it carries
  }
  EXPECT_TRUE(g.sim.live_ref(sample::RAIDER_REF)->outfitted);
  EXPECT_FALSE(g.sim.is_live(sample::ROCK_REF));  // not an actor
}

}  // namespace
}  // namespace ziz::game
