/*
 * Builds a small set of hand-written perks, weapons and lists, then holds the eligibility code to
 * exact answers about them. Small builders make conditions, perks and entry points, one function
 * gathers them into game data, and a fixture starts a game on that data with the player at level
 * 8. Tests set the player's perks, a global or what-if changes first and judge afterwards, since a
 * status is worked out from the game as it stands at the call. Script arrays live in the game's
 * store, so fixture helpers copy them into plain maps and vectors for comparing.
 */
#include "ziz/game/extender/iteration/perk_eligibility.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "testing/data_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

// REQUIRED and OTHER have no perk data: they serve as perks to be held, added or removed, and do
// not appear in the level order. LEVEL10_TOO must keep a higher id than LEVEL10, because the two
// share a level and a name and only the id orders them.
constexpr FormId TWO_RANKS = 0xA001, UNOFFERED = 0xA002, LEVEL10 = 0xA003, TOUGH = 0xA004, EITHER = 0xA005,
                 PACKRAT = 0xA006, STRANGE = 0xA007, ODDITY = 0xA008, GUNNER = 0xA009, SOLO = 0xA00A,
                 OTHER = 0xA00B, LEVEL10_TOO = 0xA00C;
constexpr FormId GUN = 0xA100, ROCK = 0xA101, GUN_LIST = 0xA102, REQUIRED = 0xA103, ITEM = 15;
// The id combines a base with the actor value code: 0x490 | 41 is 0x4B9. The display name stored
// under it becomes the label of requirements on code 41.
constexpr FormId SKILL_GUNS = 0x490 | 41;

// With or_next set, the condition forms an OR group with the one after it; the last of a group
// leaves it false.
snap::Condition cond(std::uint16_t function, snap::Cmp cmp, double value, std::vector<snap::ArgValue> params = {},
                     bool or_next = false) {
  snap::Condition c;
  c.function = function;
  c.cmp = cmp;
  c.operand = value;
  c.params = std::move(params);
  c.or_next = or_next;
  return c;
}
// A form parameter is wrapped in a snap::Value, while code() passes a bare 16-bit number, so the
// same digits make different arguments depending on the helper used.
snap::ArgValue form(FormId id) { return snap::Value{id}; }
snap::ArgValue code(std::uint16_t c) { return c; }

// Playable is set so that a plain perk is not blocked for that reason. An empty condition list
// leaves the conditions field at its default, and a min_level of 0 makes the perk one that is not
// offered on level up.
snap::PerkData perk(std::string name, std::uint8_t min_level, std::vector<snap::Condition> conditions = {},
                    std::uint8_t ranks = 1) {
  snap::PerkData p;
  p.name = std::move(name);
  p.min_level = min_level;
  p.ranks = ranks;
  p.playable = true;
  if (!conditions.empty()) p.conditions = std::move(conditions);
  return p;
}

// Each tab pairs a tab index with one condition, and both later show up in that condition's
// requirement row.
snap::PerkEntry entry_point(std::uint8_t rank, std::uint8_t point, std::uint8_t function,
                            std::vector<snap::PerkConditionTab> tabs) {
  snap::PerkEntryPoint ep;
  ep.entry_point = point;
  ep.entry_function = function;
  ep.condition_tabs = std::move(tabs);
  snap::PerkEntry e;
  e.rank = rank;
  e.effect = ep;
  return e;
}

