/*
 * Runs the spell functions against a small set of made-up magic items: an ability, a timed spell,
 * a usage-counting item and a hat's enchantment. Most cases are console scripts checked by their
 * result and by a look at the game afterwards. Where a console line cannot express the caller,
 * such as a clone id, an effect's own script or a named script unit, the tests call the handler by
 * opcode. The fixture's parts are only read after construction, and games are built from them
 * fresh.
 */
#include "ziz/game/actors/spell_functions.hpp"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId ABILITY = 0x6800;  // spell type 4, one lasting effect
constexpr FormId SPELL = 0x6801;    // an ordinary spell of 30 seconds
constexpr FormId USAGE = 0x6802;    // magnitude 2 of the usage-counting effect, 10 seconds
constexpr FormId ENCH = 0x6803;     // the hat's apparel enchantment
constexpr FormId EF_ABILITY = 0x6810, EF_SPELL = 0x6811, EF_ENCH = 0x6812;
// Has no name or effect list in the fixture. It becomes a clone only once a test maps it to its
// source in instance_parents.
constexpr FormId CLONED_SPELL = 0xFF000044;

// Opcodes for tests that call a handler directly; they must match the binding table of the
// functions under test.
constexpr std::uint16_t ADD_SPELL = 0x101C, REMOVE_SPELL = 0x101D, DISPEL = 0x1142, ELAPSED = 0x10BA;

class SpellFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  SpellFunctions() {
    parts.add_script_library();
    parts.name_sample_items();
    // No duration is set, which makes this the lasting effect; SPELL below differs by its 30
    // seconds.
    parts.data.effect_lists.insert_or_assign(ABILITY, std::vector{snap::EffectItem{.effect = EF_ABILITY, .magnitude = 1}});
    parts.data.effect_lists.insert_or_assign(
        SPELL, std::vector{snap::EffectItem{.effect = EF_SPELL, .magnitude = 1, .duration = 30}});
    parts.data.effect_lists.insert_or_assign(
        USAGE, std::vector{snap::EffectItem{.effect = USAGE_BASE_EFFECT, .magnitude = 2, .duration = 10}});
    parts.data.effect_lists.insert_or_assign(ENCH, std::vector{snap::EffectItem{.effect = EF_ENCH, .magnitude = 1}});
    // Type 4 is what makes Dispel treat the item as an ability. SPELL gets no equip type, so it
    // stands for everything that is not one.
    parts.data.equip_types.insert_or_assign(ABILITY, 4);
    parts.data.equip_types.insert_or_assign(ENCH, 3);
    // Ties the enchantment to the hat, so that wearing the hat is enough to bring the effect onto
    // the player.
    parts.data.object_effects.insert_or_assign(sample::HAT, ENCH);
    parts.name(ABILITY, "Ability", "SPEL");
    parts.name(SPELL, "Spell", "SPEL");
    parts.name(USAGE, "Usage", "ALCH");
    parts.name(ENCH, "Ench", "ENCH");
    parts.name(EF_ABILITY, "AbilityEffect", "MGEF");
    parts.name(EF_SPELL, "SpellEffect", "MGEF");
    for (const char* f : {"AddSpell", "RemoveSpell", "CastImmediateOnSelf", "Dispel", "IsSpellTarget",
                          "HasMagicEffect", "GetSpellUsageNum"})
      parts.declare(f, {"form"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  // Checks the message, then runs the script again in a game of its own to show that the failed
  // call started no effect.
  void run_error(const char* source, const char* error) const {
    testing::run_console_error(parts, source, error);
    testing::DataGame g(parts);
    (void)testing::run_console(g.game, source);
    EXPECT_TRUE(g.game.effects.empty()) << source;
  }
  // Skips compiling and the console, so a test can choose the owner and unit name of the call as
  // well as its arguments.
  static CallResult call(Game& g, std::uint16_t opcode, ScriptCall c, std::vector<script::CallArg> args) {
    return testing::call_handler(g, opcode, std::move(c), std::move(args));
  }
  // Counts one item's effects on a target, either those the spell list gives (permanent) or those
  // from casts, which IsSpellTarget does not tell apart.
  static std::size_t entries(const Game& g, FormId target, FormId item, bool spell_list) {
    return static_cast<std::size_t>(std::ranges::count_if(g.effects, [&](const ActiveEffect& e) {
      return e.target == target && e.source == item && e.permanent == spell_list;
    }));
  }
  // Puts the hat straight into the equipped list and restores its sorted order. No effect starts
  // here; the enchantment arrives with the refresh that the first spell function makes.
  static void wear_hat(Game& g) {
    sim::RefState* player = sim::ref_inventory(g.sim, PLAYER_REF).value();
    player->inventory->equipped_index.push_back(sample::HAT);
    std::ranges::sort(player->inventory->equipped_index);
  }
};

// The first case packs two answers into one number: 1 for IsSpellTarget plus 10 for HasMagicEffect
// gives 11, so a miss of either shows in the digits. The ability is added twice to show that it is
// listed once and runs once.
TEST_F(SpellFunctions, AbilitiesAndSpellLists) {
  const Case cases[] = {
      {"player.AddSpell Ability\nplayer.AddSpell Ability\nset ActorsResult to player.IsSpellTarget Ability + "
       "10 * player.HasMagicEffect AbilityEffect",
       11, {}, [](Game& g) {
         EXPECT_EQ(actor_entry(g, PLAYER_REF)->spells, (std::vector<FormId>{ABILITY}));
         EXPECT_EQ(entries(g, PLAYER_REF, ABILITY, true), 1u);
       }},
      // A dispelled ability stays off through the refreshes until given again.
      {"player.AddSpell Ability\nplayer.Dispel Ability\nset ActorsResult to player.IsSpellTarget Ability", 0, {},
       [](Game& g) {
         // The ability is in both lists at once: the actor still owns it, and the dispelled entry
         // alone keeps the refresh from starting it again.
         EXPECT_EQ(actor_entry(g, PLAYER_REF)->dispelled, (std::vector<FormId>{ABILITY}));
         EXPECT_EQ(actor_entry(g, PLAYER_REF)->spells, (std::vector<FormId>{ABILITY}));
       }},
      {"player.AddSpell Ability\nplayer.Dispel Ability\nplayer.AddSpell Ability\nset ActorsResult to "
       "player.IsSpellTarget Ability",
       1, {}, [](Game& g) { EXPECT_TRUE(actor_entry(g, PLAYER_REF)->dispelled.empty()); }},
      // Dispel leaves what the spell list gives of an item that is no ability.
      {"player.AddSpell Spell\nplayer.Dispel Spell\nset ActorsResult to player.IsSpellTarget Spell", 1, {},
       [](Game& g) { EXPECT_TRUE(actor_entry(g, PLAYER_REF)->dispelled.empty()); }},
      {"SettlerRef.AddSpell Spell\nSettlerRef.RemoveSpell Spell\nset ActorsResult to SettlerRef.IsSpellTarget Spell",
       0, {}, [](Game& g) { EXPECT_TRUE(actor_entry(g, SETTLER_REF)->spells.empty()); }},
      // Without receiver the player loses the spell.
      {"player.AddSpell Spell\nRemoveSpell Spell\nset ActorsResult to player.IsSpellTarget Spell", 0},
  };
  for (const Case& c : cases) run(c);

  // A clone of a spell is a magic item under its own id.
  testing::DataGame g(parts);
  g.game.instance_parents[CLONED_SPELL] = SPELL;
  ASSERT_TRUE(call(g.game, ADD_SPELL, testing::call_on(PLAYER_REF), {testing::num_arg(CLONED_SPELL)}));
  // The effect is found under the clone's id, not under SPELL, though its effect list came from
  // SPELL.
  EXPECT_EQ(entries(g.game, PLAYER_REF, CLONED_SPELL, true), 1u);

  // A clone of an ability is an ability: Dispel takes it off and keeps it off.
  constexpr FormId CLONED_ABILITY = 0xFF000045;
  g.game.instance_parents[CLONED_ABILITY] = ABILITY;
  ASSERT_TRUE(call(g.game, ADD_SPELL, testing::call_on(PLAYER_REF), {testing::num_arg(CLONED_ABILITY)}));
  EXPECT_EQ(entries(g.game, PLAYER_REF, CLONED_ABILITY, true), 1u);
  // The clone has no equip type of its own, so this works only if the type is read through its
  // source. The id recorded is again the clone's.
  ASSERT_TRUE(call(g.game, DISPEL, testing::call_on(PLAYER_REF), {testing::num_arg(CLONED_ABILITY)}));
  EXPECT_EQ(entries(g.game, PLAYER_REF, CLONED_ABILITY, true), 0u);
  EXPECT_EQ(actor_entry(g.game, PLAYER_REF)->dispelled, (std::vector<FormId>{CLONED_ABILITY}));
}

// DispelAllSpells ends the cast but leaves the spell-list entry, so IsSpellTarget still answers 1.
// Three casts of Usage at magnitude 2 count up to 6 in a single entry. The last case is 1 + 0 + 0:
// Usage was never cast, and the 5 elapsed seconds are not shown to a script that no effect owns.
TEST_F(SpellFunctions, CastsAndDispelAll) {
  const Case cases[] = {
      {"player.AddSpell Spell\nplayer.CastImmediateOnSelf Spell\nplayer.DispelAllSpells\n"
       "set ActorsResult to player.IsSpellTarget Spell",
       1, {}, [](Game& g) {
         EXPECT_EQ(entries(g, PLAYER_REF, SPELL, true), 1u);
         EXPECT_EQ(entries(g, PLAYER_REF, SPELL, false), 0u);
       }},
      // Casts while the first lasts renew its entry, adding their magnitude.
      {"SettlerRef.CastImmediateOnSelf Usage\nSettlerRef.CastImmediateOnSelf Usage\n"
       "SettlerRef.CastImmediateOnSelf Usage\nset ActorsResult to SettlerRef.GetSpellUsageNum Usage",
       6, {}, [](Game& g) { EXPECT_EQ(entries(g, SETTLER_REF, USAGE, false), 1u); }},
      {"set ActorsResult to 1 + SettlerRef.GetSpellUsageNum Usage + ScriptEffectElapsedSeconds", 1,
       [](Game& g) { g.effect_elapsed_seconds = 5; }},
  };
  for (const Case& c : cases) run(c);
}

// The same enchantment survives RemoveSpell but not Dispel. The refresh inside IsSpellTarget would
// bring it back, so the 0 also proves that worn_dispelled is honoured.
TEST_F(SpellFunctions, WornItemsEffects) {
  const Case cases[] = {
      {"set ActorsResult to player.IsSpellTarget Ench", 1, wear_hat},
      // RemoveSpell ends only what the spell list gave.
      {"player.RemoveSpell Ench\nset ActorsResult to player.IsSpellTarget Ench", 1, wear_hat},
      {"player.Dispel Ench\nset ActorsResult to player.IsSpellTarget Ench", 0, wear_hat, [](Game& g) {
         // What is recorded is the hat and not its enchantment, and the list for abilities stays
         // empty.
         EXPECT_EQ(actor_entry(g, PLAYER_REF)->worn_dispelled, (std::vector<FormId>{sample::HAT}));
         EXPECT_TRUE(actor_entry(g, PLAYER_REF)->dispelled.empty());
       }},
  };
  for (const Case& c : cases) run(c);
}

// Rock is a valid form without an effect list, while 0 is no form at all, hence the two messages.
// AddSpell without a receiver fails, unlike RemoveSpell, which falls back to the player.
TEST_F(SpellFunctions, Errors) {
  run_error("player.AddSpell Rock", "Rock is not a spell, enchantment or ingestible");
  run_error("player.CastImmediateOnSelf Rock", "Rock is not a spell, enchantment or ingestible");
  run_error("player.Dispel 0", "parameter 1 is not a form");
  run_error("AddSpell Spell", "no calling reference");
  run_error("DispelAllSpells", "no calling reference");
  run_error("set ActorsResult to GetSpellUsageNum Usage", "no calling reference");
}

TEST_F(SpellFunctions, AnEffectScriptDispellingItsOwnItem) {
  testing::DataGame g(parts);
  ASSERT_TRUE(call(g.game, 0x11D9, testing::call_on(SETTLER_REF), {testing::ref_arg(SPELL)}));
  ASSERT_EQ(g.game.effects.size(), 1u);
  ScriptCall own = testing::call_on(SETTLER_REF);
  // Makes the call look as if it came from the script of the one running effect; this alone
  // separates it from the plain call on the same actor.
  own.var_owner = InstanceOwner::effect(g.game.effects[0].id);
  g.game.effect_elapsed_seconds = 2.5;
  // Both calls see the same 2.5 in the game, but only the one owned by an effect may read it.
  EXPECT_EQ(call(g.game, ELAPSED, own, {}), CallValue::num(2.5));
  EXPECT_EQ(call(g.game, ELAPSED, testing::call_on(SETTLER_REF), {}), CallValue::num(0));
  ASSERT_TRUE(call(g.game, DISPEL, own, {testing::ref_arg(SPELL)}));
  EXPECT_TRUE(g.game.effects.empty());
  // The instance is gone and the flag is raised, which tells the effect runner that the script
  // ended its own effect.
  EXPECT_TRUE(g.game.self_dispelled);
}

// In recorded, 1 marks a spell the story gave and 0 one it took, and opposite changes cancel out.
// Given twice stays at 1, because the second call finds the spell already held and records
// nothing. Taking a spell the player never had leaves no entry.
TEST_F(SpellFunctions, TheCoopStoryRecordsThePlayersSpells) {
  struct Story {
    const char* what;
    std::vector<std::pair<std::uint16_t, FormId>> calls;
    bool held_before;
    std::map<FormId, std::uint8_t> recorded;
  };
  const Story cases[] = {
      {"given then taken", {{ADD_SPELL, SPELL}, {REMOVE_SPELL, SPELL}}, false, {}},
      {"taken from what the player had", {{REMOVE_SPELL, SPELL}}, true, {{SPELL, 0}}},
      {"taken then given back", {{REMOVE_SPELL, SPELL}, {ADD_SPELL, SPELL}}, true, {}},
      {"taken but never had", {{REMOVE_SPELL, SPELL}}, false, {}},
      {"given twice", {{ADD_SPELL, SPELL}, {ADD_SPELL, SPELL}}, false, {{SPELL, 1}}},
  };
  for (const Story& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DataGame g(parts);
    g.game.coop_guest = true;
    // Written straight into the entry and not through AddSpell, so that the spell counts as held
    // from before and is not itself recorded.
    if (c.held_before) actor_entry_mut(g.game, PLAYER_REF).spells.push_back(SPELL);
    ScriptCall from = testing::call_on(PLAYER_REF);
    // The unit name decides whether a change belongs to the story; a script's name does, the
    // console's alone does not, as the end of this test shows.
    from.unit_name = std::make_shared<const std::string>("SCPT 0x00001234");
    for (const auto& [opcode, item] : c.calls) ASSERT_TRUE(call(g.game, opcode, from, {testing::ref_arg(item)}));
    EXPECT_EQ(g.game.coop_story_spells, c.recorded);
  }
  // The console's changes belong to the story only with the story byte set.
  testing::DataGame g(parts);
  g.game.coop_guest = true;
  ScriptCall console = testing::call_on(PLAYER_REF);
  console.unit_name = std::make_shared<const std::string>("console");
  ASSERT_TRUE(call(g.game, ADD_SPELL, console, {testing::ref_arg(SPELL)}));
  EXPECT_TRUE(g.game.coop_story_spells.empty());
}

}  // namespace
}  // namespace ziz::game
