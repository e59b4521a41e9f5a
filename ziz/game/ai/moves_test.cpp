#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/actors.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::sample::CELL;
using testing::sample::INTERIOR;
constexpr FormId PLAYER = 0x14;
constexpr FormId RAIDER = testing::sample::RAIDER_REF;  // placed ACHR of an NPC_ in CELL
constexpr FormId ROCK = testing::sample::ROCK_REF;
constexpr FormId CREATED = 0xFF000010, CREATED_DEAD = 0xFF000011, CREATED_ROCK = 0xFF000012;

testing::RulesGame moves_game() {
  return testing::rules_game({.data = [](snap::GameData& d) {
    d.record_types.insert_or_assign(testing::sample::RAIDER, snap::NPC_SIGNATURE);
  }});
}

TEST(ReferenceMoved, FiledByKindAndRecorded) {
  testing::RulesGame g = moves_game();
  note_reference_moved(*g, PLAYER, CELL, {1, 2, 3});
  EXPECT_TRUE(g->moved.empty());
  EXPECT_TRUE(g->moved_non_actors.empty());
  note_reference_moved(*g, RAIDER, INTERIOR, {4, 5, 6});
  EXPECT_EQ(g->moved, FormSet{RAIDER});
  EXPECT_TRUE(g->moved_non_actors.empty());
  EXPECT_EQ(actor_entry(*g, RAIDER), nullptr);  // no package: its entry stays as it was
  actor_entry_mut(*g, RAIDER).current_package = 0x6000;
  note_reference_moved(*g, RAIDER, INTERIOR, {4, 5, 6});
  EXPECT_TRUE(actor_entry(*g, RAIDER)->package_relocated);
  note_reference_moved(*g, ROCK, std::nullopt, {});
  EXPECT_EQ(g->moved_non_actors, FormSet{ROCK});
  const auto events = g.events_of<event::ReferenceMoved>();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].reference, PLAYER);
  EXPECT_EQ(events[1].cell, INTERIOR);
  EXPECT_EQ(events[1].position, (std::array<float, 3>{4, 5, 6}));
  // A reference of a TempCloneForm of the NPC, or of a clone of that, moves
  // as an actor.
  g->instance_parents.insert_or_assign(0xFF000020, testing::sample::RAIDER);
  g->instance_parents.insert_or_assign(0xFF000021, 0xFF000020);
  for (FormId clone : {FormId{0xFF000020}, FormId{0xFF000021}}) {
    g->sim.live_refs.insert_or_assign(CREATED, sim::RefState{.base = clone});
    note_reference_moved(*g, CREATED, CELL, {});
    EXPECT_EQ(g->moved_non_actors, FormSet{ROCK}) << std::hex << clone;
  }
}

TEST(LoadedActors, WhereTheyStandNowDecides) {
  testing::RulesGame g = moves_game();
  g->loaded_cells = {CELL};
  const auto live = [&](FormId ref, FormId base, std::optional<FormId> cell, bool deleted = false) {
    sim::RefState s;
    s.base = base;
    s.cell = cell;
    s.deleted = deleted;
    g->sim.live_refs.insert_or_assign(ref, s);
  };
  live(CREATED, testing::sample::RAIDER, CELL);
  live(CREATED_DEAD, testing::sample::RAIDER, CELL, true);
  live(CREATED_ROCK, testing::sample::ROCK, CELL);
  const std::set<FormId> first = loaded_actors(*g);
  EXPECT_TRUE(first.contains(RAIDER));
  EXPECT_TRUE(first.contains(CREATED));
  EXPECT_FALSE(first.contains(CREATED_DEAD));
  EXPECT_FALSE(first.contains(CREATED_ROCK));
  EXPECT_FALSE(first.contains(ROCK));
  // Moved out of the loaded cells by a script: gone.
  live(RAIDER, testing::sample::RAIDER, INTERIOR);
  EXPECT_FALSE(loaded_actors(*g).contains(RAIDER));
  g->loaded_cells = {INTERIOR};
  EXPECT_FALSE(loaded_actors(*g).contains(RAIDER));  // not placed there, not a scripted move
  g->scripted_refs.insert(RAIDER);
  EXPECT_TRUE(loaded_actors(*g).contains(RAIDER));
}

// An actor the running game moved into a loaded cell stands there whether or
// not it has a script; one the world has removed stands nowhere, also in the
// cell it was placed in.
TEST(LoadedActors, TheMovedCountAndTheRemovedDoNot) {
  testing::RulesGame g = moves_game();
  const auto live = [&](FormId cell, bool deleted) {
    sim::RefState s;
    s.base = testing::sample::RAIDER;
    s.cell = cell;
    s.deleted = deleted;
    g->sim.live_refs.insert_or_assign(RAIDER, s);
  };
  g->loaded_cells = {INTERIOR};
  live(INTERIOR, false);
  note_reference_moved(*g, RAIDER, INTERIOR, {0, 0, 0});
  ASSERT_FALSE(g->scripted_refs.contains(RAIDER));
  EXPECT_TRUE(loaded_actors(*g).contains(RAIDER));
  g->loaded_cells = {CELL};
  live(CELL, true);
  EXPECT_FALSE(loaded_actors(*g).contains(RAIDER));
}

}  // namespace
}  // namespace ziz::game
