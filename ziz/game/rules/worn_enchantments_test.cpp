/*
 * Tests which enchantments worn apparel gives and how a refresh turns them into active effects.
 * The Worn fixture dresses the player by writing the equipped list directly, so nothing happens to
 * the effects until a test calls refresh_active_effects. The last test leaves effects aside and
 * checks object_effect_of alone, with a new game for each row.
 */
#include "ziz/game/rules/worn_enchantments.hpp"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/command_calls.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId HAT = 0x8E01, GOGGLES = 0x8E02, VEST = 0x8E03, PLAIN_HAT = 0x8E04, CLONED_HAT = 0xFF000A01;
constexpr FormId ENCH_SIGHT = 0x8E10, ENCH_TOUGH = 0x8E11, ENCH_WEAPON = 0x8E12;
constexpr FormId EF_PERCEPTION = 0x8E20, EF_TOUGH = 0x8E21;
constexpr std::uint16_t PERCEPTION = 6;

snap::Signature sig(const char (&s)[5]) { return {std::uint8_t(s[0]), std::uint8_t(s[1]), std::uint8_t(s[2]), std::uint8_t(s[3])}; }

// The hat and the goggles share one enchantment, so that tests can tell apart the effects of two
// items with the same source.
void apparel(snap::GameData& d) {
  for (const FormId item : {HAT, GOGGLES, VEST, PLAIN_HAT}) d.record_types[item] = sig("ARMO");
  for (const FormId e : {ENCH_SIGHT, ENCH_TOUGH, ENCH_WEAPON}) d.record_types[e] = sig("ENCH");
  d.object_effects[HAT] = ENCH_SIGHT;
  d.object_effects[GOGGLES] = ENCH_SIGHT;
  d.object_effects[VEST] = ENCH_TOUGH;
  d.object_effects[PLAIN_HAT] = ENCH_WEAPON;  // a weapon enchantment gives worn apparel nothing
  // Type 3 is what the code accepts as an apparel enchantment; the weapon enchantment has type 2
  // and is passed over.
  d.equip_types[ENCH_SIGHT] = 3;
  d.equip_types[ENCH_TOUGH] = 3;
  d.equip_types[ENCH_WEAPON] = 2;
  d.item_records[EF_PERCEPTION].short_a = PERCEPTION;
  d.item_records[EF_TOUGH].short_a = 54;
  d.effect_lists[ENCH_SIGHT] = {snap::EffectItem{.effect = EF_PERCEPTION, .magnitude = 2}};
  // Two effects in one enchantment show that a pair is applied and ended as a whole.
  d.effect_lists[ENCH_TOUGH] = {snap::EffectItem{.effect = EF_TOUGH, .magnitude = 5},
                                snap::EffectItem{.effect = EF_PERCEPTION, .magnitude = 1}};
  d.effect_lists[ENCH_WEAPON] = {snap::EffectItem{.effect = EF_PERCEPTION, .magnitude = 9}};
}

struct Worn : ::testing::Test {
  testing::RulesGame g = testing::rules_game({.data = apparel});

  // Replaces everything worn instead of adding to it, so wear({}) undresses the player. The list
  // is sorted before it is stored.
  void wear(std::vector<FormId> items) {
    sim::RefState* player = sim::ref_inventory(g->sim, PLAYER_REF).value();
    std::ranges::sort(items);
    player->inventory->equipped_index = items;
  }
  // The (worn item, enchantment) of each worn-item effect on the player.
  std::multiset<std::pair<FormId, FormId>> effects() const {
    // A multiset keeps repeated pairs, so the number of effects per enchantment is checked as
    // well.
    std::multiset<std::pair<FormId, FormId>> out;
    for (const ActiveEffect& e : g.game->effects)
      if (e.target == PLAYER_REF && e.worn) out.emplace(*e.worn, e.source);
    return out;
  }
  // Ids show whether effects were left alone or ended and applied anew, which the pairs could not
  // tell.
  std::vector<std::uint32_t> ids() const {
    std::vector<std::uint32_t> out;
    for (const ActiveEffect& e : g.game->effects) out.push_back(e.id);
    return out;
  }
};

