/*
 * Builds a small sample game for each test, writes a dead or unconscious state into an actor's
 * entry, runs `resurrect_actor` and compares the entry, inventory, records and log with what is
 * expected. The fixture edits `parts` first and each test then makes its `DataGame` from them, so
 * changes to base data have to come before that point. The item text is checked by itself at the
 * end, without the fixture.
 */
#include "ziz/game/extender/resurrection.hpp"

#include <gtest/gtest.h>

#include <set>
#include <variant>

#include "testing/actors_fixture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;
namespace game_sample = testing::game_sample;

class Resurrection : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  Resurrection() {
    parts.name_sample_items();
    // The settler's base carries three stimpaks and ten hats of its own.
    auto& items = std::get<snap::BaseActor>(parts.sim.bases.at(SETTLER).data).inventory;
    items.push_back(snap::InventoryEntry{sample::STIMPAK, 3});
    items.push_back(snap::InventoryEntry{sample::HAT, 10});
    // The leveled list picks a guard or a raider, both NPC records.
    parts.data.leveled_lists.at(game_sample::LEVELED_ACTOR).entries.push_back(snap::LeveledEntry{1, sample::RAIDER});
    for (FormId npc : {game_sample::GUARD, sample::RAIDER})
      parts.data.actor_bases.at(npc).signature = snap::NPC_SIGNATURE;
  }

  static const std::vector<ResurrectionRecord>& records(Game& g) {
    return module_state(g).iteration.resurrection_records;
  }
  // Counts the live inventory only. A reference that is not live or has no inventory gives 0, so a
  // 0 does not tell an empty inventory from a missing one.
  static std::int32_t units(Game& g, FormId ref, FormId item) {
    const sim::RefState* s = g.sim.live_ref(ref);
    if (s == nullptr || !s->inventory) return 0;
    return sim::item_units(*s->inventory, item);
  }
};

TEST_F(Resurrection, ADeadFixedActorGetsItsOwnItemsAndLosesItsAshPile) {
  testing::DataGame g(parts);
  sim::RefState& settler = **sim::ref_mut(g.game.sim, SETTLER_REF);
  ASSERT_TRUE(settler.inventory);
  // Items and equipped index are both emptied, so the 3 stimpaks and 10 hats expected later cannot
  // be left over from the starting inventory.
  settler.inventory->items.clear();
  settler.inventory->equipped_index.clear();
  ActorEntry& e = actor_entry_mut(g.game, SETTLER_REF);
  e.dead = true;
  e.killer = PLAYER_REF;
  e.critical_stage = 4;
  e.limbs_gone[2] = true;
  e.ash_pile = sample::ROCK_REF;
  // Indexing makes an awareness entry, without which the `contains` check below would pass for an
  // actor that never had one.
  g.game.awareness[SETTLER_REF];

  log::CapturingSink sink;
  resurrect_actor(g.game, SETTLER_REF, false);

  const ActorEntry& after = *actor_entry(g.game, SETTLER_REF);
  EXPECT_FALSE(after.dead);
  EXPECT_EQ(after.killer, std::nullopt);
  EXPECT_EQ(after.critical_stage, 0);
  EXPECT_TRUE(after.limbs_gone.empty());
  EXPECT_EQ(after.ash_pile, std::nullopt);
  EXPECT_EQ(after.rolls, 1u);
  EXPECT_TRUE((*sim::ref_mut(g.game.sim, sample::ROCK_REF))->deleted);
  EXPECT_EQ(units(g.game, SETTLER_REF, sample::STIMPAK), 3);
  EXPECT_EQ(units(g.game, SETTLER_REF, sample::HAT), 10);
  EXPECT_FALSE(g.game.awareness.contains(SETTLER_REF));  // out of combat
  EXPECT_EQ(module_state(g.game).iteration.revived_actors, std::vector<FormId>{SETTLER_REF});
  ASSERT_EQ(records(g.game).size(), 1u);
  EXPECT_EQ(records(g.game).back(), (ResurrectionRecord{SETTLER_REF, 1, 13, 0, 1}));

  const auto piles = sink.events("ziz_game::ash_piles", log::Level::info);
  ASSERT_EQ(piles.size(), 1u);
  const std::string label = form_label(g.game.data, SETTLER_REF);
  EXPECT_EQ(piles[0].message, "ash pile: RockRef removed, " + label + " is alive again");
  const auto items = sink.events("ziz_game::resurrect", log::Level::info);
  ASSERT_EQ(items.size(), 1u);
  // `rfind` with position 0 tests for a prefix, so the text after "it carries " is free to vary.
  // Hats are expected before stimpaks although the base lists the stimpaks first.
  EXPECT_EQ(items[0].message.rfind("resurrect: " + label + " has its own items made up again: 10 Hat, 3 Stimpak; it carries ", 0),
            0u)
      << items[0].message;
}