// Only GUN gets an animation type, a skill and a place in GUN_LIST. ROCK has a bare record, which
// gives the weapon filters a form they must fail or leave undecided.
DataParts perks() {
  DataParts p;
  testing::add_function_table(p.data);
  p.add_record(GUN, "WEAP", {});
  p.add_record(ROCK, "MISC", {});
  p.add_record(GUN_LIST, "FLST", {});
  p.add_record(REQUIRED, "PERK", {});
  p.data.form_lists.insert_or_assign(GUN_LIST, snap::IdList{GUN});
  // Function 108 is expected to read the stored 7 as 5, which is why the filters below compare
  // with 5.
  p.data.weapon_anim_types.insert_or_assign(GUN, 7);
  p.data.weapon_skills.insert_or_assign(GUN, 41);
  p.data.display_names.insert_or_assign(SKILL_GUNS, "Guns");
  p.data.perks.insert_or_assign(TWO_RANKS, perk("Two Ranks", 2, {}, 2));
  p.data.perks.insert_or_assign(UNOFFERED, perk("Unoffered", 0));
  p.data.perks.insert_or_assign(LEVEL10, perk("Level Ten", 10));
  p.data.perks.insert_or_assign(LEVEL10_TOO, perk("Level Ten", 10));
  p.data.perks.insert_or_assign(TOUGH, perk("Tough", 2, {cond(14, snap::Cmp::Greater, 50, {code(41)})}));
  // Only the first condition carries or_next, so holding either REQUIRED or OTHER is enough.
  p.data.perks.insert_or_assign(EITHER, perk("Either", 2,
                                             {cond(449, snap::Cmp::Equal, 1, {form(REQUIRED)}, true),
                                              cond(449, snap::Cmp::Equal, 1, {form(OTHER)})}));
  p.data.perks.insert_or_assign(PACKRAT, perk("Packrat", 2, {cond(47, snap::Cmp::GreaterOrEqual, 6, {form(ITEM)})}));
  // GetIsID on the subject is no requirement the changes can settle.
  p.data.perks.insert_or_assign(STRANGE, perk("Strange", 2, {cond(72, snap::Cmp::Equal, 1, {form(GUN)})}));
  // This function number is absent from the function table. Its opcode is the number plus 0x1000,
  // so 0x0F00 is reported as 0x1F00.
  p.data.perks.insert_or_assign(ODDITY, perk("Oddity", 2, {cond(0x0F00, snap::Cmp::Equal, 1)}));
  // One perk gathers many obstacles at once, so that the order of blockers and of rows can be
  // compared in full.
  snap::PerkData gunner = perk("Gunner", 12);
  gunner.is_trait = true;
  gunner.hidden = true;
  gunner.playable = false;
  snap::Condition global = cond(14, snap::Cmp::GreaterOrEqual, 0, {code(41)});
  // The global replaces the literal 0 as the value compared with, so a test must set global 0x38
  // before judging this perk: 0 in the status test, 7 in the row test.
  global.operand = snap::GlobalOperand{0x38};
  gunner.conditions = snap::ConditionList{global};
  gunner.entries.push_back(entry_point(
      2, 0, 3, {{1, cond(72, snap::Cmp::Equal, 1, {form(GUN)})}, {2, cond(108, snap::Cmp::Equal, 5, {code(0)})}}));
  p.data.perks.insert_or_assign(GUNNER, gunner);
  p.data.perks.insert_or_assign(SOLO, perk("Solo", 2));
  return p;
}

// Level 8 lies above the minimum of 2 most perks here use and below the 10 and 12 of the others,
// so only those others get a Level blocker by default.
struct Perks : DataGame {
  Perks() : DataGame(perks()) { game.player.level = 8; }
  // The fallback to an empty status lets a test go on after the failed expectation instead of
  // throwing on an empty optional.
  PerkStatus status(FormId id, const PerkWhatIf& w = {}, std::uint8_t skip = 0) {
    std::optional<PerkStatus> s = perk_status(game, id, w, skip);
    EXPECT_TRUE(s) << id;
    return s.value_or(PerkStatus{});
  }
  // The value must be an array that exists in this game's store, with string keys, since the
  // pointers are followed directly.
  std::map<std::string, ScriptValue> map(const ScriptValue& v) {
    std::map<std::string, ScriptValue> out;
    const script::ArrayEntry* a = script::array_get(game.arrays, v.as_array()->id);
    EXPECT_EQ(a->kind, script::ArrayKind::StringMap);
    for (const auto& [k, value] : a->entries) out.emplace(*k.as_str(), value);
    return out;
  }
  // Drops the keys but keeps the store's order, so index 0 is the first blocker or requirement.
  std::vector<ScriptValue> list(const ScriptValue& v) {
    std::vector<ScriptValue> out;
    for (const auto& [k, value] : script::array_get(game.arrays, v.as_array()->id)->entries) out.push_back(value);
    return out;
  }
  ScriptValue options(std::vector<script::ArrayElement> entries) {
    return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(entries)));
  }
  // Keys must suit the kind: strings for a StringMap, numbers for a Map or List.
  ScriptValue array(script::ArrayKind kind, std::vector<script::ArrayElement> entries) {
    return ScriptValue::array(script::new_array(game.arrays, kind, std::move(entries)));
  }
};