TEST_F(Worn, PutOnAndTakeOff) {
  wear({HAT, VEST, PLAIN_HAT});
  // The plain hat is worn but missing here, because its enchantment is not of the apparel type.
  EXPECT_EQ(worn_apparel_enchantments(*g, PLAYER_REF),
            (std::vector<std::pair<FormId, FormId>>{{HAT, ENCH_SIGHT}, {VEST, ENCH_TOUGH}}));
  refresh_active_effects(*g, PLAYER_REF);
  using P = std::pair<FormId, FormId>;
  // The vest's pair stands twice, once for each effect of its enchantment.
  EXPECT_EQ(effects(), (std::multiset<P>{{HAT, ENCH_SIGHT}, {VEST, ENCH_TOUGH}, {VEST, ENCH_TOUGH}}));
  for (const ActiveEffect& e : g->effects) EXPECT_TRUE(e.permanent);

  // A second refresh with the same clothes changes nothing.
  const std::vector<std::uint32_t> before = ids();
  refresh_active_effects(*g, PLAYER_REF);
  EXPECT_EQ(ids(), before);

  // Taking the vest off ends both of its effects; the hat's stays.
  wear({HAT, GOGGLES});
  refresh_active_effects(*g, PLAYER_REF);
  // The goggles bring the hat's enchantment a second time. The item is part of the pair, so both
  // stand side by side.
  EXPECT_EQ(effects(), (std::multiset<P>{{GOGGLES, ENCH_SIGHT}, {HAT, ENCH_SIGHT}}));

  wear({});
  refresh_active_effects(*g, PLAYER_REF);
  EXPECT_TRUE(effects().empty());
}

TEST_F(Worn, AnActorNotPresentLosesItsWornEffects) {
  constexpr FormId RAIDER = testing::sample::RAIDER_REF;
  g->effects.push_back(ActiveEffect{.id = 90, .target = RAIDER, .source = ENCH_SIGHT, .permanent = true, .worn = HAT});
  // This effect has the same source but names no worn item, so the refresh must leave it in place.
  g->effects.push_back(ActiveEffect{.id = 91, .target = RAIDER, .source = ENCH_SIGHT, .permanent = true});
  sim::ref_mut(g->sim, RAIDER).value()->enabled = false;  // not present
  // The raider's effects were put in by hand; since it is not present, the refresh ends effect 90
  // whatever it wears.
  refresh_active_effects(*g, RAIDER);
  EXPECT_EQ(ids(), (std::vector<std::uint32_t>{91}));
}

TEST_F(Worn, ADispelledEnchantmentStaysOffWhileWorn) {
  wear({HAT, VEST});
  // The mark is set by hand in place of a real dispel, before any effect of the vest exists.
  g->extra[PLAYER_REF].worn_dispelled = {VEST};
  refresh_active_effects(*g, PLAYER_REF);
  using P = std::pair<FormId, FormId>;
  EXPECT_EQ(effects(), (std::multiset<P>{{HAT, ENCH_SIGHT}}));
  // The mark must outlive the refresh while the vest stays on, or the next one would apply the
  // enchantment.
  EXPECT_EQ(g->extra.at(PLAYER_REF).worn_dispelled, (std::vector<FormId>{VEST}));

  // Off once and on again: the enchantment comes back.
  wear({HAT});
  // The refresh in between matters: it sees the vest missing and drops the mark.
  refresh_active_effects(*g, PLAYER_REF);
  EXPECT_TRUE(g->extra.at(PLAYER_REF).worn_dispelled.empty());
  wear({HAT, VEST});
  refresh_active_effects(*g, PLAYER_REF);
  EXPECT_EQ(effects().count(P{VEST, ENCH_TOUGH}), 2u);
}

