/*
 * Runs the table commands by name against a small made-up game and compares their answers and
 * stored edits with expected values. parts() builds the game data, and the fixture's run() sends a
 * command through the dispatcher as a script call would. Within a test the calls share one game,
 * so each step sees the edits of the steps before it, and their order matters. Several tests
 * finish by checking that the data in g.game.data is unchanged, since edits belong in a separate
 * copy.
 */
#include "ziz/game/extender/nvse_jg4/nvse_jg4.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/jg_edit_state.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// STATIC is the form of the wrong type in most cases: no race, idle marker, weather or global. It
// also serves as a second faction, because CAPTAIN is listed in it with rank 0.
constexpr FormId RACE = 0x9E00, MARKER = 0x9E10, IDLE_A = 0x9E11, IDLE_B = 0x9E12, IDLE_C = 0x9E13,
                 REGION = 0x9E20, BARE_REGION = 0x9E21, RAIN = 0x9E22, SUN = 0x9E23, FOG = 0x9E24, DUST = 0x9E25,
                 CHANCE = 0x9E26, STATIC = 0x9E30, FACTION = 0x9E40, GUARD = 0x9E41, CAPTAIN = 0x9E42,
                 CLONE = 0x9E43, DOG = 0x9E44, LOOP_A = 0x9E45, LOOP_B = 0x9E46, LONER = 0x9E47;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

// A template alone changes nothing about the factions: they are taken from it when
// template_factions is true as well, which is what sets CLONE apart from LONER.
snap::ActorBaseData base(std::string_view sig, std::vector<snap::FactionRank> factions,
                         std::optional<FormId> template_id = {}, bool template_factions = false) {
  snap::ActorBaseData b;
  b.signature = testing::sig(sig);
  b.factions = std::move(factions);
  b.template_id = template_id;
  b.template_factions = template_factions;
  return b;
}

testing::DataParts parts() {
  testing::DataParts p;
  // Flags 5 is bits 0 and 2, the starting point for the sums in RaceFlagBits.
  p.add_record(RACE, "RACE", {{"DATA", R"({"flags":5})"}});
  // Both flags set read back as 5 through trait 1, and the two animations read as a count of 2
  // through trait 3.
  p.data.idle_markers[MARKER] = snap::IdleSet{true, true, 1.5f, {IDLE_A, IDLE_B}};
  snap::RegionData region;
  // Override 0 and priority 40, then weathers with their chances. RAIN and FOG tie at 30 on
  // purpose, to fix the order of equal chances.
  region.weather = snap::RegionWeather{0, 40, {{RAIN, 30, {}}, {SUN, 50, CHANCE}, {FOG, 30, {}}}};
  p.data.regions[REGION] = region;
  p.data.regions[BARE_REGION] = snap::RegionData{};
  for (FormId id : {REGION, BARE_REGION}) p.set_type(id, "REGN");
  for (FormId id : {RAIN, SUN, FOG, DUST}) p.set_type(id, "WTHR");
  p.set_type(CHANCE, "GLOB");
  p.set_type(STATIC, "STAT");
  p.data.actor_bases[GUARD] = base("NPC_", {{FACTION, 0}});
  p.data.actor_bases[CAPTAIN] = base("NPC_", {{FACTION, 2}, {STATIC, 0}});
  p.data.actor_bases[CLONE] = base("NPC_", {}, CAPTAIN, true);  // takes the captain's factions
  // Rank 0xFF matches neither of the rank filters tried below, so DOG shows up just in the lists
  // without a filter.
  p.data.actor_bases[DOG] = base("CREA", {{FACTION, 0xFF}});
  p.data.actor_bases[LOOP_A] = base("NPC_", {{FACTION, 1}}, LOOP_B, true);  // a chain without end
  p.data.actor_bases[LOOP_B] = base("NPC_", {}, LOOP_A, true);  // gives up on the chain: its own, empty list
  p.data.actor_bases[LONER] = base("NPC_", {}, GUARD, false);  // keeps its own factions
  p.data.npc_sort_keys[CAPTAIN] = snap::ByteU32{0, 1};
  return p;
}

