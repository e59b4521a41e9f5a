/*
 * Checks the record lookups against a small set of made-up records. parts() builds the plugin-side
 * data, and the Lookups fixture starts a game on it and registers clones of some forms. Each test
 * makes its own fixture, then writes edits straight into the game's maps and reads them back
 * through the lookups. Later expectations within a test often depend on edits made earlier in it,
 * so their order matters.
 */
#include "ziz/game/extender/gaps/record_lookups.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/climate_records.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

// The tests use 0x7FFF as the id of a form that does not exist, so no constant here may take that
// value.
constexpr FormId WEAPON = 0x7300, WEAPON_CLONE = 0xFF000100, LOOP_A = 0xFF000200, LOOP_B = 0xFF000201;
constexpr FormId PERK = 0x7301, DESTRUCTIBLE = 0x7302, EFFECT = 0x7303, EFFECT_CLONE = 0xFF000300;
constexpr FormId SPELL = 0x7304, SPELL_CLONE = 0xFF000400, PACKAGE = 0x7305, SCRIPTED = 0x7306, SCRIPT = 0x7307;
constexpr FormId CLIMATE = 0x7308, CLIMATE_CLONE = 0xFF000500, AMMO = 0x7309, AMMO_CLONE = 0xFF000600;
constexpr FormId NAMED = 0x730A, SCRIPTED_REF = 0x730B, GAME_HOUR = 0x38;

// `value` serves as a tag: the tests read it to tell which entry a lookup returned.
snap::PerkEntry perk_entry(std::uint8_t rank, std::uint8_t priority, std::uint32_t value) {
  snap::PerkEntry e;
  e.rank = rank;
  e.priority = priority;
  e.effect = std::uint32_t{0};
  e.value = value;
  return e;
}