// Keeps order and duplicates, so comparisons also pin down the sequence in which blockers are
// found.
std::vector<std::string> kinds(const std::vector<PerkBlocker>& bs) {
  std::vector<std::string> out;
  for (const PerkBlocker& b : bs) out.push_back(b.kind);
  return out;
}

TEST(PerkStatus, StatusAndBlockersOverWrittenPerks) {
  Perks g;
  // TWO_RANKS is held at its full rank, 2 of 2. OTHER satisfies the second half of EITHER while
  // REQUIRED stays missing.
  g.game.player.perks = {{TWO_RANKS, 2}, {OTHER, 1}};
  ASSERT_TRUE(sim::set_global(g.game.sim, 0x38, 0));  // Gunner's skill requirement holds
  struct Case {
    FormId perk;
    std::uint8_t skip;
    std::string status;
    std::vector<std::string> blockers;
  } cases[] = {
      {TWO_RANKS, 0, "owned_max", {"OwnedMaxRank"}},
      {TWO_RANKS, PERK_SKIP_OWNED_MAX, "takeable", {}},
      {UNOFFERED, 0, "blocked", {"NonLevelUp"}},
      {UNOFFERED, PERK_SKIP_NON_LEVEL_UP, "takeable", {}},
      {LEVEL10, 0, "blocked", {"Level"}},
      {EITHER, 0, "takeable", {}},  // one of its two OR-joined requirements holds
      {GUNNER, 0, "blocked", {"Trait", "Hidden", "NonPlayable", "Level"}},
      {GUNNER, PERK_SKIP_TRAIT | PERK_SKIP_HIDDEN | PERK_SKIP_NON_PLAYABLE, "blocked", {"Level"}},
      {SOLO, 0, "takeable", {}},
  };
  for (const Case& c : cases) {
    const PerkStatus s = g.status(c.perk, {}, c.skip);
    // The skip bits are cast to int because an 8-bit value would print as a character.
    EXPECT_EQ(s.status, c.status) << c.perk << " " << int(c.skip);
    EXPECT_EQ(kinds(s.blockers), c.blockers) << c.perk << " " << int(c.skip);
  }
  // A static blocker is one that gaining levels cannot lift: min_level 0 counts, while a missing
  // level or an owned maximum rank does not.
  EXPECT_TRUE(g.status(UNOFFERED).static_blocker);
  EXPECT_FALSE(g.status(LEVEL10).static_blocker);
  EXPECT_FALSE(g.status(TWO_RANKS).static_blocker);
  // GUN has a record but no perk data, and that must give no status at all rather than a blocked
  // one.
  EXPECT_EQ(perk_status(g.game, GUN, {}, 0), std::nullopt);

  // Copied, not bound by reference, because the status it comes from is a temporary that ends with
  // this statement.
  const PerkBlocker level = g.status(LEVEL10).blockers.at(0);
  EXPECT_EQ(level.text, "Level >= 10, have 8");
  EXPECT_EQ(level.function, "GetLevel");
  EXPECT_EQ(level.comparison, ">=");
  EXPECT_EQ(level.arg_form, std::nullopt);

  // With neither perk held the whole OR group fails, and both of its members are reported, in
  // their order.
  g.game.player.perks.erase(OTHER);
  const PerkStatus neither = g.status(EITHER);
  EXPECT_EQ(kinds(neither.blockers), (std::vector<std::string>{"HasPerk", "HasPerk"}));
  EXPECT_EQ(neither.blockers[0].function, "HasPerk");
  EXPECT_EQ(neither.blockers[0].arg_form, REQUIRED);
}

