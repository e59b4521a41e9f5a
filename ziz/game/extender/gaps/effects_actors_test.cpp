// The gap filler's commands on effect lists, object effects, perk handlers,
// weapon damage, actors and the interface, called through the dispatcher
// over a written game.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/gaps/gaps_commands.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using testing::DataGame;
using testing::DataParts;

// num and ref build whole command answers to compare with, while r, n and s build the script
// values passed as arguments.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string text) { return ScriptValue::str(std::move(text)); }

// Adds calls by command name to the data game, so that a test exercises the name lookup and
// argument passing along with the command itself.
struct Run : DataGame {
  using DataGame::DataGame;
  // The receiver is the one context field a test can fill. The rest stay empty, so a command that
  // falls back to the script's own reference finds none.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{on, {}, {}}, name, false, 0, args);
  }
  // The ids of an array answer, in key order; none for a number answer.
  std::optional<std::vector<FormId>> ids(const CommandResult& result) {
    // std::get throws if the answer holds something other than a script value, which fails the
    // test at that point.
    const auto* array = std::get<ScriptValue>(result.v).as_array();
    if (array == nullptr) return std::nullopt;
    std::vector<FormId> out;
    // Each entry has to be a reference, since as_ref is dereferenced without a check.
    for (const script::ArrayElement& e : script::array_get(game.arrays, array->id)->entries)
      out.push_back(e.second.as_ref()->id);
    return out;
  }
};

constexpr FormId CELL = 0x8000;

// ---- effect lists, base effects, object effects and perk handlers ----------

