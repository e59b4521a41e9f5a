#include "ziz/game/actors/resurrection.hpp"

#include <gtest/gtest.h>

#include <set>
#include <variant>

#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/actors.hpp"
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

  Resurrection() { stock(parts); }

  static void stock(testing::ActorParts& p) {
    p.name_sample_items();
    // The settler's base carries three stimpaks and ten hats of its own.
    auto& items = std::get<snap::BaseActor>(p.sim.bases.at(SETTLER).data).inventory;
    items.push_back(snap::InventoryEntry{sample::STIMPAK, 3});
    items.push_back(snap::InventoryEntry{sample::HAT, 10});
    // The leveled list picks a guard or a raider, both NPC records.
    p.data.leveled_lists.at(game_sample::LEVELED_ACTOR).entries.push_back(snap::LeveledEntry{1, sample::RAIDER});
    for (FormId npc : {game_sample::GUARD, sample::RAIDER})
      p.data.actor_bases.at(npc).signature = snap::NPC_SIGNATURE;
  }

  static const std::vector<ResurrectionRecord>& records(Game& g) {
    return resurrection_log(g).resurrection_records;
  }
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
  settler.inventory->items.clear();
  settler.inventory->equipped_index.clear();
  ActorEntry& e = actor_entry_mut(g.game, SETTLER_REF);
  e.dead = true;
  e.killer = PLAYER_REF;
  e.critical_stage = 4;
  e.limbs_gone[2] = true;
  e.ash_pile = sample::ROCK_REF;
  g.game.awareness[SETTLER_REF];

  ziz::testing::CapturingSink sink;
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
  EXPECT_EQ(resurrection_log(g.game).revived_actors, std::vector<FormId>{SETTLER_REF});
  ASSERT_EQ(records(g.game).size(), 1u);
  EXPECT_EQ(records(g.game).back(), (ResurrectionRecord{SETTLER_REF, 1, 13, 0, 1}));

  const auto piles = sink.events("ziz_game::ash_piles", log::Level::info);
  ASSERT_EQ(piles.size(), 1u);
  const std::string label = form_label(g.game.data, SETTLER_REF);
  EXPECT_EQ(piles[0].message, "ash pile: RockRef removed, " + label + " is alive again");
  const auto items = sink.events("ziz_game::resurrect", log::Level::info);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].message.rfind("resurrect: " + label + " has its own items made up again: 10 Hat, 3 Stimpak; it carries ", 0),
            0u)
      << items[0].message;
}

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
  EXPECT_TRUE(resurrection_log(g.game).revived_actors.empty());
}

TEST_F(Resurrection, EachResurrectionOfALeveledActorPicksItsBaseAnew) {
  // The list may also give the dog: a creature is no replacement.
  parts.data.leveled_lists.at(game_sample::LEVELED_ACTOR).entries.push_back(snap::LeveledEntry{1, DOG});
  testing::DataGame g(parts);
  const FormId ref = game_sample::LEVELED_REF;
  ASSERT_EQ(g.game.sim.sim->bases.count(game_sample::GUARD), 0u);  // the guard lists no items
  std::set<FormId> picks;
  for (std::uint32_t i = 1; i <= 40; ++i) {
    ActorEntry& e = actor_entry_mut(g.game, ref);
    e.dead = true;
    e.npc_weapon_mods_rolled = true;
    resurrect_actor(g.game, ref, false);
    EXPECT_EQ(records(g.game).back().rolls, i);
    auto it = g.game.sim.placed_actor_bases.find(ref);
    const FormId shown = it == g.game.sim.placed_actor_bases.end() ? 0 : it->second;
    picks.insert(shown);
    // The actor shows and carries the base it was given, or its own.
    EXPECT_EQ((*sim::ref_mut(g.game.sim, ref))->base, shown == 0 ? game_sample::LEVELED_ACTOR : shown);
    // A base without items leaves the old roll standing; one with items
    // clears it for a new roll.
    EXPECT_EQ(actor_entry(g.game, ref)->npc_weapon_mods_rolled, shown != sample::RAIDER) << shown;
    if (shown == sample::RAIDER) { EXPECT_EQ(units(g.game, ref, sample::PISTOL), 1); }
  }
  EXPECT_EQ(picks, (std::set<FormId>{0, game_sample::GUARD, sample::RAIDER}));
}