// Converting a double outside the 16-bit range, or a NaN, to an unsigned 16-bit integer is
// undefined in C++, so the code must be checked before conversion. The requirement is then
// undecided even though no options were given, and its current value stays 0.
TEST(PerkStatus, AnActorValueCodeOutOfRangeIsUndecided) {
  // 65536 is the first whole number past the largest 16-bit code, 65535.
  for (const double c : {std::nan(""), -1.0, 65536.0, 1e300}) {
    SCOPED_TRACE(c);
    DataParts p = perks();
    constexpr FormId ODD_CODE = 0xA0F0;
    // The parameter is passed as a raw double, since code() would already have narrowed it.
    p.data.perks.insert_or_assign(ODD_CODE, perk("Odd Code", 2, {cond(14, snap::Cmp::GreaterOrEqual, 5, {snap::Value{c}})}));
    DataGame g{p};
    // This game does not come from the Perks fixture, so the level is set here; it must reach the
    // perk's minimum of 2 for the blocker list to be empty.
    g.game.player.level = 8;
    const std::optional<PerkStatus> s = perk_status(g.game, ODD_CODE, {}, 0);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->blockers.empty());
    ASSERT_EQ(kinds(s->indeterminate), std::vector<std::string>{"ActorValue"});
    EXPECT_EQ(s->indeterminate[0].current, 0);
  }
}

TEST(PerkStatus, TheMapsTheScriptsRead) {
  Perks g;
  g.game.player.perks = {{TWO_RANKS, 2}};
  const std::map<std::string, ScriptValue> owned = g.map(perk_status_map(g.game, TWO_RANKS, g.status(TWO_RANKS)));
  EXPECT_EQ(owned.at("perk"), ScriptValue::ref(TWO_RANKS));
  EXPECT_EQ(owned.at("name"), ScriptValue::str("Two Ranks"));
  EXPECT_EQ(owned.at("ownedRank"), ScriptValue::num(2));
  // The next rank is capped at the maximum: with 2 of 2 owned it stays 2 and does not become 3.
  EXPECT_EQ(owned.at("nextRank"), ScriptValue::num(2));
  EXPECT_EQ(owned.at("maxRank"), ScriptValue::num(2));
  EXPECT_EQ(owned.at("eligible"), ScriptValue::num(0));
  EXPECT_EQ(owned.at("status"), ScriptValue::str("owned_max"));
  // The ninth key is "blockers", an array like "indeterminate".
  EXPECT_EQ(owned.size(), 9u);
  EXPECT_TRUE(g.list(owned.at("indeterminate")).empty());

  const auto level = g.map(g.list(g.map(perk_status_map(g.game, LEVEL10, g.status(LEVEL10))).at("blockers")).at(0));
  EXPECT_EQ(level.at("kind"), ScriptValue::str("Level"));
  EXPECT_EQ(level.at("missingValue"), ScriptValue::num(2));
  EXPECT_EQ(level.at("currentValue"), ScriptValue::num(8));
  EXPECT_EQ(level.at("requiredValue"), ScriptValue::num(10));
  // A blocker without a form argument still has the key, holding the null reference, so scripts
  // can read the same nine keys each time.
  EXPECT_EQ(level.at("argForm"), ScriptValue::ref(0));
  EXPECT_EQ(level.at("text"), ScriptValue::str("Level >= 10, have 8"));
  EXPECT_EQ(level.size(), 9u);

  // Guns 45 against "> 50": six points short; the label is the skill's name.
  PerkWhatIf w;
  w.av_overrides[41] = 45;
  const auto tough = g.map(g.list(blockers_to_array(g.game, g.status(TOUGH, w).blockers)).at(0));
  // A strict comparison is first met one above its bound, so the shortfall is 51 - 45 = 6, where
  // ">=" would give 5.
  EXPECT_EQ(tough.at("missingValue"), ScriptValue::num(6));
  EXPECT_EQ(tough.at("function"), ScriptValue::str("GetActorValue"));
  EXPECT_EQ(tough.at("argValue"), ScriptValue::num(41));
  EXPECT_EQ(tough.at("text"), ScriptValue::str("Guns > 50, have 45"));
  // A name a script gave the skill's record is the label.
  g.game.name_edits[SKILL_GUNS] = "Firearms";
  EXPECT_EQ(g.status(TOUGH, w).blockers.at(0).text, "Firearms > 50, have 45");
}

