/*
 * Checks two things against converted sample data: how changes of actor values are applied, and
 * what presenting a placed reference leaves in the world's maps. The first fixture uses the sample
 * game as it is. The second adds two placed actors with created ids, rebuilds the game from that
 * world and clears levels and sources, because a level left over would end the presenting at once.
 * The tests of that fixture then present references and read the maps back.
 */
#include "ziz/game/rules/actor_ops.hpp"
#include "ziz/game/rules/effect_apply.hpp"

#include <cmath>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/base_health.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;

class ActorOps : public ::testing::Test {
 protected:
  // The order of these two matters: members are initialized as declared, and the game is made from
  // the cooked data.
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  Game game = cooked->new_game();
};

TEST_F(ActorOps, DecreasesOfSpecialValuesAndSkillsStopAtZero) {
  // The player's S.P.E.C.I.A.L. values are 5.
  struct Case {
    FormId actor;
    std::uint16_t code;
    double amount;
    double applied;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0x14, 5, -30, -5},     // Strength floors at its current value
      {0x14, 5, 2, 2},        // an increase is applied whole
      {0x14, 16, -30, -30},   // Health has no floor
      {ROCK_REF, 32, -30, -0.0},  // nothing to take from a value of 0: the floor is -0
  };
  for (const Case& k : cases) {
    EffectChange change;
    change.amount = k.amount;
    change.code = k.code;
    ref_effect_apply(game, k.actor, change);
    EXPECT_EQ(change.applied, k.applied) << k.actor << " " << k.code << " " << k.amount;
    // Negative zero compares equal to zero, so only the sign bit tells the expected -0 from a
    // plain 0.
    EXPECT_EQ(std::signbit(change.applied), std::signbit(k.applied));
  }
  EffectChange odd;
  odd.amount = nan;
  odd.code = 5;
  ref_effect_apply(game, 0x14, odd);
  EXPECT_TRUE(std::isnan(odd.applied));  // a NaN amount is no decrease
}

TEST_F(ActorOps, PermanentChangesGoToThePermanentModifier) {
  EffectChange change;
  change.amount = -2;
  change.code = 7;
  change.permanent_pool = true;
  ref_effect_apply(game, 0x14, change);
  EXPECT_EQ(change.applied, -2);
  EXPECT_EQ(actor_entry(game, 0x14)->av_permanent.at(7), -2);
}

TEST_F(ActorOps, ThePlayersBaseHealthFollowsEnduranceAndLevel) {
  const double at_5 = npc_base_health(game, 0x14);
  ASSERT_TRUE(force_actor_value(game, 0x14, 7, 1));
  // Endurance going from 5 to 6 is worth 20. The modifier stays in place, so the next difference
  // of 30 is those 20 plus 10 from the level.
  EXPECT_DOUBLE_EQ(npc_base_health(game, 0x14) - at_5, 20.0);
  game.player.level = 3;
  EXPECT_DOUBLE_EQ(npc_base_health(game, 0x14) - at_5, 30.0);
}

// Presenting placed references: the leveled actor's list gives GUARD, the
// guard is its own base. A placed reference of a created id stands in for an
// actor the game created.
class Present : public ::testing::Test {
 protected:
  // Ids from 0xFF000000 up are the ones whose sources go to the created map.
  static constexpr FormId CREATED_GUARD = 0xFF000010, CREATED_LEVELED = 0xFF000011, OTHER_BASE = 0x9999;

