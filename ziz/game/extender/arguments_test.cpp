/*
 * Checks the helpers that read script values as numbers, form ids and arrays, and the shared
 * operations on weapons, armour, form lists, model reloads and form flags. A test that needs a
 * game builds its own DataGame, mostly from the plugin records of parts(), then changes runtime
 * state such as field_edits, instance_parents or base_overrides and reads the effect back through
 * a helper. Statements within such a test depend on their order, because later expectations rest
 * on earlier edits.
 */
#include "ziz/game/extender/arguments.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId WEAPON = 0x7200, REPUTATION = 0x7201, LIST = 0x7202, ARMOR = 0x7203;
// Has no record in parts(); it counts as a copy of WEAPON only in the tests that enter it in
// instance_parents.
constexpr FormId WEAPON_CLONE = 0xFE000010;

DataParts parts() {
  DataParts p;
  p.add_record(WEAPON, "WEAP", {{"DNAM", R"({"flags1":0})"}});
  p.add_record(REPUTATION, "REPU", {});
  p.set_type(LIST, "FLST");
  // 4 is bit 2 alone, so this armour fills slot 2 and no other when equipped_in_slot is asked.
  p.add_record(ARMOR, "ARMO", {{"BMDT", R"({"biped_flags":4})"}});
  return p;
}

TEST(ExtenderArguments, NumbersOfValuesBorrowedAndTaken) {
  struct Case {
    ScriptValue value;
    std::optional<double> number;
  };
  // References and arrays count as their unsigned ids, so 0xFFFFFFFF gives 4294967295 and not -1.
  // Text gives nothing even where it reads as a number, as "12" does.
  const Case cases[] = {
      {ScriptValue::num(3.5), 3.5},
      {ScriptValue::num(-0.0), -0.0},
      {ScriptValue::ref(0), 0.0},
      {ScriptValue::ref(0x14), 20.0},
      {ScriptValue::ref(0xFFFFFFFF), 4294967295.0},
      {ScriptValue::array(7), 7.0},
      {ScriptValue::array(0xFFFFFFFF), 4294967295.0},
      {ScriptValue::str("12"), std::nullopt},
      {ScriptValue::str(""), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_as_number(c.value), c.number);
    // The cases are const and the taking form wants a value it may empty, so it gets a copy.
    ScriptValue taken = c.value;
    EXPECT_EQ(value_into_number(std::move(taken)), c.number);
  }
  // NaN is a number here and not a missing one. It stands outside the table because NaN compares
  // unequal to itself, which would fail EXPECT_EQ.
  const std::optional<double> nan = value_into_number(ScriptValue::num(NAN));
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
  EXPECT_EQ(value_as_number(ScriptValue::num(INFINITY)), INFINITY);

  // Borrowing leaves the caller's text; taking releases it.
  ScriptValue text = ScriptValue::str(std::string(64, 'x'));
  EXPECT_EQ(value_as_number(text), std::nullopt);
  EXPECT_EQ(text.as_str()->text, std::string(64, 'x'));
  EXPECT_EQ(value_into_number(std::move(text)), std::nullopt);
  // Both outcomes of a move pass: the value holds no text any more, or holds text that is empty.
  EXPECT_TRUE(text.as_str() == nullptr || text.as_str()->text.empty());
}

TEST(ExtenderArguments, AFailedWorldQueryListsNothing) {
  // A successful query passes through as it is, with its order and its repeated 5 kept.
  EXPECT_EQ(ids_or_empty(std::vector<FormId>{5, 3, 5}), (std::vector<FormId>{5, 3, 5}));
  EXPECT_EQ(ids_or_empty(std::vector<FormId>{}), std::vector<FormId>{});
  // The kind of error makes no difference to the caller: a deleted reference and an unknown actor
  // value both come out as an empty list.
  EXPECT_EQ(ids_or_empty(std::unexpected(sim::SimError::deleted(0x1000))), std::vector<FormId>{});
  EXPECT_EQ(ids_or_empty(std::unexpected(sim::SimError::unknown_actor_value("Luck2"))), std::vector<FormId>{});
}

