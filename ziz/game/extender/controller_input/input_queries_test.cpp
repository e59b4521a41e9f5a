/*
 * The commands are called by name through the dispatcher, as a script would call them, on a small
 * made-up game with its own need stages, perk and voice type. Most checks set something with one
 * command or straight in the game state, then read it back with another. Steps within a test build
 * on each other, so their order matters. Invalid input is checked next to valid input, because the
 * commands mostly answer it with a plain number instead of an error.
 */
#include "ziz/game/extender/controller_input/input_queries.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/controller_input/controller_input.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/runs/physics_state.hpp"
#include "ziz/game/rules/need_stages.hpp"
#include "ziz/game/rules/needs.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::SETTLER;
using testing::actors_sample::SETTLER_REF;

// This and the next helper build expected answers, while the one-letter helpers after them build
// arguments.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
// Tells a command that the module does not know from one it took and answered with 0.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

constexpr FormId LIST = 0x7A10, VOICE = 0x7A11, STAGE = 0x7A12, PERK = 0x7A13, WEATHER = 0x7A14,
                 CLONE = 0xFF000A10;
// The dehydration need's stages, at 200 and 600.
constexpr std::uint16_t DEHYDRATION = 73;
constexpr FormId THIRSTY = 0x7A20, PARCHED = 0x7A21, THIRSTY_SPELL = 0x7A22, PARCHED_SPELL = 0x7A23;

testing::ActorParts parts() {
  testing::ActorParts p;
  p.set_type(LIST, "FLST");
  p.set_type(VOICE, "VTYP");
  // One stage with threshold 400 and no spell, kept apart from the dehydration stages so that the
  // threshold test can change it freely.
  p.data.need_stages[2] = {{STAGE, 400, 0}};
  p.data.need_stages[DEHYDRATION] = {{THIRSTY, 200, THIRSTY_SPELL}, {PARCHED, 600, PARCHED_SPELL}};
  // Rank 1's entry comes after rank 0's, whatever the stored order; the
  // second entry point's function keeps no value 1.
  snap::PerkData perk;
  // Function 1 is within the range that keeps a value, so this is the entry a script can read and
  // change.
  snap::PerkEntryPoint valued;
  valued.entry_function = 1;
  valued.value = 2.5f;
  // It holds a 9 all the same, so a get that answers 0 shows that the function number decides and
  // not the presence of a value.
  snap::PerkEntryPoint other;
  other.entry_function = 2;
  other.value = 9;
  // Stored in reverse on purpose: entry 0 as scripts count is the second element here, which a
  // lookup by stored position would get wrong.
  perk.entries = {{1, 0, other, 0}, {0, 0, valued, 0}};
  p.data.perks[PERK] = perk;
  p.set_type(PERK, "PERK");
  return p;
}

// game refers into g, so g has to be declared first to be built first.
struct InputQueries : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;

  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> on = std::nullopt) {
    // Leaving out the receiver passes a false flag along with id 0, which is how the tests tell
    // "no reference written" from a reference.
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
};

// A threshold a script sets is the one the needs rules place the player by.
TEST_F(InputQueries, AScriptsStageThresholdPlacesThePlayer) {
  set_hardcore(game, true);
  // 300 lies between the two thresholds, 200 and 600, so the first update picks the lower stage.
  game.extra[PLAYER_REF].actor_values[DEHYDRATION] = 300;
  update_need_stages(game);
  EXPECT_EQ(game.player.need_stages.at(DEHYDRATION), THIRSTY);
  // With its threshold down to 250 the second stage is now reached by the same 300.
  EXPECT_EQ(call("sethardcorestagethreshold", {r(PARCHED), n(250)}), num(0));
  EXPECT_EQ(call("gethardcorestagethreshold", {r(PARCHED)}), num(250));
  // The new threshold shows in the player's stage only after the rules run again.
  update_need_stages(game);
  EXPECT_EQ(game.player.need_stages.at(DEHYDRATION), PARCHED);
}

TEST_F(InputQueries, TheInputModuleTakesItsSecondTable) {
  EXPECT_EQ(INPUT_QUERY_NAMES.size(), 34u);
  for (std::string_view name : INPUT_QUERY_NAMES) {
    // Every name is tried with no arguments and no receiver, so this also shows that each command
    // copes with an empty call.
    EXPECT_FALSE(not_mine(controller_input_commands(game, DispatchCall{{}, name, false, 0, std::nullopt, {}}))) << name;
    // The module's two tables must share no name.
    EXPECT_FALSE(CONTROLLER_INPUT_NAMES.find(name).has_value()) << name;
  }
  // One letter too many must not match: names are compared whole.
  EXPECT_TRUE(not_mine(controller_input_commands(game, DispatchCall{{}, "lerps", false, 0, std::nullopt, {}})));
  EXPECT_EQ(call("lerp", {n(10), n(20), n(0.25)}), num(12.5));
  // Missing numbers count as 0, so this is 0 + (0 - 0) * 0.
  EXPECT_EQ(call("lerp"), num(0));
  EXPECT_EQ(command_entry_of("lerp"), 76);
  EXPECT_EQ(call("setcamerashakenohudshudder", {n(1), s("x")}), num(0));
}

