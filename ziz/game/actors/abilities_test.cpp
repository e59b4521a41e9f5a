#include "ziz/game/actors/abilities.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/spell_abilities.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;
using testing::sample::CELL;
using testing::sample::INTERIOR;

constexpr FormId NPC = 0xB000, NPC_REF = 0xB010, STAY_REF = 0xB011, AWAY_REF = 0xB012;
constexpr FormId RACE_A = 0xB020, RACE_B = 0xB021;
// Abilities: the base's own, one the base and race A both give, race A's,
// race B's and the head-cripple ability; and a spell that is none.
constexpr FormId BASE_AB = 0xB030, SHARED_AB = 0xB031, RACE_A_AB = 0xB032, RACE_B_AB = 0xB033, HEAD = 0xB034,
                 PLAIN_SPELL = 0xB035, CLONED_AB = 0xFF000B33;
constexpr FormId CLONED_RACE = 0xFF000B21;
constexpr FormId EFFECT = 0xB040;

std::pair<std::string, std::string> splo(FormId spell) {
  return {"SPLO", fmt::format("\"0x{:08X}\"", spell)};
}

DataParts parts() {
  DataParts p;
  snap::ActorBaseData npc;
  npc.signature = snap::NPC_SIGNATURE;
  npc.race = RACE_A;
  npc.actor_effects = {BASE_AB, SHARED_AB, PLAIN_SPELL};
  p.data.actor_bases.emplace(NPC, npc);
  p.add_record(RACE_A, "RACE", {splo(RACE_A_AB), splo(SHARED_AB), splo(PLAIN_SPELL)});
  p.add_record(RACE_B, "RACE", {splo(CLONED_AB)});  // a clone of race B's ability
  for (FormId spell : {BASE_AB, SHARED_AB, RACE_A_AB, RACE_B_AB, HEAD, PLAIN_SPELL}) {
    p.set_type(spell, "SPEL");
    p.data.equip_types.insert_or_assign(spell, spell == PLAIN_SPELL ? 0 : 4);
    p.data.effect_lists.insert_or_assign(spell, std::vector{snap::EffectItem{.effect = EFFECT, .magnitude = 1}});
  }
  p.set_type(EFFECT, "MGEF");
  p.data.forms_by_editor_id.insert_or_assign("headcrippleeffect", HEAD);
  for (FormId ref : {NPC_REF, STAY_REF, AWAY_REF}) p.place(ref, NPC, "ACHR", INTERIOR);
  return p;
}

class Abilities : public ::testing::Test {
 protected:
  DataGame d{parts()};
  Game& g = d.game;

  Abilities() {
    g.instance_parents.insert_or_assign(CLONED_AB, RACE_B_AB);
    g.loaded_cells = {INTERIOR};
  }
  std::vector<FormId> spells(FormId actor) const {
    const ActorEntry* e = actor_entry(g, actor);
    return e != nullptr ? e->spells : std::vector<FormId>{};
  }
  std::vector<FormId> standing(FormId actor) const {
    std::vector<FormId> out;
    for (const ActiveEffect& e : g.effects)
      if (e.target == actor && !e.inactive) out.push_back(e.source);
    return out;
  }
  void stand(FormId actor, FormId source, std::optional<FormId> worn = std::nullopt) {
    ActiveEffect e;
    e.id = g.next_effect++;
    e.target = actor;
    e.source = source;
    e.effect = EFFECT;
    e.permanent = true;
    e.worn = worn;
    g.effects.push_back(e);
  }
};

TEST_F(Abilities, PresenceNeedsAnEnabledActorInALoadedCell) {
  EXPECT_TRUE(present_actor(g, NPC_REF));  // placed in the loaded cell, no live state yet
  sim::ref_mut(g.sim, STAY_REF).value()->enabled = false;
  EXPECT_FALSE(present_actor(g, STAY_REF));
  // The live cell counts, not the placed one.
  sim::ref_mut(g.sim, AWAY_REF).value()->cell = CELL;
  EXPECT_FALSE(present_actor(g, AWAY_REF));
  g.loaded_cells = {CELL};
  EXPECT_TRUE(present_actor(g, AWAY_REF));
  EXPECT_FALSE(present_actor(g, NPC_REF));
  g.loaded_cells.clear();
  EXPECT_TRUE(present_actor(g, PLAYER_REF));
}

TEST_F(Abilities, ARacesAbilitiesAreItsSpellListsAbilitiesAfterTheCloneRule) {
  EXPECT_EQ(race_abilities(g, RACE_A), (std::vector<FormId>{RACE_A_AB, SHARED_AB}));
  EXPECT_EQ(race_abilities(g, RACE_B), (std::vector<FormId>{RACE_B_AB}));
  EXPECT_TRUE(race_abilities(g, std::nullopt).empty());
  // A cloned race gives its source's abilities, and so does an actor that
  // took the clone for its race.
  g.instance_parents.insert_or_assign(CLONED_RACE, RACE_B);
  EXPECT_EQ(race_abilities(g, CLONED_RACE), (std::vector<FormId>{RACE_B_AB}));
  actor_entry_mut(g, NPC_REF).race = CLONED_RACE;
  grant_actor_abilities(g, NPC_REF);
  EXPECT_EQ(spells(NPC_REF), (std::vector<FormId>{BASE_AB, SHARED_AB, RACE_B_AB, HEAD}));
}

