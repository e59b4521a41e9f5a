/*
 * Runs script commands by name against a small game built in memory and compares the answers, and
 * often the state they leave, with fixed expectations. Most groups sit in a namespace with their
 * own form ids, a parts() that builds records and placed references, and a fixture whose run()
 * sends the name through call_function_by_name, so the dispatcher's choice of module is tested
 * with the handler. Setters are checked through the game's overlays and maps or by reading back
 * with the matching getter. The calls of one test share one game, so an early edit is often what a
 * later line expects, and reordering them changes the answers.
 */
#include "ziz/game/extender/gaps/gaps_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/actors/positions.hpp"
#include "ziz/game/extender/gaps/list_operations.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/weight.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/queries.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// The table's entry of a name, none for a name it does not hold.
const GapsName* gaps_name(std::string_view name) {
  // The projection compares the stored lower-case name as it is, so a name with capitals finds
  // nothing. The pointer returned leads into the table itself and not to a copy, which is what
  // lets the table test compare addresses.
  const auto it = std::ranges::find(NVSE_GAPS_NAMES, name, &GapsName::name);
  return it == std::ranges::end(NVSE_GAPS_NAMES) ? nullptr : &*it;
}

using script::CommandResult;
using testing::DataGame;
using testing::DataParts;

// Pins the shape of the table, so adding or moving a name means changing the numbers here as well.
// The family counts add up to the table's size: 28 + 25 + 25 + 25 + 24 + 20 + 15 = 162.
TEST(GapsNames, TheTableByFamilyLengthAndOpcode) {
  std::map<GapsFamily, int> per_family;
  std::set<std::string_view> names;
  int outside_catalogue = 0;
  for (const GapsName& g : NVSE_GAPS_NAMES) {
    ++per_family[g.family];
    names.insert(g.name);
    EXPECT_GE(g.name.size(), 7u) << g.name;
    EXPECT_LE(g.name.size(), 33u) << g.name;
    for (char c : g.name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << g.name;
    if (g.opcode == 0) ++outside_catalogue;
    // The search stops at the first match, so if a name stood in the table twice, the later entry
    // would get the address of the earlier one and fail here. The size of the name set checks the
    // same rule for the table as a whole.
    EXPECT_EQ(gaps_name(g.name), &g);
  }
  EXPECT_EQ(names.size(), NVSE_GAPS_NAMES.size());
  EXPECT_EQ(per_family, (std::map<GapsFamily, int>{{GapsFamily::RecordFlags, 28},
                                                   {GapsFamily::RecordLinks, 25},
                                                   {GapsFamily::MagicPerks, 25},
                                                   {GapsFamily::Actors, 25},
                                                   {GapsFamily::References, 24},
                                                   {GapsFamily::World, 20},
                                                   {GapsFamily::Interface, 15}}));
  // Seven names carry opcode 0. With the 154 names of the opcode list and GetGlobalValue, which
  // that list leaves out, they make up the 162 of the table.
  EXPECT_EQ(outside_catalogue, 7);
  // The opcode list has no GetGlobalValue, but the table entry still has to carry its number.
  EXPECT_EQ(gaps_name("getglobalvalue")->opcode, 0x104Au);
  // Both model reloads share one opcode.
  EXPECT_EQ(gaps_name("reloadmodels")->opcode, gaps_name("reloadequippedmodels")->opcode);
  // Near misses: a known name with one character more, one cut short, the empty name, a name of a
  // permitted length that is not listed, and a listed name in its mixed-case spelling.
  for (std::string_view other : {"getislaa2", "getisla", "", "getvatsleftareafreeandmore01234", "GetIsLAA"})
    EXPECT_EQ(gaps_name(other), nullptr) << other;
  EXPECT_EQ(gaps_name(std::string(28, 'a')), nullptr);
  std::set<std::string_view> answered;
  // The check inside the loop tells which answered name is foreign to the table. The set
  // comparison after it also catches the opposite case, a name of the table that is not answered.
  for (std::string_view a : NVSE_GAPS_ANSWERED_NAMES) {
    EXPECT_NE(gaps_name(a), nullptr) << a;
    answered.insert(a);
  }
  // The dispatcher registers every name of the table as this entry's.
  EXPECT_EQ(answered, names);
}

constexpr FormId CLIMATE = 0x7800, NIGHTLESS = 0x7801, SPACE = 0x7802, CELL = 0x7803, OWNED_CELL = 0x7804;
// GLOBAL gets neither a record nor a value in parts(), so the tests use it as the global that does
// not exist. NAVMESH and OWNER are bare ids as well; the commands that handle them are expected to
// work without a record behind them.
constexpr FormId WATER = 0x7805, WELL = 0x7806, WELL_REF = 0x7807, ROCK_REF = 0x7808, GLOBAL = 0x7809;
constexpr FormId NAVMESH = 0x780A, OWNER = 0x780B, IMAGE_SPACE = 0x780C, GAME_HOUR = 0x38;

// Builds two chains that the commands have to follow. CELL lies in the worldspace SPACE, whose
// CNAM names CLIMATE, which makes that the climate of anyone standing in CELL. WELL_REF has the
// base WELL, whose WNAM names WATER. OWNED_CELL belongs to no worldspace and ROCK_REF has a base
// without water, so both chains also have a case that ends in nothing.
DataParts parts() {
  DataParts p;
  // The times count in steps of ten minutes: sunrise_begin 36 is 36 / 6 = 6:00 and sunset_end 120
  // is 20:00. The second weather has a negative chance and a global, the first has no global, so
  // the readers meet both forms of an entry.
  p.add_record(CLIMATE, "CLMT",
               {{"TNAM", R"({"sunrise_begin":36,"sunset_end":120})"},
                {"WLST", R"([{"weather":"0x00064609","chance":40},
                             {"weather":"0x00000100","chance":-5,"global":"0x00000038"}])"}});
  // Both times are 60, which is 10:00. With sunrise and sunset equal there is no night at any
  // hour, not a night that lasts the whole day.
  p.add_record(NIGHTLESS, "CLMT", {{"TNAM", R"({"sunrise_begin":60,"sunset_end":60})"}});
  p.add_record(SPACE, "WRLD", {{"CNAM", "\"0x00007800\""}});
  p.add_record(CELL, "CELL", {{"XCIM", "\"0x0000780C\""}});
  p.add_record(OWNED_CELL, "CELL", {});
  p.add_record(IMAGE_SPACE, "IMGS", {});
  p.world.cell_worldspaces.insert_or_assign(CELL, SPACE);
  p.add_record(WATER, "WATR", {});
  p.add_record(WELL, "ACTI", {{"WNAM", "\"0x00007805\""}});
  p.place(WELL_REF, WELL, "REFR", CELL);
  p.place(ROCK_REF, 0x600, "REFR", CELL);
  // The editor id is stored in lower case. The tests ask for GameHour and GAMEHOUR and expect to
  // reach it, so the text has to be folded before the lookup.
  p.data.forms_by_editor_id.insert_or_assign("gamehour", GAME_HOUR);
  return p;
}

struct Gaps : DataGame {
  // Puts the player into CELL, so commands called without a climate have one to find through the
  // cell's worldspace. The result of ref_mut is dereferenced unchecked, so the base data has to
  // contain the player.
  Gaps() : DataGame(parts()) { (*sim::ref_mut(game.sim, PLAYER_REF))->cell = CELL; }
  // The context is empty, so the commands of this group run without a receiver and must take what
  // they need from the arguments, the player or the game's state.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(game, CommandContext{}, name, false, 0, args);
  }
  // An ASSERT leaves just the function it stands in, which must return void. If the hour cannot be
  // set, the failure is recorded and the calling test still goes on.
  void hour(float h) { ASSERT_TRUE(sim::set_global(game.sim, GAME_HOUR, h)); }
};

// These wrap the expected value in the type the dispatcher returns. The expectations keep the
// kinds apart: a command that looks for a form and finds none is expected to give ref(0), while
// num(0) is the plain zero answer.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

// These commands answer a constant whatever the game holds. The calls pass a text and a number on
// purpose unrelated to the command, and the answer must not depend on them.
TEST(GapsCommands, FixedAnswersThroughTheDispatcher) {
  Gaps g;
  const std::pair<std::string_view, CommandResult> cases[] = {
      {"stopsoundalt", num(0)},      {"getoptionalpatch", num(0)},    {"setoptionalpatch", num(0)},
      {"getactortiltangle", num(0)}, {"setactortiltangle", num(0)},   {"refreshcurrentclimate", num(0)},
      {"getcustommapmarker", ref(0)}, {"getislaa", num(1)},
  };
  // StopSoundAlt is also the sound module's (entry 72), which comes first
  // and answers the same.
  auto entry_of = [](std::string_view name) { return name == "stopsoundalt" ? 72 : 82; };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(g.run(name, {ScriptValue::str("x"), ScriptValue::num(3)}), expected) << name;
    EXPECT_EQ(command_entry_of(name), entry_of(name)) << name;
  }
  // Goes to the module directly, past the dispatcher. A name it does not hold has to come back as
  // NotMine, because a plain 0 could not be told from a real answer.
  EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
      nvse_gaps_commands(g.game, DispatchCall{CommandContext{}, std::string(28, 'g'), false, 0, std::nullopt, {}}).v));
}

// Every name answered so far lands at entry 82 through the dispatcher, but
// StopSoundAlt, which the sound module (entry 72) takes first.
TEST(GapsCommands, AnsweredNamesLandAtTheirEntry) {
  Gaps g;
  for (std::string_view name : NVSE_GAPS_ANSWERED_NAMES) {
    // The calls carry no arguments and no receiver, so this also shows that the handlers cope with
    // an empty call. One game serves the whole loop, so a handler also meets whatever the ones
    // before it changed.
    const CommandResult r = g.run(name);
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(r.v)) << name;
    EXPECT_EQ(command_entry_of(name), name == "stopsoundalt" ? 72 : 82) << name;
  }
}

// Covers the commands that read climates and cells: the night test, the climate in force, the
// weather list by index, and a cell's image space and owner.
TEST(GapsCommands, NightClimatesAndCells) {
  Gaps g;
  struct Case {
    float hour;
    std::vector<ScriptValue> args;
    double night;
  };
  // With night ending at 6:00 and starting at 20:00, the bounds are exact: 20.0 is already night
  // and 6.0 no longer is. At 5.5 and 23.0 it is night, at 12.0 it is not. A whole number serves as
  // a form id, and leaving the climate out or passing form 0 falls back to the player's climate.
  const Case cases[] = {
      {5.5f, {ScriptValue::ref(CLIMATE)}, 1}, {20.0f, {ScriptValue::ref(CLIMATE)}, 1},
      {12.0f, {ScriptValue::ref(CLIMATE)}, 0}, {6.0f, {ScriptValue::num(CLIMATE)}, 0},
      {2.0f, {ScriptValue::ref(NIGHTLESS)}, 0}, {23.0f, {ScriptValue::ref(NIGHTLESS)}, 0},
      {23.0f, {}, 1},  // the player's climate: the worldspace's
      {23.0f, {ScriptValue::ref(0)}, 1},
  };
  for (const Case& c : cases) {
    g.hour(c.hour);
    EXPECT_EQ(g.run("isnight", c.args), num(c.night)) << c.hour;
  }
  EXPECT_EQ(g.run("getcurrentclimate"), ref(CLIMATE));
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->cell = OWNED_CELL;
  // The player now stands in a cell without a worldspace, so there is no climate to reach and the
  // answer is form 0.
  EXPECT_EQ(g.run("getcurrentclimate"), ref(0));

  const ScriptValue climate = ScriptValue::ref(CLIMATE);
  // The three answers are the weather, its global and its chance. The index is cut to a whole
  // number, so 1.7 reads entry 1. An index of 2, -1 or NaN is outside the list of two, and an
  // omitted index does not stand for entry 0. A climate given as 0.5 names no form.
  const std::pair<std::vector<ScriptValue>, std::array<CommandResult, 3>> entries[] = {
      {{climate, ScriptValue::num(0)}, {ref(0x64609), ref(0), num(40)}},
      {{climate, ScriptValue::num(1.7)}, {ref(0x100), ref(0x38), num(-5)}},
      {{climate, ScriptValue::num(2)}, {ref(0), ref(0), num(0)}},
      {{climate, ScriptValue::num(-1)}, {ref(0), ref(0), num(0)}},
      {{climate, ScriptValue::num(NAN)}, {ref(0), ref(0), num(0)}},
      {{climate}, {ref(0), ref(0), num(0)}},
      {{ScriptValue::num(CLIMATE), ScriptValue::num(0)}, {ref(0x64609), ref(0), num(40)}},
      {{ScriptValue::num(0.5), ScriptValue::num(0)}, {ref(0), ref(0), num(0)}},
  };
  for (const auto& [args, answers] : entries) {
    EXPECT_EQ(g.run("getclimatenthweathertype", args), answers[0]);
    EXPECT_EQ(g.run("getclimatenthweatherglobal", args), answers[1]);
    EXPECT_EQ(g.run("getclimatenthweatherchance", args), answers[2]);
  }
  EXPECT_EQ(g.run("getclimatenumweathertypes", {climate}), num(2));
  // A climate record without a weather list counts 0 weathers, and so does a call without a
  // climate.
  EXPECT_EQ(g.run("getclimatenumweathertypes", {ScriptValue::ref(NIGHTLESS)}), num(0));
  EXPECT_EQ(g.run("getclimatenumweathertypes"), num(0));

  EXPECT_EQ(g.run("getcellimagespace", {ScriptValue::ref(CELL)}), ref(IMAGE_SPACE));
  EXPECT_EQ(g.run("getcellimagespace", {ScriptValue::ref(OWNED_CELL)}), ref(0));
  EXPECT_EQ(g.run("getownerofcell", {ScriptValue::ref(OWNED_CELL)}), ref(0));
  // The owner comes from the game's own map of cell owners. The same query on the same cell gave
  // form 0 one line earlier, before the entry was there.
  g.game.forms.cell_owners[OWNED_CELL] = OWNER;
  EXPECT_EQ(g.run("getownerofcell", {ScriptValue::ref(OWNED_CELL)}), ref(OWNER));
}

// SetClimateTraitNumeric moves the sunrise in the overlay; IsNight follows
// it, for the climate and for a clone made after the edit.
TEST(GapsCommands, NightFollowsAScriptsSunriseEdit) {
  // The hour stays at 8:00 while the sunrise moves around it. The numbers fit minutes: 600 is
  // 10:00, which makes 8:00 night, and 300 is 5:00, which makes it day again.
  Gaps g;
  g.hour(8.0f);
  EXPECT_EQ(g.run("isnight", {ScriptValue::ref(CLIMATE)}), num(0));
  EXPECT_EQ(g.run("setclimatetraitnumeric", {ScriptValue::ref(CLIMATE), ScriptValue::num(0), ScriptValue::num(600)}),
            num(0));
  EXPECT_EQ(g.run("isnight", {ScriptValue::ref(CLIMATE)}), num(1));
  EXPECT_EQ(g.run("isnight"), num(1));  // the player's climate
  // The copy is made after the edit and has to start with the edited sunrise. From then on the two
  // are separate, so setting the copy to 300 leaves the source at 600 and still in the night.
  const CommandResult clone = g.run("tempcloneform", {ScriptValue::ref(CLIMATE)});
  ASSERT_NE(std::get<ScriptValue>(clone.v).as_ref(), nullptr);
  const ScriptValue k = std::get<ScriptValue>(clone.v);
  EXPECT_EQ(g.run("isnight", {k}), num(1));
  // The clone's own edit is its own.
  EXPECT_EQ(g.run("setclimatetraitnumeric", {k, ScriptValue::num(0), ScriptValue::num(300)}), num(0));
  EXPECT_EQ(g.run("isnight", {k}), num(0));
  EXPECT_EQ(g.run("isnight", {ScriptValue::ref(CLIMATE)}), num(1));
}

