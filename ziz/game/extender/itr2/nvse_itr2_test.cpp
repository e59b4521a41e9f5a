/*
 * Runs the module's commands against a small sample world and checks both their answers and the
 * state they leave. parts() assembles the data, and the Itr2 fixture makes a game from it with the
 * player at a known place, level and inventory. Calls go mostly through value(), list(), map() and
 * numbers(), which unpack the answer and fail the test when it has the wrong shape. Each test
 * builds its own game, but steps inside a test build on each other, so their order matters.
 * Navigation and ray casts come from small stub providers installed for a scope.
 */
#include "ziz/game/extender/itr2/nvse_itr2.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/weapon_mods_fixture.hpp"
#include "ziz/game/actors/dialogue_menu_entries.hpp"
#include "ziz/game/actors/resurrection.hpp"
#include "ziz/game/ai/weapons.hpp"
#include "ziz/game/extender/iteration/iteration_state.hpp"
#include "ziz/game/extender/itr2/itr2_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/extender/iteration/door_paths.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/runs/navigation.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using testing::ActorParts;
using testing::DataGame;

// The player stands in ROOM at the origin facing +y. ROOM's door leads to
// YARD, an exterior cell of SPACE; CELLAR lies below ROOM.
constexpr FormId ROOM = 0xB000, CELLAR = 0xB001, YARD = 0xB010, SPACE = 0xB011;
// The marker, ammunition, aid and scrap bases are the sample world's rock,
// holotape, stimpak and hat, so that the world can place and hold them.
constexpr FormId DOOR = 0xB020, MARKER = 0x600, RACE = 0xB022, TOPIC = 0xB023, INFO = 0xB024, LIST = 0xB025,
                 AMMO = 0x104, AID = 0x103, CATEGORY = 0xB028, RECIPE_OK = 0xB029, RECIPE_SHORT = 0xB02A,
                 SCRAP = 0x102, OTHER_CATEGORY = 0xB02C, GUN = 0x100;
// The ids ascend in the order in which equally distant markers are expected back, so a tie in
// distance shows up as id order.
constexpr FormId AHEAD = 0xB101, BEHIND = 0xB102, SIDE = 0xB103, FAR = 0xB104, TIE = 0xB105;
// Two pairs of doors: ROOM_DOOR with YARD_DOOR, and CELLAR_DOOR in ROOM with CELLAR_UP in CELLAR.
// The way out of CELLAR therefore takes two doors, by way of ROOM.
constexpr FormId ROOM_DOOR = 0xB201, YARD_DOOR = 0xB202, CELLAR_DOOR = 0xB203, CELLAR_UP = 0xB204;
constexpr FormId RECIPE_SKILLED = 0xB500, RECIPE_BARRED = 0xB501, RECIPE_EITHER = 0xB502;
constexpr FormId NPC = 0xB300, DEAD_NPC = 0xB301, HIT_NPC = 0xB302;
constexpr FormId OPEN_PERK = 0xB400, LEVEL_PERK = 0xB401, GUN_PERK = 0xB402, HIDDEN_GUN_PERK = 0xB403,
                 TWO_TAB_PERK = 0xB404, UNSURE_PERK = 0xB405, FUTURE_PERK = 0xB406;

// Holds when the judged subject is the given form. Setting the operand to 0 afterwards turns it
// into the opposite, which the recipe data below makes use of.
snap::Condition is_id(FormId form) {
  snap::Condition c;
  c.function = 72;
  c.operand = 1.0;
  c.params = {snap::Value{form}};
  return c;
}

// A playable perk of one rank whose only bar is its minimum level. The fixture's player is level
// 8, so a minimum of 2 passes and one of 20 is 12 levels short.
snap::PerkData perk(std::string name, std::uint8_t level) {
  snap::PerkData p;
  p.name = std::move(name);
  p.min_level = level;
  p.ranks = 1;
  p.playable = true;
  return p;
}

// A perk with one entry point, whose condition tabs decide which form it concerns; by default a
// single tab names GUN. The perk test reads entry point 0 back as "Calculate Weapon Damage".
snap::PerkData gun_perk(std::string name, bool hidden, std::vector<snap::PerkConditionTab> tabs = {{1, is_id(GUN)}},
                        std::uint8_t level = 2) {
  snap::PerkData p = perk(std::move(name), level);
  p.hidden = hidden;
  snap::PerkEntryPoint ep;
  ep.entry_point = 0;
  ep.entry_function = 1;
  ep.condition_tabs = std::move(tabs);
  snap::PerkEntry e;
  e.effect = ep;
  p.entries.push_back(e);
  return p;
}

// Builds data only, so a test can still alter the result before it makes a game from it, as the
// weapon mod test does.
ActorParts parts() {
  ActorParts p;
  using namespace testing::actors_sample;
  p.add_script_library();
  // Moving to the ground and duplicating run these two commands by name, so the sample script
  // library has to know them and the parameters they are given.
  p.declare("SetPos", {"axis", "number"});
  p.declare("PlaceAtMe", {"form", "number"});
  // Only YARD is given a worldspace here, and that is what makes it an exterior; ROOM and CELLAR
  // count as interiors for lack of one.
  p.world.cell_worldspaces.insert_or_assign(YARD, SPACE);
  p.add_record(DOOR, "DOOR", {});
  p.add_record(MARKER, "STAT", {});
  p.add_record(RACE, "RACE", {});
  p.add_record(TOPIC, "DIAL", {});
  p.add_record(LIST, "FLST", {});
  p.add_record(AMMO, "AMMO", {});
  p.add_record(AID, "ALCH", {});
  // Later tests depend on these numbers: a negative hit amount falls back to the base damage of
  // 12, and a refill stops at the clip size of 30. NAM0 holds the id of AMMO as text.
  p.add_record(GUN, "WEAP", {{"DATA", R"({"base_damage":12,"clip_size":30})"},
                             {"NAM0", "\"0x00000104\""},
                             {"DNAM", R"({"regen_rate":0})"}});
  // INFO is the topic's only info, so forced speech on TOPIC has just one line it can say.
  p.data.fallback_topic_infos.insert_or_assign(TOPIC, snap::IdList{INFO});
  p.data.dialogue_entries.insert_or_assign(INFO, snap::DialogueInfo{});
  // All of these share the base MARKER, so a filter on that base leaves out the doors and actors
  // of the same room.
  auto at = [&](FormId id, Point3 pos) { p.place(id, MARKER, "REFR", ROOM).pos = pos; };
  // Seen from the origin with heading 0, AHEAD and FAR lie straight ahead, SIDE at 90 degrees, and
  // BEHIND and TIE at 180. AHEAD, SIDE and TIE are equally far away, which tests the order of
  // ties.
  at(AHEAD, {0, 100, 0});
  at(BEHIND, {0, -50, 0});
  at(SIDE, {100, 0, 0});
  at(FAR, {0, 5000, 0});
  at(TIE, {0, -100, 0});
  // A door names only its own destination, so each pair takes two calls to be passable both ways.
  auto door = [&](FormId id, FormId cell, FormId to) {
    p.place(id, DOOR, "REFR", cell).extras.edit().teleport = snap::RefTeleport{to, {}, {}, false};
  };
  door(ROOM_DOOR, ROOM, YARD_DOOR);
  door(YARD_DOOR, YARD, ROOM_DOOR);
  door(CELLAR_DOOR, ROOM, CELLAR_UP);
  door(CELLAR_UP, CELLAR, CELLAR_DOOR);
  // The three actors stand at 300, 400 and 500 from the player, so their order by distance is
  // fixed.
  p.place(NPC, SETTLER, "ACHR", ROOM).pos = {0, 300, 0};
  p.place(DEAD_NPC, SETTLER, "ACHR", ROOM).pos = {0, 400, 0};
  p.place(HIT_NPC, SETTLER, "ACHR", ROOM).pos = {0, 500, 0};
  p.data.perks.insert_or_assign(OPEN_PERK, perk("Open", 2));
  p.data.perks.insert_or_assign(LEVEL_PERK, perk("Later", 20));
  p.data.perks.insert_or_assign(GUN_PERK, gun_perk("Gun Nut", false));
  p.data.perks.insert_or_assign(HIDDEN_GUN_PERK, gun_perk("Hidden Gun", true));
  // The second tab names the gun; a filter on the player's skill cannot be
  // judged for a form; a gun perk for level 20.
  p.data.perks.insert_or_assign(TWO_TAB_PERK, gun_perk("Two Tabs", false, {{1, is_id(AMMO)}, {2, is_id(GUN)}}));
  snap::Condition skill;
  skill.function = 14;
  skill.operand = 1.0;
  skill.params = {std::uint16_t{41}};
  p.data.perks.insert_or_assign(UNSURE_PERK, gun_perk("Unsure", false, {{0, skill}}));
  // This perk matches GUN as well but needs level 20, so it is listed with a status of its own and
  // not as takeable.
  p.data.perks.insert_or_assign(FUTURE_PERK, gun_perk("Future", false, {{0, is_id(GUN)}}, 20));
  p.data.recipe_categories.insert_or_assign(CATEGORY, snap::NameFlag{"Food", true});
  p.data.recipe_categories.insert_or_assign(OTHER_CATEGORY, snap::NameFlag{"Ammo", true});
  snap::RecipeData ok;
  ok.form_a = CATEGORY;
  // The count of -1 does not hold the recipe back: it is listed as available while the player
  // carries no AMMO, as long as one SCRAP is held.
  ok.pairs_a = {{SCRAP, 1}, {AMMO, -1}};
  // Copied from the first recipe, then changed to need two SCRAP and given a second category, so
  // that a query for either category finds it.
  snap::RecipeData short_of = ok;
  short_of.pairs_a = {{SCRAP, 2}};
  short_of.form_b = OTHER_CATEGORY;
  p.data.recipes.insert_or_assign(RECIPE_OK, ok);
  p.data.recipes.insert_or_assign(RECIPE_SHORT, short_of);
  // Guns 50 needed; the player is not the rock; the player is the rock or is not.
  snap::RecipeData skilled;
  skilled.form_a = CATEGORY;
  skilled.requirement = snap::RecipeRequirement{41, 50};
  p.data.recipes.insert_or_assign(RECIPE_SKILLED, skilled);
  snap::RecipeData barred;
  barred.form_a = CATEGORY;
  // The player is never MARKER, so this condition fails until a script deletes it.
  barred.conditions = {is_id(MARKER)};
  p.data.recipes.insert_or_assign(RECIPE_BARRED, barred);
  snap::RecipeData either = barred;
  // The first condition is joined to the next by "or". The first asks for MARKER and fails, the
  // second asks for anything but MARKER and holds, so this recipe is available without
  // ingredients.
  either.conditions.front().or_next = true;
  either.conditions.push_back(is_id(MARKER));
  either.conditions.back().operand = 0.0;
  p.data.recipes.insert_or_assign(RECIPE_EITHER, either);
  p.add_record(SCRAP, "MISC", {});
  return p;
}