DataParts parts() {
  DataParts p;
  // The odd strings probe how form-id text is read. A doubled prefix and a leading plus still give
  // an id, while a bare prefix, a number that needs 33 bits and a plain word give none.
  p.add_record(WEAPON, "WEAP",
               {{"DATA", R"({"speed":2.5,"count":7,"drop":-3,"label":"fast","huge":1e300,
                             "projectile":"0x0001F2A3","twice":"0x0x00000012","plus":"+1a",
                             "bare":"0x","wide":"0x100000000","zero":"0x00000000","word":"pistol"})"}});
  snap::PerkData perk;
  // Authored out of order on purpose. Sorted by rank and then priority, the tags come out as 12
  // (rank 0, priority 2), 11 (rank 0, priority 5) and 10 (rank 1).
  perk.entries = {perk_entry(1, 0, 10), perk_entry(0, 5, 11), perk_entry(0, 2, 12)};
  p.data.perks.insert_or_assign(PERK, perk);
  snap::DestructionData d;
  d.health = 40;
  d.targetable = true;
  d.stages.resize(2);
  p.data.destructibles.insert_or_assign(DESTRUCTIBLE, d);
  snap::ItemData effect;
  // The effect's flag word is stored in value_a, which is where base_effect_flags finds it for an
  // effect without an override.
  effect.value_a = 0x00080004;
  p.data.item_records.insert_or_assign(EFFECT, effect);
  snap::EffectItem a, b;
  a.effect = EFFECT;
  b.effect = 0x7400;
  p.data.effect_lists.insert_or_assign(SPELL, std::vector<snap::EffectItem>{a, b});
  snap::PackageData package;
  package.flags = 5;
  p.data.packages.insert_or_assign(PACKAGE, package);
  p.add_script(SCRIPT, testing::compiled_script("Watcher"));
  // The script hangs on the base form only, so the reference placed next can find it only through
  // its base.
  p.data.base_scripts[SCRIPTED] = SCRIPT;
  p.place(SCRIPTED_REF, SCRIPTED, "REFR", 0x2000);
  p.data.forms_by_editor_id.insert_or_assign("gatekeeper", NAMED);
  // Three rows give two weathers: "oops" is no form id, so its row is dropped. The last row stays,
  // but its chance of 5000000000 does not fit in 32 bits and is read as 0.
  p.add_record(CLIMATE, "CLMT",
               {{"WLST", R"([{"weather":"0x00064609","chance":40,"global":"0x0000003A"},
                             {"weather":"oops","chance":5},
                             {"weather":"0x00000100","chance":5000000000}])"}});
  // Of these three entries, "oops" is dropped and the doubled prefix reads as 0x12, which leaves
  // two effects.
  p.add_record(AMMO, "AMMO", {{"RCIL", R"("0x0001ABCD")"}, {"RCIL", R"("oops")"}, {"RCIL", R"("0x0x12")"}});
  return p;
}

struct Lookups : DataGame {
  Lookups() : DataGame(parts()) {
    // instance_parents maps a clone to its source. The clones have no records of their own, so
    // what they report comes from the source or from an edit.
    game.instance_parents[WEAPON_CLONE] = WEAPON;
    game.instance_parents[LOOP_A] = LOOP_B;
    game.instance_parents[LOOP_B] = LOOP_A;
    game.instance_parents[EFFECT_CLONE] = EFFECT;
    game.instance_parents[SPELL_CLONE] = SPELL;
    game.instance_parents[CLIMATE_CLONE] = CLIMATE;
    game.instance_parents[AMMO_CLONE] = AMMO;
  }
  // Stores the value under the same DATA key that record_data_form builds; any other key would
  // leave the edit unseen.
  void edit(FormId form, std::string_view field, ScriptValue value) {
    game.field_edits.values.insert_or_assign(FieldKey{form, field_key("DATA", field)}, std::move(value));
  }
};

TEST(RecordDataForm, EditsOfAnIdThenThePluginText) {
  Lookups g;
  struct Case {
    // Without an edit the row tests the plugin text alone.
    std::optional<ScriptValue> edit;
    std::string_view field;
    std::optional<FormId> id;
  };
  const Case cases[] = {
      {std::nullopt, "projectile", 0x0001F2A3u},
      {std::nullopt, "twice", 0x12u},
      {std::nullopt, "plus", 0x1Au},
      {std::nullopt, "bare", std::nullopt},
      {std::nullopt, "wide", std::nullopt},
      {std::nullopt, "zero", std::nullopt},
      {std::nullopt, "word", std::nullopt},
      {std::nullopt, "speed", std::nullopt},
      {ScriptValue::ref(0x500), "projectile", 0x500u},
      {ScriptValue::ref(0), "projectile", std::nullopt},  // the plugin is not asked
      {ScriptValue::num(0x600), "projectile", 0x600u},
      {ScriptValue::num(0), "projectile", std::nullopt},
      {ScriptValue::num(4294967295.0), "projectile", 0xFFFFFFFFu},
      {ScriptValue::num(3.5), "projectile", 0x0001F2A3u},
      {ScriptValue::num(-1), "projectile", 0x0001F2A3u},
      {ScriptValue::num(4294967296.0), "projectile", 0x0001F2A3u},
      {ScriptValue::num(NAN), "projectile", 0x0001F2A3u},
      {ScriptValue::str("0x700"), "projectile", 0x0001F2A3u},
  };
  for (const Case& c : cases) {
    // Each row starts without edits, or one on "projectile" would carry over into the next row.
    g.game.field_edits.values.clear();
    // The edit goes on the clone while the plugin text comes from WEAPON, so each row covers both
    // ids that the lookup takes.
    if (c.edit) g.edit(WEAPON_CLONE, c.field, *c.edit);
    EXPECT_EQ(record_data_form(g.game, WEAPON_CLONE, WEAPON, c.field), c.id) << c.field;
  }
}

TEST(NthPerkEntry, RankOrderByTheSecondArgument) {
  Lookups g;
  // Turns the entry into its tag, so that "no entry" can be compared as an empty optional.
  const auto nth = [&](std::vector<ScriptValue> args) -> std::optional<std::uint32_t> {
    const snap::PerkEntry* e = nth_perk_entry(g.game, PERK, args);
    return e ? std::optional(e->value) : std::nullopt;
  };
  const ScriptValue perk = ScriptValue::ref(PERK);
  EXPECT_EQ(nth({perk}), std::nullopt);
  EXPECT_EQ(nth({perk, ScriptValue::num(0)}), 12u);
  // The fraction is cut off, so 1.9 means position 1 and not 2.
  EXPECT_EQ(nth({perk, ScriptValue::num(1.9)}), 11u);
  EXPECT_EQ(nth({perk, ScriptValue::num(2)}), 10u);
  EXPECT_EQ(nth({perk, ScriptValue::num(3)}), std::nullopt);
  EXPECT_EQ(nth({perk, ScriptValue::num(-1)}), std::nullopt);
  // NaN is taken as position 0, unlike -1, which finds nothing.
  EXPECT_EQ(nth({perk, ScriptValue::num(NAN)}), 12u);
  // A string is not converted, so the position stays at its -1 default.
  EXPECT_EQ(nth({perk, ScriptValue::str("1")}), std::nullopt);
  EXPECT_EQ(nth_perk_entry(g.game, 0x7FFF, std::vector{perk, ScriptValue::num(0)}), nullptr);
  // An edit of the perk is what the lookup reads from then on.
  perk_record_mut(g.game, PERK)->entries.resize(1);
  // The list is stored in authored order, so resizing it to 1 keeps the rank 1 entry with tag 10,
  // which now comes first.
  EXPECT_EQ(nth({perk, ScriptValue::num(0)}), 10u);
}

TEST(DestructionDataMut, CopiedOnceAndReadBack) {
  Lookups g;
  EXPECT_EQ(destruction_data_mut(g.game, 0x7FFF), nullptr);
  // A lookup that fails must not leave an empty edit behind.
  EXPECT_TRUE(g.game.destruction_edits.empty());
  snap::DestructionData* d = destruction_data_mut(g.game, DESTRUCTIBLE);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->health, 40);
  EXPECT_TRUE(d->targetable);
  EXPECT_EQ(d->stages.size(), 2u);
  d->health = 7;
  // The same pointer shows that the second call made no new copy, which would have put health back
  // to 40.
  EXPECT_EQ(destruction_data_mut(g.game, DESTRUCTIBLE), d);
  EXPECT_EQ(destruction_data(g.game, DESTRUCTIBLE)->health, 7);
  // The write went to the game's copy, and the loaded data keeps its 40.
  EXPECT_EQ(g.game.data.destructibles.at(DESTRUCTIBLE).health, 40);
}

TEST(MagicEffectLookups, FlagsBasesAndCounts) {
  Lookups g;
  EXPECT_EQ(base_effect_flags(g.game, EFFECT), 0x00080004u);
  EXPECT_EQ(base_effect_flags(g.game, EFFECT_CLONE), 0x00080004u);
  EXPECT_EQ(base_effect_flags(g.game, 0x7FFF), 0u);
  // An override on the clone must leave its source's flags as they were.
  g.game.effect_flag_overrides[EFFECT_CLONE] = 0x10;
  EXPECT_EQ(base_effect_flags(g.game, EFFECT_CLONE), 0x10u);
  EXPECT_EQ(base_effect_flags(g.game, EFFECT), 0x00080004u);

  const std::vector<snap::EffectItem>& list = g.game.data.effect_lists.at(SPELL);
  EXPECT_EQ(effect_base_of(nullptr, g.game, SPELL, 0), 0u);
  EXPECT_EQ(effect_base_of(&list[1], g.game, SPELL, 1), 0x7400u);
  // Replaces the base effect of entry 1 of SPELL alone. Entry 0 and the clone's entry 1 keep their
  // authored effects, as the checks below show.
  gaps_state(g.game).effect_bases[{SPELL, 1}] = 0x7500;
  EXPECT_EQ(effect_base_of(&list[1], g.game, SPELL, 1), 0x7500u);
  EXPECT_EQ(effect_base_of(&list[0], g.game, SPELL, 0), EFFECT);
  EXPECT_EQ(effect_base_of(&list[1], g.game, SPELL_CLONE, 1), 0x7400u);

  EXPECT_EQ(effect_count(ScriptValue::ref(SPELL), g.game), 2u);
  EXPECT_EQ(effect_count(ScriptValue::ref(SPELL_CLONE), g.game), 2u);
  g.game.added_effects[SPELL].front.resize(1);
  g.game.added_effects[SPELL].end.resize(2);
  // One effect added in front, two authored and two added at the end make 5.
  EXPECT_EQ(effect_count(ScriptValue::ref(SPELL), g.game), 5u);
  // The clone shares the source's authored effects but not the effects added to the source.
  EXPECT_EQ(effect_count(ScriptValue::ref(SPELL_CLONE), g.game), 2u);
  // The id matches, but a plain number is not a reference.
  EXPECT_EQ(effect_count(ScriptValue::num(SPELL), g.game), 0u);
  EXPECT_EQ(effect_count(ScriptValue::ref(0x7FFF), g.game), 0u);
}

TEST(GapLookups, FlagBytesPackagesScriptsAndNames) {
  Lookups g;
  EXPECT_EQ(actor_flag_bytes(g.game, 0x1001), ActorFlagBytes{});
  g.game.movement_states[0x1001] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(actor_flag_bytes(g.game, 0x1001), (ActorFlagBytes{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(actor_flag_bytes(g.game, 0x1002), ActorFlagBytes{});

  // The package already has flags 5, so nothing is stored.
  set_package_flags(g.game, PACKAGE, 5);
  EXPECT_TRUE(g.game.package_edits.empty());
  set_package_flags(g.game, 0x7FFF, 1);
  EXPECT_TRUE(g.game.package_edits.empty());
  set_package_flags(g.game, PACKAGE, 0x40);
  EXPECT_EQ(package_record(g.game, PACKAGE)->flags, 0x40u);
  // The comparison is with the edited package, not the loaded one, so repeating 0x40 changes
  // nothing.
  set_package_flags(g.game, PACKAGE, 0x40);
  EXPECT_EQ(g.game.package_edits.size(), 1u);

  EXPECT_EQ(object_script(g.game, SCRIPTED), SCRIPT);
  EXPECT_EQ(object_script(g.game, SCRIPTED_REF), SCRIPT);
  // The entry exists but holds no script, which differs from having no entry: the base record's
  // script must not come back.
  g.game.script_overrides[SCRIPTED] = std::nullopt;  // the override says: no script
  EXPECT_EQ(object_script(g.game, SCRIPTED), std::nullopt);
  g.game.script_overrides[SCRIPTED] = 0x7777;
  EXPECT_EQ(object_script(g.game, SCRIPTED), 0x7777u);
  EXPECT_EQ(object_script(g.game, 0x7FFF), std::nullopt);

  // The name was stored in lower case, so this also shows that case does not matter.
  EXPECT_EQ(form_by_editor_id_owned(g.game, std::string("GATEKEEPER")), NAMED);
  EXPECT_EQ(form_by_editor_id_owned(g.game, std::string("nobody")), std::nullopt);
}

TEST(GapLookups, GlobalsAndTheHour) {
  Lookups g;
  ASSERT_TRUE(global_number(g.game.sim, GAME_HOUR).has_value());
  // Both sides are narrowed to float, because the stored double may hold digits a float cannot.
  EXPECT_EQ(*global_number(g.game.sim, GAME_HOUR), static_cast<float>(*sim::global_value(g.game.sim, GAME_HOUR)));
  EXPECT_EQ(global_number(g.game.sim, 0x7FFF), std::nullopt);
  // The read of an unknown global fails, and that failed result is what turns into noon.
  EXPECT_EQ(hour_or_noon(sim::global_value(g.game.sim, 0x7FFF)), 12.0);
  EXPECT_EQ(hour_or_noon(sim::SimResult<double>(7.5)), 7.5);
}

TEST(RecordLists, ClimateWeathersAndAmmoEffects) {
  Lookups g;
  // The expected result of the three authored rows; the second weather names no global, so that
  // field is empty.
  const std::vector<ClimateWeather> authored{{0x00064609, 40, 0x3A}, {0x100, 0, std::nullopt}};
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE), authored);
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE_CLONE), authored);
  EXPECT_EQ(climate_weather_list(g.game, WEAPON), std::vector<ClimateWeather>{});
  EXPECT_EQ(climate_weather_count(ScriptValue::ref(CLIMATE_CLONE), g.game), 2u);
  EXPECT_EQ(climate_weather_count(ScriptValue::num(CLIMATE), g.game), 0u);
  // A list scripts gave the source serves its clones; one given the clone only the clone.
  gaps_state(g.game).weather_lists[CLIMATE] = {{0x200, 7, std::nullopt}};
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE_CLONE), (std::vector<ClimateWeather>{{0x200, 7, std::nullopt}}));
  // An empty list is still an edit: the clone now has no weathers instead of falling back to its
  // source's one.
  gaps_state(g.game).weather_lists[CLIMATE_CLONE] = {};
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE_CLONE), std::vector<ClimateWeather>{});
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE).size(), 1u);

  EXPECT_EQ(ammo_effect_list(g.game, AMMO), (std::vector<FormId>{0x1ABCD, 0x12}));
  EXPECT_EQ(ammo_effect_count(ScriptValue::ref(AMMO_CLONE), g.game), 2u);
  EXPECT_EQ(ammo_effect_count(ScriptValue::str("ammo"), g.game), 0u);
  // An edit on the clone replaces its whole list and leaves the source's two effects alone.
  gaps_state(g.game).ammo_effect_lists[AMMO_CLONE] = {0x9};
  EXPECT_EQ(ammo_effect_list(g.game, AMMO_CLONE), std::vector<FormId>{0x9});
  EXPECT_EQ(ammo_effect_list(g.game, AMMO).size(), 2u);
}

}  // namespace
}  // namespace ziz::game