TEST(PerkStatus, WhatIfOptions) {
  Perks g;
  g.game.player.perks = {{REQUIRED, 1}};
  using K = script::ArrayKind;
  // Keys are read as decimal or 0x-prefixed numbers, with spaces and a plus sign allowed. "0xF"
  // and " 15 " both mean 15, so their counts add up to 6; "abc" has no prefix and is dropped
  // rather than read as hexadecimal.
  const ScriptValue items = g.array(K::StringMap, {{"0xF", ScriptValue::num(3)}, {" 15 ", ScriptValue::num(3)},
                                                   {"abc", ScriptValue::num(50)}, {"+0x10", ScriptValue::num(1)}});
  const ScriptValue removed = g.array(K::List, {{0.0, ScriptValue::ref(REQUIRED)}});
  // A plain number works as a perk id just as a reference does, while 0.5 names no perk and adds
  // nothing.
  const ScriptValue added = g.array(K::List, {{0.0, ScriptValue::num(OTHER)}, {1.0, ScriptValue::num(0.5)}});
  // A code past the range is clamped, not wrapped: 70000 becomes 65535, where wrapping would have
  // given 4464.
  const ScriptValue av = g.array(K::Map, {{41.0, ScriptValue::num(60)}, {70000.0, ScriptValue::num(1)}});
  // Option names match in any letter case. "avdelta" holds a number where an array is expected, so
  // it leaves the deltas empty.
  const ScriptValue opts = g.options({{"Level", ScriptValue::num(12)},
                                      {"ITEMSADDED", items},
                                      {"perksremoved", removed},
                                      {"perksadded", added},
                                      {"av", av},
                                      {"avdelta", ScriptValue::num(3)}});
  const PerkWhatIf w = perk_what_if(g.game, &opts);
  EXPECT_TRUE(w.options_given);
  EXPECT_EQ(w.level, 12);
  EXPECT_EQ(w.item_deltas, (std::map<FormId, double>{{15, 6}, {16, 1}}));
  EXPECT_EQ(w.perks_removed, (std::set<FormId>{REQUIRED}));
  EXPECT_EQ(w.perks_added, (std::set<FormId>{OTHER}));
  EXPECT_EQ(w.av_overrides, (std::map<std::uint16_t, double>{{41, 60}, {65535, 1}}));
  EXPECT_TRUE(w.av_deltas.empty());

  EXPECT_EQ(g.status(LEVEL10, w).status, "takeable");
  EXPECT_EQ(g.status(PACKRAT, w).status, "takeable");  // 0 held + 6
  EXPECT_EQ(g.status(PACKRAT).status, "blocked");
  // The override of 60 is judged against "> 50" in place of the player's own skill.
  EXPECT_EQ(g.status(TOUGH, w).status, "takeable");
  // HasPerk: removed counts 0, added counts 1.
  EXPECT_EQ(effective_perk_rank(g.game.player.perks, REQUIRED, w), 0);
  EXPECT_EQ(effective_perk_rank(g.game.player.perks, OTHER, w), 1);
  EXPECT_EQ(effective_perk_rank(g.game.player.perks, REQUIRED, {}), 1);
  // With options an opaque requirement is undecided.
  const PerkStatus strange = g.status(STRANGE, w);
  EXPECT_EQ(strange.status, "unknown");
  EXPECT_EQ(kinds(strange.indeterminate), std::vector<std::string>{"Opaque"});
  // No options, or options that are no array: nothing changes and nothing is undecided.
  const ScriptValue text = ScriptValue::str("level");
  EXPECT_FALSE(perk_what_if(g.game, &text).options_given);
  EXPECT_FALSE(perk_what_if(g.game, nullptr).options_given);
  // Being an array value is enough to count as options given, even when the id leads to no array
  // made here.
  const ScriptValue dangling = ScriptValue::array(0x7FFFFF);
  EXPECT_TRUE(perk_what_if(g.game, &dangling).options_given);
  EXPECT_NE(g.status(STRANGE).status, "unknown");
  // A function the table lacks is named by its opcode.
  EXPECT_EQ(g.status(ODDITY, w).indeterminate.at(0).function, "0x1F00");
}