// The game most tests start from: the player stands in ROOM at the origin, facing +y, at level 8
// and without AID, SCRAP or AMMO. Expected distances, angles, levels and item counts are worked
// out from this state.
struct Itr2 : DataGame {
  Itr2() : DataGame(parts()) {
    // The player starts without the items the tests count.
    for (FormId item : {AID, SCRAP, AMMO}) {
      // The sample player may already hold some of these, and removal is asked for only when there
      // is something to remove.
      if (const std::int32_t held = *sim::item_count(game.sim, PLAYER_REF, item); held > 0) {
        EXPECT_TRUE(sim::remove_item(game.sim, PLAYER_REF, item, held));
      }
    }
    // The live reference is changed directly, since the distance command reads the player's
    // position and heading from it.
    sim::RefState* player = *sim::ref_mut(game.sim, PLAYER_REF);
    player->cell = ROOM;
    player->pos = {0, 0, 0};
    player->rot = {0, 0, 0};
    // Several expectations rest on this level, such as the 12 missing levels of the perk that
    // needs 20.
    game.player.level = 8;
  }
  // Goes through the general dispatcher and not straight into this module, so tests can also call
  // commands of other modules, such as tempcloneform or setrecipecategory.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> on = std::nullopt) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // An answer that holds no value is reported with the command's name, and a default value is
  // returned so that the test goes on instead of dereferencing null.
  ScriptValue value(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = std::nullopt) {
    CommandResult r = run(name, std::move(args), on);
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : ScriptValue{};
  }
  // An answer that is not an array counts as a failure and gives an empty vector. A check that the
  // list is empty therefore still tells an empty array from the number 0.
  std::vector<ScriptValue> list(const ScriptValue& v) {
    std::vector<ScriptValue> out;
    const auto* a = v.as_array();
    if (a == nullptr) {
      ADD_FAILURE() << "not an array";
      return out;
    }
    for (const auto& [k, value] : script::array_get(game.arrays, a->id)->entries) out.push_back(value);
    return out;
  }
  // The value must be an array with string keys, since both are dereferenced without a test.
  std::map<std::string, ScriptValue> map(const ScriptValue& v) {
    std::map<std::string, ScriptValue> out;
    for (const auto& [k, value] : script::array_get(game.arrays, v.as_array()->id)->entries)
      out.emplace(*k.as_str(), value);
    return out;
  }
  // Each entry must be a number; this suits positions and positions with extra values behind them.
  std::vector<double> numbers(const ScriptValue& v) {
    std::vector<double> out;
    for (const ScriptValue& x : list(v)) out.push_back(x.as_num()->value);
    return out;
  }
  Itr2State& state() { return itr2_state(game); }
  // Extra entries and alphas live in this record, while hidden topics and topic orders live in
  // Itr2State. Clearing the overrides is checked against both.
  DialogueMenuEntries& menu() { return dialogue_menu_entries(game); }
};

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

TEST(Itr2Frame, NamesAndWhatIsNotTheirs) {
  std::set<std::string_view> names;
  for (const ModuleCommand& n : nvse_itr2_command_list()) {
    names.insert(n.name);
    // The search returns the first row with the name, so a name listed twice would give the
    // address of the earlier row and fail here.
    EXPECT_EQ(&*std::ranges::find(nvse_itr2_command_list(), n.name, &ModuleCommand::name), &n);
  }
  // Has to follow the command table whenever a row is added or removed.
  EXPECT_EQ(names.size(), 59u);
  Itr2 g;
  // Near misses: a changed last letter, different case, a letter too many, names cut short and the
  // empty name. Matching is exact, so each of them is left to other modules.
  for (std::string_view other : {"getperkblockerz", "GetPerkBlockers", "taps", "ta", "fakehi", ""}) {
    const std::vector<ScriptValue> none;
    CommandResult r = nvse_itr2_commands(g.game, DispatchCall{CommandContext{}, other, false, 0, std::nullopt, none});
    EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(r.v)) << other;
  }
  // Every name answers a value with no arguments and no receiver.
  for (const ModuleCommand& n : nvse_itr2_command_list()) {
    const std::vector<ScriptValue> none;
    CommandResult r = nvse_itr2_commands(g.game, DispatchCall{CommandContext{}, n.name, false, 0, std::nullopt, none});
    EXPECT_TRUE(std::holds_alternative<ScriptValue>(r.v)) << n.name;
  }
  EXPECT_EQ(g.value("getperkeligibility", {ref(OPEN_PERK)}).is_array(), true);
  EXPECT_EQ(command_entry_of("getperkeligibility"), 60);
  // Aliases share one body.
  EXPECT_EQ(g.value("tap"), num(0));
  // The loop over all names has already run both toggle commands once, so the flag was back at
  // false before this pair. Both answer 0 whichever way they switch, and only the flag shows that
  // they acted.
  EXPECT_TRUE(g.state().show_primitives);
  EXPECT_EQ(g.value("toggleallprimitives"), num(0));
  EXPECT_FALSE(g.state().show_primitives);
  EXPECT_EQ(g.value("showbartermenublacklist", {ref(LIST)}), num(0));  // no receiver
}