TEST(ExtenderArguments, FormIdsOfValues) {
  struct Case {
    ScriptValue value;
    std::optional<FormId> id;
  };
  // Reference 0 names no form, and neither do the fractional numbers 1.5 and 0.5. A number too
  // large for an id saturates, so 5e12 becomes 4294967295. An array has a number but no form id,
  // so array 3 gives nothing.
  const Case cases[] = {
      {ScriptValue::ref(0), std::nullopt},       {ScriptValue::ref(0x14), 0x14u},
      {ScriptValue::num(1.5), std::nullopt},     {ScriptValue::num(5e12), 4294967295u},
      {ScriptValue::num(20), 20u},               {ScriptValue::num(0.5), std::nullopt},
      {ScriptValue::num(NAN), std::nullopt},     {ScriptValue::str("20"), std::nullopt},
      {ScriptValue::array(3), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(value_form_id(&c.value), c.id) << ::testing::PrintToString(c.value);
  // A null pointer stands for an argument that was not given.
  EXPECT_EQ(value_form_id(nullptr), std::nullopt);
  const std::vector<ScriptValue> one{ScriptValue::num(9)};
  // Index 1 is one past the end of a single argument, and is answered like a missing one.
  EXPECT_EQ(arg_form_id(one, 1), std::nullopt);
}

TEST(ExtenderArguments, TargetFallsBackToTheReceiver) {
  DataGame g(parts());
  const std::vector<ScriptValue> one{ScriptValue::ref(WEAPON)};
  // An argument that names a form wins over the receiver.
  EXPECT_EQ(target_form(one, 0x77777, g.game, 0), WEAPON);
  EXPECT_EQ(target_form(one, 0x77777, g.game, 1), 0x77777u);  // unresolved ids are kept
  EXPECT_EQ(target_form(one, std::nullopt, g.game, 1), std::nullopt);
  // The largest index must also count as past the end. A bounds test that added 1 to it would wrap
  // to 0 and take it for a valid position.
  EXPECT_EQ(target_form(one, 0x77777, g.game, static_cast<std::size_t>(-1)), 0x77777u);
}

TEST(ExtenderArguments, ConfigurationIds) {
  // The second argument is the fallback, returned whenever the value cannot be read as an id.
  EXPECT_EQ(parse_form_id_value(esm::Value("0x1234"), 7), 0x1234u);
  // Words before the 0x are skipped and a plus sign after it is accepted, so this reads as 255.
  EXPECT_EQ(parse_form_id_value(esm::Value("Form 0x+ff"), 7), 0xFFu);
  EXPECT_EQ(parse_form_id_value(esm::Value("1234"), 7), 7u);
  // One bad digit rejects the whole text; the leading 0x12 is not used.
  EXPECT_EQ(parse_form_id_value(esm::Value("0x12G"), 7), 7u);
  // Only text is parsed: a value that already is a number gives the fallback.
  EXPECT_EQ(parse_form_id_value(esm::Value(0x1234), 7), 7u);
}

TEST(ExtenderArguments, ArraysOfValues) {
  DataGame g(parts());
  // Keys are the positions as doubles, so the two values land under 0.0 and 1.0.
  const ScriptValue full = new_array_from_values(g.game, {ScriptValue::num(4), ScriptValue::str("x")});
  const script::ArrayEntry* a = script::array_get(g.game.arrays, full.as_array()->id);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->entries, (std::vector<script::ArrayElement>{{script::ArrayKey(0.0), ScriptValue::num(4)},
                                                           {script::ArrayKey(1.0), ScriptValue::str("x")}}));
  // An empty list still makes a real array with an id of its own, which a script can go on to
  // fill. The alternative form answers array 0 for the same input, so the two cannot be swapped.
  const ScriptValue empty = new_array_from_values(g.game, {});
  EXPECT_NE(empty.as_array()->id, 0u);
  EXPECT_NE(script::array_get(g.game.arrays, empty.as_array()->id), nullptr);
  EXPECT_EQ(new_array_from_values_alt(g.game, {}), ScriptValue::array(0));
}

TEST(ExtenderArguments, WeaponFlagsFromEditsOnly) {
  DataGame g(parts());
  EXPECT_EQ(weapon_flags1(g.game, WEAPON), std::nullopt);  // the plugin value is not read
  // For a weapon without an edit this form answers 0 where the plain one answers nothing. The
  // armour further down gets nothing from either.
  EXPECT_EQ(weapon_flags1_of_weapon(g.game, WEAPON), 0u);
  set_form_field(g.game.field_edits, WEAPON, "DNAM/flags1", ScriptValue::num(0x80));
  // The clone has no edit of its own, so its flags can be found only through this link to WEAPON.
  g.game.instance_parents.insert_or_assign(WEAPON_CLONE, WEAPON);
  EXPECT_EQ(weapon_flags1(g.game, WEAPON), 0x80u);
  EXPECT_EQ(weapon_flags1(g.game, WEAPON_CLONE), 0x80u);  // the source's edit
  EXPECT_EQ(weapon_flags1(g.game, ARMOR), std::nullopt);
  EXPECT_EQ(weapon_flags1_of_weapon(g.game, ARMOR), std::nullopt);
}

TEST(ExtenderArguments, WeaponPlayability) {
  constexpr FormId PISTOL = testing::sample::PISTOL;  // a weapon with a base record
  DataParts p = parts();
  p.add_record(PISTOL, "WEAP", {{"DNAM", R"({"flags1":0})"}});
  DataGame g(p);
  // Pairs playable with non-playable, because the two are separate questions and not opposites: a
  // form can answer false to both.
  const auto both = [&](FormId w) { return std::pair{weapon_is_playable(g.game, w), weapon_non_playable(g.game, w)}; };
  EXPECT_EQ(both(PISTOL), std::pair(true, false));
  EXPECT_EQ(both(WEAPON), std::pair(false, false));  // no base record: neither
  // The map has no entry for the pistol yet, so the override is what decides here.
  g.game.sim.base_overrides[PISTOL].non_playable = true;
  EXPECT_EQ(both(PISTOL), std::pair(false, true));
  g.game.playable.insert_or_assign(PISTOL, true);  // the playable map before the override
  EXPECT_EQ(both(PISTOL), std::pair(true, false));
  // A scripted flags1 decides whatever the map says.
  set_form_field(g.game.field_edits, PISTOL, "DNAM/flags1", ScriptValue::num(0x80));
  EXPECT_EQ(both(PISTOL), std::pair(false, true));
  // 0x7F sets every low bit except 0x80, so the weapon is playable even though the map is set to
  // false next.
  set_form_field(g.game.field_edits, PISTOL, "DNAM/flags1", ScriptValue::num(0x7F));
  g.game.playable.insert_or_assign(PISTOL, false);
  EXPECT_EQ(both(PISTOL), std::pair(true, false));
}

TEST(ExtenderArguments, RacesRankTitlesAndDestruction) {
  constexpr FormId NPC = 0x7210, CHILD = 0x7211, TRAITS_CHILD = 0x7213, RACE = 0x7212;
  DataParts p = parts();
  // The field holds the id as quoted text, and 0x00007212 is RACE.
  p.add_record(NPC, "NPC_", {{"RNAM", "\"0x00007212\""}});
  for (FormId id : {NPC, CHILD, TRAITS_CHILD}) p.data.actor_bases[id].signature = testing::sig("NPC_");
  for (FormId id : {CHILD, TRAITS_CHILD}) {
    p.add_record(id, "NPC_", {});
    p.data.actor_bases[id].template_id = NPC;
  }
  // Both children name NPC as their template, but only this one takes its traits from there, so
  // only this one gets the race.
  p.data.actor_bases[TRAITS_CHILD].template_traits = true;
  DataGame g(p);
  EXPECT_EQ(npc_race(g.game, CHILD), std::nullopt);  // the template does not supply traits
  EXPECT_EQ(npc_race(g.game, TRAITS_CHILD), RACE);
  EXPECT_EQ(npc_race(g.game, WEAPON), std::nullopt);

  g.game.rank_titles[{NPC, 3, true}] = "Sister";
  // Stops the test on null, since the next line dereferences the pointer.
  ASSERT_NE(rank_name_override(g.game, NPC, 3, true), nullptr);
  EXPECT_EQ(*rank_name_override(g.game, NPC, 3, true), "Sister");
  // The flag is part of the key: the same form and rank with the other flag find no title.
  EXPECT_EQ(rank_name_override(g.game, NPC, 3, false), nullptr);

}

TEST(ExtenderArguments, AFormListCopyIsMadeOnceAndKept) {
  DataGame g(parts());
  // The returned list is the game's own and not a temporary, so the weapon added here must still
  // be there on the second call.
  form_list_mut(g.game, LIST).push_back(WEAPON);
  EXPECT_EQ(form_list_mut(g.game, LIST), FormList{WEAPON});
  const FormId items[] = {WEAPON, ARMOR};
  // Slot 2 is bit 4 of the biped flags, which the armour has. The weapon comes first in the list
  // and is passed over.
  EXPECT_EQ(equipped_in_slot(items, g.game, 2), ARMOR);
  EXPECT_EQ(equipped_in_slot(items, g.game, 3), std::nullopt);
  // Slot 40 lies beyond a 32-bit mask and is answered like a slot that nothing fills.
  EXPECT_EQ(equipped_in_slot(items, g.game, 40), std::nullopt);
}

TEST(SharedOperations, FormTypesFollowClones) {
  DataGame g(parts());
  g.game.instance_parents.insert_or_assign(WEAPON_CLONE, WEAPON);
  // The type comes from the source form, but the id in the answer stays the clone's, so a caller
  // goes on to work with the clone.
  EXPECT_EQ(is_weapon_form(WEAPON_CLONE, g.game), (FormTest{true, WEAPON_CLONE}));
  EXPECT_EQ(is_form_list_form(LIST, g.game), (FormTest{true, LIST}));
  EXPECT_EQ(is_armor_form(std::nullopt, g.game), FormTest{});
}

TEST(SharedOperations, ArrayConversions) {
  using script::ArrayKey;
  const std::vector<script::ArrayElement> values{{ArrayKey(0.0), ScriptValue::num(1.9)},
                                                 {ArrayKey(1.0), ScriptValue::ref(7)},
                                                 {ArrayKey(2.0), ScriptValue::str("t")},
                                                 {ArrayKey(3.0), ScriptValue::num(-3e10)}};
  // 1.9 is cut to 1, a reference gives its id, and -3e10 saturates to the lowest 32-bit integer.
  // Text is left out and not turned into 0, so four elements give three numbers.
  EXPECT_EQ(array_int_values(values), (std::vector<std::int32_t>{1, 7, -2147483648}));
  const std::vector<script::ArrayElement> refs{{ArrayKey(0.0), ScriptValue::ref(0)},
                                               {ArrayKey(1.0), ScriptValue::ref(5)},
                                               {ArrayKey(2.0), ScriptValue::num(5)}};
  // Reference 0 is left out and the number 5 adds no second id, which leaves one entry of three.
  EXPECT_EQ(array_form_ids(refs), std::vector<std::uint32_t>{5});
  // The result has exactly the three numbers asked for: text and missing arguments both fill their
  // place with 0.
  EXPECT_EQ(numeric_args(std::vector{ScriptValue::num(2), ScriptValue::str("x")}, 0, 3),
            (std::vector<double>{2, 0, 0}));
}

TEST(SharedOperations, ArmorFlagWriters) {
  DataGame g(parts());
  // One write has to keep several records in step: the field edit, the power armour set, the
  // playable map and the armour class and playability that the simulation reads.
  set_armor_general_flags(g.game, ARMOR, 0xE8);
  EXPECT_EQ(*g.game.field_edits.find(ARMOR, "BMDT/general_flags"), ScriptValue::num(232));
  EXPECT_TRUE(g.game.power_armor.contains(ARMOR));
  EXPECT_EQ(g.game.playable.at(ARMOR), false);
  EXPECT_EQ(g.game.sim.base_overrides.at(ARMOR).armour_class, snap::ArmorClass::Heavy);
  EXPECT_EQ(g.game.sim.base_overrides.at(ARMOR).non_playable, true);
  set_armor_general_flags(g.game, ARMOR, 0x108);  // only the low byte is a flag byte
  EXPECT_EQ(*g.game.field_edits.find(ARMOR, "BMDT/general_flags"), ScriptValue::num(8));
  // A later write must also take back what an earlier one set, so the armour leaves the set again
  // and its class drops to Medium.
  EXPECT_FALSE(g.game.power_armor.contains(ARMOR));
  EXPECT_EQ(g.game.sim.base_overrides.at(ARMOR).armour_class, snap::ArmorClass::Medium);
  EXPECT_EQ(g.game.sim.base_overrides.at(ARMOR).non_playable, false);
  set_armor_biped_flags(g.game, ARMOR, 0x30);
  // The biped flags go both to the simulation's slot mask and to the field edit, which the next
  // line reads back.
  EXPECT_EQ(g.game.sim.base_overrides.at(ARMOR).slot_mask, 0x30u);
  EXPECT_EQ(get_form_field(g.game, ARMOR, "BMDT", "biped_flags"), ScriptValue::num(0x30));
}

TEST(SharedOperations, ModelReloadsKeepTheNewestThousandAndThePlayer) {
  DataGame g(parts());
  mark_model_reload(g.game, PLAYER_REF, 1);
  // A mark with no flags makes no entry.
  mark_model_reload(g.game, 0x100, 0);
  EXPECT_FALSE(g.game.model_reloads.contains(0x100));
  // Fills the table with 1024 references, 0x1000 to 0x13FF, beside the player's entry.
  for (FormId r = 0x1000; r < 0x1000 + 1024; ++r) mark_model_reload(g.game, r, 2);
  mark_model_reload(g.game, 0x1000 + 5, 4);  // known: nothing dropped
  // Flags of repeated marks are joined: 2 and 4 give 6.
  EXPECT_EQ(g.game.model_reloads.at(0x1005), 6u);
  mark_model_reload(g.game, 0x9000, 0xFFFFF);
  // 0x9000 is new to a full table, so the oldest reference gives way. The player was marked before
  // it and stays.
  EXPECT_FALSE(g.game.model_reloads.contains(0x1000));
  EXPECT_TRUE(g.game.model_reloads.contains(0x1001));
  EXPECT_EQ(g.game.model_reloads.at(PLAYER_REF), 1u);
  // 1024 references and the player, who does not count towards the limit.
  EXPECT_EQ(g.game.model_reloads.size(), 1025u);
}

TEST(FormFlags, ThePluginsFlagsWithWhatTheGameAdds) {
  DataParts p = parts();
  p.data.record_flags.insert_or_assign(WEAPON, 0x40000);
  p.data.record_flags.insert_or_assign(0x01000123, 0x2);
  // The high byte of an id is its place in this list: 0x7200 belongs to the first plugin,
  // 0x01000123 to the second, and 0x05000001 to none.
  p.data.plugin_names = {"FalloutNV.ESM", "Mod.esp"};
  constexpr FormId NPC = 0x7A90, NPC_CLONE = 0xFF000050, MADE = 0xFF000051;
  p.set_type(NPC, "NPC_");
  DataGame g(p);
  g.game.instance_parents.insert_or_assign(WEAPON_CLONE, WEAPON);
  g.game.instance_parents.insert_or_assign(NPC_CLONE, NPC);
  // A reference made at run time: an actor's flags for an NPC or a
  // TempCloneForm of one, an object's for anything else.
  for (const auto& [base, flags] : {std::pair{NPC, 0x508u}, {NPC_CLONE, 0x508u}, {WEAPON, 0x108u}}) {
    // Each turn replaces the same reference, so only its base differs between the checks.
    g.game.sim.live_refs.insert_or_assign(MADE, sim::RefState{.base = base});
    EXPECT_EQ(form_flags(g.game, MADE), flags) << std::hex << base;
  }
  // The plugin's 0x40000 is kept and the game adds 0x9 to it. The clone gets the same through its
  // source.
  EXPECT_EQ(form_flags(g.game, WEAPON), 0x40009u);
  EXPECT_EQ(form_flags(g.game, WEAPON_CLONE), 0x40009u);
  EXPECT_EQ(form_flags(g.game, 0x01000123), 0x2u);   // an .esp's form
  EXPECT_EQ(form_flags(g.game, 0x05000001), 0u);     // beyond the load order
  EXPECT_EQ(form_flags(g.game, PLAYER_REF), 0x408u);
  // What a script set is the answer as it stands.
  g.game.form_flag_overrides.insert_or_assign(WEAPON, 0x20);
  // An override of 0 is still an answer: its presence decides, not its value.
  g.game.form_flag_overrides.insert_or_assign(PLAYER_REF, 0);
  EXPECT_EQ(form_flags(g.game, WEAPON), 0x20u);
  EXPECT_EQ(form_flags(g.game, PLAYER_REF), 0u);
}

}  // namespace
}  // namespace ziz::game