// Whether a dead actor is leveled, and which items it comes back with, go
// by its inventory template: the settler takes a template from the leveled
// list, for its items or for its traits, and is killed and resurrected
// through KillActor and ResurrectActor again and again.
TEST_F(Resurrection, LeveledOrFixedByTheInventoryTemplate) {
  // The data's list gives the guard alone, and the running game adds the
  // raider as its commands store the edit: AddNPCToLeveledList among the
  // additions the save carries, LeveledListAddForm in a copy of the list.
  enum class Edit { None, Added, Rewritten };
  struct Case {
    const char* what;
    bool inventory_template;
    bool traits_template;
    Edit edit;
    bool leveled;
  };
  const Case cases[] = {
      {"items from the template", true, false, Edit::None, true},
      {"traits from the template, its own items", false, true, Edit::None, false},
      {"items from a list the game added to", true, false, Edit::Added, true},
      {"items from a list the game rewrote", true, false, Edit::Rewritten, true},
      {"traits from a list the game added to", false, true, Edit::Added, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ActorParts p;
    stock(p);
    p.add_script_library();
    snap::ActorBaseData& settler = p.data.actor_bases.at(SETTLER);
    settler.template_id = game_sample::LEVELED_ACTOR;
    settler.template_inventory = c.inventory_template;
    settler.template_traits = c.traits_template;
    if (c.edit != Edit::None)
      p.data.leveled_lists.at(game_sample::LEVELED_ACTOR).entries = {snap::LeveledEntry{1, game_sample::GUARD}};
    testing::DataGame g(p);
    if (c.edit == Edit::Added) g.game.forms.actor_list_additions[game_sample::LEVELED_ACTOR].emplace_back(1, sample::RAIDER);
    if (c.edit == Edit::Rewritten)
      g.game.rewritten_leveled_lists[game_sample::LEVELED_ACTOR].entries = {{game_sample::GUARD, 1, 1, 0},
                                                                            {sample::RAIDER, 1, 1, 0}};
    const auto shown = [&] {
      auto it = g.game.sim.placed_actor_bases.find(SETTLER_REF);
      return it == g.game.sim.placed_actor_bases.end() ? SETTLER : it->second;
    };
    const FormId first = shown();
    std::set<FormId> bases, carried;
    for (std::uint32_t i = 1; i <= 24; ++i) {
      sim::RefState& live = **sim::ref_mut(g.game.sim, SETTLER_REF);
      if (live.inventory) {
        live.inventory->items.clear();
        live.inventory->equipped_index.clear();
      }
      ASSERT_EQ(testing::call_function(g.game, "KillActor", {}, SETTLER_REF).error, std::nullopt);
      ASSERT_TRUE(actor_entry(g.game, SETTLER_REF)->dead);
      const testing::CallOutcome out = testing::call_function(g.game, "ResurrectActor", {}, SETTLER_REF);
      ASSERT_EQ(out.error, std::nullopt);
      const ResurrectionRecord& r = records(g.game).back();
      EXPECT_EQ(r.rolls, i);
      bases.insert(shown());
      if (c.leveled) {
        // Re-rolled: its items are the picked base's (the raider's pistol;
        // the guard lists none), none of its own.
        EXPECT_EQ(r.item_total, 0);
        EXPECT_EQ(units(g.game, SETTLER_REF, sample::STIMPAK), 0);
        EXPECT_EQ(units(g.game, SETTLER_REF, sample::HAT), 0);
        carried.insert(units(g.game, SETTLER_REF, sample::PISTOL) == 1 ? sample::RAIDER : game_sample::GUARD);
      } else {
        // Fixed: whatever base its traits picked, its own items come back.
        EXPECT_EQ(r.item_total, 13);
        EXPECT_EQ(units(g.game, SETTLER_REF, sample::STIMPAK), 3);
        EXPECT_EQ(units(g.game, SETTLER_REF, sample::HAT), 10);
        EXPECT_EQ(units(g.game, SETTLER_REF, sample::PISTOL), 0);
      }
    }
    // Its traits stay where its template flags put them.
    EXPECT_EQ(bases, std::set<FormId>{first});
    // The list as the game holds it gives either base over 24 picks.
    if (c.leveled) { EXPECT_EQ(carried, (std::set<FormId>{game_sample::GUARD, sample::RAIDER})); }
  }
}

TEST(ItemCountsText, CountsAndLabelsJoinedByCommas) {
  testing::ActorParts parts;
  parts.name_sample_items();
  testing::DataGame g(parts);
  EXPECT_EQ(item_counts_text(g.game.data, {{sample::STIMPAK, 2}, {0x00ABCDEF, 1}}), "2 Stimpak, 1 0x00ABCDEF");
  EXPECT_EQ(item_counts_text(g.game.data, {}), "");
}

}  // namespace
}  // namespace ziz::game