TEST(PerkRows, RequirementRowsInTheirOrder) {
  Perks g;
  // The global's value should appear as the comparison value of the fifth row.
  ASSERT_TRUE(sim::set_global(g.game.sim, 0x38, 7));
  const std::vector<ScriptValue> rows = perk_requirement_rows(g.game, GUNNER);
  // Four rows come from the perk's own data, one from its condition and two from the entry point's
  // tabs. The count is asserted because later lines index up to row 6.
  ASSERT_EQ(rows.size(), 7u);
  std::vector<std::string> kinds_seen, sources;
  for (const ScriptValue& r : rows) {
    auto m = g.map(r);
    // Rows have the same 17 keys whatever their source; fields that do not apply are filled with
    // values such as -1.
    EXPECT_EQ(m.size(), 17u);
    kinds_seen.push_back(m.at("kind").as_str()->text);
    sources.push_back(m.at("source").as_str()->text);
  }
  EXPECT_EQ(kinds_seen, (std::vector<std::string>{"Level", "Trait", "Hidden", "NonPlayable", "ActorValue", "Opaque",
                                                  "Opaque"}));
  EXPECT_EQ(sources, (std::vector<std::string>{"PerkDataRequirement", "PerkDataRequirement", "PerkDataRequirement",
                                               "PerkDataRequirement", "TopLevelRequirement", "EntryPointFilter",
                                               "EntryPointFilter"}));
  const auto level = g.map(rows[0]);
  EXPECT_EQ(level.at("function"), ScriptValue::str("GetLevel"));
  EXPECT_EQ(level.at("rawFunctionId"), ScriptValue::num(80));
  // The opcode is the function number plus 4096: 80 + 4096 = 4176.
  EXPECT_EQ(level.at("commandOpcode"), ScriptValue::num(4176));
  EXPECT_EQ(level.at("comparison"), ScriptValue::str(">="));
  EXPECT_EQ(level.at("comparisonValue"), ScriptValue::num(12));
  // Being a trait is a flag of the perk, not a condition function, so there is no function number
  // to give.
  EXPECT_EQ(g.map(rows[1]).at("rawFunctionId"), ScriptValue::num(-1));
  const auto top = g.map(rows[4]);
  EXPECT_EQ(top.at("comparisonValue"), ScriptValue::num(7));
  EXPECT_EQ(top.at("usesGlobalComparison"), ScriptValue::num(1));
  EXPECT_EQ(top.at("rank"), ScriptValue::num(0));
  EXPECT_EQ(top.at("entryPoint"), ScriptValue::num(-1));
  EXPECT_EQ(top.at("tabIndex"), ScriptValue::num(-1));
  EXPECT_EQ(top.at("commandOpcode"), ScriptValue::num(14 + 4096));
  // The last row belongs to the entry point's second tab: rank and entry function come from the
  // entry, the tab index from the tab.
  const auto filter = g.map(rows[6]);
  EXPECT_EQ(filter.at("rank"), ScriptValue::num(2));
  EXPECT_EQ(filter.at("entryFunction"), ScriptValue::num(3));
  EXPECT_EQ(filter.at("tabIndex"), ScriptValue::num(2));
  EXPECT_EQ(filter.at("function"), ScriptValue::str("GetWeaponAnimType"));
  EXPECT_EQ(g.map(rows[5]).at("argForm"), ScriptValue::ref(GUN));

  const auto unoffered = perk_requirement_rows(g.game, UNOFFERED);
  // A minimum level of 0 yields a NonLevelUp row in place of the Level row.
  ASSERT_EQ(unoffered.size(), 1u);
  EXPECT_EQ(g.map(unoffered[0]).at("kind"), ScriptValue::str("NonLevelUp"));
  EXPECT_EQ(g.map(unoffered[0]).at("function"), ScriptValue::str("PerkData"));
  EXPECT_TRUE(perk_requirement_rows(g.game, GUN).empty());
}