TEST_F(InputQueries, KeywordsOnBasesListsAndClones) {
  // The list is filled in the game state, which is where the assignment through LIST finds its two
  // members.
  game.form_lists[LIST] = {sample::ROCK, sample::PISTOL};
  const std::pair<const char*, std::vector<ScriptValue>> steps[] = {
      {"assignkeyword", {r(sample::ROCK_REF), s("Heavy")}},
      {"assignkeyword", {r(LIST), s("Loot")}},
      {"assignkeyword", {s("x"), s("Lost")}},
  };
  // The last step names no form, only a text; it answers 0 like the others and stores nothing.
  for (const auto& [name, args] : steps) EXPECT_EQ(call(name, args), num(0)) << name;
  // The clone gets no keyword of its own and must find the one on the rock.
  game.instance_parents[CLONE] = sample::ROCK;
  const std::pair<std::vector<ScriptValue>, double> has[] = {
      {{r(sample::ROCK), s("HEAVY")}, 1}, {{r(sample::ROCK_REF), s("heavy")}, 1}, {{r(CLONE), s("Heavy")}, 1},
      {{r(sample::PISTOL), s("loot")}, 1}, {{r(LIST), s("loot")}, 0},         {{r(sample::ROCK), s("")}, 0},
      {{r(sample::ROCK)}, 0},
  };
  // The keyword was assigned through a reference but is found through the base, the reference and
  // the clone, in any case. The list itself does not have what its members were given.
  for (const auto& [args, answer] : has) EXPECT_EQ(call("haskeyword", args), num(answer));
  EXPECT_EQ(call("removekeyword", {r(sample::ROCK), s("heavy")}), num(0));
  // Assigned as "Heavy", removed as "heavy" and asked for as "HEAVY": all three are the same word.
  EXPECT_EQ(call("haskeyword", {r(sample::ROCK), s("HEAVY")}), num(0));
  EXPECT_TRUE(game.form_keywords.contains(sample::ROCK));  // an emptied set stays
}

// An animation-override condition asks for a keyword of the reference it
// names with the keyword alone; elsewhere one text names no form.
TEST_F(InputQueries, AnAnimationConditionAsksTheNamedReferencesKeyword) {
  EXPECT_EQ(call("assignkeyword", {r(sample::ROCK), s("Heavy")}), num(0));
  const struct {
    bool in_condition;
    std::optional<FormId> on;
    const char* keyword;
    double answer;
  } cases[] = {
      {true, sample::ROCK_REF, "HEAVY", 1}, {true, sample::ROCK_REF, "light", 0}, {true, std::nullopt, "heavy", 0},
      {false, sample::ROCK_REF, "heavy", 0},
  };
  for (const auto& c : cases) {
    // The flag is set again for each case because the last one needs it off.
    game.anim_overrides.in_condition = c.in_condition;
    EXPECT_EQ(call("haskeyword", {s(c.keyword)}, c.on), num(c.answer)) << c.in_condition << " " << c.keyword;
  }
  // The last case switched the flag off, so it has to be switched back on here.
  game.anim_overrides.in_condition = true;
  EXPECT_EQ(call("haskeyword", {r(sample::ROCK), s("heavy")}), num(1));  // two arguments as ever
}