TEST(Itr2Perks, EligibilityBlockersAndPerksForAWeapon) {
  Itr2 g;
  // No argument, a fraction, zero, a string and a form that is no perk: each is answered with the
  // number 0 and not with an empty array.
  const std::pair<std::vector<ScriptValue>, ScriptValue> refused[] = {
      {{}, num(0)}, {{num(2.5)}, num(0)}, {{num(0)}, num(0)}, {{str("Open")}, num(0)}, {{ref(GUN)}, num(0)}};
  for (const auto& [args, expected] : refused) {
    EXPECT_EQ(g.value("getperkeligibility", args), expected);
    EXPECT_EQ(g.value("getperkblockers", args), expected);
    EXPECT_EQ(g.value("getperkconditions", args), expected);
  }
  // A plain number is taken as a form id here, as well as a reference.
  const auto open = g.map(g.value("getperkeligibility", {num(OPEN_PERK)}));
  EXPECT_EQ(open.at("status"), str("takeable"));
  EXPECT_EQ(open.at("eligible"), num(1));
  EXPECT_TRUE(g.list(g.value("getperkblockers", {ref(OPEN_PERK)})).empty());
  const auto later = g.list(g.value("getperkblockers", {ref(LEVEL_PERK)}));
  ASSERT_EQ(later.size(), 1u);
  // Level 20 is needed and the player has 8, so 12 are missing.
  EXPECT_EQ(g.map(later[0]).at("missingValue"), num(12));
  // What if the player were level 20.
  const ScriptValue what_if = ScriptValue::array(script::new_array(
      g.game.arrays, script::ArrayKind::StringMap, {{"level", num(20)}}));
  // The level in the options applies to this one query; the player stays at level 8, and the list
  // of eligible perks below still leaves LEVEL_PERK out.
  EXPECT_EQ(g.map(g.value("getperkeligibility", {ref(LEVEL_PERK), what_if})).at("status"), str("takeable"));

  std::vector<FormId> takeable;
  // A string in place of a context is ignored, not refused.
  for (const ScriptValue& r : g.list(g.value("geteligibleperks", {str("not a context")})))
    takeable.push_back(g.map(r).at("perk").as_ref()->id);
  // All four have a minimum level of 2, so their names decide: Gun Nut, Open, Two Tabs, Unsure.
  // The hidden perk and the two that need level 20 are missing.
  EXPECT_EQ(takeable, (std::vector<FormId>{GUN_PERK, OPEN_PERK, TWO_TAB_PERK, UNSURE_PERK}));  // level, name
  EXPECT_EQ(g.list(g.value("getperkconditions", {ref(LEVEL_PERK)})).size(), 1u);

  // The hidden perk is left out unless the options suppress its blocker.
  auto for_gun = [&](double options) {
    std::vector<std::pair<FormId, std::string>> out;
    // The second argument is left at 0 so that only the option bits change between the calls.
    for (const ScriptValue& r : g.list(g.value("getperksforform", {ref(GUN), num(0), num(options)}))) {
      auto m = g.map(r);
      out.emplace_back(m.at("perk").as_ref()->id, m.at("status").as_str()->text);
      EXPECT_EQ(m.at("relevant"), num(1));
      EXPECT_EQ(m.at("subject"), ref(GUN));
    }
    return out;
  };
  using Listed = std::vector<std::pair<FormId, std::string>>;
  // With no options, HIDDEN_GUN_PERK is dropped for being hidden and UNSURE_PERK because its
  // filter cannot be decided, while FUTURE_PERK stays in the list although its level is out of
  // reach.
  EXPECT_EQ(for_gun(0), (Listed{{GUN_PERK, "takeable"}, {TWO_TAB_PERK, "takeable"}, {FUTURE_PERK, "future"}}));
  EXPECT_EQ(for_gun(1), (Listed{{GUN_PERK, "takeable"},
                                {HIDDEN_GUN_PERK, "takeable"},
                                {TWO_TAB_PERK, "takeable"},
                                {FUTURE_PERK, "future"}}));
  // 0x20: a match through one tab of several is contextual; 0xC0: an
  // undecidable filter is listed as unknown (0x40 alone is not enough).
  EXPECT_EQ(for_gun(0x20), (Listed{{GUN_PERK, "takeable"}, {TWO_TAB_PERK, "contextual"}, {FUTURE_PERK, "future"}}));
  EXPECT_EQ(for_gun(0xC0), (Listed{{GUN_PERK, "takeable"},
                                   {TWO_TAB_PERK, "takeable"},
                                   {UNSURE_PERK, "unknown"},
                                   {FUTURE_PERK, "future"}}));
  EXPECT_EQ(for_gun(0x40), for_gun(0));
  // Owning the hidden perk brings it back into the list even without the option bit, with a status
  // that says so.
  g.game.player.perks[HIDDEN_GUN_PERK] = 1;
  EXPECT_EQ(for_gun(0), (Listed{{GUN_PERK, "takeable"},
                                {HIDDEN_GUN_PERK, "owned_active"},
                                {TWO_TAB_PERK, "takeable"},
                                {FUTURE_PERK, "future"}}));
  // Unpacks two levels: the first perk listed for the gun, then the first of its matched entry
  // points.
  const auto entry = g.map(g.list(g.map(g.list(g.value("getperksforform", {ref(GUN)})).at(0)).at("matchedEntryPoints")).at(0));
  EXPECT_EQ(entry.at("entryPointName"), str("Calculate Weapon Damage"));
  EXPECT_EQ(entry.at("match"), str("filter"));
  EXPECT_EQ(entry.at("conditionTabs"), num(1));
  // A form that no perk concerns gives an empty array; an argument that is no form gives the
  // number 0.
  EXPECT_TRUE(g.list(g.value("getperksforform", {ref(MARKER)})).empty());
  EXPECT_EQ(g.value("getperksforform", {str("gun")}), num(0));
}

// A straight two-segment path between any two points, the navmesh
// everywhere but x = 13, and 300 cover points along +x.
struct Nav final : NavigationProvider {
  std::optional<std::vector<Point3>> find_path(const Point3& from, const Point3& to) override {
    // The corner takes its x from the start and its y from the target, so a path has three nodes
    // even when two of them coincide. From the origin to (0, 100) the corner equals the target,
    // and the length is 100 + 0.
    return std::vector<Point3>{from, {from[0], to[1], from[2]}, to};
  }
  bool points_on_navmesh(const std::vector<Point3>& points, FormId) override { return points.at(0)[0] != 13; }
  std::optional<std::vector<NavCoverPoint>> cover_points(const Point3&, float) override {
    std::vector<NavCoverPoint> out;
    // The points come farthest first and carry their index as tag: index 0 is x = 300 and index
    // 299 is x = 1. An answer with the nearest first can therefore only come from the command's
    // own sorting.
    for (std::uint32_t i = 0; i < 300; ++i) out.push_back({{static_cast<float>(300 - i), 0, 0}, i});
    return out;
  }
};
// Every ray stops halfway.
struct Wall final : RayCastProvider {
  std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                 std::uint8_t) override {
    return RayHit{std::nullopt, 0, 0, {(from[0] + to[0]) / 2, (from[1] + to[1]) / 2, (from[2] + to[2]) / 2}};
  }
};

TEST(Itr2Navigation, WithoutAndWithProviders) {
  Itr2 g;
  const FormId player = PLAYER_REF;
  // Each command has its own failure value: -1 for the two lengths, because 0 is a possible
  // length, and 0 for the others.
  const std::pair<std::string_view, ScriptValue> no_provider[] = {
      {"canpathtoref", num(0)}, {"getpathdistancetoref", num(-1)}, {"getpathlength", num(-1)},
      {"getpathnodecount", num(0)}, {"getnthpathnode", num(0)}};
  for (const auto& [name, expected] : no_provider) EXPECT_EQ(g.value(name, {ref(SIDE), num(0)}, player), expected) << name;
  EXPECT_TRUE(g.list(g.value("getpathtoref", {ref(SIDE)}, player)).empty());
  EXPECT_EQ(g.value("ispointonnavmesh", {num(1), num(2), num(3)}), num(0));
  EXPECT_TRUE(g.list(g.value("getcoverpointsinradius", {num(0), num(0), num(0), num(100)})).empty());

  // Locals are destroyed in reverse order, so the scoped installation ends before the provider it
  // points to.
  Nav nav;
  const ScopedNavigationProvider installed(&nav);
  // Installed while still empty; the ray-cast provider is put into this same object further down
  // and takes effect from then on.
  ThreadHooks hooks;
  const ScopedThreadHooks hooked(hooks);
  // From the player (0,0,0) to SIDE (100,0,0) by way of (0,0,0).
  EXPECT_EQ(g.value("canpathtoref", {ref(SIDE)}, player), num(1));
  EXPECT_EQ(g.value("getpathdistancetoref", {ref(AHEAD)}, player), num(100));
  EXPECT_EQ(g.value("getpathnodecount", {ref(SIDE)}, player), num(3));
  // The index is cut to a whole number, so 2.7 means node 2, the last of three; -1 and 3 fall
  // outside.
  EXPECT_EQ(g.numbers(g.value("getnthpathnode", {ref(SIDE), num(2.7)}, player)), (std::vector<double>{100, 0, 0}));
  EXPECT_EQ(g.value("getnthpathnode", {ref(SIDE), num(-1)}, player), num(0));
  EXPECT_EQ(g.value("getnthpathnode", {ref(SIDE), num(3)}, player), num(0));
  EXPECT_EQ(g.list(g.value("getpathtoref", {ref(SIDE)}, player)).size(), 3u);
  EXPECT_EQ(g.value("canpathtoref", {ref(SIDE)}), num(0));  // no receiver
  // getpathlength's start must be an actor, whoever the receiver is.
  EXPECT_EQ(g.value("getpathlength", {ref(AHEAD), ref(SIDE)}, player), num(-1));
  // The second argument is the start: NPC at y = 300 to AHEAD at y = 100 is 200 long. With SIDE
  // there instead, a marker, the answer was -1.
  EXPECT_EQ(g.value("getpathlength", {ref(AHEAD), ref(NPC)}), num(300 - 100));
  EXPECT_EQ(g.value("ispointonnavmesh", {num(1), num(2), num(3)}), num(1));
  EXPECT_EQ(g.value("ispointonnavmesh", {num(13), num(2), num(3)}), num(0));

  // An empty expectation means the command refuses with 0. The largest radius taken is 8192
  // itself, and a missing radius is refused like 0. NaN is let through, and the stub ignores the
  // radius, so its 300 points are cut to 128.
  const std::pair<std::vector<ScriptValue>, std::optional<std::size_t>> radii[] = {
      {{num(0), num(0), num(0), num(0)}, std::nullopt},      {{num(0), num(0), num(0), num(-1)}, std::nullopt},
      {{num(0), num(0), num(0), num(8192.5)}, std::nullopt}, {{num(0), num(0), num(0)}, std::nullopt},
      {{num(0), num(0), num(0), num(8192)}, 128},            {{num(0), num(0), num(0), num(NAN)}, 128}};
  for (const auto& [args, expected] : radii) {
    const ScriptValue v = g.value("getcoverpointsinradius", args);
    if (!expected) EXPECT_EQ(v, num(0));
    else EXPECT_EQ(g.list(v).size(), *expected);
  }
  // This command keeps the provider's order, so the second entry is the point at x = 299 with its
  // tag 1 behind the coordinates.
  EXPECT_EQ(g.numbers(g.list(g.value("getcoverpointsinradius", {num(0), num(0), num(0), num(5)})).at(1)),
            (std::vector<double>{299, 0, 0, 1}));

  auto best = [&](std::vector<ScriptValue> extra) {
    // The threat is at x = 1000, the searcher at the origin and the radius 50; a further argument
    // sets how many points are wanted.
    std::vector<ScriptValue> args{num(1000), num(0), num(0), num(0), num(0), num(0), num(50)};
    args.insert(args.end(), extra.begin(), extra.end());
    return g.value("getbestcoverfromthreat", args);
  };
  EXPECT_TRUE(g.list(best({})).empty());  // no ray-cast provider: nothing counts as hidden
  // With this provider the line to the threat is always cut, so each cover point counts as hidden.
  hooks.ray_cast = std::make_shared<Wall>();
  // Eight is the default count; the next lines show requests below 1 raised to 1 and larger ones
  // held at 32.
  EXPECT_EQ(g.list(best({})).size(), 8u);
  EXPECT_EQ(g.list(best({num(0)})).size(), 1u);
  EXPECT_EQ(g.list(best({num(-5)})).size(), 1u);
  EXPECT_EQ(g.list(best({num(100)})).size(), 32u);
  // Nearest the searcher first: x = 1, with its tag and distance.
  EXPECT_EQ(g.numbers(g.list(best({})).at(0)), (std::vector<double>{1, 0, 0, 299, 1}));
  // Without a seventh argument there is no radius, and the command refuses with 0 instead of an
  // empty array.
  EXPECT_EQ(g.value("getbestcoverfromthreat", {num(0), num(0), num(0), num(0), num(0), num(0)}), num(0));
}