// A global can be named by editor id, by reference or by a whole number taken as its form id.
// Later reads depend on earlier writes: the hour goes 13.5, 7.25, 2 and then 0.
TEST(GapsCommands, GlobalsTimeAndNavmeshes) {
  Gaps g;
  g.hour(13.5f);
  EXPECT_EQ(g.run("getglobalvalue", {ScriptValue::str("GameHour")}), num(13.5));
  EXPECT_EQ(g.run("getglobalvariable", {ScriptValue::ref(GAME_HOUR)}), num(13.5));
  EXPECT_EQ(g.run("getglobalvalue", {ScriptValue::num(GAME_HOUR)}), num(13.5));
  EXPECT_EQ(g.run("getglobalvalue", {ScriptValue::num(3.5)}), num(0));  // the empty text names nothing
  EXPECT_EQ(g.run("getglobalvalue", {ScriptValue::ref(GLOBAL)}), num(0));

  EXPECT_EQ(g.run("setglobalvalue", {ScriptValue::str("GAMEHOUR"), ScriptValue::num(7.25)}), num(0));
  EXPECT_EQ(*sim::global_value(g.game.sim, GAME_HOUR), 7.25);
  EXPECT_EQ(g.run("setglobalvariable", {ScriptValue::ref(GAME_HOUR), ScriptValue::num(2)}), num(0));
  EXPECT_EQ(*sim::global_value(g.game.sim, GAME_HOUR), 2.0);
  // Leaving the value out writes 0; it does not keep the old 2.
  EXPECT_EQ(g.run("setglobalvariable", {ScriptValue::ref(GAME_HOUR)}), num(0));
  EXPECT_EQ(*sim::global_value(g.game.sim, GAME_HOUR), 0.0);
  // A global no plugin defines: nothing changes and nothing fails.
  EXPECT_EQ(g.run("setglobalvariable", {ScriptValue::ref(GLOBAL), ScriptValue::num(2)}), num(0));
  // SetGlobalVariable wants a form. The editor id that SetGlobalValue accepts as text is ignored
  // here, so the 9 is not stored and the hour stays 0.
  EXPECT_EQ(g.run("setglobalvariable", {ScriptValue::str("gamehour"), ScriptValue::num(9)}), num(0));
  EXPECT_EQ(*sim::global_value(g.game.sim, GAME_HOUR), 0.0);

  EXPECT_EQ(g.run("getglobaltimemultiplier"), num(1));
  g.game.time_multiplier = 0.5;
  EXPECT_EQ(g.run("getglobaltimemultiplier"), num(0.5));

  // Switching a navmesh back on stores true in its entry and does not remove the entry. A text
  // names no navmesh and must not add one, so the map ends with a single entry.
  EXPECT_EQ(g.run("disablenavmeshalt", {ScriptValue::ref(NAVMESH)}), num(0));
  EXPECT_EQ(g.game.nav_switches.navmeshes.at(NAVMESH), false);
  EXPECT_EQ(g.run("enablenavmeshalt", {ScriptValue::num(NAVMESH)}), num(0));
  EXPECT_EQ(g.game.nav_switches.navmeshes.at(NAVMESH), true);
  EXPECT_EQ(g.run("enablenavmeshalt", {ScriptValue::str("mesh")}), num(0));
  EXPECT_EQ(g.game.nav_switches.navmeshes.size(), 1u);
}

// A ground plane at height 1000 that answers mode 1 only, and every ray it saw.
struct Ground final : RayCastProvider {
  // Keeps the start and the filter of a ray, not its end, so the test can check where a command
  // began and how many rays it cast.
  std::vector<std::pair<std::array<float, 3>, std::uint8_t>> rays;
  // With filter 1 the hit lies at height 1000 directly above or below the start. With another
  // filter it is the midpoint of the ray, so a measured range must come out as half the distance
  // between the two points.
  std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                 std::uint8_t filter) override {
    rays.emplace_back(from, filter);
    if (filter == 1) return RayHit{std::nullopt, 0, 0, {from[0], from[1], 1000}};
    return RayHit{std::nullopt, 0, 0, {(from[0] + to[0]) / 2, (from[1] + to[1]) / 2, (from[2] + to[2]) / 2}};
  }
};

TEST(GapsCommands, RaysTheReticleAndTheCrosshair) {
  Gaps g;
  // No ray provider is installed yet, which fixes the fallbacks: -2048 for the terrain and 0 for
  // the range between two points.
  EXPECT_EQ(g.run("getterrainheight", {ScriptValue::num(5), ScriptValue::num(6)}), num(-2048));
  EXPECT_EQ(g.run("getp2praycastrange", {ScriptValue::num(0), ScriptValue::num(0), ScriptValue::num(0),
                                         ScriptValue::num(30), ScriptValue::num(40), ScriptValue::num(0)}),
            num(0));
  auto ground = std::make_shared<Ground>();
  ThreadHooks hooks;
  hooks.ray_cast = ground;
  // The provider counts for this thread as long as this object lives, so it has to stay in scope
  // until the last ray has been cast.
  const ScopedThreadHooks installed(hooks);
  EXPECT_EQ(g.run("getterrainheight", {ScriptValue::num(5), ScriptValue::num(6)}), num(1000));
  ASSERT_EQ(ground->rays.size(), 1u);
  // The terrain ray starts at the given x and y, at height 100000, and uses filter 1. Its answer
  // is the z of the hit.
  EXPECT_EQ(ground->rays[0], (std::pair{std::array<float, 3>{5, 6, 100000}, std::uint8_t{1}}));
  EXPECT_EQ(g.run("getp2praycastrange", {ScriptValue::num(0), ScriptValue::num(0), ScriptValue::num(0),
                                         ScriptValue::num(30), ScriptValue::num(40), ScriptValue::num(0)}),
            num(25));
  EXPECT_EQ(ground->rays.back().second, 0);
  // With both end points equal there is nothing to cast. The ray count stays at 2: one for the
  // terrain and one for the range.
  EXPECT_EQ(g.run("getp2praycastrange"), num(0));  // six zeros: no ray
  EXPECT_EQ(ground->rays.size(), 2u);

  g.game.crosshair.kind = 0;
  // Kind 0 means the crosshair has hit nothing and gives -1. Otherwise the answer is the hit
  // distance cut to the given limit: 800 with a limit of 500 gives 500. An omitted or negative
  // limit does not cut.
  EXPECT_EQ(g.run("getreticlerange", {ScriptValue::num(500)}), num(-1));
  g.game.crosshair.kind = 1;
  g.game.crosshair.hit_distance = 800;
  EXPECT_EQ(g.run("getreticlerange", {ScriptValue::num(500)}), num(500));
  EXPECT_EQ(g.run("getreticlerange"), num(800));
  EXPECT_EQ(g.run("getreticlerange", {ScriptValue::num(-5)}), num(800));

  EXPECT_EQ(g.run("getcrosshairwater"), ref(0));
  // Three stages of one lookup: no reference under the crosshair, a reference whose base has no
  // water, and one whose base does. The first two both give form 0.
  g.game.crosshair_ref = ROCK_REF;
  EXPECT_EQ(g.run("getcrosshairwater"), ref(0));
  g.game.crosshair_ref = WELL_REF;
  EXPECT_EQ(g.run("getcrosshairwater"), ref(WATER));
}


namespace links {

constexpr FormId SUN_CLIMATE = 0x7900, ARMOR = 0x7901, AUDIO = 0x7902, PROJECTILE = 0x7903, EXPLOSION = 0x7904;
constexpr FormId LIGHT = 0x7905, SOUND = 0x7906, IMPACT_SET = 0x7907, IMPACT = 0x7908, SPACE = 0x7909;
constexpr FormId IMAGE = 0x790A, CLIMATE = 0x790B, GUN = 0x790C, BOX = 0x790D, EXPLOSION_CLONE = 0xFF000900;

// Field values are JSON, so text carries its own quotes and a doubled backslash stands for one.
// SUN_CLIMATE has no glare texture and SPACE no image space, which gives the getters an absent
// field to read. The impact set fills just stone and organic_glow.
DataParts parts() {
  DataParts p;
  p.add_record(SUN_CLIMATE, "CLMT", {{"FNAM", R"("sky\\sun.dds")"}, {"MODL", R"("sky\\night.nif")"}});
  p.add_record(ARMOR, "ARMO", {{"TNAM", "\"0x00007902\""}});
  p.add_record(AUDIO, "ARMA", {});
  p.add_record(PROJECTILE, "PROJ", {{"DATA", R"({"explosion":"0x00007904"})"}});
  p.add_record(EXPLOSION, "EXPL", {});
  p.add_record(LIGHT, "LIGH", {});
  p.add_record(SOUND, "SOUN", {});
  p.add_record(IMPACT_SET, "IPDS", {{"DATA", R"({"stone":"0x00007908","organic_glow":"0x00007908"})"}});
  p.add_record(IMPACT, "IPCT", {});
  p.add_record(SPACE, "WRLD", {{"CNAM", "\"0x0000790B\""}});
  p.add_record(IMAGE, "IMGS", {});
  p.add_record(CLIMATE, "CLMT", {});
  p.add_record(GUN, "WEAP", {{"YNAM", "\"0x00007906\""}, {"ZNAM", "\"0x00007906\""}});
  p.add_record(BOX, "CONT", {{"YNAM", "\"0x00007906\""}});
  return p;
}

struct Links : DataGame {
  // Enters the clone's parent by hand. EXPLOSION_CLONE has no record of its own, so a command that
  // wants an explosion can learn its type only through this link.
  Links() : DataGame(parts()) { game.instance_parents[EXPLOSION_CLONE] = EXPLOSION; }
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(game, CommandContext{}, name, false, 0, args);
  }
  // Returns the edit under a form and key, or null if there is none. That difference matters here,
  // because several setters store form 0 to empty a field, and this must not be confused with a
  // call that wrote nothing.
  const ScriptValue* edit(FormId form, std::string_view key) { return game.field_edits.find(form, key); }
};

ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string text) { return ScriptValue::str(std::move(text)); }
CommandResult text(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

// An edited text hides the record's text, even when the edit is empty. A field the record lacks,
// or a call without a form, reads as the empty text.
TEST(GapsLinkCommands, TextFieldsReadTheOverlayFirst) {
  Links g;
  EXPECT_EQ(g.run("getclimatesuntexture", {r(SUN_CLIMATE)}), text("sky\\sun.dds"));
  EXPECT_EQ(g.run("getclimatenightskymodel", {r(SUN_CLIMATE)}), text("sky\\night.nif"));
  EXPECT_EQ(g.run("getclimatesunglaretexture", {r(SUN_CLIMATE)}), text(""));
  EXPECT_EQ(g.run("getimpactdatamodel"), text(""));
  // A setter without a text blanks the path; the record's is not read again.
  EXPECT_EQ(g.run("setclimatesuntexture", {r(SUN_CLIMATE)}), num(0));
  EXPECT_EQ(g.run("getclimatesuntexture", {r(SUN_CLIMATE)}), text(""));
  EXPECT_EQ(g.run("setweaponshellcasingmodel", {r(GUN), s("shell.nif")}), num(0));
  EXPECT_EQ(g.run("getweaponshellcasingmodel", {r(GUN)}), text("shell.nif"));
  EXPECT_EQ(g.run("setimpactdatamodel", {n(0), s("x.nif")}), num(0));

  // The index does not follow the numbers in the keys: 1 goes to MOD3 and 2 to MOD2. 1.9 is cut to
  // 1. The key doubles as the text written, so a swapped pair shows up as a wrong value.
  const std::pair<double, std::string_view> biped[] = {{0, "MODL/"}, {1.9, "MOD3/"}, {2, "MOD2/"}, {3, "MOD4/"}};
  for (const auto& [index, key] : biped) {
    EXPECT_EQ(g.run("setbipedmodelpathalt", {r(ARMOR), n(index), s(std::string(key))}), num(0));
    ASSERT_NE(g.edit(ARMOR, key), nullptr) << key;
    EXPECT_EQ(*g.edit(ARMOR, key), s(std::string(key)));
  }
  // The count is taken after the four valid writes. An index of 4, form 0 and an index given as
  // text all answer 0 as well, so just the unchanged count shows that they wrote nothing.
  const std::size_t edits = g.game.field_edits.values.size();
  EXPECT_EQ(g.run("setbipedmodelpathalt", {r(ARMOR), n(4), s("x")}), num(0));
  EXPECT_EQ(g.run("setbipedmodelpathalt", {n(0), n(1), s("x")}), num(0));
  EXPECT_EQ(g.run("setbipedmodelpathalt", {r(ARMOR), s("1"), s("x")}), num(0));
  EXPECT_EQ(g.game.field_edits.values.size(), edits);
}

TEST(GapsLinkCommands, FormLinksWithTheirRecordTypes) {
  Links g;
  EXPECT_EQ(g.run("getarmoraudiotemplate", {r(ARMOR)}), ref(AUDIO));
  // The audio template takes a form with no record behind it: 0x1234 is stored and read back
  // unchecked.
  EXPECT_EQ(g.run("setarmoraudiotemplate", {r(ARMOR), r(0x1234)}), num(0));
  EXPECT_EQ(g.run("getarmoraudiotemplate", {r(ARMOR)}), ref(0x1234));

  EXPECT_EQ(g.run("getprojectileexplosion", {r(PROJECTILE)}), ref(EXPLOSION));
  // The second value is what must be in the overlay: a form, 0 for an emptied link, or nothing for
  // no write. The clone passes because its source is an explosion. A light is of the wrong type
  // and empties the link, as does an omitted form, while a text leaves everything as it was.
  const std::pair<std::vector<ScriptValue>, std::optional<FormId>> explosions[] = {
      {{r(PROJECTILE), r(EXPLOSION_CLONE)}, EXPLOSION_CLONE},
      {{r(PROJECTILE), r(LIGHT)}, 0},
      {{r(PROJECTILE)}, 0},
      {{r(PROJECTILE), s("x")}, std::nullopt},  // nothing written
  };
  for (const auto& [args, written] : explosions) {
    // Clears the edits of the case before. Otherwise a case that expects no write would find the
    // older value under the same key.
    g.game.field_edits.values.clear();
    EXPECT_EQ(g.run("setprojectileexplosion", args), num(0));
    const ScriptValue* e = g.edit(PROJECTILE, "DATA/explosion");
    if (written) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(*e, r(*written));
    } else {
      EXPECT_EQ(e, nullptr);
    }
  }
  g.game.field_edits.values.clear();
  EXPECT_EQ(g.run("setprojectileexplosion", {r(PROJECTILE)}), num(0));
  // The stored 0 counts as an edit, so the reader answers form 0 and does not go back to the
  // explosion in the record.
  EXPECT_EQ(g.run("getprojectileexplosion", {r(PROJECTILE)}), ref(0));

  struct Trait {
    std::vector<ScriptValue> args;
    std::string_view key;
    std::optional<FormId> written;
  };
  // The index picks the field: 0 is the light, 1 and 2 are the sounds, 4 is INAM, 5 is EITM and 6
  // is MNAM. 2.5 is cut to 2 and NaN counts as 0. A light in a sound field writes 0, as does an
  // omitted form, while a text or index 7 writes nothing.
  const Trait traits[] = {
      {{r(EXPLOSION), n(0), r(LIGHT)}, "DATA/light", LIGHT},
      {{r(EXPLOSION), n(1), r(LIGHT)}, "DATA/sound_1", 0},
      {{r(EXPLOSION), n(2.5), r(SOUND)}, "DATA/sound_2", SOUND},
      {{r(EXPLOSION), n(4), r(GUN)}, "INAM/", GUN},
      {{r(EXPLOSION), n(NAN), r(LIGHT)}, "DATA/light", LIGHT},
      {{r(EXPLOSION), n(6)}, "MNAM/", 0},
      {{r(EXPLOSION), n(5), s("x")}, "EITM/", std::nullopt},
      {{r(EXPLOSION), n(7), r(LIGHT)}, "DATA/light", std::nullopt},
  };
  for (const Trait& t : traits) {
    g.game.field_edits.values.clear();
    EXPECT_EQ(g.run("setexplosiontraitform", t.args), num(0));
    const ScriptValue* e = g.edit(EXPLOSION, t.key);
    if (t.written) {
      ASSERT_NE(e, nullptr) << t.key;
      EXPECT_EQ(*e, r(*t.written)) << t.key;
    } else {
      // Looks at the whole overlay and not just at the key, so a refused call that wrote under
      // some other key would fail as well.
      EXPECT_TRUE(g.game.field_edits.values.empty()) << t.key;
    }
  }
}