namespace effects {

constexpr FormId HEAL = 0x8100, BURN = 0x8101, SWAP = 0x8102, FRONT = 0x8103, SPELL = 0x8104, ROCK = 0x8105;
constexpr FormId GUN = 0x8110, COAT = 0x8111, TOY = 0x8112, BLAST = 0x8113;
constexpr FormId SHARP = 0x8120, WARM = 0x8121, WARMER = 0x8122, COAT_CLONE = 0x8123;
constexpr FormId WEARER = 0x8130, NPC = 0x8131, HANDLER = 0x8140, PERK = 0x8141;

// Builds a spell with two authored effects, one form of each kind the object effect command tells
// apart, and a placed actor to wear the coat.
DataParts parts() {
  DataParts p;
  for (FormId e : {HEAL, BURN, SWAP, FRONT}) p.add_record(e, "MGEF", {});
  p.add_record(SPELL, "SPEL", {});
  p.add_record(ROCK, "STAT", {});
  snap::ItemData heal;
  // HEAL gets both a kind and an actor value, BURN a kind of 0 and no actor value. The base effect
  // queries below have to tell these two apart.
  heal.kind = 3;
  heal.short_a = 16;  // Health
  p.data.item_records.insert_or_assign(HEAL, heal);
  snap::ItemData burn;
  burn.kind = 0;
  p.data.item_records.insert_or_assign(BURN, burn);
  snap::EffectItem a, b;
  a.effect = HEAL;
  b.effect = BURN;
  // The order in this vector fixes the authored indexes: HEAL is 0 and BURN is 1.
  p.data.effect_lists.insert_or_assign(SPELL, std::vector<snap::EffectItem>{a, b});

  p.add_record(GUN, "WEAP", {});
  p.add_record(COAT, "ARMO", {});
  p.add_record(TOY, "MISC", {});
  p.add_record(BLAST, "EXPL", {});
  p.add_record(SHARP, "ENCH", {});
  p.add_record(WARM, "ENCH", {});
  p.add_record(WARMER, "ENCH", {});
  p.data.equip_types.insert_or_assign(SHARP, 2);   // a weapon enchantment
  p.data.equip_types.insert_or_assign(WARM, 3);    // apparel
  p.data.equip_types.insert_or_assign(WARMER, 3);
  p.data.object_effects.insert_or_assign(COAT, WARM);  // the coat's authored object effect
  p.add_record(NPC, "NPC_", {});
  // The wearer needs a placed reference besides its base, as dispelled marks are kept for each
  // reference.
  p.place(WEARER, NPC, "ACHR", CELL);
  return p;
}

struct Effects : Run {
  Effects() : Run(parts()) {}
};

// Positions run through the added front entries before the authored ones, so with one entry in
// front position 1 is authored index 0. Fractions are cut, 2.9 to 2, and NaN counts as 0.
TEST(GapsEffectCommands, NthEffectBasesOfAuthoredAndAddedEntries) {
  Effects g;
  snap::EffectItem front;
  front.effect = FRONT;
  g.game.added_effects[SPELL].front = {front};
  // The added entry comes first, then the two authored ones.
  struct Case {
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  const Case reads[] = {
      {{r(SPELL), n(0)}, ref(FRONT)}, {{r(SPELL), n(1)}, ref(HEAL)}, {{r(SPELL), n(2.9)}, ref(BURN)},
      {{r(SPELL), n(3)}, ref(0)},     {{r(SPELL), n(-1)}, ref(0)},  {{r(SPELL), n(NAN)}, ref(FRONT)},
      {{r(SPELL)}, ref(0)},           {{r(SPELL), s("1")}, ref(0)}, {{n(0), n(1)}, ref(0)},
  };
  // The refused reads answer the reference 0 and not the number 0, and the comparison tells these
  // apart.
  for (const Case& c : reads) EXPECT_EQ(g.run("getntheffectbase", c.args), c.answer);

  // A replacement goes beside the authored entry; the added entry itself changes.
  EXPECT_EQ(g.run("setntheffectbase", {r(SPELL), n(2), r(SWAP)}), ref(0));
  EXPECT_EQ(g.run("getntheffectbase", {r(SPELL), n(2)}), ref(SWAP));
  // Position 2 less the one added entry is authored index 1. The record there still holds BURN,
  // because the replacement is kept apart from the authored data.
  EXPECT_EQ(g.game.data.effect_lists.at(SPELL)[1].effect, BURN);
  EXPECT_EQ(g.run("setntheffectbase", {r(SPELL), n(0), r(SWAP)}), ref(0));
  // The added list belongs to the game state, so here the entry is overwritten in place.
  EXPECT_EQ(g.game.added_effects.at(SPELL).front[0].effect, SWAP);

  // Refused: no base effect given, one that is no magic effect, a bad index.
  EXPECT_EQ(g.run("setntheffectbase", {r(SPELL), n(1)}), num(0));
  // A missing base effect answers the number 0, while a wrong form or a bad index answers the
  // reference 0.
  EXPECT_EQ(g.run("setntheffectbase", {r(SPELL), n(1), r(ROCK)}), ref(0));
  EXPECT_EQ(g.run("setntheffectbase", {r(SPELL), n(-1), r(SWAP)}), ref(0));
  // None of the three refused calls touched position 1.
  EXPECT_EQ(g.run("getntheffectbase", {r(SPELL), n(1)}), ref(HEAL));

  const std::pair<std::string_view, std::vector<ScriptValue>> values[] = {
      {"getbaseeffectav", {r(HEAL)}}, {"getbaseeffectav", {r(BURN)}}, {"getbaseeffectav", {r(ROCK)}},
      {"getbaseeffectarchetype", {r(HEAL)}}, {"getbaseeffectarchetype", {r(BURN)}},
      {"getbaseeffectarchetype", {}},
  };
  // Answers pair with the calls above by index, so a new call needs an answer at the same place.
  // The archetype of BURN is a genuine 0, and -1 is what marks a missing value or a form that is
  // no base effect.
  const double answers[] = {16, -1, -1, 3, 0, -1};
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(g.run(values[i].first, values[i].second), num(answers[i])) << values[i].first << " " << i;
}

// An authored effect that a script removed no longer counts, so the count
// and the positions of the list agree.
TEST(GapsEffectCommands, CountAndPositionsLeaveOutRemovedEffects) {
  // The list starts as FRONT, HEAL, BURN.
  Effects g;
  snap::EffectItem front;
  front.effect = FRONT;
  g.game.added_effects[SPELL].front = {front};
  EXPECT_EQ(g.run("getnumeffects", {r(SPELL)}), num(3));
  // The answer is the number of effects left. Position 1 is HEAL, at authored index 0 behind the
  // one added entry.
  EXPECT_EQ(g.run("removentheffect", {r(SPELL), n(1)}), num(2));  // HEAL
  EXPECT_EQ(g.run("getnumeffects", {r(SPELL)}), num(2));
  // BURN moves up from position 2 to 1, which leaves nothing at position 2.
  EXPECT_EQ(g.run("getntheffectbase", {r(SPELL), n(1)}), ref(BURN));
  EXPECT_EQ(g.run("getntheffectbase", {r(SPELL), n(2)}), ref(0));
  // A replacement on the remaining authored entry lands on BURN's index.
  EXPECT_EQ(g.run("setntheffectbase", {r(SPELL), n(1), r(SWAP)}), ref(0));
  // Had the position been turned into an index without skipping the removed HEAL, the replacement
  // would have landed on HEAL and BURN would still be read here.
  EXPECT_EQ(g.run("getntheffectbase", {r(SPELL), n(1)}), ref(SWAP));
}

TEST(GapsEffectCommands, ObjectEffectsByRecordAndEnchantmentKind) {
  Effects g;
  // Reads the stored edit straight from the game. No value means that nothing was ever written,
  // which differs from a stored reference 0.
  const auto edit = [&](FormId form) -> std::optional<ScriptValue> {
    const ScriptValue* v = g.game.field_edits.find(form, "EITM/");
    return v != nullptr ? std::optional(*v) : std::nullopt;
  };
  struct Case {
    std::vector<ScriptValue> args;
    FormId form;
    std::optional<ScriptValue> stored;
  };
  // The rows run in order on one game: the second and third expect SHARP because the first stored
  // it. A number can name a form, and leaving out the enchantment stores the reference 0.
  const Case cases[] = {
      {{r(GUN), r(SHARP)}, GUN, r(SHARP)},
      {{r(GUN), r(WARM)}, GUN, r(SHARP)},  // apparel enchantment on a weapon: no change
      {{r(GUN), s("x")}, GUN, r(SHARP)},   // neither a form nor 0: no change
      {{r(GUN), n(0)}, GUN, r(0)},
      {{r(BLAST), n(SHARP)}, BLAST, r(SHARP)},
      {{r(BLAST)}, BLAST, r(0)},
      {{r(TOY), r(SHARP)}, TOY, std::nullopt},  // no object effect on a misc item
  };
  for (const Case& c : cases) {
    // Accepted and refused calls both answer 0, so the stored edit is what shows whether anything
    // changed.
    EXPECT_EQ(g.run("setobjecteffect", c.args), num(0));
    EXPECT_EQ(edit(c.form), c.stored) << c.form;
  }
}

TEST(GapsEffectCommands, ANewApparelEnchantmentReachesWearersWhoDispelledIt) {
  Effects g;
  // The clone has the coat as its parent and no object effect of its own yet, so a change to the
  // coat reaches it too.
  g.game.instance_parents.insert_or_assign(COAT_CLONE, COAT);
  // ROCK has nothing to do with the coat and serves to show that only matching marks are taken
  // away.
  g.game.extra[WEARER].worn_dispelled = {ROCK, COAT, COAT_CLONE};
  // The enchantment it already has refreshes nobody.
  EXPECT_EQ(g.run("setobjecteffect", {r(COAT), r(WARM)}), num(0));
  // WARM is already the coat's authored effect, so all three marks stand.
  EXPECT_EQ(g.game.extra.at(WEARER).worn_dispelled, (std::vector<FormId>{ROCK, COAT, COAT_CLONE}));
  // While changed actors are tracked, the wearer whose mark goes is one of
  // them, and an actor whose marks stand is not.
  constexpr FormId BYSTANDER = 0x8132;
  g.game.extra[BYSTANDER].worn_dispelled = {ROCK};
  // Tracking is on while this optional holds a set. It is filled after the first call so that the
  // set reflects just the next one.
  g.game.touched_actors.emplace();
  EXPECT_EQ(g.run("setobjecteffect", {r(COAT), r(WARMER)}), num(0));
  // Both the coat and its clone lose their marks, since the new effect applies to each of them.
  EXPECT_EQ(g.game.extra.at(WEARER).worn_dispelled, (std::vector<FormId>{ROCK}));
  ASSERT_TRUE(g.game.touched_actors.has_value());
  EXPECT_TRUE(g.game.touched_actors->contains(WEARER));
  EXPECT_FALSE(g.game.touched_actors->contains(BYSTANDER));

  // A clone with an object effect of its own keeps its dispelled mark.
  g.game.extra[WEARER].worn_dispelled = {COAT_CLONE};
  (void)set_form_field(g.game.field_edits, COAT_CLONE, "EITM/", r(WARM));
  // This call clears the coat's enchantment. The clone now has its own stored effect and no longer
  // follows the coat, so its mark has to stay.
  EXPECT_EQ(g.run("setobjecteffect", {r(COAT)}), num(0));
  EXPECT_EQ(g.game.extra.at(WEARER).worn_dispelled, (std::vector<FormId>{COAT_CLONE}));
}

TEST(GapsPerkHandlerCommands, RegistrationsByKindHandlerAndFilter) {
  Effects g;
  // Sums up each registration as its kind, 1 for adding a perk and 0 for removing one, and its
  // number of filters.
  const auto kinds = [&] {
    std::vector<std::pair<std::uint8_t, std::size_t>> out;
    for (const JgHandler& h : g.game.jg_perk_handlers) out.emplace_back(h.kind, h.filters.size());
    return out;
  };
  EXPECT_EQ(g.run("setjohnnyonaddperkeventhandler", {n(1)}), num(0));  // no handler
  EXPECT_TRUE(g.game.jg_perk_handlers.empty());
  EXPECT_EQ(g.run("setjohnnyonaddperkeventhandler", {n(1), r(HANDLER)}), num(0));
  // Registering the same handler with the same filters again must not make a second entry, or the
  // handler would be called twice for one event.
  EXPECT_EQ(g.run("setjohnnyonaddperkeventhandler", {n(1), r(HANDLER)}), num(0));
  EXPECT_EQ(kinds(), (std::vector<std::pair<std::uint8_t, std::size_t>>{{1, 0}}));
  // The filter 0x3B stands for none; another filter makes a second registration.
  EXPECT_EQ(g.run("setjohnnyonaddperkeventhandler", {n(1), r(HANDLER), n(0), r(0x3B)}), num(0));
  EXPECT_EQ(g.run("setjohnnyonaddperkeventhandler", {n(1), r(HANDLER), n(0), r(PERK)}), num(0));
  EXPECT_EQ(g.run("setjohnnyonremoveperkeventhandler", {n(1), r(HANDLER)}), num(0));
  // Five accepted calls leave three entries: the repeat and the call with 0x3B both match the
  // first one.
  EXPECT_EQ(kinds(), (std::vector<std::pair<std::uint8_t, std::size_t>>{{1, 0}, {1, 1}, {0, 0}}));
  EXPECT_EQ(g.game.jg_perk_handlers[1].filters[0], r(PERK));

  // A flag of 0 removes the matching registration and adds none.
  EXPECT_EQ(g.run("setjohnnyonaddperkeventhandler", {n(0), r(HANDLER)}), num(0));
  // The handler argument here is text and matches no registration, so the list stays as the call
  // before left it.
  EXPECT_EQ(g.run("setjohnnyonaddperkeventhandler", {n(0), s("other")}), num(0));
  EXPECT_EQ(kinds(), (std::vector<std::pair<std::uint8_t, std::size_t>>{{1, 1}, {0, 0}}));
  // The stored removal entry has no filter. A request with the filter PERK therefore does not
  // match it, and the entry stays.
  EXPECT_EQ(g.run("setjohnnyonremoveperkeventhandler", {n(0), r(HANDLER), n(0), r(PERK)}), num(0));
  EXPECT_EQ(kinds(), (std::vector<std::pair<std::uint8_t, std::size_t>>{{1, 1}, {0, 0}}));
}

}  // namespace effects

// ---- weapon damage and damage per second ------------------------------------

namespace weapons {

constexpr FormId GUN = 0x8200, KNIFE = 0x8201, FIST = 0x8202, GUN_REF = 0x8210, NPC = 0x8220, NPC_REF = 0x8221;
// These are actor value codes; each weapon is tied to one of them below.
constexpr std::uint16_t GUNS = 41, MELEE = 38, UNARMED = 45;

// Sets up three weapons that differ in skill, plus round damage settings so the expected values
// can be worked out by hand. On the gun, the first mod adds 5 to the base damage of 20, and the
// second adds half to the rate of fire.
DataParts parts() {
  DataParts p;
  p.add_record(GUN, "WEAP",
               {{"DATA", R"({"base_damage":20})"},
                {"DNAM", R"({"flags1":2,"fire_rate":10,"attack_shots_per_sec":2,
                             "value_a_mod1":5,"effect_mod1":"Increase Weapon Damage",
                             "value_a_mod2":0.5,"effect_mod2":"Increase Rate of Fire",
                             "value_a_mod3":0,"effect_mod3":12})"},
                {"CRDT", R"({"crit_percent_mult":3,"critical_damage":10})"}});
  p.add_record(KNIFE, "WEAP", {{"DATA", R"({"base_damage":10})"}, {"DNAM", R"({"attack_shots_per_sec":2})"}});
  p.add_record(FIST, "WEAP", {{"DATA", R"({"base_damage":10})"}});
  // The simulation keeps its own bases and form types beside the authored records, so each weapon
  // is entered in both.
  for (FormId w : {GUN, KNIFE, FIST}) {
    snap::BaseRecord base;
    base.form_id = w;
    base.signature = testing::sig("WEAP");
    base.data = snap::BaseItem{};
    p.sim.bases.insert_or_assign(w, base);
    p.sim.form_types.insert_or_assign(w, testing::sig("WEAP"));
  }
  p.data.weapon_skills.insert_or_assign(GUN, GUNS);
  p.data.weapon_skills.insert_or_assign(KNIFE, MELEE);
  p.data.weapon_skills.insert_or_assign(FIST, UNARMED);
  // The placed gun has health 0, the worst condition, which makes it differ from the plain weapon
  // form in the damage cases.
  p.place(GUN_REF, GUN, "REFR", CELL).extras.edit().health = 0.0f;
  p.add_record(NPC, "NPC_", {});
  snap::BaseRecord npc;
  npc.form_id = NPC;
  npc.signature = testing::sig("NPC_");
  npc.data = snap::BaseActor{};
  p.sim.bases.insert_or_assign(NPC, npc);
  p.sim.form_types.insert_or_assign(NPC, testing::sig("NPC_"));
  p.place(NPC_REF, NPC, "ACHR", CELL);
  p.sim.settings["fdamageweaponmult"] = 1.0f;
  // The skill factor is 0.5 + 0.5 * skill / 100: 0.8 at a skill of 60 and 1.0 at 100.
  p.sim.settings["fdamageskillbase"] = 0.5f;
  p.sim.settings["fdamageskillmult"] = 0.5f;
  p.sim.settings["fcriticaldamagemult"] = 2.0f;
  return p;
}

struct Weapons : Run {
  Weapons() : Run(parts()) {
    // The three skills come first. The 4 and the 3 return below as the damage added to melee and
    // unarmed hits, and the 10 as the critical chance.
    for (const auto& [code, value] : {std::pair<std::uint16_t, double>{GUNS, 60}, {MELEE, 100}, {UNARMED, 0},
                                      {17, 4}, {56, 3}, {14, 10}})
      EXPECT_TRUE(set_actor_value_base(game, PLAYER_REF, code, value));
  }
};

TEST(GapsWeaponCommands, DamageBySkillModsAndCondition) {
  Weapons g;
  ASSERT_EQ(*actor_value(g.game, PLAYER_REF, GUNS), 60);
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, GUN, 1, sim::AddCondition::full()));
  // The held stack is changed through a reference into the inventory, and the same reference is
  // used again further down to set another condition.
  sim::ItemExtra& held = (*sim::inventory_mut(g.game.sim, PLAYER_REF))->items.at(GUN).front().extra;
  held.condition = 0.0f;
  // 7 has the lowest three bits set, one for each weapon mod.
  held.mods = 7;
  // The temporary reference stands for this carried stack, so the command can see its mods and
  // condition. The bare form GUN has neither.
  const Result<FormId> temp = temp_inventory_ref(g.game, PLAYER_REF, GUN);
  ASSERT_TRUE(temp);
  // At condition 0 this comes to 1 - 0.75 * 0.67, about 0.4975. The setting is widened from float
  // because 0.67 written as a double differs by more than EXPECT_DOUBLE_EQ allows.
  const double worn = 1 - 0.75 * static_cast<double>(0.67f);  // condition 0 with the default penalty
  // With a skill of 60 this is 0.8, so a base damage of 20 becomes 16.
  const double skill = 0.5 + 0.5 * 0.6;
  struct Case {
    const char* what;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    double per_shot;
  };
  // For the carried gun the factors are 1.3 * 0.8 * 25 * 0.4975, about 12.935. The knife's skill
  // of 100 leaves its 10 unscaled before the 4 is added, and the fist keeps 10 although its skill
  // is 0.
  const Case cases[] = {
      {"the weapon form, no condition", {r(GUN)}, {}, skill * 20},
      {"a whole number names the form", {n(GUN)}, {}, skill * 20},
      {"the carried weapon: three mods, condition 0", {r(*temp)}, {}, 1.3 * skill * 25 * worn},
      {"the placed weapon as receiver", {}, GUN_REF, skill * 20 * worn},
      {"2.5 is no weapon; the receiver holds none", {n(2.5)}, NPC_REF, 0},
      {"melee adds the melee damage after scaling", {r(KNIFE)}, {}, 10 + 4},
      {"unarmed ignores the skill", {r(FIST)}, {}, 10 + 3},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(std::get<ScriptValue>(g.run("getcalculatedweapondamage", c.args, c.on).v).as_num()->value,
                     c.per_shot)
        << c.what;

  // An actor as receiver: the weapon it has equipped, with that stack's
  // condition, in its own hands.
  ASSERT_TRUE(set_actor_value_base(g.game, NPC_REF, GUNS, 100));
  ASSERT_TRUE(sim::add_item(g.game.sim, NPC_REF, GUN, 2, sim::AddCondition::full()));
  ASSERT_TRUE(sim::equip_item(g.game.sim, NPC_REF, GUN, {}, false));
  // Of the two guns the equipped one alone gets condition 0, so reading the wrong stack would give
  // 20 and not 9.95.
  for (sim::ItemStack& stack : (*sim::inventory_mut(g.game.sim, NPC_REF))->items.at(GUN))
    stack.extra.condition = stack.extra.equipped ? 0.0f : 1.0f;
  EXPECT_DOUBLE_EQ(std::get<ScriptValue>(g.run("getcalculatedweapondamage", {}, NPC_REF).v).as_num()->value,
                   1.0 * 20 * worn);

  // With this tweak the receiver's condition no longer counts, and the result goes back to 0.8 *
  // 20 = 16.
  g.game.tweaks.bNoWeaponConditionDamagePenalty = true;
  EXPECT_EQ(g.run("getcalculatedweapondamage", {}, GUN_REF), num(skill * 20));
  g.game.tweaks.bNoWeaponConditionDamagePenalty = false;
  g.game.tweaks.bRemoveWeaponDamageBuffer = true;
  // Without the buffer, wear counts from the first loss of condition: 0.8 gives 1 - 0.2 * 0.67,
  // about 0.866. The other tweak was switched off first, as it would hide this.
  held.condition = 0.8f;
  EXPECT_DOUBLE_EQ(std::get<ScriptValue>(g.run("getcalculatedweapondamage", {r(*temp)}).v).as_num()->value,
                   1.3 * skill * 25 * (1 - (1 - static_cast<double>(0.8f)) * static_cast<double>(0.67f)));
}