// fakehitex's fatigue damage comes on top of what the actor has taken
// already, and an actor whose Fatigue runs out falls down.
TEST(Itr2Body, FakeHitFatigueAddsUpAndKnocksDown) {
  Itr2 g;
  auto fatigue = [&] { return *actor_value(g.game, HIT_NPC, 22); };
  // Read before the first hit, since both hits are measured against it.
  const double full = fatigue();
  // A direct hit of 0 leaves the health alone: only the fatigue argument counts.
  auto hit = [&](double amount) {
    return g.value("fakehitex", {ref(PLAYER_REF), num(0), num(amount), num(0), num(0), num(0), num(0), num(1)},
                   HIT_NPC);
  };
  EXPECT_EQ(hit(7), num(1));
  EXPECT_EQ(hit(5), num(1));
  // 7 + 5 = 12: a second hit that replaced the first one's damage would leave only 5 missing.
  EXPECT_EQ(fatigue(), full - 12);
  // The knock-out expected next needs Fatigue used up. Should the sample settler ever have more
  // than 12, the test stops here instead of failing for an unclear reason.
  ASSERT_LE(fatigue(), 0);
  // Must hold before the cause is read, as the knock-out is an optional.
  ASSERT_TRUE(actor_entry(g.game, HIT_NPC)->knocked_out);
  EXPECT_EQ(actor_entry(g.game, HIT_NPC)->knocked_out->cause, KnockOutCause::Fatigue);
}

TEST(Itr2Body, HitsGesturesRaceCombatAndResurrection) {
  Itr2 g;
  using testing::actors_sample::SETTLER_REF;
  // The receiver must be an actor: a marker, a base form and no receiver are refused.
  for (std::string_view name : {"fakehit", "fakehitex", "gesture", "resurrectactorex", "setracealt"}) {
    EXPECT_EQ(g.value(name, {str("nod"), num(1)}, AHEAD), num(0)) << name;
    EXPECT_EQ(g.value(name, {str("nod"), num(1)}, testing::actors_sample::SETTLER), num(0)) << name;
    EXPECT_EQ(g.value(name, {str("nod"), num(1)}), num(0)) << name;
  }
  EXPECT_EQ(g.value("isrigidbodyatrest", {}, AHEAD), num(1));
  EXPECT_EQ(g.value("isrigidbodyatrest", {}, NPC), num(0));
  EXPECT_EQ(g.value("isrigidbodyatrest"), num(0));

  // A direct hit of 10 by the player; then fatigue damage on top.
  auto av = [&](std::uint16_t code) { return *actor_value(g.game, HIT_NPC, code); };
  // The code 16 reads health and 22 fatigue; both are taken before the hit to compare with.
  const double health = av(16), fatigue = av(22);
  EXPECT_EQ(g.value("fakehitex", {ref(PLAYER_REF), num(10), num(7), num(0), num(0), num(0), num(0), num(1)}, HIT_NPC),
            num(1));
  EXPECT_LT(av(16), health);
  EXPECT_EQ(av(22), fatigue - 7);
  const double hit_health = av(16);
  EXPECT_EQ(g.value("fakehit", {ref(PLAYER_REF), num(-5), ref(GUN), num(2.5)}, HIT_NPC), num(1));
  EXPECT_LT(av(16), hit_health);  // the gun's base damage stands in for -5

  resurrect_actor(g.game, HIT_NPC, false);  // the hits may have killed it
  EXPECT_FALSE(actor_is_dead(g.game, HIT_NPC));

  // The limb picks the condition that takes the limb damage; a limb out of
  // 1..6 is a hit on the torso, which takes none.
  struct LimbCase {
    double limb;
    std::optional<std::uint16_t> condition;
  };
  // Limb 1 damages code 25, but limb 2 damages 27 and limb 6 damages 31, so 26 is expected to stay
  // untouched in each case. The values around 9.3e18 and 1e300 are beyond a signed 64-bit integer,
  // where a plain cast would be undefined; they must end up as a torso hit, as NaN does.
  for (const LimbCase c : {LimbCase{1, 25}, LimbCase{2, 27}, LimbCase{6, 31}, LimbCase{0, {}}, LimbCase{7, {}},
                           LimbCase{-9.3e18, {}}, LimbCase{-1e300, {}}, LimbCase{9.3e18, {}}, LimbCase{NAN, {}}}) {
    SCOPED_TRACE(c.limb);
    std::vector<double> before;
    // Damage adds up from case to case, so the conditions are read afresh before each hit.
    for (std::uint16_t code = 25; code <= 31; ++code) before.push_back(av(code));
    EXPECT_EQ(g.value("fakehitex", {ref(0), num(0), num(0), num(4), ref(GUN), num(c.limb)}, HIT_NPC), num(1));
    // An empty expectation equals no code, so then all seven conditions must be unchanged;
    // otherwise exactly one is lower by the limb damage of 4.
    for (std::uint16_t code = 25; code <= 31; ++code)
      EXPECT_EQ(av(code), before[code - 25] - (c.condition == code ? 4 : 0)) << code;
    EXPECT_EQ(g.value("fakehit", {ref(0), num(0), ref(GUN), num(c.limb)}, HIT_NPC), num(1));
  }
  resurrect_actor(g.game, HIT_NPC, false);

  // Gestures: lower-cased kinds, a table of 32 actors, expired entries pruned.
  EXPECT_EQ(g.value("gesture", {str("Shake"), num(2), num(3)}, NPC), num(1));
  // The third number was left out and becomes 0.4, and the start is the current game time, from
  // which expiry is reckoned.
  EXPECT_EQ(g.state().gestures.at(NPC), (GestureEntry{"shake", 2, 3, 0.4, g.game.time}));
  EXPECT_EQ(g.value("gesture", {str("wave"), num(2), num(3)}, NPC), num(0));
  EXPECT_EQ(g.value("gesture", {str("nod"), num(INFINITY), num(3)}, NPC), num(0));
  // These 31 entries go straight into the state and, with NPC's own, fill the 32 places. Their
  // length of 60 seconds keeps them from being pruned during the test.
  for (FormId a = 0x100000; a < 0x100000 + 31; ++a) g.state().gestures.insert_or_assign(a, GestureEntry{"nod", 1, 60, 1, g.game.time});
  EXPECT_EQ(g.value("gesture", {str("tilt"), num(1), num(1)}, DEAD_NPC), num(0));  // 32 held
  // Replacing an entry needs no free place, so it works while the table is full. Its length of 0
  // makes it the one that gives way to the next gesture.
  EXPECT_EQ(g.value("gesture", {str("tilt"), num(1), num(0)}, NPC), num(1));      // replaces its own
  EXPECT_EQ(g.value("gesture", {str("tilt"), num(1), num(1)}, DEAD_NPC), num(1));  // NPC's 0 s entry pruned
  EXPECT_FALSE(g.state().gestures.contains(NPC));

  // Race: an NPC other than the player.
  EXPECT_EQ(g.value("setracealt", {ref(RACE)}, PLAYER_REF), num(0));
  // The argument must be a race record; TOPIC exists but is of another type.
  EXPECT_EQ(g.value("setracealt", {ref(TOPIC)}, NPC), num(0));
  EXPECT_EQ(g.value("setracealt", {ref(RACE)}, NPC), num(1));
  EXPECT_EQ(g.game.race_overrides.at(NPC), RACE);
  // Appended to the appearance changes each time, the same race again too.
  EXPECT_EQ(g.value("setracealt", {ref(RACE)}, NPC), num(1));
  EXPECT_EQ(g.game.appearance_changes, (std::vector<std::pair<FormId, std::uint8_t>>{{NPC, 0}, {NPC, 0}}));

  // Combat targets: set, refused for itself or a dead one, cleared without a target.
  actor_entry_mut(g.game, DEAD_NPC).dead = true;
  EXPECT_EQ(g.value("forcecombattarget", {ref(NPC)}, NPC), num(0));
  EXPECT_EQ(g.value("forcecombattarget", {ref(DEAD_NPC)}, NPC), num(0));
  // A dead actor cannot be given a target either, so both sides have to be alive.
  EXPECT_EQ(g.value("forcecombattarget", {ref(PLAYER_REF)}, DEAD_NPC), num(0));
  EXPECT_EQ(g.value("forcecombattarget", {ref(PLAYER_REF)}, NPC), num(1));
  EXPECT_EQ(g.game.forced_combat_targets.at(NPC), PLAYER_REF);
  EXPECT_EQ(g.value("forcecombattarget", {}, NPC), num(1));
  EXPECT_FALSE(g.game.forced_combat_targets.contains(NPC));

  // Resurrection: every dead actor around the player's cell.
  actor_entry_mut(g.game, NPC).dead = true;
  // Both NPC and DEAD_NPC are flagged dead at this point, and the answer is the number of actors
  // raised.
  EXPECT_EQ(g.value("resurrectall"), num(2));
  EXPECT_FALSE(actor_entry(g.game, NPC)->dead);
  EXPECT_FALSE(actor_entry(g.game, DEAD_NPC)->dead);
  EXPECT_EQ(g.value("resurrectall"), num(0));
  actor_entry_mut(g.game, NPC).dead = true;
  EXPECT_EQ(g.value("resurrectactorex", {num(2)}, NPC), num(1));
  EXPECT_FALSE(actor_entry(g.game, NPC)->dead);
}