TEST(GapsLinkCommands, ImpactSetsAndWorldspaces) {
  Links g;
  // The set has slots 0 to 11. Slots 0 and 11 are the two that the record fills, slot 1 is empty,
  // and 12 lies past the end.
  EXPECT_EQ(g.run("getimpactdatasetform", {r(IMPACT_SET), n(0)}), ref(IMPACT));
  EXPECT_EQ(g.run("getimpactdatasetform", {r(IMPACT_SET), n(11)}), ref(IMPACT));
  EXPECT_EQ(g.run("getimpactdatasetform", {r(IMPACT_SET), n(12)}), ref(0));
  EXPECT_EQ(g.run("getimpactdatasetform", {r(IMPACT_SET), n(1)}), ref(0));
  // A slot out of range answers form 0, while the other calls of this setter answer the number 0.
  // A form of the wrong type leaves the slot alone here, unlike the explosion links, where it
  // empties them. An omitted form does empty the slot.
  EXPECT_EQ(g.run("setimpactdatasetform", {r(IMPACT_SET), n(12), r(IMPACT)}), ref(0));
  EXPECT_EQ(g.run("setimpactdatasetform", {r(IMPACT_SET), n(0), r(LIGHT)}), num(0));
  EXPECT_EQ(g.run("getimpactdatasetform", {r(IMPACT_SET), n(0)}), ref(IMPACT));
  EXPECT_EQ(g.run("setimpactdatasetform", {r(IMPACT_SET), n(0)}), num(0));
  EXPECT_EQ(g.run("getimpactdatasetform", {r(IMPACT_SET), n(0)}), ref(0));
  EXPECT_EQ(g.run("setimpactdatasetform", {r(IMPACT_SET), n(1), r(IMPACT)}), num(0));
  EXPECT_EQ(g.run("getimpactdatasetform", {r(IMPACT_SET), n(1)}), ref(IMPACT));
  // A light is no impact set. The call still answers 0, so the test checks the overlay to see that
  // nothing was written to the light.
  EXPECT_EQ(g.run("setimpactdatasetform", {r(LIGHT), n(1), r(IMPACT)}), num(0));
  EXPECT_EQ(g.edit(LIGHT, "DATA/dirt"), nullptr);

  EXPECT_EQ(g.run("getworldspaceclimate", {r(SPACE)}), ref(CLIMATE));
  EXPECT_EQ(g.run("getworldspaceimagespace", {r(SPACE)}), ref(0));
  // An image space is no climate, so the worldspace keeps the one it had. A real climate record
  // then replaces it.
  EXPECT_EQ(g.run("setworldspaceclimate", {r(SPACE), r(IMAGE)}), num(0));
  EXPECT_EQ(g.run("getworldspaceclimate", {r(SPACE)}), ref(CLIMATE));
  EXPECT_EQ(g.run("setworldspaceclimate", {r(SPACE), r(SUN_CLIMATE)}), num(0));
  EXPECT_EQ(g.run("getworldspaceclimate", {r(SPACE)}), ref(SUN_CLIMATE));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(g.run("setworldspaceimagespace", {r(SPACE), r(IMAGE)}), num(0));
  EXPECT_EQ(g.run("getworldspaceimagespace", {r(SPACE)}), ref(IMAGE));
  // By now one climate and twice the same image space have been written, yet the counter stands at
  // 1, so not each accepted call raises it. The refused climate that follows does not raise it
  // either.
  EXPECT_EQ(gaps_state(g.game).world_edit_counter, 1u);
  EXPECT_EQ(g.run("setworldspaceimagespace", {r(SPACE), r(CLIMATE)}), num(0));
  EXPECT_EQ(gaps_state(g.game).world_edit_counter, 1u);
}

TEST(GapsLinkCommands, WeaponSoundsBySlot) {
  Links g;
  EXPECT_EQ(g.run("getpickupsound", {r(BOX)}), ref(SOUND));
  EXPECT_EQ(g.run("getpickupsound", {r(GUN)}), ref(SOUND));
  // Slot 12 is the pickup sound, kept in YNAM, and slot 13 is the one in ZNAM. Slot 14 is past the
  // end and slot 2 has no sound in this record. The box has a YNAM too, but it is no weapon, so
  // its slot 12 gives form 0.
  EXPECT_EQ(g.run("getweaponsound", {r(GUN), n(13)}), ref(SOUND));
  EXPECT_EQ(g.run("getweaponsound", {r(GUN), n(14)}), ref(0));
  EXPECT_EQ(g.run("getweaponsound", {r(GUN), n(2.5)}), ref(0));
  EXPECT_EQ(g.run("getweaponsound", {r(BOX), n(12)}), ref(0));

  // Three ways to end without a sound behave differently. Form 0 and a number that names no form
  // leave the slot alone, while leaving the argument out empties it. Emptying slot 12 also shows
  // in GetPickupSound, since both read the same field.
  EXPECT_EQ(g.run("setweaponsound", {r(GUN), n(3), r(SOUND)}), num(0));
  EXPECT_EQ(g.run("getweaponsound", {r(GUN), n(3)}), ref(SOUND));
  EXPECT_EQ(g.run("setweaponsound", {r(GUN), n(3), r(0)}), num(0));  // changes nothing
  EXPECT_EQ(g.run("getweaponsound", {r(GUN), n(3)}), ref(SOUND));
  EXPECT_EQ(g.run("setweaponsound", {r(GUN), n(3), n(1.5)}), num(0));
  EXPECT_EQ(g.run("getweaponsound", {r(GUN), n(3)}), ref(SOUND));
  EXPECT_EQ(g.run("setweaponsound", {r(GUN), n(3)}), num(0));  // empties the slot
  EXPECT_EQ(g.run("getweaponsound", {r(GUN), n(3)}), ref(0));
  EXPECT_EQ(g.run("setweaponsound", {r(GUN), n(12)}), num(0));
  EXPECT_EQ(g.run("getpickupsound", {r(GUN)}), ref(0));
}

}  // namespace links

namespace flags {

constexpr FormId CELL = 0x7A00, SPACE = 0x7A01, PROJECTILE = 0x7A02, EXPLOSION = 0x7A03, PACKAGE = 0x7A04;
constexpr FormId POTION = 0x7A05, POTION_CLONE = 0xFF000A00, MISC = 0x7A06, BEAST = 0x7A07, BODY = 0x7A08;
constexpr FormId CRATE = 0x7A09, CRATE_REF = 0x7A0A, ADDON = 0x7A0B, NPC = 0x7A0C;

DataParts parts() {
  DataParts p;
  // The cell's flags lie in two fields: DATA 5 has bits 0 and 2, and LNAM 257 has bits 0 and 8.
  // The test below reads both through one index.
  p.add_record(CELL, "CELL", {{"DATA", "5"}, {"LNAM", "257"}});
  p.add_record(SPACE, "WRLD", {{"DATA", "8"}});
  p.add_record(PROJECTILE, "PROJ", {{"DATA", R"({"flags":9})"}});
  p.add_record(EXPLOSION, "EXPL", {{"DATA", R"({"flags":0})"}});
  snap::PackageData package;
  package.flags = 4;
  p.data.packages.insert_or_assign(PACKAGE, package);
  p.add_record(POTION, "ALCH", {});
  p.add_record(MISC, "MISC", {});
  // Both the creature and the NPC name the same body part data, so the reader has to tell them
  // apart by record type.
  p.add_record(BEAST, "CREA", {{"DATA", R"({"type":{"value":3,"set":["Abomination"]}})"}, {"PNAM", "\"0x00007A08\""}});
  p.add_record(NPC, "NPC_", {{"PNAM", "\"0x00007A08\""}});
  p.add_record(BODY, "BPTD", {});
  p.add_record(CRATE, "CONT", {});
  p.add_record(ADDON, "ARMA", {});
  // The lowest corner comes first, then the highest. The sizes are 10, 12 and 40 along x, y and z,
  // and the reference placed next doubles them with its scale of 2.
  p.data.object_bounds.insert_or_assign(CRATE, snap::ShortSextet{-5, -6, -10, 5, 6, 30});
  p.place(CRATE_REF, CRATE, "REFR", 0x2000).set_scale(2.0f);
  snap::DestructionData d;
  d.health = 50;
  d.stages.resize(3);
  p.data.destructibles.insert_or_assign(CRATE, d);
  return p;
}

struct Flags : DataGame {
  // The clone has no record, so its type has to be found through the potion it comes from.
  Flags() : DataGame(parts()) { game.instance_parents[POTION_CLONE] = POTION; }
  // Takes an optional receiver, the reference or form that a script would call the command on.
  // Without one the context is empty.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{on, {}, {}}, name, false, 0, args);
  }
  const ScriptValue* edit(FormId form, std::string_view key) { return game.field_edits.find(form, key); }
};

ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string text) { return ScriptValue::str(std::move(text)); }