class Jg4Commands : public ::testing::Test {
 protected:
  testing::DataGame g{parts()};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
  // Use this with commands that answer an array: std::get throws on another kind of answer, and
  // the array and its entry are followed without a null check. Keys are dropped, so tests compare
  // the values in key order.
  std::vector<ScriptValue> list(std::string_view name, std::vector<ScriptValue> args) {
    const CommandResult res = run(name, std::move(args));
    const auto* a = std::get<ScriptValue>(res.v).as_array();
    const script::ArrayEntry* entry = script::array_get(g.game.arrays, a->id);
    std::vector<ScriptValue> out;
    for (const auto& [key, value] : entry->entries) out.push_back(value);
    return out;
  }
  std::vector<ScriptValue> weathers(FormId region) { return list("getregionweathers", {r(region)}); }
};

TEST_F(Jg4Commands, RaceFlagBits) {
  struct Case {
    std::vector<ScriptValue> args;
    double flags;
  };
  // The cases build on each other. 5 with bit 1 set is 7; a missing third argument clears bit 0,
  // leaving 6; bit 31 then adds 2147483648, as -2 counts as on. Bits 32, -1 and 1.5 and the form
  // that is no race leave that sum as it was.
  const std::vector<Case> cases = {
      {{r(RACE), n(1), n(1)}, 7},   {{r(RACE), n(0)}, 6},          {{r(RACE), n(31), n(-2)}, 6 + 2147483648.0},
      {{r(RACE), n(32), n(1)}, 6 + 2147483648.0}, {{r(RACE), n(-1), n(1)}, 6 + 2147483648.0},
      {{r(RACE), n(1.5), n(1)}, 6 + 2147483648.0}, {{r(STATIC), n(3), n(1)}, 6 + 2147483648.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("setraceflag", c.args), num(0));
    // The lookup is for RACE in each case, also when the command was given STATIC, which shows
    // that a refused call leaves the earlier edit alone.
    const ScriptValue* stored = g.game.field_edits.find(RACE, "DATA/flags");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, n(c.flags)) << ::testing::PrintToString(c.args);
  }
  EXPECT_EQ(g.game.field_edits.find(STATIC, "DATA/flags"), nullptr);
}