// A reset by ResurrectActorEx rolls the actor's weapon for mods again, as
// ResetInventory does: the roll of its placing no longer stands in the way.
TEST(Itr2Body, AResetActorIsRolledForWeaponModsAgain) {
  // Uses a plain DataGame because the settler has to be armed in the data before the game is made,
  // which the Itr2 fixture does not allow.
  ActorParts p = parts();
  testing::arm_settler_with_moddable_pistol(p);
  DataGame g(p);
  // The actor needs the pistol equipped before the command runs, so the outfit is given first.
  ASSERT_TRUE(sim::ensure_outfitted(g.game.sim, NPC));
  g.game.npc_weapon_mods_switch = true;
  // The seed is picked for this actor at level 30 so that the roll yields mods. The level set on
  // the entry below must agree with it, or the expected roll would be a different one.
  g.game.sim.config.seed = testing::seed_giving_mods(NPC, 0, 30);
  ActorEntry& npc = actor_entry_mut(g.game, NPC);
  npc.level = 30;
  npc.npc_weapon_mods_rolled = true;  // rolled when it was placed, for nothing

  const CommandResult r = call_function_by_name(g.game, CommandContext{}, "resurrectactorex", true, NPC, {num(1)});
  EXPECT_EQ(std::get<ScriptValue>(r.v), num(1));
  const sim::RefState& live = **sim::ref_mut(g.game.sim, NPC);
  ASSERT_TRUE(live.inventory && sim::is_equipped(*live.inventory, testing::sample::PISTOL));
  EXPECT_NE(sim::equipped_mods(*live.inventory, testing::sample::PISTOL), 0);
  // Beyond being non-zero, the mods must equal the roll worked out from the same seed, actor,
  // weapon and level, which shows that the ordinary roll made them.
  EXPECT_EQ(sim::equipped_mods(*live.inventory, testing::sample::PISTOL),
            weapon_mod_roll(g.game.sim.config.seed, NPC, testing::sample::PISTOL, 0, 30, testing::PISTOL_MOD_SLOTS));
  EXPECT_TRUE(actor_entry(g.game, NPC)->npc_weapon_mods_rolled);
}

TEST(Itr2Body, RequestsForThePresentationSide) {
  Itr2 g;
  const IterationState& lists = iteration_state(g.game);
  // Ragdolls need an actor; a marker is refused and adds nothing to the list.
  EXPECT_EQ(g.value("ragdoll", {num(1)}, AHEAD), num(0));
  // Both names feed one list that holds 64 requests. The loop sends limbs 0 to 64, one more than
  // fit, so 0 is pushed out and 1 to 64 remain.
  for (int i = 0; i < 65; ++i) EXPECT_EQ(g.value(i % 2 ? "ragdolllimb" : "ragdoll", {num(i)}, NPC), num(1));
  ASSERT_EQ(lists.ragdoll_requests.size(), 64u);
  EXPECT_EQ(lists.ragdoll_requests.front().limb, 1);  // the first one was dropped
  EXPECT_EQ(lists.ragdoll_requests.back().limb, 64);
  // The index counts only as an integer value in 0 ... 31; NaN has none.
  const std::vector<std::pair<double, std::optional<std::uint8_t>>> indexes{
      {31, 31}, {31.9, 31}, {-0.5, 0}, {32, {}}, {-1, {}}, {NAN, {}}, {-NAN, {}}, {INFINITY, {}}, {-INFINITY, {}}};
  for (const auto& [given, recorded] : indexes) {
    SCOPED_TRACE(given);
    EXPECT_EQ(g.value("fakeimpact", {ref(GUN), num(given)}, AHEAD), num(1));
    ASSERT_FALSE(lists.fake_impacts.empty());
    EXPECT_EQ(lists.fake_impacts.back().indexed, recorded.has_value());
    // The stored index is compared only when one was recorded.
    if (recorded) {
      EXPECT_EQ(lists.fake_impacts.back().index, *recorded);
    }
  }
  // AMMO is no weapon, so this call must be refused and leave the list as long as it was.
  const std::size_t made = lists.fake_impacts.size();
  EXPECT_EQ(g.value("fakeimpact", {ref(AMMO), num(3)}, AHEAD), num(0));
  EXPECT_EQ(lists.fake_impacts.size(), made);
  EXPECT_EQ(g.value("forcereload", {}, PLAYER_REF), num(0));  // nothing equipped
  // The item has to be in the inventory before it can be equipped, and the reload is accepted only
  // with the weapon equipped.
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, GUN, 1, sim::AddCondition::keep()));
  ASSERT_TRUE(sim::equip_item(g.game.sim, PLAYER_REF, GUN, sim::StackFilter{}, false));
  EXPECT_EQ(g.value("forcereload", {}, PLAYER_REF), num(1));
  EXPECT_EQ(lists.forced_reloads, std::vector<FormId>{PLAYER_REF});
}