TEST(GapsFlagCommands, BitsOfRecordFieldsAndTheirRanges) {
  Flags g;
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    double answer;
  };
  // For cells, indices 0 to 7 read DATA and 8 to 16 read LNAM from bit 0 on. So index 8 is LNAM
  // bit 0 and index 16 is LNAM bit 8, both set in 257, while 9 is bit 1 and clear. 16.5 already
  // counts as past the end. Inside the range a fraction is cut: 3.7 reads bit 3 of the
  // projectile's 9.
  const Case cases[] = {
      {"getcellflag", {r(CELL), n(0)}, 1},       {"getcellflag", {r(CELL), n(1)}, 0},
      {"getcellflag", {r(CELL), n(8)}, 1},       {"getcellflag", {r(CELL), n(16)}, 1},
      {"getcellflag", {r(CELL), n(9)}, 0},       {"getcellflag", {r(CELL), n(16.5)}, 0},
      {"getcellflag", {r(CELL), n(17)}, 0},      {"getcellflag", {r(SPACE), n(3)}, 0},
      {"getworldspaceflag", {r(SPACE), n(3)}, 1}, {"getworldspaceflag", {r(SPACE), n(16)}, 0},
      {"getprojectileflag", {r(PROJECTILE), n(3)}, 1}, {"getprojectileflag", {r(PROJECTILE), n(3.7)}, 1},
      {"getprojectileflag", {r(EXPLOSION), n(0)}, 0}, {"getprojectileflag", {r(PROJECTILE), n(NAN)}, 0},
      {"getpackageflag", {r(PACKAGE), n(2)}, 1},  {"getpackageflag", {r(PACKAGE), n(1)}, 0},
      {"getpackageflag", {n(0), n(2)}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(g.run(c.name, c.args), num(c.answer)) << c.name;

  // Setters: the third argument turns the bit on; two arguments clear it.
  EXPECT_EQ(g.run("setprojectileflag", {r(PROJECTILE), n(0)}), num(0));
  // The word goes from 9 to 8 as bit 0 is cleared. Bit 31 then adds 2147483648, which needs an
  // unsigned word, and NaN counts as on. Clearing bit 3 takes the 8 away again; there the third
  // argument is a text, which counts as off.
  EXPECT_EQ(*g.edit(PROJECTILE, "DATA/flags"), n(8));
  EXPECT_EQ(g.run("setprojectileflag", {r(PROJECTILE), n(31), n(NAN)}), num(0));
  EXPECT_EQ(*g.edit(PROJECTILE, "DATA/flags"), n(8 + 2147483648.0));
  EXPECT_EQ(g.run("setprojectileflag", {r(PROJECTILE), n(3), s("on")}), num(0));
  EXPECT_EQ(*g.edit(PROJECTILE, "DATA/flags"), n(2147483648.0));
  EXPECT_EQ(g.run("setexplosionflag", {r(EXPLOSION), n(0), n(1)}), num(0));
  // Index 0 is refused for explosions and leaves no edit, even though the setter answers 0 as
  // usual. Index 1 is accepted and stores 1 << 1 = 2.
  EXPECT_EQ(g.edit(EXPLOSION, "DATA/flags"), nullptr);
  EXPECT_EQ(g.run("setexplosionflag", {r(EXPLOSION), n(1), n(1)}), num(0));
  EXPECT_EQ(*g.edit(EXPLOSION, "DATA/flags"), n(2));
  // A text in the overlay counts as no flags and is overwritten.
  g.game.field_edits.values.insert_or_assign(FieldKey{SPACE, "DATA/"}, s("junk"));
  EXPECT_EQ(g.run("setworldspaceflag", {r(SPACE), n(1), n(1)}), num(0));
  // The result is 2 and not 10. The text in the overlay hides the record's 8, so the new bit is
  // added to an empty word.
  EXPECT_EQ(*g.edit(SPACE, "DATA/"), n(2));
  EXPECT_EQ(g.run("setpackageflag", {r(PACKAGE), n(2)}), num(0));
  // Package flags are read back through package_record and not as a field edit. The 4 of the
  // record loses bit 2 and becomes 0, and setting bit 0 then gives 1.
  EXPECT_EQ(package_record(g.game, PACKAGE)->flags, 0u);
  EXPECT_EQ(g.run("setpackageflag", {r(PACKAGE), n(0), n(1)}), num(0));
  EXPECT_EQ(package_record(g.game, PACKAGE)->flags, 1u);
}

TEST(GapsFlagCommands, ValuesTextsAndDestruction) {
  Flags g;
  EXPECT_EQ(g.run("setvaluealt", {r(POTION_CLONE), n(25)}), num(0));
  // Where the value lives depends on the record type: ENIT for a potion, DATA for a miscellaneous
  // item. The clone takes its type from its source, but the edit is filed under the clone's own
  // id. An omitted value stores 0.
  EXPECT_EQ(*g.edit(POTION_CLONE, "ENIT/value"), n(25));
  EXPECT_EQ(g.run("setvaluealt", {r(MISC)}), num(0));
  EXPECT_EQ(*g.edit(MISC, "DATA/value"), n(0));
  // This setter answers 1 on success, unlike its neighbours here, which answer 0. Without a form
  // as the first argument it answers 0.
  EXPECT_EQ(g.run("setformdescription", {r(MISC), s("A thing")}), num(1));
  EXPECT_EQ(*g.edit(MISC, "DESC/"), s("A thing"));
  EXPECT_EQ(g.run("setformdescription", {s("A thing")}), num(0));
  // The text comes first and the form second. The name goes to the base: naming the crate's
  // reference changes the entry of CRATE, and the receiver is used when no form is given.
  EXPECT_EQ(g.run("setfullnamealt", {s("Box"), r(CRATE_REF)}), num(0));
  EXPECT_EQ(g.game.name_edits.at(CRATE), "Box");
  EXPECT_EQ(g.run("setfullnamealt", {s("Mine")}, CRATE_REF), num(0));
  EXPECT_EQ(g.game.name_edits.at(CRATE), "Mine");

  // The creature type is 3 from the record, and anything that is no creature gives -1, since 0
  // would read as a type. GetBodyPartData gives form 0 for the NPC even though its record has the
  // same link.
  EXPECT_EQ(g.run("getcreaturetype", {r(BEAST)}), num(3));
  EXPECT_EQ(g.run("getcreaturetype", {r(NPC)}), num(-1));
  EXPECT_EQ(g.run("getcreaturetype"), num(-1));
  EXPECT_EQ(g.run("getbodypartdata", {r(BEAST)}), ref(BODY));
  EXPECT_EQ(g.run("getbodypartdata", {r(NPC)}), ref(0));

  EXPECT_EQ(g.run("getdestructiondatahealth", {r(CRATE_REF)}), num(50));
  EXPECT_EQ(g.run("getdestructiondatanumstages", {r(CRATE)}), num(3));
  // NaN is ignored and leaves no edit. 1e12 is cut to 2147483647, the largest 32-bit signed
  // number. The edit made through the reference is read back through the base, and the record
  // itself keeps its 50.
  EXPECT_EQ(g.run("setdestructiondatahealth", {r(CRATE_REF), n(NAN)}), num(0));
  EXPECT_TRUE(g.game.destruction_edits.empty());
  EXPECT_EQ(g.run("setdestructiondatahealth", {r(CRATE_REF), n(1e12)}), num(0));
  EXPECT_EQ(g.run("getdestructiondatahealth", {r(CRATE)}), num(2147483647));
  EXPECT_EQ(g.game.data.destructibles.at(CRATE).health, 50);
  // A base without destruction data does not get any by setting a health, so the reader still
  // answers 0.
  EXPECT_EQ(g.run("setdestructiondatahealth", {r(MISC), n(5)}), num(0));
  EXPECT_EQ(g.run("getdestructiondatahealth", {r(MISC)}), num(0));
}

// The id TempCloneForm gives a copy of the form; 0 when it made none.
FormId temp_clone(Flags& g, FormId source) {
  const CommandResult made = g.run("tempcloneform", {r(source)});
  const auto* v = std::get_if<ScriptValue>(&made.v);
  return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : FormId{0};
}

// GetObjectDimensions reads the base's own bounds: a TempCloneForm copy, and
// a copy of it, has no record and so no bounds; its source keeps its own.
TEST(GapsFlagCommands, ClonesHaveNoBoundsOfTheirOwn) {
  Flags g;
  const FormId clone = temp_clone(g, CRATE);
  ASSERT_NE(clone, 0u);
  const FormId clone_of_clone = temp_clone(g, clone);
  ASSERT_NE(clone_of_clone, 0u);
  EXPECT_EQ(g.run("getobjectdimensions", {s("z"), r(CRATE)}), num(40));
  for (FormId k : {clone, clone_of_clone}) EXPECT_EQ(g.run("getobjectdimensions", {s("z"), r(k)}), num(0)) << k;
}

// The creature and item tests take the base's own record type, and a
// TempCloneForm copy is in no form-type map: it is no creature and no item.
TEST(GapsFlagCommands, AClonePassesNoBaseTypeTest) {
  // The clone is tried both as the argument and as the receiver, so neither path may replace it by
  // its source before the type test.
  Flags g;
  struct Case {
    std::string_view name;
    FormId source;
    CommandResult of_source, of_clone;
  };
  const Case cases[] = {
      {"getcreaturetype", BEAST, num(3), num(-1)},
      {"getbodypartdata", BEAST, ref(BODY), ref(0)},
      {"getisitem", MISC, num(1), num(0)},
      {"getisitem", POTION, num(1), num(0)},
  };
  for (const Case& c : cases) {
    const FormId clone = temp_clone(g, c.source);
    ASSERT_NE(clone, 0u) << c.name;
    EXPECT_EQ(g.run(c.name, {r(c.source)}), c.of_source) << c.name;
    EXPECT_EQ(g.run(c.name, {r(clone)}), c.of_clone) << c.name << " of a clone";
    EXPECT_EQ(g.run(c.name, {}, clone), c.of_clone) << c.name << " on a clone as the receiver";
  }
}

TEST(GapsFlagCommands, DimensionsAddonsAndKeywords) {
  Flags g;
  // The z size is 30 - (-10) = 40, and the reference's scale of 2 makes it 80, while the base
  // itself is unscaled. The axis is a letter in either case or its character code: 88 is X and 89
  // is Y, with 89.5 cut to 89. Without an axis the answer is z. A base without bounds gives 0.
  EXPECT_EQ(g.run("getobjectdimensions", {s("z"), r(CRATE_REF)}), num(80));
  EXPECT_EQ(g.run("getobjectdimensions", {n(88), r(CRATE)}), num(10));
  EXPECT_EQ(g.run("getobjectdimensions", {s("Y")}, CRATE_REF), num(24));
  EXPECT_EQ(g.run("getobjectdimensions", {n(89.5), r(CRATE)}), num(12));
  EXPECT_EQ(g.run("getobjectdimensions", {}, CRATE_REF), num(80));
  EXPECT_EQ(g.run("getobjectdimensions", {s("x"), r(MISC)}), num(0));
  EXPECT_EQ(g.run("isarmoraddon", {r(ADDON)}), num(1));
  EXPECT_EQ(g.run("isarmoraddon", {r(MISC)}), num(0));
  EXPECT_EQ(g.run("isarmoraddon"), num(0));
  // The test takes the id as given: a clone of the addon has no record.
  const CommandResult addon_clone = g.run("tempcloneform", {r(ADDON)});
  ASSERT_NE(std::get<ScriptValue>(addon_clone.v).as_ref(), nullptr);
  ASSERT_NE(std::get<ScriptValue>(addon_clone.v).as_ref()->id, ADDON);
  EXPECT_EQ(g.run("isarmoraddon", {std::get<ScriptValue>(addon_clone.v)}), num(0));

  g.game.form_keywords[MISC] = {"shiny"};
  g.game.form_keywords[CRATE] = {"shiny", "big"};
  g.game.form_keywords[ADDON] = {"big"};
  const CommandResult r1 = g.run("getkeywordforms", {s("SHINY")});
  const auto* array = std::get<ScriptValue>(r1.v).as_array();
  ASSERT_NE(array, nullptr);
  const script::ArrayEntry* listed = script::array_get(g.game.arrays, array->id);
  ASSERT_NE(listed, nullptr);
  // The keyword matches in any case, and the forms come in ascending id order under keys 0 and 1.
  // ADDON has just the other keyword and stays out.
  EXPECT_EQ(listed->entries, (std::vector<script::ArrayElement>{{script::ArrayKey(0.0), r(MISC)},
                                                                {script::ArrayKey(1.0), r(CRATE)}}));
  // A keyword that no form has gives a real, empty array with an id of its own, so a script can
  // still walk it.
  const CommandResult none = g.run("getkeywordforms", {s("dull")});
  ASSERT_NE(std::get<ScriptValue>(none.v).as_array(), nullptr);
  EXPECT_NE(std::get<ScriptValue>(none.v).as_array()->id, 0u);
}

TEST(GapsFlagCommands, ItemsAndLoadedTypes) {
  Flags g;
  EXPECT_EQ(g.run("getisitem", {r(MISC)}), num(1));
  EXPECT_EQ(g.run("getisitem", {r(POTION)}), num(1));
  EXPECT_EQ(g.run("getisitem", {r(CRATE_REF)}), num(0));
  EXPECT_EQ(g.run("getisitem", {}, CRATE_REF), num(0));
  EXPECT_EQ(g.run("getisitem"), num(0));

  // Runs the command and returns the form ids of the array in order, without the keys, so the
  // tests can compare plain lists.
  const auto listed = [&](std::vector<ScriptValue> args) {
    const CommandResult res = g.run("getloadedtypearray", std::move(args));
    const auto* array = std::get<ScriptValue>(res.v).as_array();
    EXPECT_NE(array, nullptr);
    std::vector<FormId> ids;
    for (const script::ArrayElement& e : script::array_get(g.game.arrays, array->id)->entries)
      ids.push_back(e.second.as_ref()->id);
    return ids;
  };
  const std::vector<FormId> misc = listed({n(31)});
  EXPECT_EQ(misc, sorted_form_ids(g.game.data, 31));
  // Comparing with sorted_form_ids alone would also pass if both lists were empty, so a form known
  // to be of type 31 has to be in it.
  EXPECT_NE(std::ranges::find(misc, MISC), misc.end());
  EXPECT_EQ(listed({n(31), n(0)}), misc);  // every test form is of load-order index 0
  // The second argument narrows the list to one load-order index. No form has index 300, so
  // nothing is left, while a text is ignored and leaves the list whole. Without a type the command
  // lists forms of all types.
  EXPECT_EQ(listed({n(31), n(300)}), std::vector<FormId>{});
  EXPECT_EQ(listed({n(31), s("x")}), misc);
  EXPECT_EQ(listed({}), sorted_form_ids(g.game.data, -1));
}

}  // namespace flags

namespace perks {

constexpr FormId PERK = 0x7B00, SPELL = 0x7B01, EFFECT = 0x7B02, AMMO = 0x7B03, OTHER_PERK = 0x7B04;
constexpr FormId POISON = 0x7B05, TONIC = 0x7B06, EMPTY = 0x7B07, MILD = 0x7B08, AMMO_EFFECT = 0x7B09;

DataParts parts() {
  DataParts p;
  snap::PerkData perk;
  perk.playable = true;
  perk.min_level = 8;
  snap::PerkEntry quest;
  quest.effect = std::uint32_t{0x99};
  snap::PerkEntry point;
  point.rank = 1;
  snap::PerkEntryPoint ep;
  ep.entry_function = 4;
  ep.text = "Bonus";
  point.effect = ep;
  snap::PerkEntry ability;
  ability.rank = 2;
  ability.effect = snap::PerkEffectIdByte{0x55, 1};
  // The entries stand here as ranks 1, 0 and 2. The commands index them by rank, so the test's
  // indices differ from the order stored: index 0 is the quest entry and index 1 the entry point.
  perk.entries = {point, quest, ability};
  p.data.perks.insert_or_assign(PERK, perk);
  p.data.perks.insert_or_assign(OTHER_PERK, snap::PerkData{});
  snap::EffectItem e;
  e.effect = EFFECT;
  p.data.effect_lists.insert_or_assign(SPELL, std::vector<snap::EffectItem>{e, e});
  snap::ItemData flags;
  // 0x80000005 has bits 0, 2 and 31 set. The poison rule looks at bits 0 and 2, and the flag
  // reader is tested at both ends of the word. MILD below has bit 0 alone.
  flags.value_a = 0x80000005;
  p.data.item_records.insert_or_assign(EFFECT, flags);
  p.add_record(AMMO, "AMMO", {{"RCIL", "\"0x00007B10\""}, {"RCIL", "\"0x00007B11\""}});
  snap::ItemData mild;
  mild.value_a = 0x1;
  p.data.item_records.insert_or_assign(MILD, mild);
  p.add_record(MILD, "MGEF", {});
  p.add_record(EFFECT, "MGEF", {});
  snap::EffectItem m;
  m.effect = MILD;
  p.add_record(POISON, "ALCH", {});
  p.add_record(TONIC, "ALCH", {});
  p.add_record(EMPTY, "ALCH", {});
  // Both effects of POISON have the bits the rule wants, while TONIC mixes one that does with one
  // that lacks bit 2. EMPTY gets no effects, and SPELL has an effect list but no ingestible data,
  // so each fails for its own reason.
  p.data.effect_lists.insert_or_assign(POISON, std::vector<snap::EffectItem>{e, e});
  p.data.effect_lists.insert_or_assign(TONIC, std::vector<snap::EffectItem>{e, m});
  snap::IngestibleData flags6;
  flags6.flags = 6;
  p.data.ingestibles.insert_or_assign(POISON, flags6);
  p.add_record(AMMO_EFFECT, "AMEF", {{"DATA", R"({"type":"DT Mod","operation":"subtract","value":0.1})"}});
  return p;
}

struct Perks : DataGame {
  Perks() : DataGame(parts()) {}
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(game, CommandContext{}, name, false, 0, args);
  }
};

ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue n(double x) { return ScriptValue::num(x); }

TEST(GapsPerkCommands, FlagsLevelsAndEntries) {
  Perks g;
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // Index 1 is the playable flag, and an omitted index answers 0. The entry types read 5 for a
  // quest, 1 for an entry point and 6 for an ability. Just the entry point has a function; the
  // others give -1, since 0 could be a function. An unknown perk has level 0.
  const Case cases[] = {
      {"getperkflag", {r(PERK)}, num(0)},
      {"getperkflag", {r(PERK), n(1)}, num(1)},
      {"getperkflag", {r(PERK), n(0)}, num(0)},
      {"getperkflag", {r(PERK), n(3)}, num(0)},
      {"getperklevel", {r(PERK)}, num(8)},
      {"getperklevel", {r(0x7FFF)}, num(0)},
      {"getperkentrycount", {r(PERK)}, num(3)},
      {"getperkentrycount", {}, num(0)},
      // Rank order: the quest entry (rank 0), the entry point, the ability.
      {"getnthperkentrytype", {r(PERK), n(0)}, num(5)},
      {"getnthperkentrytype", {r(PERK), n(1)}, num(1)},
      {"getnthperkentrytype", {r(PERK), n(2)}, num(6)},
      {"getnthperkentrytype", {r(PERK), n(3)}, num(0)},
      {"getnthperkentryfunction", {r(PERK), n(1)}, num(4)},
      {"getnthperkentryfunction", {r(PERK), n(0)}, num(-1)},
      {"getnthperkentryfunction", {r(PERK)}, num(-1)},
      {"getnthperkentrystring", {r(PERK), n(1)}, CommandResult{ScriptValue::str("Bonus")}},
      {"getnthperkentrystring", {r(PERK), n(2)}, CommandResult{ScriptValue::str("")}},
  };
  for (const Case& c : cases) EXPECT_EQ(g.run(c.name, c.args), c.answer) << c.name;

  EXPECT_EQ(g.run("setperkflag", {r(PERK), n(1)}), num(0));  // no flag argument clears it
  EXPECT_EQ(g.run("getperkflag", {r(PERK), n(1)}), num(0));
  // NaN is not zero and so switches the flag on.
  EXPECT_EQ(g.run("setperkflag", {r(PERK), n(2), n(NAN)}), num(0));
  EXPECT_EQ(g.run("getperkflag", {r(PERK), n(2)}), num(1));
  EXPECT_TRUE(g.game.data.perks.at(PERK).playable);  // the edit is the game's copy
  // The level is kept in one byte's range: 300 becomes 255, -4 becomes 0 and 12.9 becomes 12. NaN
  // has no whole part and becomes 0.
  const std::pair<double, double> levels[] = {{300, 255}, {-4, 0}, {12.9, 12}, {NAN, 0}};
  for (const auto& [given, stored] : levels) {
    EXPECT_EQ(g.run("setperklevel", {r(PERK), n(given)}), num(0));
    EXPECT_EQ(g.run("getperklevel", {r(PERK)}), num(stored)) << given;
  }
}