// A script may clone an enchantment and set the clone on a piece of
// apparel: the clone has its source's effects, and a clone of that clone too.
TEST_F(Worn, AClonedEnchantmentIsWornWithItsSourcesEffects) {
  // Gives 0 when the command returns no form, which the assertions below turn into a clear
  // failure.
  const auto clone_of = [&](FormId form) {
    const script::CommandResult made = testing::call_command(*g, "tempcloneform", {script::ScriptValue::ref(form)});
    const script::ScriptValue* v = std::get_if<script::ScriptValue>(&made.v);
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : FormId{0};
  };
  using P = std::pair<FormId, FormId>;
  const FormId clone = clone_of(ENCH_TOUGH);
  ASSERT_NE(clone, 0u);
  // Cloning the clone checks that the effect list is found through more than one step.
  const FormId clone_of_clone = clone_of(clone);
  ASSERT_NE(clone_of_clone, 0u);
  wear({HAT, GOGGLES});
  (void)testing::call_command(*g, "setobjecteffect", {script::ScriptValue::ref(HAT), script::ScriptValue::ref(clone)});
  (void)testing::call_command(*g, "setobjecteffect",
                              {script::ScriptValue::ref(GOGGLES), script::ScriptValue::ref(clone_of_clone)});
  // The pairs name the clones, not the enchantment they came from, in ascending order of the
  // items.
  EXPECT_EQ(worn_apparel_enchantments(*g, PLAYER_REF),
            (std::vector<P>{{HAT, clone}, {GOGGLES, clone_of_clone}}));
  refresh_active_effects(*g, PLAYER_REF);
  // Each clone brings both effects of the tough enchantment, so there are four in all.
  EXPECT_EQ(effects(), (std::multiset<P>{{HAT, clone}, {HAT, clone}, {GOGGLES, clone_of_clone}, {GOGGLES, clone_of_clone}}));
}

TEST_F(Worn, ObjectEffectEditsAndRecordText) {
  struct Case {
    const char* name;
    FormId form;
    std::optional<script::ScriptValue> edit;
    const char* eitm;  // the record's EITM text, or none
    std::optional<FormId> expected;
  };
  constexpr FormId MISC = 0x8E30;
  // The rows go through the sources in order of rank: an edit, then the map, then the record text.
  // PLAIN_HAT + 0x100 is an armour id that the map does not hold, so its valid text must be
  // ignored.
  const Case cases[] = {
      {"the enchantment map", HAT, std::nullopt, nullptr, ENCH_SIGHT},
      {"an edit to none wins over the map", HAT, script::ScriptValue::ref(0), nullptr, std::nullopt},
      {"an edit to another enchantment", HAT, script::ScriptValue::ref(ENCH_TOUGH), nullptr, ENCH_TOUGH},
      {"a number edit is ignored", HAT, script::ScriptValue::num(5), nullptr, ENCH_SIGHT},
      {"a text edit is ignored", HAT, script::ScriptValue::str("0x8E11"), nullptr, ENCH_SIGHT},
      {"armour outside the map has none", PLAIN_HAT + 0x100, std::nullopt, "0x00008E10", std::nullopt},
      {"record text of an id", MISC, std::nullopt, "0x00008E10", ENCH_SIGHT},
      {"record text with a plus", MISC, std::nullopt, "0x+8E10", ENCH_SIGHT},
      {"record text of zeros", MISC, std::nullopt, "0x0000", std::nullopt},
      {"record text without digits", MISC, std::nullopt, "0x", std::nullopt},
      {"record text with a stray letter", MISC, std::nullopt, "0x8E1G", std::nullopt},
      {"record text without 0x", MISC, std::nullopt, "8E10", std::nullopt},
      {"the clone follows its source's edit", CLONED_HAT, script::ScriptValue::ref(ENCH_TOUGH), nullptr, ENCH_TOUGH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the type MISC reaches the record text; every other row is armour.
    const snap::Signature type = c.form == MISC ? sig("MISC") : sig("ARMO");
    std::vector<testing::StoredRecord> records;
    // Rows without text get no stored record at all. The added quotes make the field's value a
    // string.
    if (c.eitm != nullptr)
      records.push_back(testing::StoredRecord{c.form, esm::RecordHeader{type, 0, 0, c.form, 0, 15, 0}, {}, 0,
                                              {{{"EITM", std::string("\"") + c.eitm + "\""}}}});
    auto game = testing::rules_game({.data =
                                         [&](snap::GameData& d) {
                                           apparel(d);
                                           // Comes after apparel() so that forms it does not know,
                                           // such as the cloned hat, have a type too.
                                           d.record_types[c.form] = type;
                                         },
                                     .records = records});
    // Set in every row, but it matters only where the cloned hat is asked about.
    game->instance_parents[CLONED_HAT] = HAT;
    // For the clone the edit goes on the hat, so the answer can only come through the source.
    const FormId edited = c.form == CLONED_HAT ? HAT : c.form;
    if (c.edit) game->field_edits.values[FieldKey{edited, "EITM/"}] = *c.edit;
    EXPECT_EQ(object_effect_of(*game, c.form), c.expected);
  }
}

}  // namespace
}  // namespace ziz::game
