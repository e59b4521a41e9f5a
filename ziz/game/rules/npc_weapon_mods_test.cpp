/*
 * Tests the one-time weapon mod roll on actors placed in a small sample game. The fixture arms a
 * settler and a dog with the same pistol, so a difference in outcome comes from the actor and not
 * the weapon. Expected bits come from calling weapon_mod_roll directly with the same seed, actor,
 * rolls and level, then comparing them with what actor_leveled_pick returns and what the equipped
 * stack holds.
 */
#include "ziz/game/rules/npc_weapon_mods.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "testing/weapon_mods_fixture.hpp"
#include "ziz/game/actors/reference_creation.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/weapon_mods.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

class NpcWeaponMods : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  // The parts are changed before a test builds its DataGame from them, so actors placed later find
  // the pistol in their base's inventory.
  NpcWeaponMods() {
    parts.name_sample_items();
    testing::arm_settler_with_moddable_pistol(parts);
    // The dog carries the same pistol.
    snap::InventoryEntry pistol;
    pistol.item = sample::PISTOL;
    pistol.count = 1;
    std::get<snap::BaseActor>(parts.sim.bases.at(DOG).data).inventory.push_back(pistol);
  }

  // A new actor of the base, outfitted as a placed one is: its pistol in hand.
  static FormId make(Game& g, FormId base, std::int32_t level) {
    const Result<FormId> made = place_at_me(g, base, sample::CELL, {}, {}, 1);
    EXPECT_TRUE(made) << made.error().message;
    EXPECT_TRUE(sim::is_equipped(*inventory(g, *made), sample::PISTOL));
    // Fixes the level in the actor's entry, so a test can pass the same number to weapon_mod_roll
    // when it works out the expected bits.
    actor_entry_mut(g, *made).level = level;
    return *made;
  }
  // Points into the live actor's state, so changes made through it reach the game; null when the
  // actor has no inventory.
  static sim::Inventory* inventory(Game& g, FormId actor) {
    sim::RefState* s = *sim::ref_mut(g.sim, actor);
    return s->inventory ? &*s->inventory : nullptr;
  }
  static std::uint8_t mods(Game& g, FormId actor) { return sim::equipped_mods(*inventory(g, actor), sample::PISTOL); }
  // An actor without an entry counts as not rolled, as in the code under test.
  static bool rolled(const Game& g, FormId actor) {
    const ActorEntry* e = actor_entry(g, actor);
    return e != nullptr && e->npc_weapon_mods_rolled;
  }
};

TEST_F(NpcWeaponMods, AnNpcRollsOnceAndTheSameAgainAfterTheBlockIsCleared) {
  testing::DataGame g(parts);
  g.game.npc_weapon_mods_switch = true;
  const FormId npc = make(g.game, SETTLER, 20);
  // The seed can only be chosen after the actor is made, because the roll depends on the actor's
  // id. It is one that gives mods, so the checks below don't compare 0 with 0.
  g.game.sim.config.seed = testing::seed_giving_mods(npc, 0, 20);
  const std::uint8_t bits = weapon_mod_roll(g.game.sim.config.seed, npc, sample::PISTOL, 0, 20, testing::PISTOL_MOD_SLOTS);

  EXPECT_EQ(actor_leveled_pick(g.game, npc), bits);
  EXPECT_EQ(mods(g.game, npc), bits);
  EXPECT_TRUE(sim::is_equipped(*inventory(g.game, npc), sample::PISTOL));
  EXPECT_TRUE(rolled(g.game, npc));
  EXPECT_EQ(actor_leveled_pick(g.game, npc), 0);  // rolled once
  EXPECT_EQ(mods(g.game, npc), bits);

  // With the mods taken off and the block cleared, the same bits come back.
  sim::ItemExtra modded;
  // Describes the stack as it now stands, equipped and carrying the rolled bits, so that
  // set_unit_mods can find it and put its mods back to 0. Without this the second roll would stop
  // at the stack's existing mods.
  modded.equipped = true;
  modded.mods = bits;
  ASSERT_TRUE(sim::set_unit_mods(*inventory(g.game, npc), sample::PISTOL, modded, 0));
  // Gives the optional set a value, so the actor touched by clear_mod_roll_block can be looked up
  // in it.
  g.game.touched_actors.emplace();
  clear_mod_roll_block(g.game, npc);
  EXPECT_FALSE(rolled(g.game, npc));
  EXPECT_TRUE(g.game.touched_actors->contains(npc));
  EXPECT_EQ(actor_leveled_pick(g.game, npc), bits);
  EXPECT_EQ(mods(g.game, npc), bits);
}