TEST(GapsPerkCommands, EffectsAmmoEffectsAndThePlayersPerks) {
  Perks g;
  EXPECT_EQ(g.run("getnumeffects", {r(SPELL)}), num(2));
  EXPECT_EQ(g.run("getnumeffects", {n(SPELL)}), num(2));
  EXPECT_EQ(g.run("getnumeffects"), num(0));
  // A bit number of 32 or more must give 0 and not wrap round to a low bit. In C++, shifting a
  // 32-bit word that far is undefined, so the range has to be tested before the shift. 64 and -1
  // lie further out and give 0 as well.
  const std::pair<double, double> bits[] = {{0, 1}, {1, 0}, {2, 1}, {31, 1}, {32, 0}, {63, 0}, {64, 0}, {-1, 0}};
  for (const auto& [bit, set] : bits) EXPECT_EQ(g.run("getbaseeffectflag", {r(EFFECT), n(bit)}), num(set)) << bit;
  EXPECT_EQ(g.run("getbaseeffectflag", {r(0), n(0)}), num(0));

  EXPECT_EQ(g.run("getnumammoeffects", {r(AMMO)}), num(2));
  // The record repeats RCIL, and the index counts the repeats. An omitted index stands for the
  // first, unlike the weather list, and 1.5 is cut to 1. Past the end and below zero give form 0.
  EXPECT_EQ(g.run("getnthammoeffect", {r(AMMO)}), ref(0x7B10));
  EXPECT_EQ(g.run("getnthammoeffect", {r(AMMO), n(1.5)}), ref(0x7B11));
  EXPECT_EQ(g.run("getnthammoeffect", {r(AMMO), n(2)}), ref(0));
  EXPECT_EQ(g.run("getnthammoeffect", {r(AMMO), n(-1)}), ref(0));

  g.game.player.perks.clear();
  // Without perks the answer is the number 0 and not an empty array. With perks it is an array in
  // form id order, so PERK comes first although it was added second.
  EXPECT_EQ(g.run("getplayerperks"), num(0));
  g.game.player.perks[OTHER_PERK] = 1;
  g.game.player.perks[PERK] = 2;
  const CommandResult listed = g.run("getplayerperks");
  const auto* array = std::get<ScriptValue>(listed.v).as_array();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(script::array_get(g.game.arrays, array->id)->entries,
            (std::vector<script::ArrayElement>{{script::ArrayKey(0.0), r(PERK)}, {script::ArrayKey(1.0), r(OTHER_PERK)}}));
}

TEST(GapsPerkCommands, PoisonsItemFlagsAndAmmoEffectTraits) {
  Perks g;
  EXPECT_EQ(g.run("getispoison", {r(POISON)}), num(1));
  EXPECT_EQ(g.run("getispoison", {r(TONIC)}), num(0));  // one effect lacks bit value 4
  EXPECT_EQ(g.run("getispoison", {r(EMPTY)}), num(0));
  EXPECT_EQ(g.run("getispoison", {r(SPELL)}), num(0));  // no ingestible
  EXPECT_EQ(g.run("getispoison"), num(0));

  // The ingestible's flags are 6, so bits 1 and 2 are set and bit 0 is not. Index 9 lies outside
  // and gives 0.
  EXPECT_EQ(g.run("geteffectflag", {r(POISON), n(1)}), num(1));
  EXPECT_EQ(g.run("geteffectflag", {r(POISON), n(0)}), num(0));
  EXPECT_EQ(g.run("geteffectflag", {r(POISON), n(9)}), num(0));
  EXPECT_EQ(g.run("geteffectflag", {n(0), n(1)}), num(0));

  // Trait 0 is the type, 1 the operation and 2 the value; the words of the record come out as
  // numbers. The value goes through a float, so the expected number is 0.1f as a double and not
  // 0.1, which would not compare equal.
  EXPECT_EQ(g.run("getammoeffecttraitnumeric", {r(AMMO_EFFECT), n(0)}), num(2));
  EXPECT_EQ(g.run("getammoeffecttraitnumeric", {r(AMMO_EFFECT), n(1)}), num(2));
  EXPECT_EQ(g.run("getammoeffecttraitnumeric", {r(AMMO_EFFECT), n(2)}), num(canonical_float(0.1f)));
  EXPECT_EQ(g.run("getammoeffecttraitnumeric", {r(AMMO_EFFECT), n(3)}), num(0));
  EXPECT_EQ(g.run("getammoeffecttraitnumeric", {r(AMMO_EFFECT)}), num(0));
  EXPECT_EQ(g.run("getammoeffecttraitnumeric", {r(AMMO), n(0)}), num(0));
}

// GetIsPoisoned judges an actor's ingestible effects by the same poison rule
// as GetIsPoison: a clone reads as its source, and SetBaseEffectFlag's flag
// word counts before the magic effect's record.
TEST(GapsPerkCommands, ActorIsPoisonedByACloneOrAFlagEditedPoison) {
  Perks g;
  constexpr FormId ACTOR = 0x14;
  const FormId clone = std::get<ScriptValue>(g.run("tempcloneform", {r(POISON)}).v).as_ref()->id;
  ASSERT_NE(clone, POISON);
  // Leaves the actor with one active effect that comes from the given item. The effect is the same
  // for each item, so a changed answer must come from the item or from the flags. The call is made
  // on the actor and not through the context as elsewhere.
  auto poisoned_by = [&](FormId item) {
    g.game.effects.clear();
    ActiveEffect e;
    e.id = 1;
    e.target = ACTOR;
    e.source = item;
    e.effect = EFFECT;
    g.game.effects.push_back(e);
    return call_function_by_name(g.game, CommandContext{}, "getispoisoned", true, ACTOR, {});
  };
  EXPECT_EQ(poisoned_by(POISON), num(1));
  EXPECT_EQ(poisoned_by(clone), num(1));
  EXPECT_EQ(g.run("getispoison", {r(clone)}), num(1));
  EXPECT_EQ(poisoned_by(TONIC), num(0));
  // Gives MILD bit 2, which turns its 1 into 5. Now both effects of TONIC meet the rule. Before
  // that the tonic failed although the active effect itself is a poisonous one, so the item's
  // whole list is judged.
  g.run("setbaseeffectflag", {r(MILD), n(2), n(1)});
  EXPECT_EQ(poisoned_by(TONIC), num(1));
  EXPECT_EQ(g.run("getispoison", {r(TONIC)}), num(1));
  // Clearing bit 0 of EFFECT is enough to end the poison although bit 2 is still set, so the rule
  // needs both bits.
  g.run("setbaseeffectflag", {r(EFFECT), n(0), n(0)});
  EXPECT_EQ(poisoned_by(POISON), num(0));
}

}  // namespace perks

namespace refs {

constexpr FormId WEST = 0x7E00, EAST = 0x7E01, INSIDE = 0x7E02, SPACE = 0x7E03, OTHER_SPACE = 0x7E04, FAR = 0x7E05;
constexpr FormId A = 0x7E10, B = 0x7E11, C = 0x7E12, D = 0x7E13, E = 0x7E14;

// WEST and EAST share a worldspace, FAR lies in another, and INSIDE belongs to none, like an
// interior. Distances can be measured between cells of one worldspace or within one cell.
DataParts parts() {
  DataParts p;
  p.world.cell_worldspaces.insert_or_assign(WEST, SPACE);
  p.world.cell_worldspaces.insert_or_assign(EAST, SPACE);
  p.world.cell_worldspaces.insert_or_assign(FAR, OTHER_SPACE);
  p.place(A, 0x600, "REFR", WEST).pos = {0, 0, 5};
  p.place(B, 0x600, "REFR", EAST).pos = {3, 4, 100};
  p.place(C, 0x600, "REFR", INSIDE).pos = {3, 4, 0};
  p.place(D, 0x600, "REFR", FAR).pos = {3, 4, 0};
  p.place(E, 0x600, "REFR", INSIDE).pos = {6, 8, 0};
  return p;
}

struct Refs : DataGame {
  Refs() : DataGame(parts()) {}
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{on, {}, {}}, name, false, 0, args);
  }
};

ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue n(double x) { return ScriptValue::num(x); }

TEST(GapsReferenceCommands, DistancesPersistenceWeightsAndRespawns) {
  Refs g;
  const FormId sample_chest_ref = 0x1000;  // of the container 0x400
  // This is the largest float written as a double. It stands for references with no common space
  // between them, so a script comparing distances sees them as out of reach.
  constexpr double FAR_AWAY = 3.4028234663852886e38;
  // A and B are 3 apart in x and 4 in y, which gives 5. Their heights are 5 and 100 and must not
  // count.
  EXPECT_EQ(g.run("getdistance2d", {r(B)}, A), num(5));   // two cells of one worldspace
  EXPECT_EQ(g.run("getdistance2d", {r(E)}, C), num(5));   // one interior cell
  EXPECT_EQ(g.run("getdistance2d", {r(C)}, A), num(FAR_AWAY));
  EXPECT_EQ(g.run("getdistance2d", {r(D)}, A), num(FAR_AWAY));
  EXPECT_EQ(g.run("getdistance2d", {r(B)}), num(0));
  EXPECT_EQ(g.run("getdistance2d", {}, A), num(0));

  // Persistence is written in two places, the 0x400 bit of the form flags and the override map,
  // and the two have to agree. Switching it off stores false and does not drop the entry, so it
  // can also overrule a record that is persistent.
  EXPECT_EQ(g.run("setpersistent", {n(1)}, A), num(0));
  EXPECT_EQ(g.game.form_flag_overrides.at(A) & 0x400, 0x400u);
  EXPECT_TRUE(g.game.persistence_overrides.at(A));
  EXPECT_EQ(g.run("setpersistent", {}, A), num(0));
  EXPECT_EQ(g.game.form_flag_overrides.at(A) & 0x400, 0u);
  EXPECT_FALSE(g.game.persistence_overrides.at(A));
  EXPECT_EQ(g.run("setpersistent", {n(1)}), num(0));
  EXPECT_EQ(g.game.persistence_overrides.size(), 1u);

  // The expected weight is worked out by the simulation and not written down, so the test holds if
  // the player's starting items change. Without a receiver the command weighs the player.
  const sim::SimResult<double> weight = sim::inventory_weight(g.game.sim, PLAYER_REF);
  EXPECT_EQ(g.run("getinventoryweight"), num(weight ? *weight : 0));
  EXPECT_EQ(g.run("getinventoryweight", {}, 0x7FFFF), num(0));  // no such reference

  // The switch comes before the container. The container may be a base or, through the receiver, a
  // reference to it; both reach the same setting. A text counts as off, even the text 1.
  EXPECT_EQ(g.run("setcontainerrespawns", {n(0), r(0x400)}), num(0));
  EXPECT_EQ(g.run("getcontainerrespawns", {r(0x400)}), num(0));
  EXPECT_EQ(g.run("setcontainerrespawns", {n(1)}, sample_chest_ref), num(0));
  EXPECT_EQ(g.run("getcontainerrespawns", {r(0x400)}), num(1));
  EXPECT_EQ(g.run("setcontainerrespawns", {ScriptValue::str("1"), r(0x400)}), num(0));
  EXPECT_EQ(g.run("getcontainerrespawns", {r(0x400)}), num(0));
}

}  // namespace refs

namespace interface {

constexpr FormId SCRIPTED = 0x7F00, SCRIPT = 0x7F01, SCRIPTED_REF = 0x7F02, MUSIC = 0x7F03, QUEST = 0x7F04;

// The script hangs on the base SCRIPTED and not on the reference, so a lookup for SCRIPTED_REF has
// to go through its base. Its one block belongs to event 7.
DataParts parts() {
  DataParts p;
  script::ScriptBlock on_load;
  on_load.event = 7;
  p.add_script(SCRIPT, testing::compiled_script("Watcher", {}, {}, {on_load}));
  p.data.base_scripts[SCRIPTED] = SCRIPT;
  p.place(SCRIPTED_REF, SCRIPTED, "REFR", 0x2000);
  return p;
}

struct Interface : DataGame {
  Interface() : DataGame(parts()) {}
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{on, {}, {}}, name, false, 0, args);
  }
};

ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue n(double x) { return ScriptValue::num(x); }

TEST(GapsInterfaceCommands, ViewMusicQuestsAndScriptBlocks) {
  Interface g;
  // Despite the name the command sets the view and does not flip it: the number 0 leaves first
  // person, and an omitted argument, a text or NaN enters it. The case of the text "0" shows that
  // text is not read as a number.
  const std::pair<std::vector<ScriptValue>, bool> views[] = {
      {{n(0)}, false}, {{}, true}, {{n(0)}, false}, {{ScriptValue::str("0")}, true}, {{n(NAN)}, true}};
  for (const auto& [args, first] : views) {
    EXPECT_EQ(g.run("togglefirstperson", args), num(0));
    EXPECT_EQ(g.game.first_person, first);
  }

  g.game.current_music.reset();
  // Playing music answers 2 and not 1. With a music form as argument the answer is for that form
  // alone, so a different form gives 0.
  EXPECT_EQ(g.run("ismusicplaying"), num(0));
  g.game.current_music = MUSIC;
  EXPECT_EQ(g.run("ismusicplaying"), num(2));
  EXPECT_EQ(g.run("ismusicplaying", {r(MUSIC)}), num(2));
  EXPECT_EQ(g.run("ismusicplaying", {r(QUEST)}), num(0));

  g.game.active_quest.reset();
  EXPECT_EQ(g.run("getactivequest"), ref(0));
  g.game.active_quest = QUEST;
  EXPECT_EQ(g.run("getactivequest"), ref(QUEST));

  // The event number is cut to a whole one, so 7.9 finds block 7. Negative numbers, NaN, a form
  // without a script and a call without a form give 0. With no form given, the receiver is used.
  const std::pair<std::vector<ScriptValue>, double> blocks[] = {
      {{n(7), r(SCRIPTED)}, 1}, {{n(7.9), r(SCRIPTED_REF)}, 1}, {{n(8), r(SCRIPTED)}, 0},
      {{n(-1), r(SCRIPTED)}, 0}, {{n(NAN), r(SCRIPTED)}, 0},   {{n(7), r(QUEST)}, 0},
      {{n(7)}, 0},
  };
  for (const auto& [args, has] : blocks) EXPECT_EQ(g.run("hasscriptblock", args), num(has));
  EXPECT_EQ(g.run("hasscriptblock", {n(7)}, SCRIPTED_REF), num(1));
}

}  // namespace interface

namespace actors {

constexpr FormId NPC = 0x7F10, LEVELED = 0x7F11, ROCK = 0x7F12, NPC_REF = 0x7F20, LEVELED_REF = 0x7F21,
                 ROCK_REF = 0x7F22;

DataParts parts() {
  DataParts p;
  p.add_record(NPC, "NPC_", {});
  p.add_record(LEVELED, "LVLN", {});
  p.add_record(ROCK, "STAT", {});
  p.place(NPC_REF, NPC, "ACHR", 0x2000);
  p.place(LEVELED_REF, LEVELED, "ACHR", 0x2000);
  p.place(ROCK_REF, ROCK, "REFR", 0x2000);
  // Gives two sample items their record types. The item tests filter by form type, where a weapon
  // is 40 and an ingestible is 47.
  p.set_type(0x100, "WEAP");  // the sample pistol
  p.set_type(0x103, "ALCH");  // the sample stimpak
  return p;
}

struct Actors : DataGame {
  Actors() : DataGame(parts()) {}
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{on, {}, {}}, name, false, 0, args);
  }
};