TEST(GapsWeaponCommands, DamagePerSecondWithCriticals) {
  Weapons g;
  // The expected values below have a critical chance of 10 written into them, so a wrong setup
  // should stop the test here.
  ASSERT_EQ(*actor_value(g.game, PLAYER_REF, 14), 10);
  // This is 0.8 * 20 = 16, the damage of one shot before criticals.
  const double scaled = (0.5 + 0.5 * 0.6) * 20;
  const auto dps = [&](std::vector<ScriptValue> args) {
    return std::get<ScriptValue>(g.run("getcalculatedweapondps", std::move(args)).v).as_num()->value;
  };
  // Automatic at fire rate 10: the critical multiplier 3 is spread over the shots.
  EXPECT_DOUBLE_EQ(dps({r(GUN)}), 10 * (0.1 * 10 * (3.0 / 10) * 2 + scaled));
  // The multiplier is no longer divided by the fire rate. The critical part of a shot grows from
  // 0.6 to 6, and the total from 10 * 16.6 = 166 to 10 * 22 = 220.
  g.game.tweaks.bCritChanceIgnoresFireRate = true;
  EXPECT_DOUBLE_EQ(dps({r(GUN)}), 10 * (0.1 * 10 * 3 * 2 + scaled));
  // Not automatic: shots per second, no criticals in the record.
  EXPECT_DOUBLE_EQ(dps({r(KNIFE)}), 2 * 10.0);  // full melee skill scales 10 by 1
  // The rate-of-fire mod multiplies the rate.
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, GUN, 1, sim::AddCondition::full()));
  (*sim::inventory_mut(g.game.sim, PLAYER_REF))->items.at(GUN).front().extra.mods = 2;
  const Result<FormId> temp = temp_inventory_ref(g.game, PLAYER_REF, GUN);
  ASSERT_TRUE(temp);
  // Mods is 2, so just the second bit is set: the rate rises from 10 to 15 while the damage stays
  // at 20. The tweak is still on, which gives 15 * 22 = 330.
  EXPECT_DOUBLE_EQ(dps({r(*temp)}), 10 * 1.5 * (0.1 * 10 * 3 * 2 + scaled));
}

}  // namespace weapons