// A form cloned at run time is of its source's type: a cloned gun, even a
// clone of that clone, is a weapon to hit or impact with and arms whoever
// carries it, and a cloned stimpak is an aid item to use.
TEST(Itr2Body, ClonedWeaponsAndAidItemsCountAsTheirSources) {
  Itr2 g;
  // Makes the clone through a command of another module and answers 0 when that fails, which the
  // assertions below look for.
  const auto clone = [&](FormId source) {
    const CommandResult made = g.run("tempcloneform", {ref(source)});
    const ScriptValue* v = std::get_if<ScriptValue>(&made.v);
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : 0u;
  };
  // The names are initialised from left to right, so gun is ready when it is cloned in turn.
  const FormId gun = clone(GUN), gun_of_gun = clone(gun), aid = clone(AID);
  ASSERT_NE(gun_of_gun, 0u);
  ASSERT_NE(aid, 0u);

  const IterationState& lists = iteration_state(g.game);
  for (FormId weapon : {gun, gun_of_gun}) {
    EXPECT_EQ(g.value("fakeimpact", {ref(weapon), num(3)}, AHEAD), num(1));
    ASSERT_FALSE(lists.fake_impacts.empty());
    // The request keeps the id of the clone itself and not that of GUN.
    EXPECT_EQ(lists.fake_impacts.back().weapon, weapon);
  }

  // A direct hit of -5 takes the clone's base damage, its source's 12.
  const double health = *actor_value(g.game, HIT_NPC, 16);
  EXPECT_EQ(g.value("fakehit", {ref(PLAYER_REF), num(-5), ref(gun), num(0), num(0), num(1)}, HIT_NPC), num(1));
  EXPECT_EQ(*actor_value(g.game, HIT_NPC, 16), health - 12);

  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, aid, 2, sim::AddCondition::keep()));
  EXPECT_EQ(g.value("useaiditem", {ref(aid)}, PLAYER_REF), num(1));
  EXPECT_EQ(*sim::item_count(g.game.sim, PLAYER_REF, aid), 1);

  // The original gun must be gone first, so that the two answers on being armed depend on the
  // clone alone.
  if (const std::int32_t held = *sim::item_count(g.game.sim, PLAYER_REF, GUN); held > 0) {
    ASSERT_TRUE(sim::remove_item(g.game.sim, PLAYER_REF, GUN, held));
  }
  EXPECT_FALSE(actor_has_weapon(g.game, PLAYER_REF));
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, gun_of_gun, 1, sim::AddCondition::keep()));
  EXPECT_TRUE(actor_has_weapon(g.game, PLAYER_REF));
}

TEST(Itr2Body, AmmunitionAndAidItems) {
  Itr2 g;
  EXPECT_EQ(g.value("refillammo", {num(10)}, PLAYER_REF), num(0));  // nothing equipped
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, GUN, 1, sim::AddCondition::keep()));
  ASSERT_TRUE(sim::equip_item(g.game.sim, PLAYER_REF, GUN, sim::StackFilter{}, false));
  // A reference into the module's state, so it shows what the command writes. Both slots are
  // expected to change together.
  auto& rounds = module_state(g.game).player_ammo_rounds;
  // Rounds loaded before and after refilling 10 into a clip of 30: 25 + 10 is capped at 30, 40 is
  // already above the clip size and stays, and 0 becomes 10.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{25, 30}, {40, 40}, {0, 10}};
  for (const auto& [loaded, expected] : cases) {
    rounds = {loaded, loaded};
    const std::int32_t held = *sim::item_count(g.game.sim, PLAYER_REF, AMMO);
    EXPECT_EQ(g.value("refillammo", {num(10)}, PLAYER_REF), num(1));
    // The inventory gains the full 10 each time, even when little or nothing of it fits the clip.
    EXPECT_EQ(*sim::item_count(g.game.sim, PLAYER_REF, AMMO), held + 10);
    EXPECT_EQ(rounds, (std::array<std::optional<std::uint32_t>, 2>{expected, expected})) << loaded;
  }
  EXPECT_EQ(g.value("refillammo", {num(0)}, PLAYER_REF), num(0));
  // A string is not read as a number, even when it spells one.
  EXPECT_EQ(g.value("refillammo", {str("10")}, PLAYER_REF), num(0));

  EXPECT_EQ(g.value("useaiditem", {ref(AID)}, PLAYER_REF), num(0));  // holds none
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, AID, 2, sim::AddCondition::keep()));
  EXPECT_EQ(g.value("useaiditem", {ref(AID)}, PLAYER_REF), num(1));
  EXPECT_EQ(*sim::item_count(g.game.sim, PLAYER_REF, AID), 1);
  EXPECT_EQ(g.value("useaiditem", {ref(AMMO)}, PLAYER_REF), num(0));  // no ALCH
}

TEST(Itr2Positions, SortedReferencesWithACone) {
  Itr2 g;
  auto sorted = [&](std::vector<ScriptValue> args) {
    std::vector<FormId> out;
    for (const ScriptValue& v : g.list(g.value("getrefssortedbydistance", args))) out.push_back(v.as_ref()->id);
    return out;
  };
  // A radius that is not positive answers the number 0, while NaN gives an empty array; the two
  // must stay distinct.
  EXPECT_EQ(g.value("getrefssortedbydistance", {num(0)}), num(0));
  EXPECT_EQ(g.value("getrefssortedbydistance", {num(-5)}), num(0));
  EXPECT_TRUE(sorted({num(NAN)}).empty());
  // Markers only (base form MARKER); AHEAD, SIDE and TIE are all 100 away: in id order.
  const ScriptValue marker = ref(MARKER);
  EXPECT_EQ(sorted({num(1000), num(0), num(0), num(0), num(0), num(0), marker}),
            (std::vector<FormId>{BEHIND, AHEAD, SIDE, TIE}));
  EXPECT_EQ(sorted({num(100), num(0), num(0), num(0), num(0), num(0), marker}),
            (std::vector<FormId>{BEHIND, AHEAD, SIDE, TIE}));  // exactly at the radius counts
  // The limit of 3 is applied to the sorted list, so it drops TIE, the last of the three at equal
  // distance.
  EXPECT_EQ(sorted({num(1000), num(0), num(0), num(0), num(0), num(3), marker}),
            (std::vector<FormId>{BEHIND, AHEAD, SIDE}));
  // A 45 degree cone ahead: AHEAD only; 90 degrees takes SIDE too.
  EXPECT_EQ(sorted({num(10000), num(0), num(0), num(0), num(45), num(0), marker}),
            (std::vector<FormId>{AHEAD, FAR}));
  // SIDE lies at exactly 90 degrees and is taken, so the edge of the cone belongs to it. BEHIND
  // and TIE are at 180 degrees, and FAR is beyond the radius.
  EXPECT_EQ(sorted({num(1000), num(0), num(0), num(0), num(90), num(0), marker}),
            (std::vector<FormId>{AHEAD, SIDE}));
  // The actors of the room (type code 200), the player never among them.
  EXPECT_EQ(sorted({num(1000), num(200)}), (std::vector<FormId>{NPC, DEAD_NPC, HIT_NPC}));
  // A player turned to a NaN heading faces nowhere: no candidate lies in a cone.
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->rot = {0, 0, NAN};
  EXPECT_TRUE(sorted({num(1000), num(0), num(0), num(0), num(45), num(0), marker}).empty());
  EXPECT_EQ(sorted({num(100), num(0), num(0), num(0), num(0), num(0), marker}),
            (std::vector<FormId>{BEHIND, AHEAD, SIDE, TIE}));  // no cone: the heading is not read
  // Without a live player there is no centre to measure from. This comes last because nothing
  // later in the test could use the player.
  g.game.sim.live_refs.erase(PLAYER_REF);
  EXPECT_EQ(g.value("getrefssortedbydistance", {num(1000)}), num(0));
}