ScriptValue n(double x) { return ScriptValue::num(x); }

TEST(GapsActorCommands, MobilityCombatGravityAndLeveledBases) {
  Actors g;
  EXPECT_EQ(g.run("ismobile", {}, NPC_REF), num(1));
  EXPECT_EQ(g.run("ismobile", {}, LEVELED_REF), num(1));
  EXPECT_EQ(g.run("ismobile", {}, ROCK_REF), num(0));
  EXPECT_EQ(g.run("ismobile"), num(0));
  // The base's own record type: a TempCloneForm copy of an NPC is none.
  const CommandResult made = g.run("tempcloneform", {ScriptValue::ref(NPC)});
  ASSERT_TRUE(std::holds_alternative<ScriptValue>(made.v) && std::get<ScriptValue>(made.v).as_ref() != nullptr);
  // The receiver here is the NPC's base form and not a placed reference, and it still counts. Its
  // clone has no record type and does not.
  EXPECT_EQ(g.run("ismobile", {}, NPC), num(1));
  EXPECT_EQ(g.run("ismobile", {}, std::get<ScriptValue>(made.v).as_ref()->id), num(0));

  EXPECT_EQ(g.run("getcombatdisabled", {}, NPC_REF), num(0));
  EXPECT_EQ(g.run("setcombatdisabled", {n(1)}, NPC_REF), num(0));
  EXPECT_EQ(g.run("getcombatdisabled", {}, NPC_REF), num(1));
  EXPECT_EQ(g.run("setcombatdisabled", {ScriptValue::str("1")}, NPC_REF), num(0));
  EXPECT_EQ(g.run("getcombatdisabled", {}, NPC_REF), num(0));
  EXPECT_EQ(g.run("setcombatdisabled", {n(1)}), num(0));
  // Switching combat back on removes the entry and does not store false. The call without a
  // receiver must not leave an entry either.
  EXPECT_TRUE(g.game.combat_disabled.empty());

  // Without a number the factor goes back to 1, the normal gravity.
  EXPECT_EQ(g.run("setactorgravitymult", {}, NPC_REF), num(0));
  EXPECT_EQ(gaps_state(g.game).gravity_mults.at(NPC_REF), 1.0);
  EXPECT_EQ(g.run("setactorgravitymult", {n(0.25)}, NPC_REF), num(0));
  EXPECT_EQ(gaps_state(g.game).gravity_mults.at(NPC_REF), 0.25);
  EXPECT_EQ(g.run("getfalltimeelapsed", {}, NPC_REF), num(0));
  // The time is written straight into the state, because no command here sets it. An actor without
  // an entry has fallen for 0 seconds.
  gaps_state(g.game).fall_times[NPC_REF] = 1.5f;
  EXPECT_EQ(g.run("getfalltimeelapsed", {}, NPC_REF), num(1.5));

  EXPECT_EQ(g.run("getleveledactorbase", {}, LEVELED_REF), ref(LEVELED));
  EXPECT_EQ(g.run("getleveledactorbase", {}, 0xFF00FFFF), ref(0));
  EXPECT_EQ(g.run("getleveledactorbase"), ref(0));
  // The player is at level 0, the most fully processed. An id that is no loaded actor, or no
  // receiver, gives 3, the lowest.
  EXPECT_EQ(g.run("getactorprocessinglevel", {}, PLAYER_REF), num(0));
  EXPECT_EQ(g.run("getactorprocessinglevel", {}, 0x12345), num(3));
  EXPECT_EQ(g.run("getactorprocessinglevel"), num(3));
}

TEST(GapsActorCommands, SneakingAndBipedSlots) {
  Actors g;
  // The sneak byte is the player's movement state's, which IsSneaking and
  // the followers read.
  EXPECT_EQ(g.run("toggleplayersneaking"), num(0));
  // The third byte is the sneak flag. The second round fills the other bytes with distinct
  // numbers, so a write that rebuilt the whole state would show up. Two calls without an argument
  // both leave sneaking on, so the command sets the state and does not flip it.
  EXPECT_EQ(g.game.movement_states.at(PLAYER_REF), (ActorFlagBytes{0, 0, 1, 0, 0, 0, 0}));
  g.game.movement_states[PLAYER_REF] = {9, 8, 0, 7, 6, 5, 4};
  EXPECT_EQ(g.run("toggleplayersneaking"), num(0));
  EXPECT_TRUE(gaps_state(g.game).player_sneak_toggle);
  EXPECT_EQ(g.game.movement_states.at(PLAYER_REF), (ActorFlagBytes{9, 8, 1, 7, 6, 5, 4}));
  EXPECT_EQ(g.run("toggleplayersneaking", {n(0)}), num(0));
  EXPECT_FALSE(gaps_state(g.game).player_sneak_toggle);
  EXPECT_EQ(g.game.movement_states.at(PLAYER_REF), (ActorFlagBytes{9, 8, 0, 7, 6, 5, 4}));

  // Without a second argument the command just reports whether the slot shows. Slot 4 is hidden,
  // read as hidden through 4.5, stays hidden for a text and shows again for NaN. Slots 20 and -1
  // are refused, so the set of hidden slots ends empty.
  EXPECT_EQ(g.run("togglebipedslotvisibility", {n(4)}), num(1));
  EXPECT_EQ(g.run("togglebipedslotvisibility", {n(4), n(0)}), num(0));
  EXPECT_EQ(g.run("togglebipedslotvisibility", {n(4.5)}), num(0));
  EXPECT_EQ(g.run("togglebipedslotvisibility", {n(4), ScriptValue::str("on")}), num(0));
  EXPECT_EQ(g.run("togglebipedslotvisibility", {n(4), n(NAN)}), num(1));
  EXPECT_EQ(g.run("togglebipedslotvisibility", {n(20), n(0)}), num(0));
  EXPECT_EQ(g.run("togglebipedslotvisibility", {n(-1), n(0)}), num(0));
  EXPECT_TRUE(gaps_state(g.game).hidden_biped_slots.empty());
}

TEST(GapsActorCommands, ActorsByProcessingLevel) {
  Actors g;
  const auto listed = [&](double level) -> std::optional<std::vector<script::ArrayElement>> {
    const CommandResult r = g.run("getactorsbyprocessinglevel", {n(level)});
    const auto* array = std::get<ScriptValue>(r.v).as_array();
    if (array == nullptr) return std::nullopt;
    return script::array_get(g.game.arrays, array->id)->entries;
  };
  // Which actors count as loaded depends on the base data, so the expected list is worked out
  // here: placed actors that are enabled and not loaded. The map is walked in id order, which is
  // also the order the command has to give.
  const std::set<FormId> loaded = loaded_actor_refs(g.game);
  // Level 3 lists the enabled placed actors outside the loaded ones, ascending.
  std::vector<FormId> far;
  for (const auto& [id, placed] : g.game.sim.world_data->refs)
    if (placed.is_actor() && !loaded.contains(id) && *sim::ref_enabled(g.game.sim, id)) far.push_back(id);
  ASSERT_FALSE(far.empty());
  const std::optional<std::vector<script::ArrayElement>> level3 = listed(3.5);
  ASSERT_TRUE(level3.has_value());
  ASSERT_EQ(level3->size(), far.size());
  for (std::size_t i = 0; i < far.size(); ++i) EXPECT_EQ((*level3)[i].second, ScriptValue::ref(far[i]));
  EXPECT_EQ(std::ranges::count(far, ROCK_REF), 0);
  // Disabling one actor must shorten the list by exactly one, so the list follows the current
  // state and not the placed data.
  ASSERT_TRUE(sim::set_enabled(g.game.sim, far.front(), false));
  EXPECT_EQ(listed(3)->size(), far.size() - 1);
  // A level with no actors answers the number 0 and not an empty array. An omitted level does the
  // same.
  EXPECT_EQ(g.run("getactorsbyprocessinglevel", {n(1)}), num(0));
  EXPECT_EQ(g.run("getactorsbyprocessinglevel"), num(0));
  if (loaded.empty()) { EXPECT_EQ(g.run("getactorsbyprocessinglevel", {n(NAN)}), num(0)); }
}

// A placed actor without a script that a script moved into the loaded cells
// is processed there: level 0 lists it, level 3 no longer does.
TEST(GapsActorCommands, AnActorMovedIntoTheLoadedCellsIsProcessed) {
  Actors g;
  // Replaces the loaded cells, so the NPC starts outside them. The move then takes it to a
  // reference inside, which is what changes its level from 3 to 0.
  g.game.loaded_cells = {testing::sample::INTERIOR};
  const auto lists = [&](double level, FormId actor) {
    const CommandResult r = g.run("getactorsbyprocessinglevel", {n(level)});
    const auto* array = std::get<ScriptValue>(r.v).as_array();
    if (array == nullptr) return false;
    return std::ranges::any_of(script::array_get(g.game.arrays, array->id)->entries,
                               [&](const script::ArrayElement& e) { return e.second == ScriptValue::ref(actor); });
  };
  EXPECT_FALSE(lists(0, NPC_REF));
  EXPECT_TRUE(lists(3, NPC_REF));
  ASSERT_TRUE(move_reference_to(g.game, NPC_REF, testing::sample::SAFE_REF, {0, 0, 0}));  // as MoveTo moves it
  EXPECT_TRUE(lists(0, NPC_REF));
  EXPECT_FALSE(lists(3, NPC_REF));
}

TEST(GapsReferenceCommandsItems, AllItemsByFormType) {
  Actors g;
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, 0x100, 2, sim::AddCondition::keep()));
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, 0x103, 1, sim::AddCondition::keep()));
  const auto items = [&](std::vector<ScriptValue> args, std::optional<FormId> on) {
    const CommandResult r = g.run("getallitems", std::move(args), on);
    const auto* array = std::get<ScriptValue>(r.v).as_array();
    EXPECT_NE(array, nullptr);
    std::vector<ScriptValue> values;
    for (const script::ArrayElement& e : script::array_get(g.game.arrays, array->id)->entries)
      values.push_back(e.second);
    return values;
  };
  // The player may hold other things from the start, so the full list is searched and checked for
  // order but not compared as a whole. The filtered lists can be compared exactly: 40 gives the
  // weapon, 47.9 is cut to 47, and 41 gives nothing.
  const std::vector<ScriptValue> all = items({}, PLAYER_REF);
  EXPECT_NE(std::ranges::find(all, ScriptValue::ref(0x100)), all.end());
  EXPECT_NE(std::ranges::find(all, ScriptValue::ref(0x103)), all.end());
  EXPECT_TRUE(std::ranges::is_sorted(all, {}, [](const ScriptValue& v) { return v.as_ref()->id; }));
  EXPECT_EQ(items({n(40)}, PLAYER_REF), std::vector<ScriptValue>{ScriptValue::ref(0x100)});
  EXPECT_EQ(items({n(47.9)}, PLAYER_REF), std::vector<ScriptValue>{ScriptValue::ref(0x103)});
  EXPECT_EQ(items({n(41)}, PLAYER_REF), std::vector<ScriptValue>{});
  // A TempCloneForm copy of a weapon is listed as a weapon.
  const CommandResult made = g.run("tempcloneform", {ScriptValue::ref(0x100)});
  ASSERT_NE(std::get<ScriptValue>(made.v).as_ref(), nullptr);
  const ScriptValue clone = std::get<ScriptValue>(made.v);
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, clone.as_ref()->id, 1, sim::AddCondition::keep()));
  EXPECT_EQ(items({n(40)}, PLAYER_REF), (std::vector<ScriptValue>{ScriptValue::ref(0x100), clone}));
  // A reference without an inventory lists nothing, and so does no receiver.
  EXPECT_EQ(items({}, ROCK_REF), std::vector<ScriptValue>{});
  EXPECT_EQ(items({}, std::nullopt), std::vector<ScriptValue>{});
}

TEST(GapsReferenceCommandsItems, PickFromAListAndEncumbrance) {
  Actors g;
  constexpr FormId LIST = 0x7F40;
  g.game.form_lists[LIST] = {0x104, 0x100, 0x103};
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, 0x103, 1, sim::AddCondition::keep()));
  const sim::SimResult<std::int32_t> pistols = sim::item_count(g.game.sim, PLAYER_REF, 0x100);
  // The list names 0x104, 0x100 and 0x103 in that order, and the answer is the first of them that
  // the receiver holds. Whether that is the pistol or the stimpak depends on the player's starting
  // items, so it is asked for and not assumed.
  const FormId first = pistols && *pistols > 0 ? 0x100 : 0x103;
  EXPECT_EQ(g.run("pickfromlist", {ScriptValue::ref(LIST)}, PLAYER_REF), ref(first));
  EXPECT_EQ(g.run("pickfromlist", {ScriptValue::ref(LIST)}, ROCK_REF), ref(0));
  EXPECT_EQ(g.run("pickfromlist", {ScriptValue::ref(0x7F41)}, PLAYER_REF), ref(0));

  const sim::SimResult<double> weight = sim::inventory_weight(g.game.sim, PLAYER_REF);
  ASSERT_TRUE(weight.has_value());
  // The amount passed is a difference and not the new value: 200 minus the current number brings
  // it to 200. The rate is then the weight as a percentage of 200.
  ASSERT_TRUE(force_actor_value(g.game, PLAYER_REF, 13, 200 - *actor_value(g.game, PLAYER_REF, 13)));
  EXPECT_EQ(g.run("getencumbrancerate"), num(*weight / 200 * 100));
  // Brings the value down to 0. The rate must then be 0 and not the result of a division by zero.
  ASSERT_TRUE(force_actor_value(g.game, PLAYER_REF, 13, -*actor_value(g.game, PLAYER_REF, 13)));
  EXPECT_EQ(g.run("getencumbrancerate"), num(0));
}

TEST(GapsActorCommands, TeammatesNamesAndSwitchedOffInteraction) {
  Actors g;
  g.game.extra.clear();
  EXPECT_EQ(g.run("getteammates"), num(0));
  // Four references carry the mark, but the dead one and the player are left out. The remaining
  // two come in id order and not in the order they were marked.
  g.game.extra[LEVELED_REF].teammate = true;
  g.game.extra[NPC_REF].teammate = true;
  g.game.extra[ROCK_REF].teammate = true;
  g.game.extra[ROCK_REF].dead = true;
  g.game.extra[PLAYER_REF].teammate = true;
  const CommandResult mates = g.run("getteammates");
  const auto* array = std::get<ScriptValue>(mates.v).as_array();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(script::array_get(g.game.arrays, array->id)->entries,
            (std::vector<script::ArrayElement>{{script::ArrayKey(0.0), ScriptValue::ref(NPC_REF)},
                                               {script::ArrayKey(1.0), ScriptValue::ref(LEVELED_REF)}}));

  EXPECT_EQ(g.run("setrefname", {ScriptValue::str("Crate")}, ROCK_REF), num(0));
  EXPECT_EQ(gaps_state(g.game).ref_names.at(ROCK_REF), "Crate");
  // A number is no name. The call still replaces the old name with an empty one and does not leave
  // it as it was.
  EXPECT_EQ(g.run("setrefname", {n(5)}, ROCK_REF), num(0));
  EXPECT_EQ(gaps_state(g.game).ref_names.at(ROCK_REF), "");

  EXPECT_EQ(g.run("getinteractiondisabled", {}, ROCK_REF), num(0));
  EXPECT_EQ(g.run("setinteractiondisabled", {n(1)}, ROCK_REF), num(0));
  EXPECT_EQ(g.run("getinteractiondisabled", {}, ROCK_REF), num(1));
  EXPECT_EQ(g.run("setinteractiondisabled", {}, ROCK_REF), num(0));
  EXPECT_EQ(g.run("getinteractiondisabled", {}, ROCK_REF), num(0));
  EXPECT_EQ(g.run("getminearmed", {}, ROCK_REF), num(0));
  // No command here arms a mine, so the test enters it in the state itself. The mark alone
  // decides; the base's type is not asked for.
  gaps_state(g.game).armed_mines.insert(ROCK_REF);
  EXPECT_EQ(g.run("getminearmed", {}, ROCK_REF), num(1));
  EXPECT_EQ(g.run("getminearmed"), num(0));
}

}  // namespace actors