TEST_F(InputQueries, ActorAndWorldQueries) {
  // Byte 4 is the swimming byte, byte 5 the in-the-air one; turning is byte 6.
  game.movement_states[SETTLER_REF] = {0, 0, 0, 0, 1, 0xFF, 2};
  // Two names, one byte: both answer the 1 stored at index 4.
  EXPECT_EQ(call("isinwater", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("getwaterimmersionperc", {}, SETTLER_REF), num(1));
  // 0xFF is read as a signed byte, which gives -1.
  EXPECT_EQ(call("isinair", {}, SETTLER_REF), num(-1));
  EXPECT_EQ(call("isinwater"), num(0));  // the player has no movement state

  // Before any killer is recorded the answer is reference 0, not a failure.
  EXPECT_EQ(call("getkiller", {}, SETTLER_REF), ref(0));
  actor_entry_mut(game, SETTLER_REF).killer = sample::RAIDER_REF;
  EXPECT_EQ(call("getkiller", {}, SETTLER_REF), ref(sample::RAIDER_REF));
  // The killer recorded above belongs to the settler, and a call without a receiver does not fall
  // back to anyone.
  EXPECT_EQ(call("getkiller"), ref(0));

  EXPECT_EQ(call("getextramiscstat", {s("Nope")}), num(-1));
  // Stored under the lowercase key, since the command lowers the name it is given before it looks.
  game.extra_misc_stats["caps found"] = 12;
  EXPECT_EQ(call("getextramiscstat", {s("Caps Found")}), num(12));

  EXPECT_EQ(call("getcurrentweather"), ref(0));
  game.weather_shown = WEATHER;
  EXPECT_EQ(call("getcurrentweather"), ref(WEATHER));
  // The shown weather stays set, so the next answer proves that the override comes first.
  game.weather_override = WeatherOverride{WEATHER + 1, true, false};
  EXPECT_EQ(call("getcurrentweather"), ref(WEATHER + 1));

  // The query on a still actor answers 0 but leaves a velocity record behind, as the next line
  // checks.
  EXPECT_EQ(call("getactorvelocity", {}, SETTLER_REF), num(0));
  EXPECT_TRUE(physics_state(game).ref_velocities.contains(SETTLER_REF));
  // The last three numbers are the velocity; 3, 4 and 12 are chosen because the speed comes out as
  // a whole 13.
  physics_state(game).ref_velocities[SETTLER_REF] = {0, 0, 0, 3, 4, 12};
  const std::pair<std::vector<ScriptValue>, double> axes[] = {
      {{}, 13}, {{n(88)}, 3}, {{n(90)}, 12}, {{s("Y")}, 4}, {{s("xy")}, 13}, {{n(1)}, 13}};
  // "xy" and 1 name no axis and so give the full speed, just like no argument.
  for (const auto& [args, answer] : axes) EXPECT_EQ(call("getactorvelocity", args, SETTLER_REF), num(answer));

  EXPECT_EQ(call("getperkmodifier"), num(0));
  // 300 is past the last entry point, 255, so the base value 5 comes back unchanged.
  EXPECT_EQ(call("getperkmodifier", {n(300), n(5)}), num(5));
  EXPECT_EQ(call("getperkmodifier", {n(10), n(5)}), num(5));  // no perk changes it
  EXPECT_TRUE(is_actor_form(game, PLAYER_REF));
  EXPECT_TRUE(is_actor_form(game, SETTLER_REF));
  EXPECT_FALSE(is_actor_form(game, sample::ROCK_REF));
}

TEST_F(InputQueries, RecordEditsFlagsAndLinks) {
  EXPECT_EQ(call("setbasekarma", {n(-50)}, SETTLER_REF), num(0));
  // Set through the reference and read through the base, which shows that the edit sits on the
  // base.
  EXPECT_EQ(call("getbasekarma", {r(SETTLER)}), num(-50));
  EXPECT_EQ(call("setbasekarma", {n(20)}, 0xFF000123), num(0));  // no placed reference: nothing
  // The refused call above must not have replaced -50.
  EXPECT_EQ(call("getbasekarma", {}, SETTLER_REF), num(-50));

  EXPECT_EQ(call("getactorvoicetype", {}, SETTLER_REF), ref(0));
  EXPECT_EQ(call("setactorvoicetype", {r(VOICE)}, SETTLER_REF), num(0));
  EXPECT_EQ(call("getactorvoicetype", {r(SETTLER)}), ref(VOICE));
  // The field is overwritten with text to reach the branch that reads hexadecimal digits.
  set_form_field(game.field_edits, SETTLER, "VTCK/", s("0x7A11"));
  EXPECT_EQ(call("getactorvoicetype", {}, SETTLER_REF), ref(VOICE));
  // Text that is no hexadecimal number answers reference 0 and does not bring back the earlier
  // voice.
  set_form_field(game.field_edits, SETTLER, "VTCK/", s("zz"));
  EXPECT_EQ(call("getactorvoicetype", {}, SETTLER_REF), ref(0));

  EXPECT_EQ(call("lnsetname", {s("Old Pete")}, SETTLER_REF), num(0));
  EXPECT_EQ(game.name_edits.at(SETTLER), "Old Pete");

  EXPECT_EQ(call("setreferenceflag", {n(0x400), n(1)}, sample::ROCK_REF), num(0));
  EXPECT_EQ(call("getreferenceflag", {n(0x400)}, sample::ROCK_REF), num(1));
  // Switching off needs the same mask with 0 as the second argument.
  EXPECT_EQ(call("setreferenceflag", {n(0x400), n(0)}, sample::ROCK_REF), num(0));
  EXPECT_EQ(call("getreferenceflag", {n(0x400)}, sample::ROCK_REF), num(0));

  EXPECT_EQ(call("setlinkedreference", {r(sample::CHEST_REF)}, sample::ROCK_REF), num(0));
  EXPECT_EQ(game.linked_ref_overrides.at(sample::ROCK_REF), sample::CHEST_REF);
  // A call without a form takes the link away.
  EXPECT_EQ(call("setlinkedreference", {}, sample::ROCK_REF), num(0));
  EXPECT_FALSE(game.linked_ref_overrides.contains(sample::ROCK_REF));
}

TEST_F(InputQueries, MovesAndThresholds) {
  EXPECT_EQ(call("movetocell", {r(sample::INTERIOR), n(1), n(2), n(3)}, sample::ROCK_REF), num(1));
  // The live reference is read rather than the command's answer alone, so the move itself is
  // checked.
  const sim::RefState* rock = game.sim.live_ref(sample::ROCK_REF);
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->cell, sample::INTERIOR);
  EXPECT_EQ(rock->pos, (std::array<float, 3>{1, 2, 3}));
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(sample::ROCK_REF);
  ASSERT_NE(placed, nullptr);
  // The 1 asks for the recorded rotation too; the next check covers the position.
  EXPECT_EQ(call("movetoeditorposition", {n(1)}, sample::ROCK_REF), num(1));
  EXPECT_EQ(game.sim.live_ref(sample::ROCK_REF)->pos, placed->pos);
  EXPECT_EQ(call("movetoeditorposition", {}, PLAYER_REF), num(0));
  // An id in the 0xFF range is refused, as the player is in the line above.
  EXPECT_EQ(call("movetoeditorposition", {}, 0xFF000050), num(0));

  // No script has set this stage yet, so the 400 comes from the game data.
  EXPECT_EQ(call("gethardcorestagethreshold", {r(STAGE)}), num(400));
  // A negative threshold is stored as 0, not refused.
  EXPECT_EQ(call("sethardcorestagethreshold", {r(STAGE), n(-3)}), num(0));
  EXPECT_EQ(call("gethardcorestagethreshold", {r(STAGE)}), num(0));
  // The stage is given as a plain number here, which names the same form; the fraction of 250.9 is
  // cut off.
  EXPECT_EQ(call("sethardcorestagethreshold", {n(STAGE), n(250.9)}), num(0));
  EXPECT_EQ(call("gethardcorestagethreshold", {r(STAGE)}), num(250));
  EXPECT_EQ(call("sethardcorestagethreshold", {r(sample::ROCK), n(5)}), num(0));  // no need lists it
  EXPECT_EQ(call("gethardcorestagethreshold", {r(sample::ROCK)}), num(0));
  // 2.5 is not a whole number and so names no stage.
  EXPECT_EQ(call("gethardcorestagethreshold", {n(2.5)}), num(0));

  EXPECT_EQ(call("togglehardcoretracking", {n(0)}), num(0));
  EXPECT_TRUE(jip_state(game).hardcore_tracking_off);
  // The text "0" is not the number 0, so tracking is switched on again.
  EXPECT_EQ(call("togglehardcoretracking", {s("0")}), num(0));
  EXPECT_FALSE(jip_state(game).hardcore_tracking_off);

  EXPECT_EQ(call("getnthperkentryvalue1", {r(PERK), n(-1)}), num(-1));
  EXPECT_EQ(call("getnthperkentryvalue1", {r(PERK), n(0)}), num(2.5));
  // This entry exists but its function keeps no value, hence 0; the next line asks past the last
  // entry and gets -1.
  EXPECT_EQ(call("getnthperkentryvalue1", {r(PERK), n(1)}), num(0));
  EXPECT_EQ(call("getnthperkentryvalue1", {r(PERK), n(2)}), num(-1));
  EXPECT_EQ(call("getnthperkentryvalue1", {r(PERK), s("0")}), num(-1));
  EXPECT_EQ(call("setnthperkentryvalue1", {r(PERK), n(0), n(7.25)}), num(0));
  EXPECT_EQ(call("getnthperkentryvalue1", {r(PERK), n(0)}), num(7.25));
  // The set answers 0 although it changes nothing.
  EXPECT_EQ(call("setnthperkentryvalue1", {r(PERK), n(1), n(4)}), num(0));  // no value 1 there
  EXPECT_EQ(call("getnthperkentryvalue1", {r(PERK), n(1)}), num(0));
  // The game's own record now differs in entry 1 after the edit, so only entry 0, which no call
  // may touch, is compared with the loaded data.
  EXPECT_EQ(g.cooked->data.perks.at(PERK).entries[0], perk_record(game, PERK)->entries[0]);  // untouched
  EXPECT_EQ(call("getnthperkentryvalue1", {n(1.5), n(0)}), num(-1));
}

}  // namespace
}  // namespace ziz::game