// ---- actors -----------------------------------------------------------------

namespace actors {

constexpr FormId NPC = 0x8300, LEADER = 0x8310, FOLLOWER = 0x8311, ESCORT = 0x8312, DEAD = 0x8313, STRAY = 0x8314;
constexpr FormId LINKED = 0x8315, FOLLOW = 0x8320, ESCORT_PKG = 0x8321, LINK_PKG = 0x8322, WANDER = 0x8323;
constexpr FormId OTHER = 0x8324, ROCK = 0x8330, ROCK_REF = 0x8331;

// Makes a package of the given type that points at the given target, with 0 as the target's second
// field.
snap::PackageData package(std::uint8_t type, snap::TargetKind target) {
  snap::PackageData p;
  p.package_type.index = type;
  p.target = snap::PackageTarget{std::move(target), 0};
  return p;
}

// Places one leader, several actors to follow it and a rock, and prepares packages that differ in
// type and target. Which actor runs which package is left to the tests.
DataParts parts() {
  DataParts p;
  p.add_record(NPC, "NPC_", {});
  snap::ActorBaseData npc;
  npc.signature = testing::sig("NPC_");
  p.data.actor_bases.insert_or_assign(NPC, npc);
  p.add_record(ROCK, "STAT", {});
  for (FormId a : {LEADER, FOLLOWER, ESCORT, DEAD, STRAY}) p.place(a, NPC, "ACHR", CELL);
  p.place(ROCK_REF, ROCK, "REFR", CELL);
  // LINKED reaches the leader through its linked reference. LINK_PKG carries no id of its own, so
  // the target has to be resolved for each actor.
  p.place(LINKED, NPC, "ACHR", CELL).extras.edit().linked_ref = LEADER;
  using TK = snap::TargetKind;
  p.data.packages.insert_or_assign(FOLLOW, package(1, TK{std::in_place_index<0>, LEADER}));
  p.data.packages.insert_or_assign(ESCORT_PKG, package(7, TK{std::in_place_index<0>, LEADER}));
  p.data.packages.insert_or_assign(LINK_PKG, package(1, TK{std::in_place_index<3>}));
  // This one targets the leader as well but has type 2, so it shows that the target alone does not
  // make a follower.
  p.data.packages.insert_or_assign(WANDER, package(2, TK{std::in_place_index<0>, LEADER}));
  p.data.packages.insert_or_assign(OTHER, package(1, TK{std::in_place_index<0>, ROCK_REF}));
  return p;
}

struct Actors : Run {
  Actors() : Run(parts()) {}
};

TEST(GapsActorCommands, FollowersByPackageTypeAndTarget) {
  Actors g;
  EXPECT_EQ(g.run("getfollowers", {}, LEADER), num(0));
  // Five of the eight rows must be left out: DEAD once marked dead, STRAY because it follows the
  // rock, ROCK_REF with the wrong package type, the player, and the leader following itself.
  const std::pair<FormId, FormId> packages[] = {{FOLLOWER, FOLLOW}, {ESCORT, ESCORT_PKG}, {DEAD, FOLLOW},
                                                {STRAY, OTHER},     {LINKED, LINK_PKG},   {ROCK_REF, WANDER},
                                                {PLAYER_REF, FOLLOW}, {LEADER, FOLLOW}};
  for (const auto& [actor, pkg] : packages) g.game.extra[actor].current_package = pkg;
  g.game.extra[DEAD].dead = true;
  EXPECT_EQ(g.ids(g.run("getfollowers", {}, LEADER)), (std::vector<FormId>{FOLLOWER, ESCORT, LINKED}));
  // A disabled actor drops out although its package still points at the leader.
  ASSERT_TRUE(sim::set_enabled(g.game.sim, ESCORT, false));
  EXPECT_EQ(g.ids(g.run("getfollowers", {}, LEADER)), (std::vector<FormId>{FOLLOWER, LINKED}));
  // Without a receiver there is no leader to ask about.
  EXPECT_EQ(g.run("getfollowers"), num(0));
  EXPECT_EQ(g.ids(g.run("getfollowers", {}, ROCK_REF)), std::vector<FormId>{STRAY});  // any reference can lead
}

TEST(GapsActorCommands, AttacksAndCombatPairs) {
  Actors g;
  // No attack stage has been stored yet, and the answer is 0 and not an error.
  EXPECT_EQ(g.run("isattacking"), num(0));
  auto& stages = gaps_state(g.game).attack_stages;
  // The values lie on both sides of the range from 2 to 4, so a shift of either bound by one shows
  // up.
  for (const auto& [stage, attacking] : {std::pair<std::uint8_t, double>{1, 0}, {2, 1}, {4, 1}, {5, 0}, {255, 0}}) {
    stages[PLAYER_REF] = stage;
    EXPECT_EQ(g.run("isattacking"), num(attacking)) << int{stage};  // the player without a receiver
  }
  stages[FOLLOWER] = 3;
  // The player's stage is 255 by now, so a 1 here proves that the receiver's own stage was read.
  EXPECT_EQ(g.run("isattacking", {}, FOLLOWER), num(1));

  EXPECT_EQ(g.run("isincombatwith", {r(LEADER)}, STRAY), num(0));
  Awareness& a = g.game.awareness[STRAY];
  a.targets[LEADER] = {};
  EXPECT_EQ(g.run("isincombatwith", {r(LEADER)}, STRAY), num(0));  // a target, but not in combat
  a.state = AwarenessLevel::Combat;
  // The state and the flag are set by hand because no combat code runs in this test. Both have to
  // be changed together, as is done again when combat ends.
  g.game.fighting.insert(STRAY);  // the in-combat flag the combat code keeps with the state
  EXPECT_EQ(g.run("isincombatwith", {r(LEADER)}, STRAY), num(1));
  a.state = AwarenessLevel::Lost;  // its foe lost from sight, it is still in combat
  EXPECT_EQ(g.run("isincombatwith", {r(LEADER)}, STRAY), num(1));
  // Both sides of the pair are needed: first the receiver is missing, then the target.
  EXPECT_EQ(g.run("isincombatwith", {r(LEADER)}), num(0));
  EXPECT_EQ(g.run("isincombatwith", {}, STRAY), num(0));

  EXPECT_EQ(g.run("ispcincombat"), num(0));  // the stray fights the leader only
  a.targets[PLAYER_REF] = {};  // and now the player too
  // Nothing was set on the player; the answer comes from STRAY having the player as a target while
  // in combat.
  EXPECT_EQ(g.run("ispcincombat"), num(1));
  a.state = AwarenessLevel::Normal;  // out of combat
  g.game.fighting.erase(STRAY);
  EXPECT_EQ(g.run("ispcincombat"), num(0));
  EXPECT_EQ(g.run("getdetectingactors", {}, PLAYER_REF), num(0));
  // The key is the pair of observer and observed, so this entry says that FOLLOWER detects the
  // player.
  g.game.detections[{FOLLOWER, PLAYER_REF}].level = 2;
  g.game.detections[{STRAY, PLAYER_REF}].level = 1;  // aware, not detecting
  EXPECT_EQ(g.ids(g.run("getdetectingactors", {}, PLAYER_REF)), std::vector<FormId>{FOLLOWER});
  EXPECT_EQ(g.run("getdetectingactors"), num(0));
}

TEST(GapsActorCommands, LimbsAndActorValueModifiers) {
  Actors g;
  // Value 31 belongs to limb 6 and value 25 to limb 0. Setting both lets the test see that
  // crippling one limb leaves another alone.
  ASSERT_TRUE(set_actor_value_base(g.game, FOLLOWER, 31, 80));
  ASSERT_TRUE(set_actor_value_base(g.game, FOLLOWER, 25, 60));
  for (double bad : {7.0, -1.0, std::nan("")}) EXPECT_EQ(g.run("cripplelimb", {n(bad)}, FOLLOWER), num(0));
  // Text is not turned into a number, so "6" is refused although 6 is a valid limb.
  EXPECT_EQ(g.run("cripplelimb", {s("6")}, FOLLOWER), num(0));
  EXPECT_EQ(*actor_value(g.game, FOLLOWER, 31), 80);
  EXPECT_EQ(g.run("cripplelimb", {n(6)}, FOLLOWER), num(0));
  // The damage equals the 80 the limb had, which leaves exactly 0.
  EXPECT_EQ(*actor_value(g.game, FOLLOWER, 31), 0);
  EXPECT_EQ(*actor_value(g.game, FOLLOWER, 25), 60);

  ASSERT_TRUE(set_actor_value_base(g.game, PLAYER_REF, 16, 200));
  // The temporary part is written next to the base of 200, so the expected answers are 25, 200 and
  // their sum 225.
  g.game.extra[PLAYER_REF].av_temporary[16] = 25;
  struct Case {
    std::vector<ScriptValue> args;
    double answer;
  };
  // A name and its code lead to the same value. A reference is neither a number nor text, so r(16)
  // answers 0 even though its id is 16.
  const Case cases[] = {
      {{s("Health"), n(2)}, 200}, {{n(16), n(1)}, 25},     {{n(16)}, 225},         {{n(16), n(3)}, 225},
      {{n(16), s("x")}, 225},     {{n(16), n(0)}, 0},      {{n(16), n(NAN)}, 0},   {{s("NoSuchValue")}, 0},
      {{}, 0},                    {{r(16), n(1)}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(g.run("getactorvaluemodifier", c.args), num(c.answer));
}

TEST(GapsActorCommands, ModelReloadsBySlotMask) {
  Actors g;
  EXPECT_EQ(g.run("reloadmodels"), num(0));  // no receiver, no script reference
  EXPECT_TRUE(g.game.model_reloads.empty());
  // Slots end at 19, so 20 is the first one refused, and a refused slot must not leave an entry
  // with an empty mask.
  EXPECT_EQ(g.run("reloadequippedmodels", {n(20)}, FOLLOWER), num(0));
  EXPECT_EQ(g.run("reloadmodels", {s("1")}, FOLLOWER), num(0));
  EXPECT_TRUE(g.game.model_reloads.empty());
  EXPECT_EQ(g.run("reloadmodels", {n(3.5)}, FOLLOWER), num(0));
  // 3.5 is cut to slot 3, which is the mask 8.
  EXPECT_EQ(g.game.model_reloads.at(FOLLOWER), 1u << 3);
  EXPECT_EQ(g.run("reloadmodels", {}, ESCORT), num(0));
  // Without an argument all twenty slots are marked.
  EXPECT_EQ(g.game.model_reloads.at(ESCORT), 0xFFFFFu);
}

// A collision world with one wall, `wall` units along +x from the origin.
class Wall : public RayCastProvider {
 public:
  explicit Wall(float wall) : wall_(wall) {}
  // Reports a hit when the ray starts at or before the wall and ends beyond it along x. The
  // negated comparison also makes an end point of NaN miss.
  std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                 std::uint8_t filter) override {
    filters.push_back(filter);
    if (!(to[0] > wall_) || from[0] > wall_) return std::nullopt;
    RayHit hit;
    // Keeping y and z is right only for rays that run parallel to x, like those cast at heading 0.
    // From the origin the hit is then 300 away.
    hit.point = {wall_, from[1], from[2]};
    return hit;
  }
  // Records the filter of each cast, so its length also tells how many rays were sent.
  std::vector<std::uint8_t> filters;

 private:
  float wall_;
};

TEST(GapsActorCommands, VatsRoomBesideTheActor) {
  Actors g;
  // Heading 0: the right-hand ray runs along +x, the left one along -x.
  sim::RefState* state = *sim::ref_mut(g.game.sim, FOLLOWER);
  state->pos = {0, 0, 0};
  state->rot = {0, 0, 0};
  EXPECT_EQ(g.run("getvatsrightareafree", {}, FOLLOWER), num(0));  // no collision world
  ThreadHooks hooks;
  // The test keeps its own shared pointer so that it can read the recorded filters after the hooks
  // have taken the wall.
  auto wall = std::make_shared<Wall>(300);
  hooks.ray_cast = wall;
  // It has to be a named object: a temporary would be destroyed at the end of the statement,
  // before the first ray.
  ScopedThreadHooks scoped(hooks);
  const CommandResult right = g.run("getvatsrightareafree", {}, FOLLOWER);
  // Compared with a tolerance because the hit distance is worked out in float.
  EXPECT_NEAR(std::get<ScriptValue>(right.v).as_num()->value, 300, 1e-3);
  // The wall lies on the other side, so the ray finds nothing and the full length is answered.
  EXPECT_EQ(g.run("getvatsleftareafree", {}, FOLLOWER), num(1024));  // nothing hit
  EXPECT_EQ(wall->filters, (std::vector<std::uint8_t>{3, 3}));
  EXPECT_EQ(g.run("getvatsleftareafree", {}, ROCK_REF), num(0));  // no actor
  EXPECT_EQ(g.run("getvatsleftareafree"), num(0));
  // The live state is fetched again after the calls in between, and the earlier pointer is not
  // relied on.
  state = *sim::ref_mut(g.game.sim, FOLLOWER);
  state->pos = {NAN, 0, 0};
  // A position that is not finite is refused before the ray, so NaN does not reach the collision
  // world.
  EXPECT_EQ(g.run("getvatsleftareafree", {}, FOLLOWER), num(0));
}

TEST(GapsActorCommands, StealingAlarmsOnlyForThePlayer) {
  Actors g;
  const std::size_t before = g.game.crime_log.size();
  EXPECT_EQ(g.run("sendstealingalarm", {r(ROCK_REF)}, FOLLOWER), num(0));
  // There is no receiver, which stands for the player, so it is the second argument of 1 that
  // stops this alarm.
  EXPECT_EQ(g.run("sendstealingalarm", {r(ROCK_REF), n(1)}), num(0));
  // 0.5 is not a whole number and so names no form.
  EXPECT_EQ(g.run("sendstealingalarm", {n(0.5)}), num(0));
  EXPECT_EQ(g.game.crime_log.size(), before);
  // An owned reference taken by the player is a theft from its owner.
  g.game.owner_overrides.insert_or_assign(ROCK_REF, LEADER);
  EXPECT_EQ(g.run("sendstealingalarm", {r(ROCK_REF), n(0)}, PLAYER_REF), num(0));
  // This has to be an assertion that ends the test, because back() on an empty log is undefined.
  ASSERT_GT(g.game.crime_log.size(), before);
  EXPECT_EQ(std::get<CrimeRecord>(g.game.crime_log.back()).victim, LEADER);
}

}  // namespace actors

// ---- the interface and scripts ------------------------------------------------

namespace interface {

constexpr FormId STATION = 0x8400, STATION_REF = 0x8401, QUIET_REF = 0x8402, GAME_HOUR = 0x38;

DataParts parts() {
  DataParts p;
  p.add_record(STATION, "TACT", {});
  p.place(STATION_REF, STATION, "REFR", CELL);
  p.place(QUIET_REF, STATION, "REFR", CELL);
  // The snippets name this global in their text, so it needs a record type, an editor id and a
  // lookup entry. The lookup key is in lower case while the text says GameHour.
  p.data.record_types[GAME_HOUR] = testing::sig("GLOB");
  p.data.editor_ids[GAME_HOUR] = "GameHour";
  p.data.forms_by_editor_id.insert_or_assign("gamehour", GAME_HOUR);
  return p;
}

struct Interface : Run {
  Interface() : Run(parts()) {}
};

TEST(GapsInterfaceCommands, MenuModeAndHardcoreTracking) {
  Interface g;
  EXPECT_EQ(g.run("getactivemenumode"), num(0));
  // The menu mode can come from either of two fields; each is tried while the other is unset.
  g.game.menu_under = 1013;
  EXPECT_EQ(g.run("getactivemenumode"), num(1013));
  g.game.menu_under.reset();
  g.game.base_menu = 1013;
  EXPECT_EQ(g.run("getactivemenumode"), num(1013));
  g.game.loading = true;
  // base_menu is still 1013, so it is the loading flag that forces the 0. In the next check
  // vats_mode does the same.
  EXPECT_EQ(g.run("getactivemenumode"), num(0));
  g.game.loading = false;
  g.game.vats_mode = 1;
  EXPECT_EQ(g.run("getactivemenumode"), num(0));

  g.game.player.hardcore = false;
  EXPECT_EQ(g.run("gethardcoretracking"), num(0));
  g.game.player.hardcore = true;
  EXPECT_EQ(g.run("gethardcoretracking"), num(1));
  jip_state(g.game).hardcore_tracking_off = true;
  // The hardcore mode is still on here, so tracking needs both the mode and the absence of this
  // switch.
  EXPECT_EQ(g.run("gethardcoretracking"), num(0));
}

TEST(GapsInterfaceCommands, AvailableRadiosAscending) {
  Interface g;
  // With no stations the answer is an empty array. A number would make ids return no value and
  // fail the comparison.
  EXPECT_EQ(g.ids(g.run("getavailableradios")), std::vector<FormId>{});
  ASSERT_TRUE(sim::set_enabled(g.game.sim, QUIET_REF, false));
  constexpr FormId UNKNOWN = 0x84FF, UNKNOWN_OFF = 0x84FE;
  // Just two of the six entries qualify. UNKNOWN is listed first but comes out last, as the answer
  // is sorted by id: 0x8401 before 0x84FF.
  gaps_state(g.game).radio_stations = std::vector<RadioStationEntry>{
      {UNKNOWN, 1, 1, 0},      // the world does not know it: not marked disabled, taken
      {STATION_REF, 1, 1, 1},  // enabled: the marker does not matter
      {UNKNOWN_OFF, 1, 1, 1},  // unknown and marked disabled
      {QUIET_REF, 1, 1, 0},    // disabled in the world
      {STATION_REF, 2, 1, 0},  // level 2
      {STATION_REF, 1, 0, 0},  // not active
  };
  EXPECT_EQ(g.ids(g.run("getavailableradios")), (std::vector<FormId>{STATION_REF, UNKNOWN}));
}

TEST(GapsInterfaceCommands, ScriptSnippetsRunNowOrWait) {
  Interface g;
  // The hour starts at 1, so a snippet that failed to run could not pass for the 7 expected below.
  ASSERT_TRUE(sim::set_global(g.game.sim, GAME_HOUR, 1));
  EXPECT_EQ(g.run("runscriptsnippet", {n(0), s("set GameHour to 7")}), num(0));
  EXPECT_EQ(*sim::global_value(g.game.sim, GAME_HOUR), 7.0);
  EXPECT_EQ(g.run("runscriptsnippet", {n(5.9), s("set GameHour to 9")}, STATION_REF), num(0));
  // With a delay above 0 the snippet waits, so the hour is still 7.
  EXPECT_EQ(*sim::global_value(g.game.sim, GAME_HOUR), 7.0);
  // The delay 5.9 is stored as 5, and the receiver is kept with the text so that it is known when
  // the snippet runs later.
  EXPECT_EQ(gaps_state(g.game).snippet_queue,
            (std::vector<ScriptSnippet>{{"set GameHour to 9", 5, STATION_REF}}));
  // Text that does not compile runs nothing and answers as usual.
  EXPECT_EQ(g.run("runscriptsnippet", {n(-3), s("set NoSuchGlobal to")}), num(0));
  // The second argument is a number and not text, so there is nothing to compile.
  EXPECT_EQ(g.run("runscriptsnippet", {n(0), n(3)}), num(0));
  EXPECT_EQ(*sim::global_value(g.game.sim, GAME_HOUR), 7.0);
  // Neither of the last two calls added to the queue, which holds just the snippet with a delay.
  EXPECT_EQ(gaps_state(g.game).snippet_queue.size(), 1u);
}

}  // namespace interface

// ---- clones of ammunition, ammo effects and explosions -----------------------

namespace clones {

constexpr FormId AMMO = 0x8500, EFFECT = 0x8501, BOOM = 0x8502, PROJECTILE = 0x8503, LAMP = 0x8504;

// Values are written as record text, including a few that a clone cannot take over unchanged:
// clip_rounds above 255, enumerations given as words, and a flags field that is not a number.
DataParts parts() {
  DataParts p;
  p.add_record(AMMO, "AMMO",
               {{"DATA", R"({"speed":1.5,"flags":1,"value":12,"clip_rounds":300})"},
                {"DAT2", R"({"projectiles_per_shot":2,"weight":0.25})"},
                {"RCIL", "\"0x00008501\""}});
  p.add_record(EFFECT, "AMEF", {{"DATA", R"({"type":"DT Mod","operation":"multiply","value":0.5})"}});
  p.add_record(BOOM, "EXPL",
               {{"DATA", R"({"force":40,"damage":60,"sound_level":"Silent","light":"0x00008504","flags":"odd"})"},
                {"MODL", "\"effects\\\\boom.nif\""}});
  p.add_record(LAMP, "LIGH", {});
  p.add_record(PROJECTILE, "PROJ", {});
  return p;
}

struct Clones : Run {
  Clones() : Run(parts()) {}
  // Clones through the script command and returns the new id. The answer must be a reference,
  // since as_ref is dereferenced without a check.
  FormId clone(FormId source) { return std::get<ScriptValue>(run("tempcloneform", {r(source)}).v).as_ref()->id; }
  // Looks at the stored edits of a form, which is where a clone's copied values are kept.
  std::optional<ScriptValue> edit(FormId form, std::string_view key) {
    const ScriptValue* v = game.field_edits.find(form, key);
    return v != nullptr ? std::optional(*v) : std::nullopt;
  }
};

TEST(GapsCloneCopies, AmmunitionAndItsEffectsKeepTheirValues) {
  Clones g;
  (void)set_form_field(g.game.field_edits, AMMO, "FULL/", s("Hot Rounds"));
  // The name was changed by an edit before the clone is made, so the copy has to include edits as
  // well as the record.
  const FormId ammo = g.clone(AMMO);
  ASSERT_NE(ammo, 0u);
  // 300 does not fit in one byte, and 300 - 256 leaves 44. Links that the record lacks are stored
  // as the reference 0.
  const std::pair<std::string_view, ScriptValue> expected[] = {
      {"DATA/speed", n(1.5)},           {"DATA/flags", n(1)},
      {"DATA/value", n(12)},            {"DATA/clip_rounds", n(44)},  // the low byte of 300
      {"DAT2/projectiles_per_shot", n(2)}, {"DAT2/projectile", r(0)},  // none: the id 0
      {"DAT2/weight", n(0.25)},         {"DAT2/consumed_ammo", r(0)},
      {"FULL/", s("Hot Rounds")},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(g.edit(ammo, key), value) << key;
  // A field that neither the record nor an edit supplies stays absent on the clone; it is not
  // filled with an empty text.
  EXPECT_EQ(g.edit(ammo, "ONAM/"), std::nullopt);
  // The effects of the ammunition are kept as a list under the clone's id and not among the field
  // edits.
  EXPECT_EQ(gaps_state(g.game).ammo_effect_lists.at(ammo), std::vector<FormId>{EFFECT});

  const FormId effect = g.clone(EFFECT);
  // The record gives the type and the operation as words, and the clone stores them as numbers:
  // "DT Mod" becomes 2 and "multiply" becomes 1.
  EXPECT_EQ(g.edit(effect, "DATA/type"), n(2));
  EXPECT_EQ(g.edit(effect, "DATA/operation"), n(1));
  EXPECT_EQ(g.edit(effect, "DATA/value"), n(0.5));
}

TEST(GapsCloneCopies, ExplosionsKeepDataLinksAndModel) {
  Clones g;
  const FormId boom = g.clone(BOOM);
  // An id of 0 would mean that no clone was made, and the field checks below would say nothing
  // useful.
  ASSERT_NE(boom, 0u);
  // "Silent" is stored as 2. The flags text "odd" cannot be read as a number and gives 0, and so
  // does the radius, which the record leaves out. The doubled backslashes in the record text end
  // up as a single one in the model path.
  const std::pair<std::string_view, ScriptValue> expected[] = {
      {"DATA/force", n(40)},     {"DATA/damage", n(60)}, {"DATA/sound_level", n(2)}, {"DATA/flags", n(0)},
      {"DATA/radius", n(0)},     {"DATA/light", r(LAMP)}, {"DATA/sound_1", r(0)},   {"INAM/", r(0)},
      {"EITM/", r(0)},           {"MODL/", s("effects\\boom.nif")},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(g.edit(boom, key), value) << key;
  // Other kinds copy none of these.
  const FormId projectile = g.clone(PROJECTILE);
  // A projectile clone gets neither the explosion fields nor the ammunition fields, not even as
  // zeros.
  EXPECT_EQ(g.edit(projectile, "DATA/force"), std::nullopt);
  EXPECT_EQ(g.edit(projectile, "DAT2/projectile"), std::nullopt);
}

}  // namespace clones

}  // namespace
}  // namespace ziz::game