TEST_F(Abilities, TheFirstGrantGivesBaseRaceAndHeadCrippleAbilitiesOnce) {
  grant_actor_abilities(g, NPC_REF);
  EXPECT_EQ(spells(NPC_REF), (std::vector<FormId>{BASE_AB, SHARED_AB, RACE_A_AB, HEAD}));
  const ActorEntry& e = *actor_entry(g, NPC_REF);
  EXPECT_TRUE(e.abilities_given);
  EXPECT_EQ(e.ability_race, std::optional<FormId>(RACE_A));
  EXPECT_TRUE(e.abilities_own_race);

  // Granted from its own race: a second grant changes nothing.
  actor_entry_mut(g, NPC_REF).spells = {BASE_AB};
  grant_actor_abilities(g, NPC_REF);
  EXPECT_EQ(spells(NPC_REF), (std::vector<FormId>{BASE_AB}));

  // The player never takes the head-cripple ability.
  grant_actor_abilities(g, PLAYER_REF);
  const std::vector<FormId> players = spells(PLAYER_REF);
  EXPECT_EQ(std::ranges::find(players, HEAD), players.end());
  EXPECT_TRUE(actor_entry(g, PLAYER_REF)->abilities_given);
  EXPECT_FALSE(actor_entry(g, PLAYER_REF)->abilities_own_race);
}

TEST_F(Abilities, ARaceChangeSwapsTheRacesAbilitiesAndEndsTheOldOnesEffects) {
  grant_actor_abilities(g, NPC_REF);
  stand(NPC_REF, RACE_A_AB);
  stand(NPC_REF, SHARED_AB);
  stand(NPC_REF, RACE_A_AB, testing::sample::HAT);
  actor_entry_mut(g, NPC_REF).race = RACE_B;
  grant_actor_abilities(g, NPC_REF);
  // The base gives the shared ability too: it stays, and so does its effect;
  // an effect a worn item carries is the item's.
  EXPECT_EQ(spells(NPC_REF), (std::vector<FormId>{BASE_AB, SHARED_AB, HEAD, RACE_B_AB}));
  EXPECT_EQ(standing(NPC_REF), (std::vector<FormId>{SHARED_AB, RACE_A_AB}));
  const ActorEntry& e = *actor_entry(g, NPC_REF);
  EXPECT_EQ(e.ability_race, std::optional<FormId>(RACE_B));
  EXPECT_FALSE(e.abilities_own_race);

  // The same overridden race again: nothing to do.
  actor_entry_mut(g, NPC_REF).spells = {BASE_AB};
  grant_actor_abilities(g, NPC_REF);
  EXPECT_EQ(spells(NPC_REF), (std::vector<FormId>{BASE_AB}));
}

TEST_F(Abilities, DispelledAbilitiesStayOffUntilTheActorLeaves) {
  grant_actor_abilities(g, NPC_REF);
  actor_entry_mut(g, NPC_REF).dispelled = {RACE_A_AB};
  sync_ability_effects(g, NPC_REF);
  EXPECT_EQ(standing(NPC_REF), (std::vector<FormId>{BASE_AB, SHARED_AB, HEAD}));
  sync_ability_effects(g, NPC_REF);  // standing ones are not applied again
  EXPECT_EQ(standing(NPC_REF).size(), 3u);

  g.touched_actors.emplace();
  g.loaded_cells.clear();
  stand(NPC_REF, BASE_AB, testing::sample::HAT);
  sync_ability_effects(g, NPC_REF);
  EXPECT_EQ(standing(NPC_REF), (std::vector<FormId>{BASE_AB}));  // the worn item's
  EXPECT_TRUE(actor_entry(g, NPC_REF)->dispelled.empty());
  EXPECT_TRUE(g.touched_actors->contains(NPC_REF));

  g.loaded_cells = {INTERIOR};
  sync_ability_effects(g, NPC_REF);
  const std::vector<FormId> after = standing(NPC_REF);
  EXPECT_NE(std::ranges::find(after, RACE_A_AB), after.end());
}

TEST_F(Abilities, TheWorldPassReachesMovedPackagedAndEffectCarryingActors) {
  actor_entry_mut(g, NPC_REF).current_package = 0xB050;
  sim::ref_mut(g.sim, AWAY_REF).value()->cell = CELL;
  g.loaded_cells = {INTERIOR, CELL};

  g.actor_refresh_running = true;  // inside a pass: nothing
  update_world_actors(g);
  EXPECT_EQ(actor_entry(g, PLAYER_REF), nullptr);

  g.actor_refresh_running = false;
  update_world_actors(g);
  EXPECT_FALSE(g.actor_refresh_running);
  for (FormId actor : {PLAYER_REF, NPC_REF, AWAY_REF}) {
    SCOPED_TRACE(actor);
    ASSERT_NE(actor_entry(g, actor), nullptr);
    EXPECT_TRUE(actor_entry(g, actor)->abilities_given);
  }
  // A placed actor that stayed where it was placed, with no package and no
  // effects, is not looked at; nor is its ability applied.
  EXPECT_EQ(actor_entry(g, STAY_REF), nullptr);
  EXPECT_EQ(standing(NPC_REF), (std::vector<FormId>{BASE_AB, SHARED_AB, RACE_A_AB, HEAD}));

  // An actor that left the loaded cells with abilities standing has them
  // ended by the next pass.
  g.loaded_cells = {INTERIOR};
  update_world_actors(g);
  EXPECT_TRUE(standing(AWAY_REF).empty());
  EXPECT_EQ(standing(NPC_REF).size(), 4u);
}

}  // namespace
}  // namespace ziz::game