// A filter passes or fails only when its conditions can be answered from the form; an unsupported
// function leaves the result undecided even after a passing condition, as does an empty list. The
// last two cases use the same pair of conditions and differ only in or_next, which turns Fail into
// Pass.
TEST(PerkRows, WeaponFilters) {
  Perks g;
  using C = std::vector<snap::Condition>;
  const snap::Cmp eq = snap::Cmp::Equal;
  struct Case {
    const char* what;
    C conditions;
    FormId form;
    PerkOutcome expected;
  } cases[] = {
      {"is the gun", {cond(72, eq, 1, {form(GUN)})}, GUN, PerkOutcome::Pass},
      {"is not the rock", {cond(72, eq, 1, {form(GUN)})}, ROCK, PerkOutcome::Fail},
      {"anim code 7 compares as 5", {cond(108, eq, 5, {code(0)})}, GUN, PerkOutcome::Pass},
      {"anim type of no weapon", {cond(108, eq, 5, {code(0)})}, ROCK, PerkOutcome::Undecided},
      {"skill", {cond(109, eq, 1, {code(41)})}, GUN, PerkOutcome::Pass},
      {"other skill", {cond(109, eq, 1, {code(40)})}, GUN, PerkOutcome::Fail},
      {"in list", {cond(372, eq, 1, {form(GUN_LIST)})}, GUN, PerkOutcome::Pass},
      {"weapon in list", {cond(399, eq, 1, {form(GUN_LIST)})}, ROCK, PerkOutcome::Fail},
      {"outside the list of functions", {cond(72, eq, 1, {form(GUN)}), cond(14, eq, 1, {code(1)})}, GUN,
       PerkOutcome::Undecided},
      {"empty", {}, GUN, PerkOutcome::Undecided},
      {"or group", {cond(72, eq, 1, {form(ROCK)}, true), cond(72, eq, 1, {form(GUN)})}, GUN, PerkOutcome::Pass},
      {"and", {cond(72, eq, 1, {form(ROCK)}), cond(72, eq, 1, {form(GUN)})}, GUN, PerkOutcome::Fail},
  };
  for (const Case& c : cases) EXPECT_EQ(weapon_filter_result(g.game, c.conditions, c.form), c.expected) << c.what;
}

TEST(PerkRows, LevelOrder) {
  Perks g;
  // A perk only the running game holds is not listed.
  g.game.perk_edits.insert_or_assign(0xA0FF, perk("Aardvark", 1));
  // The running game's edit decides the level.
  g.game.perk_edits.insert_or_assign(SOLO, perk("Solo", 1));
  // Hidden and unoffered perks are listed too. Within level 2 the names decide, so "Tough"
  // precedes "Two Ranks", and the two "Level Ten" perks fall back on their ids.
  EXPECT_EQ(perks_in_level_order(g.game),
            (std::vector<FormId>{UNOFFERED, SOLO, EITHER, ODDITY, PACKRAT, STRANGE, TOUGH, TWO_RANKS, LEVEL10,
                                 LEVEL10_TOO, GUNNER}));
}

}  // namespace
}  // namespace ziz::game