TEST(Itr2Positions, DoorsDetectionAndCounts) {
  Itr2 g;
  // ROOM leads out through ROOM_DOOR: the door on the outside is YARD_DOOR.
  const std::pair<std::vector<ScriptValue>, ScriptValue> exterior[] = {
      {{ref(AHEAD)}, ref(YARD_DOOR)}, {{ref(YARD_DOOR)}, ref(YARD_DOOR)}, {{ref(0xBFFF)}, num(0)}};
  // A reference indoors gets the door outside, one already outside gets itself, and an unknown id
  // has no cell and so answers the number 0.
  for (const auto& [args, expected] : exterior) EXPECT_EQ(g.value("getrefexteriordoor", args), expected);
  // With no argument the receiver is used. The route from CELLAR is CELLAR_UP, then ROOM_DOOR, and
  // the partner of the last one is the answer.
  EXPECT_EQ(g.value("getrefexteriordoor", {}, CELLAR_UP), ref(YARD_DOOR));  // through ROOM
  EXPECT_EQ(g.value("getrefexteriordoor"), num(0));
  EXPECT_EQ(g.value("getrefnextteleportdoor", {ref(AHEAD)}), num(0));  // the player's own cell
  // The route starts at the player, so the first door is the one in ROOM that leads down, not the
  // one beside the reference.
  EXPECT_EQ(g.value("getrefnextteleportdoor", {ref(CELLAR_UP)}), ref(CELLAR_DOOR));
  EXPECT_EQ(g.value("getrefnextteleportdoor", {ref(YARD_DOOR)}), ref(ROOM_DOOR));
  // Cut the cellar off: no route, the reference 0.
  ASSERT_TRUE(sim::set_enabled(g.game.sim, CELLAR_DOOR, false));
  // Since the player and the reference are in different places, the failure is the reference 0 and
  // not the number 0 of the case above.
  EXPECT_EQ(g.value("getrefnextteleportdoor", {ref(CELLAR_UP)}), ref(0));

  // Four arguments are one too few for the anonymous command, so no event may be recorded.
  EXPECT_EQ(g.value("createanonymousdetectionsoundat", {num(1), num(2), num(3), num(4)}), num(0));
  EXPECT_TRUE(g.game.detection_events.empty());
  // The fifth argument is positive, so the event is made; its loudness of -4 becomes 0 and its
  // source stays 0.
  EXPECT_EQ(g.value("createanonymousdetectionsoundat", {num(1), num(2), num(3), num(-4), num(1)}), num(1));
  EXPECT_EQ(g.value("createdetectionsoundat", {num(5), num(6), num(7), num(50)}, NPC), num(1));
  EXPECT_EQ(g.value("createdetectionsoundat", {num(5), num(6), num(7), num(50)}, AHEAD), num(0));
  EXPECT_EQ(g.value("createdetectionsoundat", {num(5), num(6), num(7), num(NAN)}, NPC), num(1));  // no loudness
  // The refused call on AHEAD leaves no event, so three remain in the order they were made, each
  // with loudness, source, position and kind.
  EXPECT_EQ(g.game.detection_events,
            (std::vector<Game::DetectionEvent>{{0, 0, {1, 2, 3}, 3}, {50, NPC, {5, 6, 7}, 3}, {0, NPC, {5, 6, 7}, 3}}));

  EXPECT_EQ(g.value("getvisiblecontainerinventorycount", {}, AHEAD), num(0));
  const double before = g.value("getvisiblecontainerinventorycount", {}, PLAYER_REF).as_num()->value;
  double fresh = 0;
  for (FormId item : {AID, SCRAP}) {
    // The count is of different items and not of pieces: two more of something already held change
    // nothing, and two of something new add one.
    if (*sim::item_count(g.game.sim, PLAYER_REF, item) <= 0) ++fresh;
    ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, item, 2, sim::AddCondition::keep()));
  }
  EXPECT_EQ(g.value("getvisiblecontainerinventorycount", {}, PLAYER_REF), num(before + fresh));

  // All four target-location names agree: the position the receiver's
  // combat state records for the target; nothing recorded, nothing answered.
  constexpr std::string_view TARGET_LOCATIONS[] = {"gettargetinitiallocation", "gettargetdetectedlocation",
                                                   "gettargetlastseenlocation", "gettargetlastfullyvisiblelocation"};
  for (std::string_view name : TARGET_LOCATIONS) EXPECT_EQ(g.value(name, {ref(PLAYER_REF)}, NPC), num(0)) << name;
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->pos = {10, 20, 30};
  // Forcing the target writes the awareness record that target_location reads, with the player's
  // position at that moment.
  ASSERT_EQ(g.value("forcecombattarget", {ref(PLAYER_REF)}, NPC), num(1));
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->pos = {50, 50, 50};  // recorded where it was seen
  for (std::string_view name : TARGET_LOCATIONS) {
    EXPECT_EQ(g.numbers(g.value(name, {ref(PLAYER_REF)}, NPC)), (std::vector<double>{10, 20, 30})) << name;
    EXPECT_EQ(g.value(name, {ref(AHEAD)}, NPC), num(0)) << name;  // no record of that target
  }
}

TEST(Itr2Positions, ConsoleCommandsOnBehalfOfScripts) {
  Itr2 g;
  // MARKER is itself a base form, so there is no placed reference to copy.
  EXPECT_EQ(g.value("duplicate", {num(2.9)}, MARKER), ref(0));  // a base form
  EXPECT_EQ(g.value("duplicate"), ref(0));
  // A count of -3 is raised to 1, so one copy is still made.
  const ScriptValue copy = g.value("duplicate", {num(-3)}, AHEAD);
  ASSERT_NE(copy.as_ref(), nullptr);
  EXPECT_NE(copy.as_ref()->id, 0u);
  EXPECT_EQ(resolve_form_id(g.game, copy.as_ref()->id), MARKER);

  EXPECT_EQ(g.value("movetoground", {}, AHEAD), num(0));  // no ray-cast provider
  EXPECT_EQ(g.value("getdistancetoground", {}, AHEAD), num(0));
  // A floor at z = -200 right below the start of each ray, for indoor and outdoor references
  // alike.
  struct Floor final : RayCastProvider {
    std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>&,
                                   std::uint8_t) override {
      return RayHit{std::nullopt, 0, 0, {from[0], from[1], -200}};
    }
  };
  ThreadHooks hooks;
  hooks.ray_cast = std::make_shared<Floor>();
  const ScopedThreadHooks installed(hooks);
  // AHEAD stands at z = 0, so the height is 0 - (-200) = 200.
  EXPECT_EQ(g.value("getdistancetoground", {}, AHEAD), num(200));
  EXPECT_EQ(g.value("getdistancetoterrain", {}, AHEAD), num(0));  // an interior
  EXPECT_EQ(g.value("getdistancetoterrain", {}, YARD_DOOR), num(200));
  EXPECT_EQ(g.value("movetoground", {num(50)}, AHEAD), num(1));
  // The limit of 50 is less than the 200 down to the floor, so the marker stops halfway in the air
  // at 0 - 50.
  EXPECT_EQ(ref_position(g.game, AHEAD), (Point3{0, 100, -50}));
  // Without a limit the marker goes on from -50 to the floor. Moving by the terrain name works in
  // an interior, where measuring by it answers 0.
  EXPECT_EQ(g.value("movetoterrain", {}, AHEAD), num(1));
  EXPECT_EQ(ref_position(g.game, AHEAD), (Point3{0, 100, -200}));
}

TEST(Itr2Dialogue, EntriesHiddenTopicsOrdersAndAlphas) {
  Itr2 g;
  // Forced speech: the topic's first info, said by an enabled actor.
  EXPECT_EQ(g.value("issaying", {ref(TOPIC)}, HIT_NPC), num(0));
  EXPECT_EQ(g.value("forcesay", {ref(TOPIC)}, HIT_NPC), num(1));
  EXPECT_EQ(g.value("issaying", {ref(TOPIC)}, HIT_NPC), num(1));
  // The command accepts either the topic or the info that is being said.
  EXPECT_EQ(g.value("issaying", {ref(INFO)}, HIT_NPC), num(1));
  ASSERT_TRUE(sim::set_enabled(g.game.sim, DEAD_NPC, false));
  EXPECT_EQ(g.value("forcesay", {ref(TOPIC)}, DEAD_NPC), num(0));
  EXPECT_EQ(g.value("adddialoguetopicentry", {str("Hi"), num(5)}), num(0));  // no conversation
  EXPECT_EQ(g.value("getdisplayeddialogueinfos"), num(0));
  // A conversation put together by hand: NPC speaks the line, and two choices are on offer. Adding
  // entries and listing infos were both refused while it was absent.
  g.game.dialogue = DialogueState{};
  g.game.dialogue->actor = NPC;
  g.game.dialogue->line = DialogueLine{TOPIC, INFO};
  g.game.dialogue->choices = {DialogueChoice{TOPIC, INFO}, DialogueChoice{TOPIC, 0xB0FF}};
  const std::pair<std::vector<ScriptValue>, ScriptValue> entries[] = {
      {{str("Hi"), num(16777215)}, num(1)}, {{str("Hi"), num(16777216)}, num(0)}, {{str("Hi"), num(-1)}, num(0)},
      {{str("Hi")}, num(0)},                {{num(3), num(7)}, num(1)}};
  // 16777215 is 2^24 - 1 and the largest number taken; one more, -1 and a missing number are
  // refused. A text argument that is no string is accepted as an empty text.
  for (const auto& [args, expected] : entries) EXPECT_EQ(g.value("adddialoguetopicentry", args), expected);
  EXPECT_EQ(g.menu().extra_topic_entries,
            (std::vector<std::pair<std::string, std::uint32_t>>{{"Hi", 16777215}, {"", 7}}));
  while (g.menu().extra_topic_entries.size() < 16) g.value("adddialoguetopicentry", {str("x"), num(1)});
  // The list was filled to its 16 places above, so another entry is refused and no older one is
  // pushed out.
  EXPECT_EQ(g.value("adddialoguetopicentry", {str("x"), num(1)}), num(0));

  for (FormId t : {0xC001u, 0xC002u, 0xC003u}) EXPECT_EQ(g.value("setdialoguetopichidden", {ref(t), num(1)}), num(1));
  // NaN does not count as zero, so the topic stays hidden, and it is not listed a second time.
  EXPECT_EQ(g.value("setdialoguetopichidden", {ref(0xC001), num(NAN)}), num(1));
  EXPECT_EQ(g.value("setdialoguetopichidden", {ref(0xC009)}), num(1));  // not hidden: nothing to remove
  EXPECT_EQ(g.state().hidden_topics, (std::vector<FormId>{0xC001, 0xC002, 0xC003}));
  // These fill the 32 places for topic orders. A new topic is then refused, while a known one can
  // still be changed in place.
  for (FormId t = 0xD000; t < 0xD000 + 32; ++t) EXPECT_EQ(g.value("setdialoguetopicorder", {ref(t), num(1)}), num(1));
  EXPECT_EQ(g.value("setdialoguetopicorder", {ref(0xE000), num(1)}), num(0));
  EXPECT_EQ(g.value("setdialoguetopicorder", {ref(0xD000), num(9)}), num(1));  // replaces its own
  EXPECT_EQ(g.state().topic_orders.front(), (std::pair<FormId, std::int64_t>{0xD000, 9}));
  // The answer is the number of overrides removed: 3 hidden topics and 32 orders. The extra
  // entries are not among them and remain.
  EXPECT_EQ(g.value("cleardialoguetopicoverrides"), num(35));
  EXPECT_EQ(g.value("cleardialoguetopicoverrides"), num(0));
  EXPECT_EQ(g.menu().extra_topic_entries.size(), 16u);

  // The alpha is stored as given, even above 255.
  EXPECT_EQ(g.value("setdialoguetopicentryalpha", {num(1), num(300)}), num(1));
  // With two choices only the indexes 0 and 1 exist.
  EXPECT_EQ(g.value("setdialoguetopicentryalpha", {num(2), num(3)}), num(0));
  // A missing alpha means 255.
  EXPECT_EQ(g.value("setdialoguetopicentryalpha", {num(0)}), num(1));
  EXPECT_EQ(g.menu().entry_alphas, (std::map<std::int64_t, std::int64_t>{{0, 255}, {1, 300}}));
  std::vector<FormId> shown;
  for (const ScriptValue& v : g.list(g.value("getdisplayeddialogueinfos"))) shown.push_back(v.as_ref()->id);
  // The infos are those of the choices in their order; 0xB0FF is listed although the data holds no
  // entry for it.
  EXPECT_EQ(shown, (std::vector<FormId>{INFO, 0xB0FF}));

  // The conversation's own line and topic count as saying.
  EXPECT_EQ(g.value("issaying", {ref(TOPIC)}, NPC), num(1));
  EXPECT_EQ(g.value("issaying", {ref(INFO)}, NPC), num(1));
  // DEAD_NPC is not the conversation's actor, so the current line is not counted as its speech.
  EXPECT_EQ(g.value("issaying", {ref(TOPIC)}, DEAD_NPC), num(0));
  EXPECT_EQ(g.value("forcesay", {ref(RACE)}, NPC), num(0));  // no topic
}