namespace stacks {

constexpr FormId ROOM = 0x7F50, CRATE_REF = 0x7F51, POST_REF = 0x7F52, RECIPE = 0x7F53, EMPTY_RECIPE = 0x7F54;
constexpr FormId OUTPUT = 0x7F55, OTHER_OUTPUT = 0x7F56, BARREL = 0x7F57, HALL = 0x7F58, BARREL_A = 0x7F59;
constexpr FormId BARREL_B = 0x7F5A, BARREL_C = 0x7F5B, BARREL_D = 0x7F5C, SKELETAL = 0x7F5D, SKELETAL_REF = 0x7F5E;
constexpr float QUARTER_TURN = 1.57079637f;

// The crate is turned a quarter round z, which makes its own axes differ from the world's. Of the
// four barrels one lies in ROOM and three in HALL, and just BARREL_C is persistent by its record.
// The recipe has the higher output id first, so an order by id would be noticed.
DataParts parts() {
  DataParts p;
  snap::PlacedRef& crate = p.place(CRATE_REF, 0x600, "REFR", ROOM);
  crate.pos = {10, 20, 30};
  crate.rot = {0, 0, QUARTER_TURN};
  p.place(POST_REF, 0x600, "REFR", ROOM).pos = {-5, -5, 0};
  snap::RecipeData recipe;
  recipe.pairs_a = {{0x103, 1}};
  recipe.pairs_b = {{OTHER_OUTPUT, 2}, {OUTPUT, 1}};
  p.data.recipes = {{RECIPE, recipe}, {EMPTY_RECIPE, snap::RecipeData{}}};
  p.add_record(BARREL, "STAT", {});
  p.add_record(SKELETAL, "NPC_", {{"MODL", R"("Characters\\_Male\\Skeleton.nif")"}});
  p.place(SKELETAL_REF, SKELETAL, "ACHR", ROOM);
  p.place(BARREL_A, BARREL, "REFR", ROOM);
  p.place(BARREL_B, BARREL, "REFR", HALL);
  p.place(BARREL_C, BARREL, "REFR", HALL).set_persistent(true);
  p.place(BARREL_D, BARREL, "REFR", HALL);
  return p;
}

struct Stacks : DataGame {
  Stacks() : DataGame(parts()) {}
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(game, CommandContext{on, {}, {}}, name, false, 0, args);
  }
  // Returns the values of the array a command answered, in order. If the answer is no array, the
  // failure is recorded and the list stays empty, so the test can go on.
  std::vector<ScriptValue> elements(const CommandResult& r) {
    std::vector<ScriptValue> values;
    const auto* array = std::get<ScriptValue>(r.v).as_array();
    EXPECT_NE(array, nullptr);
    if (array != nullptr)
      for (const script::ArrayElement& e : script::array_get(game.arrays, array->id)->entries)
        values.push_back(e.second);
    return values;
  }
  // Reads a base's contents as item and count in stored order. A base without a contents list also
  // comes out empty here, which is why the test asks the simulation directly when that difference
  // matters.
  std::vector<std::pair<FormId, std::int32_t>> contents(FormId base) {
    std::vector<std::pair<FormId, std::int32_t>> out;
    for (const sim::ItemEntry& e : sim::base_contents(game.sim, base).value_or(std::vector<sim::ItemEntry>{}))
      out.emplace_back(e.item, e.count);
    return out;
  }
  std::int32_t held(FormId ref, FormId item) { return sim::item_count(game.sim, ref, item).value_or(0); }
  template <class E>
  std::vector<E> events() {
    std::vector<E> out;
    for (const LoggedEvent& e : game.event_log)
      if (const auto* x = e.event.template as<E>()) out.push_back(*x);
    return out;
  }
};

ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue n(double x) { return ScriptValue::num(x); }
constexpr FormId CHEST = 0x400, CHEST_REF = 0x1000, STIMPAK = 0x103, PISTOL = 0x100, PISTOL_REF = 0x1004;

TEST(GapsInventoryCommands, BaseContainersAddAndTakeByEntry) {
  Stacks g;
  std::vector<std::pair<FormId, std::int32_t>> entries = g.contents(CHEST);
  ASSERT_FALSE(entries.empty());
  std::vector<ScriptValue> listed;
  for (const auto& [item, count] : entries) listed.push_back(r(item));
  EXPECT_EQ(g.elements(g.run("getbaseitems", {r(CHEST)})), listed);
  EXPECT_EQ(g.elements(g.run("getbaseitems", {}, CHEST_REF)), listed);  // the reference's base
  EXPECT_EQ(g.elements(g.run("getbaseitems", {r(0x600)})), std::vector<ScriptValue>{});
  EXPECT_EQ(g.elements(g.run("getbaseitems")), std::vector<ScriptValue>{});

  EXPECT_EQ(g.run("baseadditem", {r(OUTPUT), n(3), r(CHEST)}), num(0));
  EXPECT_EQ(g.run("baseadditem", {r(OUTPUT), n(0), r(CHEST)}), num(0));  // at least one
  EXPECT_EQ(g.run("baseadditem", {r(OUTPUT), n(4)}), num(0));             // no container
  EXPECT_EQ(g.run("baseadditem", {r(OUTPUT), n(4), r(0x600)}), num(0));   // a base without contents
  EXPECT_FALSE(sim::base_contents(g.game.sim, 0x600).has_value());
  // The adds are not merged: 3 and then 1 of the same item are two entries at the end of the list.
  // The second asked for 0, which is raised to 1.
  entries.emplace_back(OUTPUT, 3);
  entries.emplace_back(OUTPUT, 1);
  EXPECT_EQ(g.contents(CHEST), entries);
  EXPECT_EQ(g.elements(g.run("getbaseitems", {r(CHEST)})).size(), entries.size());

  // Taking 3 empties the first entry and lowers the second to 1; both
  // keep their places among the others.
  EXPECT_EQ(g.run("baseremoveitem", {r(OUTPUT), n(3), r(CHEST)}), num(0));
  // The two entries held 3 and 1. Taking 3 uses up the first, which leaves the list, and the 1 of
  // the second remains.
  entries.pop_back();
  entries.back().second = 1;
  EXPECT_EQ(g.contents(CHEST), entries);
  // The list now ends in entries of 1 and 2. Asking for 10 takes both and stops there, so just the
  // authored entries are left and none of them goes below what it was.
  g.run("baseadditem", {r(OUTPUT), n(2), r(CHEST)});
  EXPECT_EQ(g.run("baseremoveitem", {r(OUTPUT), n(10), r(CHEST)}), num(0));
  entries.pop_back();
  EXPECT_EQ(g.contents(CHEST), entries);
}

// A clone of a container starts with the contents its source has as edited,
// and keeps them as its own when the source is edited after.
TEST(GapsInventoryCommands, ACloneOfAContainerTakesItsEditedContents) {
  Stacks g;
  g.run("baseadditem", {r(OUTPUT), n(2), r(CHEST)});
  const std::vector<std::pair<FormId, std::int32_t>> edited = g.contents(CHEST);
  const FormId clone = std::get<ScriptValue>(g.run("tempcloneform", {r(CHEST)}).v).as_ref()->id;
  ASSERT_NE(clone, CHEST);
  EXPECT_EQ(g.contents(clone), edited);
  // Removing the items from the source again must leave the clone with them, which would fail if
  // both used one list.
  g.run("baseremoveitem", {r(OUTPUT), n(2), r(CHEST)});
  EXPECT_EQ(g.contents(clone), edited);
  EXPECT_NE(g.contents(CHEST), edited);
}

// A base's contents are edited where they are kept: one more entry costs
// the same on a list of 60,000 as on a short one, not a copy of the list.
TEST(GapsInventoryCommands, AddingToALongBaseListCostsNoMoreThanToAShortOne) {
  Stacks g;
  const auto add = [&] { g.run("baseadditem", {r(OUTPUT), n(1), r(CHEST)}); };
  const std::size_t authored = g.contents(CHEST).size();
  const auto short_list = ziz::testing::cpu_time_per_call(add);
  // Taken after the first timing, so the list starts with the authored entries, goes on with those
  // added while timing, and is then filled with stimpaks. That is why the entry at index authored
  // is the first one added.
  std::vector<sim::ItemEntry> long_list = *sim::base_contents(g.game.sim, CHEST);
  long_list.resize(60000, sim::ItemEntry{{}, STIMPAK, 1});
  g.game.sim.content_overrides.insert_or_assign(CHEST, std::move(long_list));
  const auto at_length = ziz::testing::cpu_time_per_call(add);
  // A factor of ten leaves room for noise in the timing, while a copy of 60,000 entries per call
  // would go far past it.
  EXPECT_LT(at_length, short_list * 10) << at_length.count() << " ns against " << short_list.count() << " ns";
  const auto entries = g.contents(CHEST);
  ASSERT_GT(entries.size(), 60000u);
  EXPECT_EQ(entries.back(), (std::pair<FormId, std::int32_t>{OUTPUT, 1}));
  EXPECT_EQ(entries[authored], (std::pair<FormId, std::int32_t>{OUTPUT, 1}));
}

TEST(GapsInventoryCommands, DropAltDropsWhatIsHeldAndRecordsIt) {
  Stacks g;
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, STIMPAK, 2, sim::AddCondition::keep()));
  const std::int32_t before = g.held(PLAYER_REF, STIMPAK);
  ASSERT_GE(before, 2);
  EXPECT_EQ(g.run("dropalt", {r(STIMPAK), n(1.9)}, PLAYER_REF), num(0));  // a count below 2 drops one
  EXPECT_EQ(g.held(PLAYER_REF, STIMPAK), before - 1);
  // Asks for more than are held. One was dropped before, so before - 1 are left, and both the drop
  // and the recorded event must carry that number and not the one asked for.
  EXPECT_EQ(g.run("dropalt", {r(STIMPAK), n(before + 5)}, PLAYER_REF), num(0));
  EXPECT_EQ(g.held(PLAYER_REF, STIMPAK), 0);
  EXPECT_EQ(g.events<event::ItemsRemoved>(),
            (std::vector{event::ItemsRemoved{PLAYER_REF, STIMPAK, 1, false},
                         event::ItemsRemoved{PLAYER_REF, STIMPAK, before - 1, false}}));
  // Nothing held, no item, no receiver: nothing dropped and nothing recorded.
  EXPECT_EQ(g.run("dropalt", {r(STIMPAK)}, PLAYER_REF), num(0));
  EXPECT_EQ(g.run("dropalt", {}, PLAYER_REF), num(0));
  EXPECT_EQ(g.run("dropalt", {r(STIMPAK)}), num(0));
  EXPECT_EQ(g.events<event::ItemsRemoved>().size(), 2u);

  // Of what the player dropped (the actors' code marks the dropper) only
  // the weapons are listed, as references, and only while in the world.
  EXPECT_EQ(g.run("getdroppedrefs", {}, PLAYER_REF), num(0));
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, PISTOL, 1, sim::AddCondition::keep()));
  const std::int32_t pistols = g.held(PLAYER_REF, PISTOL);
  EXPECT_EQ(g.run("dropalt", {r(PISTOL), n(pistols)}, PLAYER_REF), num(0));
  std::vector<FormId> made;
  std::vector<ScriptValue> weapons;
  for (FormId id : sim::dynamic_ref_ids(g.game.sim)) {
    made.push_back(id);
    if (g.game.sim.live_ref(id)->base == PISTOL) weapons.push_back(r(id));
  }
  ASSERT_FALSE(weapons.empty());
  ASSERT_GT(made.size(), weapons.size());  // the stimpaks lie there too
  // Marks the player as the dropper of everything on the ground, stimpaks included. If the command
  // went by the dropper alone, the stimpaks would show up in its list.
  for (FormId id : made) g.game.sim.live_refs.at(id).rare.edit().dropped_by = PLAYER_REF;
  EXPECT_EQ(g.run("getdroppedrefs", {}, 0x1001), num(0));
  EXPECT_EQ(g.elements(g.run("getdroppedrefs", {}, PLAYER_REF)), weapons);
  g.game.sim.live_refs.at(weapons.front().as_ref()->id).enabled = false;
  const CommandResult left = g.run("getdroppedrefs", {}, PLAYER_REF);
  // Several pistols may lie in the world as one reference or as several. If disabling one leaves
  // none, the answer is 0, otherwise an array of the rest.
  if (weapons.size() == 1) EXPECT_EQ(left, num(0));
  else EXPECT_EQ(g.elements(left), std::vector(weapons.begin() + 1, weapons.end()));
  EXPECT_EQ(g.run("getdroppedrefs"), num(0));
}

TEST(GapsInventoryCommands, MovesAndPushes) {
  Stacks g;
  // Offsets along the crate's own axes: a quarter turn sends x to minus y.
  EXPECT_EQ(g.run("setposex", {n(10), n(0), n(2), n(1)}, CRATE_REF), num(0));
  const std::optional<Placement> turned = ref_placement(g.game, CRATE_REF);
  ASSERT_TRUE(turned);
  // The crate stood at (10, 20, 30). The offset of 10 along its own x, turned a quarter, becomes
  // -10 along the world's y, so it ends at (10, 10, 32). The turn goes through sine and cosine in
  // floats, hence the tolerance.
  EXPECT_NEAR(turned->pos[0], 10, 1e-4);
  EXPECT_NEAR(turned->pos[1], 10, 1e-4);
  EXPECT_FLOAT_EQ(turned->pos[2], 32);
  // With 0 as the fourth argument the numbers are a position and not an offset. A text coordinate
  // counts as 0.
  EXPECT_EQ(g.run("setposex", {n(1), ScriptValue::str("2"), n(3), n(0)}, CRATE_REF), num(0));
  EXPECT_EQ(ref_placement(g.game, CRATE_REF)->pos, (std::array<float, 3>{1, 0, 3}));
  for (const std::set<FormId>& moved : gaps_state(g.game).moved_refs)
    EXPECT_EQ(moved, std::set<FormId>{CRATE_REF});
  EXPECT_EQ(g.run("setposex", {n(1), n(2), n(3)}), num(0));
  EXPECT_EQ(g.run("setposex", {n(1), n(2), n(3)}, 0x7FFF0), num(0));  // no placement
  // A coordinate the save cannot write leaves the crate where it stood.
  const std::vector<std::vector<ScriptValue>> unwritable{
      {n(1), n(0), n(NAN)},
      {n(INFINITY), n(0), n(3)},
      {n(1e300), n(0), n(3)},          // past the largest float
      {n(0), n(-1e300), n(0), n(1)},   // an offset past it
  };
  // The crate has to stay exactly at (1, 0, 3) after each of these. The range test must come after
  // the change to a float, and for an offset after the sum, because 1e300 is finite as a double
  // but not as a float.
  for (const std::vector<ScriptValue>& args : unwritable) {
    EXPECT_EQ(g.run("setposex", args, CRATE_REF), num(0));
    EXPECT_EQ(ref_placement(g.game, CRATE_REF)->pos, (std::array<float, 3>{1, 0, 3}));
  }
  EXPECT_EQ(gaps_state(g.game).moved_refs[0].size(), 1u);

  EXPECT_EQ(g.run("pushobject", {n(1), n(2), n(3), n(50)}, CRATE_REF), num(0));
  EXPECT_EQ(g.run("pushobject", {n(1), n(1), n(1), n(5), r(POST_REF)}, CRATE_REF), num(0));
  EXPECT_EQ(g.run("pushobject", {n(1), n(1), n(1), n(5), r(0x7FFF0)}, CRATE_REF), num(0));  // unknown source
  EXPECT_EQ(g.run("pushobject", {n(1)}), num(0));
  // The offsets are added to a position, which is the crate's own unless a source is given. The
  // crate at (1, 0, 3) gives (2, 2, 6), and the post at (-5, -5, 0) gives (-4, -4, 1). An unknown
  // source or no receiver queues nothing.
  EXPECT_EQ(gaps_state(g.game).push_requests,
            (std::vector<ObjectPush>{{CRATE_REF, {2, 2, 6}, 50}, {CRATE_REF, {-4, -4, 1}, 5}}));
}