TEST_F(NpcWeaponMods, TheRollTakesTheLeveledSeedAndTheLevel) {
  struct Case {
    std::uint32_t rolls;
    std::int32_t level;
    std::uint32_t other_rolls;  // what a wrong reading would take
    std::int32_t other_level;
  };
  // Each case differs from its wrong reading in one input: the first in rolls (7 against 0 at
  // level 20), the second in level (30 against 1 with rolls 0). The loop below looks for a seed
  // where the two give different bits, so ignoring that input would fail the test.
  for (const Case& c : {Case{7, 20, 0, 20}, Case{0, 30, 0, 1}}) {
    SCOPED_TRACE(c.rolls);
    testing::DataGame g(parts);
    g.game.npc_weapon_mods_switch = true;
    const FormId npc = make(g.game, SETTLER, c.level);
    actor_entry_mut(g.game, npc).rolls = c.rolls;
    const auto roll = [&](std::uint64_t seed, std::uint32_t rolls, std::int32_t level) {
      return weapon_mod_roll(seed, npc, sample::PISTOL, rolls, level, testing::PISTOL_MOD_SLOTS);
    };
    // A seed where the two readings part.
    std::uint64_t seed = 0;
    while (roll(seed, c.rolls, c.level) == roll(seed, c.other_rolls, c.other_level)) ++seed;
    g.game.sim.config.seed = seed;
    EXPECT_EQ(actor_leveled_pick(g.game, npc), roll(seed, c.rolls, c.level));
  }
}

// Each case returns 0 and leaves the weapon's mods alone, but they differ in whether the attempt
// is used up. The first four stop before the flag is set; the last three get past it and fail on
// the weapon.
TEST_F(NpcWeaponMods, WhoDoesNotRoll) {
  struct Case {
    const char* what;
    std::function<FormId(Game&)> actor;
    bool attempted;  // the actor counts as rolled afterwards
  };
  const auto npc = [](Game& g) { return make(g, SETTLER, 30); };
  const Case cases[] = {
      {"the player", [](Game&) { return PLAYER_REF; }, false},
      {"a creature", [](Game& g) { return make(g, DOG, 30); }, false},
      {"the switch off", [&](Game& g) {
         // Runs after the loop below has turned the switch on, so this is the value the roll sees.
         g.npc_weapon_mods_switch = false;
         return npc(g);
       }, false},
      {"not outfitted", [&](Game& g) {
         const FormId a = npc(g);
         (*sim::ref_mut(g.sim, a))->outfitted = false;
         return a;
       }, false},
      {"no weapon in hand", [&](Game& g) {
         const FormId a = npc(g);
         sim::unequip_all_units(*inventory(g, a), sample::PISTOL);
         return a;
       }, true},
      {"a weapon with mods", [&](Game& g) {
         const FormId a = npc(g);
         sim::ItemExtra in_hand;
         in_hand.equipped = true;
         // One bit already set is enough to stop the roll, and the check against before shows that
         // 0x2 is still there afterwards.
         EXPECT_TRUE(sim::set_unit_mods(*inventory(g, a), sample::PISTOL, in_hand, 0x2));
         return a;
       }, true},
      {"a weapon without mod slots", [&](Game& g) {
         for (const char* key : {"WMI1/", "WMI3/"})
           g.field_edits.values.insert_or_assign(FieldKey{sample::PISTOL, key}, script::ScriptValue::ref(0));
         return npc(g);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DataGame g(parts);
    g.game.npc_weapon_mods_switch = true;
    // Without such a seed, a 0 could just be an unlucky roll and hide a missing check.
    g.game.sim.config.seed = testing::seed_giving_mods(0xFF000000, 0, 30);  // the first made actor would roll
    const FormId actor = c.actor(g.game);
    // The player is left out because the mods helper dereferences an inventory that these cases
    // don't set up for it.
    const std::uint8_t before = actor == PLAYER_REF ? 0 : mods(g.game, actor);
    EXPECT_EQ(actor_leveled_pick(g.game, actor), 0);
    EXPECT_EQ(rolled(g.game, actor), c.attempted);
    if (actor != PLAYER_REF) { EXPECT_EQ(mods(g.game, actor), before); }
  }
}

}  // namespace
}  // namespace ziz::game