// `dead` stays unset here, so the awareness entry is expected to survive and no revived actor to
// be noted, while a record is still written.
TEST_F(Resurrection, ALivingActorIsOnlyResetAndRecorded) {
  testing::DataGame g(parts);
  ActorEntry& e = actor_entry_mut(g.game, SETTLER_REF);
  e.unconscious = true;
  e.limbs_gone[1] = true;
  g.game.awareness[SETTLER_REF];
  resurrect_actor(g.game, SETTLER_REF, true);
  EXPECT_FALSE(actor_entry(g.game, SETTLER_REF)->unconscious);
  EXPECT_FALSE(actor_entry(g.game, SETTLER_REF)->limbs_gone.empty());  // kept
  EXPECT_TRUE(g.game.awareness.contains(SETTLER_REF));                 // combat untouched
  EXPECT_EQ(records(g.game).back(), (ResurrectionRecord{SETTLER_REF, 0, 0, 1, 0}));
  EXPECT_TRUE(module_state(g.game).iteration.revived_actors.empty());
}

TEST_F(Resurrection, EachResurrectionOfALeveledActorPicksItsBaseAnew) {
  // The list may also give the dog: a creature is no replacement.
  parts.data.leveled_lists.at(game_sample::LEVELED_ACTOR).entries.push_back(snap::LeveledEntry{1, DOG});
  // Built only now because the game takes its data from `parts`, which had to receive the dog
  // first.
  testing::DataGame g(parts);
  const FormId ref = game_sample::LEVELED_REF;
  ASSERT_EQ(g.game.sim.sim->bases.count(game_sample::GUARD), 0u);  // the guard lists no items
  std::set<FormId> picks;
  for (std::uint32_t i = 1; i <= 40; ++i) {
    ActorEntry& e = actor_entry_mut(g.game, ref);
    // Death has to be set anew each round, since the resurrection before cleared it. The recorded
    // roll count is then expected to equal the round, 1 to 40.
    e.dead = true;
    // Raised before each call so that the check below can tell whether the call lowered it, which
    // is expected for the raider alone.
    e.npc_weapon_mods_rolled = true;
    resurrect_actor(g.game, ref, false);
    EXPECT_EQ(records(g.game).back().rolls, i);
    auto it = g.game.sim.placed_actor_bases.find(ref);
    // 0 stands for an actor without a replacement, which then has to show its own leveled base.
    const FormId shown = it == g.game.sim.placed_actor_bases.end() ? 0 : it->second;
    picks.insert(shown);
    // The actor shows and carries the base it was given, or its own.
    EXPECT_EQ((*sim::ref_mut(g.game.sim, ref))->base, shown == 0 ? game_sample::LEVELED_ACTOR : shown);
    // A base without items leaves the old roll standing; one with items
    // clears it for a new roll.
    EXPECT_EQ(actor_entry(g.game, ref)->npc_weapon_mods_rolled, shown != sample::RAIDER) << shown;
    if (shown == sample::RAIDER) { EXPECT_EQ(units(g.game, ref, sample::PISTOL), 1); }
  }
  // The forty rounds together have to produce all three outcomes: no replacement, the guard and
  // the raider. The dog must not be among them.
  EXPECT_EQ(picks, (std::set<FormId>{0, game_sample::GUARD, sample::RAIDER}));
}

TEST(ItemCountsText, CountsAndLabelsJoinedByCommas) {
  testing::ActorParts parts;
  parts.name_sample_items();
  testing::DataGame g(parts);
  // The order follows the vector, and a form without a name is shown by its id in eight hex
  // digits.
  EXPECT_EQ(item_counts_text(g.game.data, {{sample::STIMPAK, 2}, {0x00ABCDEF, 1}}), "2 Stimpak, 1 0x00ABCDEF");
  EXPECT_EQ(item_counts_text(g.game.data, {}), "");
}

}  // namespace
}  // namespace ziz::game