TEST(GapsInventoryCommands, InventoryStacksOfTemporaryReferences) {
  Stacks g;
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, PISTOL, 3, sim::AddCondition::full()));
  (void)set_form_field(g.game.field_edits, PISTOL, "DATA/health", ScriptValue::num(200));
  const Result<FormId> temp = temp_inventory_ref(g.game, PLAYER_REF, PISTOL);
  ASSERT_TRUE(temp);
  // Looks through the player's stacks of pistols for one whose extra data fits. The inventory is
  // fetched anew each time, since the commands in between change it.
  const auto has_stack = [&](auto pred) {
    const sim::SimResult<sim::Inventory*> inv = sim::inventory_mut(g.game.sim, PLAYER_REF);
    if (!inv) return false;
    for (const sim::ItemStack& stack : (*inv)->items.at(PISTOL))
      if (pred(stack.extra)) return true;
    return false;
  };
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    double answer;
  };
  // The flags 8, -1 and NaN are refused with 0, and 3.7 is cut to 3. A health is divided by the
  // full 200, so 100 becomes a condition of 0.5. With a nonzero second argument the number is the
  // condition itself.
  const Case cases[] = {
      {"setweaponrefmodflags", {n(8)}, 0},
      {"setweaponrefmodflags", {n(-1)}, 0},
      {"setweaponrefmodflags", {n(NAN)}, 0},
      {"setweaponrefmodflags", {n(3.7)}, 1},
      {"setitemrefcurrenthealth", {n(100)}, 1},            // half of the full 200
      {"setitemrefcurrenthealth", {n(0.25), n(1)}, 1},     // a condition as given
  };
  for (const Case& c : cases) EXPECT_EQ(g.run(c.name, c.args, *temp), num(c.answer)) << c.name << " " << c.answer;
  EXPECT_TRUE(has_stack([](const sim::ItemExtra& e) { return e.mods == 3; }));
  // Both conditions are found afterwards, so the second health call did not overwrite what the
  // first had set.
  EXPECT_TRUE(has_stack([](const sim::ItemExtra& e) { return e.condition == 0.5f; }));
  EXPECT_TRUE(has_stack([](const sim::ItemExtra& e) { return e.condition == 0.25f; }));
  // The command takes only a temporary inventory reference.
  EXPECT_EQ(g.run("setweaponrefmodflags", {n(2)}, PLAYER_REF), num(0));
  EXPECT_EQ(g.run("setitemrefcurrenthealth", {n(2)}, 0xFE7E0000), num(0));
  EXPECT_FALSE(has_stack([](const sim::ItemExtra& e) { return e.mods == 2; }));

  // Ammunition rounds: only the player's are asked of the other command.
  const CommandResult rounds = call_function_by_name(g.game, CommandContext{}, "getplayercurrentammorounds", false, 0,
                                                     std::vector<ScriptValue>{});
  // Compared with the answer of the player's own command and not with a fixed number, so the two
  // cannot drift apart. Other receivers, and the temporary reference too, give 0.
  EXPECT_EQ(g.run("getcurrentammorounds", {}, PLAYER_REF), rounds);
  EXPECT_EQ(g.run("getcurrentammorounds", {}, CRATE_REF), num(0));
  EXPECT_EQ(g.run("getcurrentammorounds", {}, *temp), num(0));
  EXPECT_EQ(g.run("setcurrentammorounds", {n(4)}, 0x1001), num(0));
  EXPECT_EQ(g.run("getcurrentammorounds"), num(0));

  // The equipped weapon's temporary reference; nothing equipped gives Ref 0.
  EXPECT_EQ(g.run("getequippeditemref", {n(5)}, CRATE_REF), ref(0));
  ASSERT_TRUE(sim::equip_item(g.game.sim, PLAYER_REF, PISTOL, {}, false));
  // The answer is the same temporary reference that was made at the start of the test, not a
  // second one for the same item. Slot 40 does not exist and gives form 0.
  EXPECT_EQ(g.run("getequippeditemref", {n(5)}, PLAYER_REF), ref(*temp));
  EXPECT_EQ(g.run("getequippeditemref", {n(40)}, PLAYER_REF), ref(0));
}

TEST(GapsInventoryCommands, WeaponFlagsByWeaponReferenceOrHolder) {
  Stacks g;
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, PISTOL, 1, sim::AddCondition::full()));
  const Result<FormId> temp = temp_inventory_ref(g.game, PLAYER_REF, PISTOL);
  ASSERT_TRUE(temp);
  EXPECT_EQ(g.run("getweaponhasflag", {n(3), r(PISTOL)}), num(0));
  EXPECT_EQ(g.run("setweaponhasflag", {n(3), n(1), r(PISTOL)}), num(0));
  EXPECT_EQ(g.run("setweaponflag", {n(5), n(NAN), r(PISTOL_REF)}), num(0));  // the placed pistol's base
  // Bit 3 is 8 and bit 5 is 32, which makes 40, or 0x28. The second was set through a placed
  // pistol and with the other command name, yet both end in the flags of the one base weapon.
  EXPECT_EQ(get_form_field(g.game, PISTOL, "DNAM", "flags1"), ScriptValue::num(0x28));
  EXPECT_EQ(gaps_state(g.game).weapons_with_edited_flags, std::set<FormId>{PISTOL});
  struct Case {
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    double answer;
  };
  // The weapon may be given as a base, a placed reference or a temporary one, or be the receiver.
  // Bit 4 lies between the two set ones and must read 0. No weapon at all, a base that is none,
  // indices 32 and -1, and a form in place of the index give 0.
  const Case reads[] = {
      {{n(3), r(PISTOL)}, {}, 1},       {{n(5), r(PISTOL_REF)}, {}, 1}, {{n(3), r(*temp)}, {}, 1},
      {{n(4), r(PISTOL)}, {}, 0},       {{n(3)}, PISTOL_REF, 1},        {{n(3)}, *temp, 1},
      {{n(3)}, {}, 0},                  {{n(3), r(0x600)}, {}, 0},      {{n(32), r(PISTOL)}, {}, 0},
      {{n(-1), r(PISTOL)}, {}, 0},      {{r(PISTOL)}, {}, 0},
  };
  for (const Case& c : reads) {
    EXPECT_EQ(g.run("getweaponhasflag", c.args, c.on), num(c.answer)) << c.args.size() << " " << c.on.value_or(0);
    EXPECT_EQ(g.run("weaponhasflag", c.args, c.on), num(c.answer)) << c.args.size() << " " << c.on.value_or(0);
  }
  // The receiver's equipped weapon when the receiver is no weapon.
  EXPECT_EQ(g.run("getweaponhasflag", {n(3)}, PLAYER_REF), num(0));
  ASSERT_TRUE(sim::equip_item(g.game.sim, PLAYER_REF, PISTOL, {}, false));
  EXPECT_EQ(g.run("getweaponhasflag", {n(3)}, PLAYER_REF), num(1));
  // Without the on argument the bit goes off; a bad index or no weapon changes nothing.
  EXPECT_EQ(g.run("setweaponhasflag", {n(3)}, PLAYER_REF), num(0));
  EXPECT_EQ(g.run("setweaponhasflag", {n(40), n(1), r(PISTOL)}), num(0));
  EXPECT_EQ(g.run("setweaponhasflag", {n(1), n(1), r(0x600)}), num(0));
  EXPECT_EQ(get_form_field(g.game, PISTOL, "DNAM", "flags1"), ScriptValue::num(0x20));
  EXPECT_FALSE(get_form_field(g.game, 0x600, "DNAM", "flags1").has_value());
}

TEST(GapsInventoryCommands, RecipeOutputsInTheRecipesOrder) {
  Stacks g;
  // The outputs are the second list of the recipe, in the order stored and without their counts.
  // The ingredient of the first list must not appear.
  EXPECT_EQ(g.elements(g.run("getrecipeoutputforms", {r(RECIPE)})), (std::vector{r(OTHER_OUTPUT), r(OUTPUT)}));
  for (const FormId none : {EMPTY_RECIPE, OUTPUT, FormId{0}})
    EXPECT_EQ(g.run("getrecipeoutputforms", {r(none)}), CommandResult{ScriptValue::array(0)}) << none;
  EXPECT_EQ(g.run("getrecipeoutputforms"), CommandResult{ScriptValue::array(0)});
}

TEST(GapsInventoryCommands, FormRefsOfLoadedCellsAndPersistentOnes) {
  Stacks g;
  const auto refs = [&](std::vector<ScriptValue> args) { return g.elements(g.run("getformrefs", std::move(args))); };
  g.game.loaded_cells.clear();
  EXPECT_EQ(refs({r(BARREL)}), std::vector{r(BARREL_C)});  // persistent wherever it lies
  g.game.loaded_cells.insert(ROOM);
  EXPECT_EQ(refs({r(BARREL)}), (std::vector{r(BARREL_A), r(BARREL_C)}));
  // An override decides either way.
  g.run("setpersistent", {n(1)}, BARREL_D);
  g.run("setpersistent", {n(0)}, BARREL_C);
  EXPECT_EQ(refs({r(BARREL)}), (std::vector{r(BARREL_A), r(BARREL_D)}));
  g.game.loaded_cells.insert(HALL);
  EXPECT_EQ(refs({r(BARREL)}), (std::vector{r(BARREL_A), r(BARREL_B), r(BARREL_C), r(BARREL_D)}));
  EXPECT_EQ(refs({r(OUTPUT)}), std::vector<ScriptValue>{});
  EXPECT_EQ(g.run("getformrefs"), num(0));
}

TEST(GapsInterfaceCommands, CornerMessagesAndTheirOptions) {
  Stacks g;
  const std::string angry = "Interface\\Icons\\Message Icons\\glow_message_vaultboy_angry.dds";
  struct Case {
    std::vector<ScriptValue> args;
    event::NotificationShown shown;
  };
  // Leading parts that end in a bar are taken off while they name an icon or a sound; from the
  // first that does not, the rest is text, bars included. The icon is a number or a path ending in
  // .dds in any case. A later number replaces an earlier one, so #9 leaves no icon. A number too
  // long to read stays in the text. Without a number for the duration it is 2.
  const Case cases[] = {
      {{n(5), ScriptValue::str("#2|$nosuchsound|Hello|there")}, {"Hello|there", angry, 5}},
      {{n(1), ScriptValue::str("#+2 | Hi")}, {" Hi", angry, 1}},
      {{n(1), ScriptValue::str("  |icon.dds|Hi")}, {"  |icon.dds|Hi", std::nullopt, 1}},
      {{n(1), ScriptValue::str("icon.DDS|Hi")}, {"Hi", "icon.DDS", 1}},
      {{n(1), ScriptValue::str("#2|#9|Yo")}, {"Yo", std::nullopt, 1}},
      {{n(1), ScriptValue::str("#face.dds|#|Yo")}, {"#|Yo", "#face.dds", 1}},
      {{n(1), ScriptValue::str("#99999999999999999999|Yo")}, {"#99999999999999999999|Yo", std::nullopt, 1}},
      {{n(3)}, {"", std::nullopt, 3}},
      {{ScriptValue::str("x"), ScriptValue::str("Hey")}, {"Hey", std::nullopt, 2}},
      {{n(1), n(7)}, {"", std::nullopt, 1}},
  };
  std::vector<event::NotificationShown> expected;
  g.game.time = 10;
  for (const Case& c : cases) {
    EXPECT_EQ(g.run("messageexalt", c.args), num(0)) << c.shown.text;
    expected.push_back(c.shown);
  }
  EXPECT_EQ(g.events<event::NotificationShown>(), expected);
  // Eight texts to show; the first set when the next is due.
  EXPECT_EQ(gaps_state(g.game).notifications, (NotificationQueue{8, 12, false}));
}

TEST(GapsInterfaceCommands, ThePipBoyLightGoesOutOnceTheClockMoves) {
  Stacks g;
  g.game.time = 100;
  // The answer is the light's state before the call. After 0 switches it off it still reads 1 as
  // long as the clock stands still, so the switch-off waits with the time it was asked for, here
  // 100. Once the time has moved on, the next call finds the light out.
  const std::pair<std::vector<ScriptValue>, double> steps[] = {
      {{}, 0}, {{n(0)}, 0}, {{n(1)}, 0}, {{n(1)}, 1}, {{n(0)}, 1}, {{}, 1}, {{n(0)}, 1},
  };
  for (const auto& [args, before] : steps) EXPECT_EQ(g.run("togglepipboylight", args), num(before));
  EXPECT_EQ(gaps_state(g.game).pip_boy_light, (PipBoyLight{true, 100.0}));
  g.game.time = 100.5;
  EXPECT_EQ(g.run("togglepipboylight"), num(0));
  EXPECT_EQ(gaps_state(g.game).pip_boy_light, PipBoyLight{});
  // Switching it on again cancels a pending switch-off.
  g.run("togglepipboylight", {n(1)});
  g.run("togglepipboylight", {n(0)});
  EXPECT_EQ(g.run("togglepipboylight", {n(NAN)}), num(1));
  // A long time has passed, but the switch-off was cancelled by the call with NaN, which counts as
  // on, so the light still burns.
  g.game.time = 200;
  EXPECT_EQ(g.run("togglepipboylight"), num(1));
}

TEST(GapsInventoryCommands, SkeletonModelsOfActorBases) {
  Stacks g;
  const CommandResult skeleton{ScriptValue::str("Characters\\_Male\\Skeleton.nif")};
  const CommandResult none{ScriptValue::str("")};
  EXPECT_EQ(g.run("getskeletonmodel", {r(SKELETAL)}), skeleton);
  EXPECT_EQ(g.run("getskeletonmodel", {r(SKELETAL_REF)}), skeleton);
  EXPECT_EQ(g.run("getskeletonmodel", {}, SKELETAL_REF), skeleton);
  // A form given as argument goes before the receiver, even if it is no actor and has no skeleton.
  // The command does not fall back to the receiver then.
  EXPECT_EQ(g.run("getskeletonmodel", {r(BARREL)}, SKELETAL_REF), none);
  EXPECT_EQ(g.run("getskeletonmodel"), none);
}

}  // namespace stacks
}  // namespace
}  // namespace ziz::game