TEST(Itr2GameWide, NewGameBarterAndRecipes) {
  Itr2 g;
  EXPECT_EQ(g.value("startnewgame"), num(1));
  EXPECT_TRUE(g.state().new_game_requested);
  EXPECT_EQ(g.value("showbartermenuwhitelist", {ref(LIST), num(250)}, NPC), num(1));
  EXPECT_EQ(g.value("showbartermenublacklist", {ref(LIST)}, NPC), num(1));
  EXPECT_EQ(g.value("showbartermenublacklist", {ref(TOPIC)}, NPC), num(0));
  // There is one filter, and the last accepted call sets it: the blacklist replaced the whitelist,
  // and the refused call with TOPIC changed nothing.
  EXPECT_EQ(g.state().barter_filter, (BarterFilter{LIST, false}));
  // Unlike the filter, the requests queue up, and a missing second argument is recorded as 0.
  EXPECT_EQ(g.game.barter_requests, (std::vector<BarterRequest>{{NPC, 250}, {NPC, 0}}));

  auto recipes = [&](std::vector<ScriptValue> args) {
    std::vector<FormId> out;
    for (const ScriptValue& v : g.list(g.value("getavailablerecipes", args))) out.push_back(v.as_ref()->id);
    return out;
  };
  // With an empty inventory only the recipe without ingredients and with a condition that holds is
  // left. The skilled one needs 50 in a skill, and the barred one fails its condition.
  EXPECT_EQ(recipes({}), std::vector<FormId>{RECIPE_EITHER});
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, SCRAP, 1, sim::AddCondition::keep()));
  EXPECT_EQ(recipes({}), (std::vector<FormId>{RECIPE_OK, RECIPE_EITHER}));  // the other needs two
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, SCRAP, 1, sim::AddCondition::keep()));
  const std::vector<FormId> all{RECIPE_OK, RECIPE_SHORT, RECIPE_EITHER};
  EXPECT_EQ(recipes({}), all);
  // RECIPE_SHORT has this category as its second one, and that is enough to find it.
  EXPECT_EQ(recipes({ref(OTHER_CATEGORY)}), (std::vector<FormId>{RECIPE_SHORT}));  // by its subcategory
  EXPECT_EQ(recipes({ref(TOPIC)}), all);  // no category: all
}

// The recipes as scripts edited them: an input count and a category set
// while the game runs are what the player can make, and where.
TEST(Itr2GameWide, AvailableRecipesAsEdited) {
  Itr2 g;
  auto ids = [&](const ScriptValue& array) {
    std::vector<FormId> out;
    for (const ScriptValue& v : g.list(array)) out.push_back(v.as_ref()->id);
    return out;
  };
  auto recipes = [&](std::vector<ScriptValue> args) { return ids(g.value("getavailablerecipes", std::move(args))); };
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, SCRAP, 1, sim::AddCondition::keep()));
  EXPECT_EQ(recipes({}), (std::vector<FormId>{RECIPE_OK, RECIPE_EITHER}));

  // The setter answers 0 even when it works, so the new count is read back. The need drops from
  // two SCRAP to the one the player holds.
  EXPECT_EQ(g.value("setrecipeinputcount", {ref(RECIPE_SHORT), ref(SCRAP), num(1)}), num(0));
  EXPECT_EQ(g.value("getrecipeinputcount", {ref(RECIPE_SHORT), ref(SCRAP)}), num(1));
  EXPECT_EQ(recipes({}), (std::vector<FormId>{RECIPE_OK, RECIPE_SHORT, RECIPE_EITHER}));

  EXPECT_EQ(g.value("setrecipecategory", {ref(RECIPE_OK), ref(OTHER_CATEGORY)}), num(0));
  EXPECT_EQ(g.value("getrecipecategory", {ref(RECIPE_OK)}), ref(OTHER_CATEGORY));
  // The edited recipe has moved to the other category, while RECIPE_SHORT is still found under
  // both.
  EXPECT_EQ(recipes({ref(OTHER_CATEGORY)}), (std::vector<FormId>{RECIPE_OK, RECIPE_SHORT}));
  EXPECT_EQ(recipes({ref(CATEGORY)}), (std::vector<FormId>{RECIPE_SHORT, RECIPE_EITHER}));
  // The recipes that use an item, by category, see the same category.
  EXPECT_EQ(ids(g.value("getformrecipes", {ref(SCRAP), ref(OTHER_CATEGORY)})),
            (std::vector<FormId>{RECIPE_OK, RECIPE_SHORT}));
  // RECIPE_EITHER shares the category but uses no SCRAP, so it is missing from this list.
  EXPECT_EQ(ids(g.value("getformrecipes", {ref(SCRAP), ref(CATEGORY)})), std::vector<FormId>{RECIPE_SHORT});

  // A condition list a script edited is the one the recipe is judged by:
  // the barred recipe without its one condition can be made.
  EXPECT_EQ(g.value("deleteconditionformone", {ref(RECIPE_BARRED), num(0)}), num(1));
  EXPECT_EQ(recipes({ref(CATEGORY)}), (std::vector<FormId>{RECIPE_SHORT, RECIPE_BARRED, RECIPE_EITHER}));
}

// A recipe's condition list as a script edited it is the one the player
// must meet: with the only condition of the barred recipe deleted, it is
// available.
TEST(Itr2GameWide, AvailableRecipesTestTheEditedConditionList) {
  Itr2 g;
  auto recipes = [&] {
    std::vector<FormId> out;
    for (const ScriptValue& v : g.list(g.value("getavailablerecipes"))) out.push_back(v.as_ref()->id);
    return out;
  };
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, SCRAP, 1, sim::AddCondition::keep()));
  EXPECT_EQ(recipes(), (std::vector<FormId>{RECIPE_OK, RECIPE_EITHER}));
  g.value("deleteconditionformone", {ref(RECIPE_BARRED), num(0)});
  // The answer to the deletion is not looked at, so the count shows that the list is now empty
  // before availability is tested.
  EXPECT_EQ(g.value("getconditionformonecount", {ref(RECIPE_BARRED)}), num(0));
  EXPECT_EQ(recipes(), (std::vector<FormId>{RECIPE_OK, RECIPE_BARRED, RECIPE_EITHER}));
}

}  // namespace
}  // namespace ziz::game