  Present() {
    snap::WorldData world = testing::convert_world_data();
    const auto place = [&](FormId id, FormId base) {
      snap::PlacedRef p;
      p.signature = {'A', 'C', 'H', 'R'};
      p.base = base;
      p.set_cell(CELL);
      world.refs[id] = p;
      world.cell_refs.append(CELL, id);
    };
    place(CREATED_GUARD, GUARD);
    place(CREATED_LEVELED, LEVELED_ACTOR);
    cooked = testing::written_cooked_game(testing::convert_sim_data(), world, testing::convert_game_data(),
                                          testing::sample_records(1));
    game = std::make_unique<Game>(cooked->new_game());
    for (FormId id : {LEVELED_REF, GUARD_REF, CREATED_GUARD, CREATED_LEVELED, CHEST_REF, ROCK_REF}) {
      world_of().ref_levels.erase(id);
      world_of().inventory_sources.erase(id);
      world_of().created_inventory_sources.erase(id);
    }
  }
  sim::World& world_of() { return game->sim; }
  std::optional<FormId> source(FormId ref) {
    auto it = world_of().inventory_sources.find(ref);
    return it == world_of().inventory_sources.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<FormId> created_source(FormId ref) {
    auto it = world_of().created_inventory_sources.find(ref);
    return it == world_of().created_inventory_sources.end() ? std::nullopt : std::optional(it->second);
  }
  // A reference that is already live keeps its state; a new one gets a default state, with no base
  // set here.
  void make_live(FormId ref, bool live) {
    if (!live) world_of().live_refs.erase(ref);
    else if (!world_of().is_live(ref)) world_of().live_refs[ref] = sim::RefState{};
  }

  // Members are destroyed in reverse order, so the game goes before the cooked data it was made
  // from.
  std::unique_ptr<testing::CookedGame> cooked;
  std::unique_ptr<Game> game;
};

TEST_F(Present, ALeveledActorGetsItsLevelAndTheBaseOfItsInventory) {
  struct Case {
    const char* what;
    bool live;
    std::uint8_t respawn;
    std::optional<FormId> source;  // afterwards; OTHER_BASE is the one held before
  };
  const Case cases[] = {
      {"brought in, no live state", false, 0, GUARD},
      {"brought in, live: the source stays", true, 0, OTHER_BASE},
      {"respawned, live: the source is chosen again", true, 1, GUARD},
  };
  for (const Case& k : cases) {
    // The level of the round before has to go, or presenting would return before it looks at the
    // source.
    world_of().ref_levels.erase(LEVELED_REF);
    world_of().inventory_sources[LEVELED_REF] = OTHER_BASE;
    make_live(LEVELED_REF, k.live);
    present_placed_ref(*game, LEVELED_REF, 12, k.respawn);
    EXPECT_TRUE(world_of().ref_levels.contains(LEVELED_REF)) << k.what;
    EXPECT_EQ(source(LEVELED_REF), k.source) << k.what;
  }
  // A recorded level leaves the actor as it is, also on respawn.
  const sim::RefLevel recorded{7, true};
  world_of().ref_levels[LEVELED_REF] = recorded;
  world_of().inventory_sources.erase(LEVELED_REF);
  // The source was erased above, so one chosen again by mistake would show up.
  for (std::uint8_t respawn : {0, 1}) {
    present_placed_ref(*game, LEVELED_REF, 30, respawn);
    EXPECT_EQ(world_of().ref_levels.at(LEVELED_REF), recorded);
    EXPECT_FALSE(source(LEVELED_REF));
  }
}

TEST_F(Present, AnActorThatIsItsOwnInventoryBaseHasNoSource) {
  world_of().inventory_sources[GUARD_REF] = OTHER_BASE;
  // The guard is its own base, so the choice removes the old entry instead of replacing it.
  present_placed_ref(*game, GUARD_REF, 5, 1);
  EXPECT_FALSE(source(GUARD_REF));

  // Created ids keep their source in the created map only.
  world_of().inventory_sources[CREATED_GUARD] = OTHER_BASE;
  // Both maps are seeded to show that each loses its entry: the placed map because the id is a
  // created one, the created map because the source is the guard's own base.
  world_of().created_inventory_sources[CREATED_GUARD] = OTHER_BASE;
  present_placed_ref(*game, CREATED_GUARD, 5, 1);
  EXPECT_FALSE(source(CREATED_GUARD));
  EXPECT_FALSE(created_source(CREATED_GUARD));

  world_of().inventory_sources[CREATED_LEVELED] = OTHER_BASE;
  present_placed_ref(*game, CREATED_LEVELED, 5, 1);
  EXPECT_FALSE(source(CREATED_LEVELED));
  // GUARD differs from the reference's own base LEVELED_ACTOR, so the source is worth keeping.
  EXPECT_EQ(created_source(CREATED_LEVELED), std::optional<FormId>(GUARD));
}

TEST_F(Present, ContainersGetALevelAndOtherReferencesNothing) {
  present_placed_ref(*game, CHEST_REF, 9, 0);
  present_placed_ref(*game, ROCK_REF, 9, 0);
  EXPECT_TRUE(world_of().ref_levels.contains(CHEST_REF));
  EXPECT_FALSE(world_of().ref_levels.contains(ROCK_REF));
  EXPECT_FALSE(source(CHEST_REF));
  // Not a placed reference at all: the world is not touched.
  const auto levels = world_of().ref_levels;
  // Nothing is placed under this id, so the call returns before a level is recorded, and the copy
  // taken above still matches.
  present_placed_ref(*game, 0x00777777, 9, 1);
  EXPECT_EQ(world_of().ref_levels, levels);
}

}  // namespace
}  // namespace ziz::game