TEST_F(Jg4Commands, IdleMarkersCopyTheAuthoredDataAtTheFirstEdit) {
  EXPECT_EQ(list("getidlemarkeranimations", {r(MARKER)}), (std::vector<ScriptValue>{r(IDLE_A), r(IDLE_B)}));
  EXPECT_TRUE(list("getidlemarkeranimations", {r(STATIC)}).empty());
  struct Step {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // Trait 1 holds its number to a byte, so 300 reads back as 255, and 0.5 becomes 0. That last
  // write is why both flags are expected to be off after the loop. Trait 2 keeps a float: 0.1
  // comes back as the nearest float, not as the double.
  const std::vector<Step> steps = {
      {"getidlemarkertraitnumeric", {r(MARKER), n(1)}, num(5)},
      {"getidlemarkertraitnumeric", {r(MARKER), n(2)}, num(1.5)},
      {"getidlemarkertraitnumeric", {r(MARKER), n(3)}, num(2)},
      {"getidlemarkertraitnumeric", {r(MARKER), n(4)}, num(0)},
      {"setidlemarkertraitnumeric", {r(MARKER), n(1), n(6)}, num(0)},
      {"getidlemarkertraitnumeric", {r(MARKER), n(1)}, num(6)},
      {"setidlemarkertraitnumeric", {r(MARKER), n(1), n(300)}, num(0)},
      {"getidlemarkertraitnumeric", {r(MARKER), n(1)}, num(255)},
      {"setidlemarkertraitnumeric", {r(MARKER), n(1), n(0.5)}, num(0)},
      {"getidlemarkertraitnumeric", {r(MARKER), n(1)}, num(0)},
      {"setidlemarkertraitnumeric", {r(MARKER), n(2), n(1e40)}, num(0)},  // infinite as a float
      {"getidlemarkertraitnumeric", {r(MARKER), n(2)}, num(1.5)},
      {"setidlemarkertraitnumeric", {r(MARKER), n(2), n(0.1)}, num(0)},
      {"getidlemarkertraitnumeric", {r(MARKER), n(2)}, num(static_cast<double>(0.1f))},
      {"setidlemarkeranimation", {r(MARKER), n(1), r(IDLE_C)}, num(0)},
      {"setidlemarkeranimation", {r(MARKER), n(2), r(IDLE_C)}, num(0)},  // past the end
      {"getidlemarkertraitnumeric", {r(MARKER), n(3)}, num(2)},
      {"setidlemarkertraitnumeric", {r(STATIC), n(1), n(1)}, num(0)},
      {"getidlemarkertraitnumeric", {r(STATIC), n(1)}, num(0)},
  };
  for (const Step& st : steps) EXPECT_EQ(run(st.name, st.args), st.answer) << st.name << ::testing::PrintToString(st.args);
  // Index 1 was replaced and index 2 did not extend the list, so IDLE_C stands where IDLE_B was.
  EXPECT_EQ(list("getidlemarkeranimations", {r(MARKER)}), (std::vector<ScriptValue>{r(IDLE_A), r(IDLE_C)}));
  const snap::IdleSet& edited = jg_edit_state(g.game).idle_marker_edits.at(MARKER);
  EXPECT_FALSE(edited.flag_a);
  EXPECT_FALSE(edited.flag_b);
  EXPECT_TRUE(g.game.data.idle_markers.at(MARKER).flag_a);  // the game data stays as authored

  // The array's forms in its order; a value that names no form is dropped.
  const ScriptValue values = ScriptValue::array(script::new_array(
      g.game.arrays, script::ArrayKind::List,
      {{script::ArrayKey(0.0), r(IDLE_C)}, {script::ArrayKey(1.0), ScriptValue::str("x")}, {script::ArrayKey(2.0), n(IDLE_A)}}));
  // The number equal to IDLE_A's id is accepted as a form, while the text is skipped without
  // leaving a gap.
  EXPECT_EQ(run("setidlemarkeranimations", {r(MARKER), values}), num(0));
  EXPECT_EQ(list("getidlemarkeranimations", {r(MARKER)}), (std::vector<ScriptValue>{r(IDLE_C), r(IDLE_A)}));
}

TEST_F(Jg4Commands, RegionWeathersReadByChanceAndEditACopy) {
  // Highest chance first: SUN has 50. FOG comes before RAIN although both have 30 and RAIN is
  // authored first, so the later of two equals leads.
  EXPECT_EQ(weathers(REGION), (std::vector<ScriptValue>{r(SUN), r(FOG), r(RAIN)}));
  struct Step {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // Index 3 is one past the end and 0.5 is no index, so both get the empty answer of their
  // command, a number 0 or a null reference.
  const std::vector<Step> reads = {
      {"getnthregionweathertype", {r(REGION), n(0)}, ref(SUN)},
      {"getnthregionweatherchance", {r(REGION), n(0)}, num(50)},
      {"getnthregionweatherglobal", {r(REGION), n(0)}, ref(CHANCE)},
      {"getnthregionweatherglobal", {r(REGION), n(1)}, ref(0)},
      {"getnthregionweatherchance", {r(REGION), n(3)}, num(0)},
      {"getnthregionweathertype", {r(REGION), n(0.5)}, ref(0)},
      {"isweatherinregion", {r(REGION), r(RAIN)}, num(1)},
      {"isweatherinregion", {r(REGION), r(DUST)}, num(0)},
      {"getregionweatherpriority", {r(REGION)}, num(40)},
      {"getregionweatheroverride", {r(REGION)}, num(0)},
      {"getregionweatherpriority", {r(BARE_REGION)}, num(0)},
  };
  for (const Step& st : reads) EXPECT_EQ(run(st.name, st.args), st.answer) << st.name << ::testing::PrintToString(st.args);

  run("addregionweather", {r(REGION), r(RAIN), n(99), r(CHANCE)});  // listed already: no change
  // The chance 1e12 is held at 2147483647, and STATIC is not taken as the global, so that reads
  // back as a null reference.
  run("addregionweather", {r(REGION), r(DUST), n(1e12), r(STATIC)});
  run("addregionweather", {r(REGION), r(STATIC), n(5)});  // no weather
  run("addregionweather", {r(BARE_REGION), r(DUST), n(5)});  // no weather data
  // DUST has by far the largest chance and still stands last: an added weather goes to the end of
  // the copy, and the list is not sorted again.
  EXPECT_EQ(weathers(REGION), (std::vector<ScriptValue>{r(SUN), r(FOG), r(RAIN), r(DUST)}));
  EXPECT_EQ(run("getnthregionweatherchance", {r(REGION), n(3)}), num(2147483647));
  EXPECT_EQ(run("getnthregionweatherglobal", {r(REGION), n(3)}), ref(0));
  EXPECT_TRUE(weathers(BARE_REGION).empty());

  // 100.5 is refused and 40 stays, while 77.9 is accepted and loses its fraction.
  run("setregionweatherpriority", {r(REGION), n(100.5)});
  EXPECT_EQ(run("getregionweatherpriority", {r(REGION)}), num(40));
  run("setregionweatherpriority", {r(REGION), n(77.9)});
  EXPECT_EQ(run("getregionweatherpriority", {r(REGION)}), num(77));
  // Any number but 0 is expected to read back as 1, and leaving the argument out turns the
  // override off.
  run("setregionweatheroverride", {r(REGION), n(2)});
  EXPECT_EQ(run("getregionweatheroverride", {r(REGION)}), num(1));
  run("setregionweatheroverride", {r(REGION)});
  EXPECT_EQ(run("getregionweatheroverride", {r(REGION)}), num(0));

  run("removeregionweather", {r(REGION), r(FOG)});
  EXPECT_EQ(weathers(REGION), (std::vector<ScriptValue>{r(SUN), r(RAIN), r(DUST)}));
  // Clearing keeps the first entry of the edited list, here SUN, instead of leaving the region
  // without weather.
  run("clearregionweathers", {r(REGION)});
  EXPECT_EQ(weathers(REGION), std::vector<ScriptValue>{r(SUN)});
  EXPECT_EQ(g.game.data.regions.at(REGION).weather->weathers.size(), 3u);
}

TEST_F(Jg4Commands, FactionMembersFollowTemplatesThatGiveFactions) {
  struct Case {
    std::vector<ScriptValue> args;
    std::vector<ScriptValue> members;
  };
  // CLONE follows CAPTAIN's rank 2 and so is missing under rank 0, and LONER is in no list because
  // it ignores GUARD's factions. LOOP_A appears through its own entry, LOOP_B not at all.
  const std::vector<Case> cases = {
      // NPCs first, the captain's sort entry before those without; creatures last.
      {{r(FACTION)}, {r(CAPTAIN), r(GUARD), r(CLONE), r(LOOP_A), r(DOG)}},
      {{r(FACTION), n(-1)}, {r(CAPTAIN), r(GUARD), r(CLONE), r(LOOP_A), r(DOG)}},
      {{r(FACTION), n(2)}, {r(CAPTAIN), r(CLONE)}},
      {{r(FACTION), n(0)}, {r(GUARD)}},
      {{r(FACTION), n(2.5)}, {r(CAPTAIN), r(GUARD), r(CLONE), r(LOOP_A), r(DOG)}},  // no rank filter
      {{r(STATIC)}, {r(CAPTAIN), r(CLONE)}},
      {{n(0)}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list("getfactionmembers", c.args), c.members) << ::testing::PrintToString(c.args);
}

// Every command the module takes is listed, so the dispatcher finds it.
TEST_F(Jg4Commands, EveryListedNameIsAnswered) {
  // The fixed count catches a row lost from the table, which the loop alone would not notice. The
  // loop calls each name with no arguments and no receiver, so a handler has to cope with both
  // being absent.
  EXPECT_EQ(NVSE_JG4_NAMES.size(), 19u);
  for (std::string_view name : NVSE_JG4_NAMES)
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(run(name).v)) << name;
}

}  // namespace
}  // namespace ziz::game
