/*
 * Runs commands through a HostRun on a new Game and checks both the CommandResult and the state
 * left behind. Refusals are compared as exact texts through failure_of, mostly next to a check
 * that the state did not move, so a command has to finish its argument checks before its first
 * change. Tests that need a special record, editor id or base edit the cooked data first and call
 * new_game afterwards. The small receiver builders stand for the ways a script can name, or leave
 * out, the reference a command acts on.
 */
#include "ziz/game/host/host_commands.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "testing/host_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/functions/object_queries.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/locks.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CallReceiver;
using script::CommandResult;
using script::ScriptValue;
using testing::HostRun;
namespace sample = testing::sample;
namespace gs = testing::game_sample;

// With no explicit receiver a command either needs none or falls back on the host's
// self_reference, as the ModScale and SetDefaultOpen tests show.
CallReceiver none() { return CallReceiver{CallReceiver::None{}}; }
CallReceiver ref(FormId id) { return CallReceiver{CallReceiver::Ref{id}}; }
// A plain number in the receiver's place is read as a form id, so 2.5 and -3 are refused below
// while the number of SAFE_REF is accepted.
CallReceiver number(double n) { return CallReceiver{CallReceiver::Num{n}}; }

// Any result that is not a failure gives a marker text, so a call that wrongly succeeds shows up
// as a readable mismatch instead of a null dereference.
std::string failure_of(const CommandResult& r) {
  const auto* f = std::get_if<CommandResult::Failed>(&r.v);
  return f ? f->text : std::string("<no failure>");
}

// One call that has to be refused. The name is kept as the script spells it, because some error
// texts repeat that spelling. The KillAllActors test at the end uses this type too.
struct RefusedCase {
  const char* name;
  CallReceiver receiver;
  std::vector<ScriptValue> args;
  const char* error;
};

// AdvancePCLevel needs no receiver, yet one that is given must still be valid: an unknown
// reference or a fractional number is refused, not ignored.
TEST(HostCommands, ChecksComeBeforeAnyChange) {
  // The spelling in the texts differs by command. The player commands repeat the caller's
  // (setpcexpelled stays in lower case), ModScale's texts keep their own form even when called as
  // modscale, and SetDefaultOpen's count error is in lower case although the call is not.
  const RefusedCase cases[] = {
      {"AdvancePCLevel", ref(0x0BADF00D), {}, "invalid calling reference"},
      {"AdvancePCLevel", number(2.5), {}, "invalid calling reference"},
      {"AdvLevel", none(), {ScriptValue::num(1)}, "AdvLevel expects 0 arguments"},
      {"setpcexpelled", none(), {ScriptValue::ref(gs::FACTION)}, "setpcexpelled expects 2 arguments"},
      {"SetPCExpelled", none(), {ScriptValue::ref(gs::FACTION), ScriptValue::array(1)},
       "unsupported player command argument"},
      {"SetPCExpelled", none(), {ScriptValue::ref(gs::FACTION), ScriptValue::num(std::nan(""))},
       "unsupported player command argument"},
      // A flag, an amount or an actor value of the wrong kind is refused as
      // the built-in functions refuse it, never read as 0 or as no name.
      {"SetPCExpelled", none(), {ScriptValue::ref(gs::FACTION), ScriptValue::str("1")}, "parameter 2 is missing"},
      {"ModPCAttribute", none(), {ScriptValue::ref(PLAYER_REF), ScriptValue::num(1)}, "parameter 1 is not a string"},
      {"ModPCAttribute", none(), {ScriptValue::str("Luck"), ScriptValue::str("2")}, "parameter 2 is missing"},
      {"SetDefaultOpen", none(), {ScriptValue::num(1)}, "SetDefaultOpen requires a calling reference"},
      {"SetDefaultOpen", number(-3), {ScriptValue::num(1)}, "invalid calling reference"},
      {"SetDefaultOpen", ref(sample::SAFE_REF), {}, "setdefaultopen expects 1 argument"},
      {"SetDefaultOpen", ref(sample::SAFE_REF), {ScriptValue::str("1")},
       "SetDefaultOpen expects a numeric defaultOpen argument"},
      {"ModScale", none(), {ScriptValue::num(1)}, "ModScale requires a calling reference"},
      {"ModScale", ref(sample::ROCK_REF), {}, "ModScale expects 1 argument"},
      {"modscale", ref(sample::ROCK_REF), {ScriptValue::str("big")}, "ModScale expects a numeric delta argument"},
  };
  const auto cooked = testing::host_cooked_game();
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own game, so a change wrongly made by one refusal cannot show up
    // in, or be hidden by, the next.
    Game game = cooked->new_game();
    HostRun run(game);
    EXPECT_EQ(failure_of(run.host.call_command(c.name, c.receiver, c.args)), c.error);
    EXPECT_EQ(game.pending_level, std::nullopt);
    EXPECT_EQ(game.menu, std::nullopt);
    EXPECT_TRUE(game.player.expelled_from.empty());
    // An entry under PLAYER_REF would mean that state of the player's reference was created, so
    // its absence is part of the proof that ModPCAttribute did nothing.
    EXPECT_FALSE(game.extra.contains(PLAYER_REF));
  }
}

// Both accepted forms of receiver are used on purpose: the command acts on the player whichever
// reference it is called on.
TEST(HostCommands, PlayerCommandsActOnThePlayer) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  game.player.level = 4;
  HostRun run(game);
  // The null reference counts as no receiver; a placed reference passes.
  EXPECT_EQ(run.host.call_command("AdvancePCLevel", ref(0), {}), CommandResult{ScriptValue::num(0)});
  EXPECT_EQ(run.host.call_command("advancepclevel", ref(sample::ROCK_REF), {}), CommandResult{ScriptValue::num(0)});
  // Two calls from level 4 go 4, 5, 6: the second builds on the level the first left pending and
  // does not start again from the player's level.
  EXPECT_EQ(game.pending_level, 6);
  EXPECT_EQ(game.level_up_request, 6);
  EXPECT_EQ(game.menu, LEVEL_UP_MENU);

  // The flag is cut to a whole number before it is tested: 1.9 becomes 1 and expels, while 0.5
  // becomes 0 and lifts the expulsion again.
  run.host.call_command("SetPCExpelled", none(), {ScriptValue::ref(gs::FACTION), ScriptValue::num(1.9)});
  EXPECT_TRUE(game.player.expelled_from.contains(gs::FACTION));
  run.host.call_command("SetPCExpelled", none(), {ScriptValue::ref(gs::FACTION), ScriptValue::num(0.5)});
  EXPECT_FALSE(game.player.expelled_from.contains(gs::FACTION));
  // A reference as the flag is its id, as a built-in function reads it.
  run.host.call_command("SetPCExpelled", none(), {ScriptValue::ref(gs::FACTION), ScriptValue::ref(sample::ROCK_REF)});
  // The id of ROCK_REF is not 0, so as a flag it counts as true.
  EXPECT_TRUE(game.player.expelled_from.contains(gs::FACTION));
  // The name is matched without regard to case. SetDefaultOpen answers false because it acts on a
  // reference, either the receiver or the script's own.
  EXPECT_TRUE(run.host.runs_without_reference("KILLALL"));
  EXPECT_FALSE(run.host.runs_without_reference("SetDefaultOpen"));
}

TEST(HostCommands, ModPCAttributeAndRemoveReputationExactChecks) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  // A name that is no actor value is a failure and is quoted back as written, whereas a known
  // value outside the attributes, like Health below, succeeds with 0.
  EXPECT_EQ(failure_of(run.host.call_command("ModPCAttribute", none(), {ScriptValue::str("Lcuk"), ScriptValue::num(1)})),
            "no actor value named Lcuk");
  EXPECT_EQ(failure_of(run.host.call_command("modpcattribute", none(), {ScriptValue::num(1)})),
            "modpcattribute expects 2 arguments");
  // The count is checked before the kinds: the lone number is no reputation either, but the error
  // speaks of the count.
  EXPECT_EQ(failure_of(run.host.call_command("RemoveReputationExact", none(), {ScriptValue::num(1)})),
            "RemoveReputationExact expects 3 arguments");
  // Other actor values than the seven attributes change nothing.
  EXPECT_EQ(run.host.call_command("ModPCAttribute", none(), {ScriptValue::str("Health"), ScriptValue::num(5)}),
            CommandResult{ScriptValue::num(0)});
  EXPECT_FALSE(game.extra.contains(PLAYER_REF));
}

// SetPCExpelled reads its faction as GetPCExpelled does: a reference, a
// form id or an editor id, of a FACT record; the faction rule's errors
// stand as they are and change nothing.
TEST(HostCommands, SetPCExpelledReadsItsFactionByTheFactionRule) {
  struct Case {
    const char* name;
    ScriptValue faction;
    const char* error;  // null: the faction is expelled
  };
  // The first three rows name the same faction in three ways and must end in the same state. Among
  // the failures, a valid form of another type is reported with its id, while the null reference
  // and 2.5 have no usable id to report.
  const Case cases[] = {
      {"a reference", ScriptValue::ref(gs::FACTION), nullptr},
      {"a form id", ScriptValue::num(gs::FACTION), nullptr},
      {"an editor id", ScriptValue::str("PowderGangers"), nullptr},
      {"an unknown editor id", ScriptValue::str("NoSuchGang"), "unknown faction NoSuchGang"},
      {"a form that is no faction", ScriptValue::ref(sample::ROCK), "parameter 1 (0x00000600) is not a faction"},
      {"the null reference", ScriptValue::ref(0), "parameter 1 is not a faction"},
      {"a number that is no form id", ScriptValue::num(2.5), "parameter 1 is not a faction"},
  };
  auto cooked = testing::host_cooked_game();
  // The key is stored in lower case and the script writes PowderGangers, so the row passes only if
  // the lookup folds the case of the name it is given.
  cooked->data.forms_by_editor_id.insert_or_assign("powdergangers", gs::FACTION);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game = cooked->new_game();
    HostRun run(game);
    const CommandResult r = run.host.call_command("SetPCExpelled", none(), {c.faction, ScriptValue::num(1)});
    if (c.error == nullptr) {
      EXPECT_EQ(r, CommandResult{ScriptValue::num(0)});
      // The whole set is compared, so it must hold the resolved faction id and nothing besides.
      EXPECT_EQ(game.player.expelled_from, (std::set<FormId>{gs::FACTION}));
    } else {
      EXPECT_EQ(failure_of(r), c.error);
      EXPECT_TRUE(game.player.expelled_from.empty());
    }
  }
}

// The amount is truncated toward zero; a number names the actor value by
// its code. The revision script keeps the attribute and says so.
TEST(HostCommands, ModPCAttributeRaisesThePlayersAttributeBase) {
  // The code is the number base_actor_value reads the attribute by, and change is the amount left
  // after truncation: 2.9 gives 2, and -1.5 gives -1 rather than -2.
  struct Case {
    ScriptValue value;
    double amount;
    std::uint16_t code;
    double change;
  };
  const Case cases[] = {
      {ScriptValue::str("Luck"), 2.9, 11, 2},
      {ScriptValue::str("strength"), -1.5, 5, -1},
      {ScriptValue::num(9), 3, 9, 3},  // Intelligence
  };
  auto cooked = testing::host_cooked_game();
  // The player's base gives each attribute 5.
  std::get<snap::BaseActor>(cooked->sim.bases.at(PLAYER_BASE).data).special = std::array<std::uint8_t, 7>{5, 5, 5, 5, 5, 5, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Game game = cooked->new_game();
    HostRun run(game);
    // Reading the base first makes the check one of difference. From a base of 5 the three rows
    // would end at 7, 4 and 8.
    const double before = base_actor_value(game, PLAYER_REF, c.code).value();
    EXPECT_EQ(run.host.call_command("ModPCAttribute", none(), {c.value, ScriptValue::num(c.amount)}),
              CommandResult{ScriptValue::num(0)});
    EXPECT_EQ(base_actor_value(game, PLAYER_REF, c.code).value(), before + c.change);
  }

  Game game = cooked->new_game();
  // The label of the unit decides here: a host running this script answers ModPCAttribute with 0
  // like the others, but leaves the base alone and logs one info event.
  HostRun revision(game, testing::host_unit("FalloutNV.esm|SCPT 0x001164A4"));
  // The sink has to exist before the call, or the event would be logged with nothing there to
  // capture it.
  ziz::testing::CapturingSink sink;
  const double luck = base_actor_value(game, PLAYER_REF, 11).value();
  EXPECT_EQ(revision.host.call_command("ModPCAttribute", none(), {ScriptValue::str("Luck"), ScriptValue::num(2)}),
            CommandResult{ScriptValue::num(0)});
  EXPECT_EQ(base_actor_value(game, PLAYER_REF, 11).value(), luck);
  const auto logs = sink.events("ziz_game::revision", log::Level::info);
  // An assertion that stops the test, because the next line reads logs[0].
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].message, "revision: keeps the attribute Luck (points are moved on the attributes page)");
}

// A call on a null reference is traced without the paths its texts hold and
// with their other characters escaped.
TEST(HostCommands, NullReferenceTraceHidesPathsAndEscapes) {
  struct Case {
    const char* unit;
    const char* plugin;
  };
  // The backslash in the first name and the drive-like start of the second each make the whole
  // text be replaced. The third has neither, so it is kept, with its tab, quote and accented
  // letter written as escapes.
  const Case cases[] = {
      {"Mods\\Odd.esp", "<path-like text>"},
      {"C:Odd.esp", "<path-like text>"},
      {"Tab\tQuote\"\u00E9.esp", "Tab\\tQuote\\\"\\u{e9}.esp"},
  };
  auto cooked = testing::host_cooked_game();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    Game game = cooked->new_game();
    HostRun run(game, testing::host_unit(c.unit));
    ziz::testing::CapturingSink sink;
    // TARGET is not given a value in this run, so SetClass is called on a null reference. The
    // result of the call does not matter here, only the warning.
    ziz::ignore(run.eval(testing::x::call("SetClass", {}, testing::host_var_expr(testing::host_var::TARGET))),
                "the test reads the warning the call leaves");
    const auto logs = sink.events("ziz_game::call_context", log::Level::warn);
    ASSERT_EQ(logs.size(), 1u);
    // These labels have no bar that would separate a plugin from a record, and the plugin and unit
    // fields come out the same.
    EXPECT_EQ(ziz::testing::field_text(logs[0], "plugin"), c.plugin);
    EXPECT_EQ(ziz::testing::field_text(logs[0], "unit"), c.plugin);
    // The command is logged in lower case although the script called it SetClass.
    EXPECT_EQ(ziz::testing::field_text(logs[0], "command"), "setclass");
  }
}

// RemoveReputationExact takes the amount off the score without going below
// 0; a negative amount raises it up to the reputation's maximum.
TEST(HostCommands, RemoveReputationExactLowersAScore) {
  constexpr FormId REPUTATION = 0x6300;
  auto cooked = testing::host_cooked_game();
  cooked->data.record_types.insert_or_assign(REPUTATION, snap::Signature{'R', 'E', 'P', 'U'});
  // The maximum is set before the game is made. It is the ceiling that the negative amount runs
  // into below.
  cooked->data.reputation_max.insert_or_assign(REPUTATION, 100.0f);
  Game game = cooked->new_game();
  // The pair is infamy, then fame, matching axis 0 and axis 1 of the command.
  game.player.reputation[REPUTATION] = {10, 50};
  HostRun run(game);
  const auto remove = [&](ScriptValue reputation, double axis, double amount) {
    return run.host.call_command("RemoveReputationExact", none(),
                                 {reputation, ScriptValue::num(axis), ScriptValue::num(amount)});
  };
  EXPECT_EQ(remove(ScriptValue::ref(REPUTATION), 1, 20), CommandResult{ScriptValue::num(0)});
  // Fame goes from 50 to 50 - 20 = 30, and infamy on the other axis stays at 10.
  EXPECT_EQ(game.player.reputation.at(REPUTATION), (FloatPair{10, 30}));
  EXPECT_EQ(remove(ScriptValue::num(REPUTATION), 0, 25), CommandResult{ScriptValue::num(0)});
  // 10 - 25 would be -15 and stops at 0. The reputation is given as a plain number this time,
  // which is read as its form id.
  EXPECT_EQ(game.player.reputation.at(REPUTATION), (FloatPair{0, 30}));
  EXPECT_EQ(remove(ScriptValue::ref(REPUTATION), 1, -200), CommandResult{ScriptValue::num(0)});
  // Taking off -200 would raise 30 to 230, which is held at the maximum of 100.
  EXPECT_EQ(game.player.reputation.at(REPUTATION), (FloatPair{0, 100}));
  // The operation's own errors are the command's, and change no score.
  EXPECT_EQ(failure_of(remove(ScriptValue::ref(REPUTATION), 2, 5)), "reputation axis 2 is not 0 (infamy) or 1 (fame)");
  EXPECT_EQ(failure_of(remove(ScriptValue::str("Fame"), 1, 5)), "parameter 1 is not a form");
  EXPECT_EQ(game.player.reputation.at(REPUTATION), (FloatPair{0, 100}));
}

TEST(HostCommands, ModScaleChangesTheReceiversScale) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  EXPECT_EQ(run.host.call_command("ModScale", ref(sample::ROCK_REF), {ScriptValue::num(0.25)}),
            CommandResult{ScriptValue::num(0)});
  // The argument is a change and not a new scale: 1 + 0.25 = 1.25.
  EXPECT_EQ(reference_scale(game, sample::ROCK_REF), 1.25);
  // With no receiver the command takes the script's own reference, so the next call goes on from
  // the 1.25 left by the first.
  run.host.self_reference = sample::ROCK_REF;
  run.host.call_command("ModScale", none(), {ScriptValue::num(-5)});
  // 1.25 - 5 would be -3.75, and the scale stops at 0.5 instead.
  EXPECT_EQ(reference_scale(game, sample::ROCK_REF), 0.5);
}

TEST(HostCommands, SetDefaultOpenUsesTheReceiverElseTheOwnReference) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  run.host.self_reference = sample::SAFE_REF;
  EXPECT_EQ(run.host.call_command("SetDefaultOpen", none(), {ScriptValue::num(0)}),
            CommandResult{ScriptValue::num(0)});
  // The fallback is the opposite of the expected value, here and below, so a lock state that gives
  // no answer fails the test.
  EXPECT_EQ(sim::default_open_of(game.sim, sample::SAFE_REF).value_or(true), false);
  // The receiver is the id as a plain number, and a flag of 2 counts as open.
  run.host.call_command("SetDefaultOpen", number(sample::SAFE_REF), {ScriptValue::num(2)});
  EXPECT_EQ(sim::default_open_of(game.sim, sample::SAFE_REF).value_or(false), true);
}

TEST(HostCommands, LegacyWorldToScreenWritesOnlyDeclaredVariables) {
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  HostRun run(game);
  (*run.host.frame.as_own())[testing::host_var::SPEED] = script::Value::num(9);
  // No camera view is set yet, so the command answers 0, and it still writes: SPEED goes from 9 to
  // 0.
  const CommandResult r = run.host.call_command(
      "JGLegacyWorldToScreen", none(),
      {ScriptValue::str("SPEED"), ScriptValue::str("undeclared"), ScriptValue::num(3), ScriptValue::num(1)});
  EXPECT_EQ(r, CommandResult{ScriptValue::num(0)});
  EXPECT_EQ(run.host.frame.as_own()->at(testing::host_var::SPEED), script::Value::num(0));
  // A name the script does not declare is passed over. It neither fails the call nor adds a slot
  // to the frame.
  EXPECT_EQ(run.host.frame.as_own()->size(), 1u);

  // With a camera view the point is projected: 100 units ahead, 100 to the
  // right and 50 up, through a quarter-turn field of view at aspect 2.
  Camera camera;
  camera.x = 10;
  camera.y = 20;
  camera.z = 30;
  camera.fov = std::numbers::pi_v<float> / 2;
  camera.aspect = 2;
  game.render_camera = camera;
  // The first name takes the horizontal position and the second the vertical one. The horizontal
  // result is dropped here because its name is undeclared, and speed finds SPEED without regard to
  // case.
  const CommandResult seen = run.host.call_command(
      "JGLegacyWorldToScreen", none(),
      {ScriptValue::str("undeclared"), ScriptValue::str("speed"), ScriptValue::num(0), ScriptValue::num(110),
       ScriptValue::num(120), ScriptValue::num(80), ScriptValue::num(0)});
  EXPECT_EQ(seen, CommandResult{ScriptValue::num(1)});
  const script::Value screen_y = run.host.frame.as_own()->at(testing::host_var::SPEED);
  ASSERT_FALSE(screen_y.is_ref());
  // The field of view spans the height: at depth 100 the half height is 100 * tan(45 degrees) =
  // 100, so 50 up is half of it. Measured from the top edge that is 0.5 - 0.5 / 2 = 0.25.
  EXPECT_NEAR(screen_y.number, 0.25, 1e-5);
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(HostCommands, KillAllActorsChecksTheKillerThenKills) {
  const auto cooked = testing::host_cooked_game();
  const RefusedCase refused[] = {
      {"KillAllActors", none(), {ScriptValue::num(5)}, "KillAllActors killer argument must be a reference"},
      {"KillAll", none(), {ScriptValue::ref(0x0BADF00D)}, "invalid killer reference"},
      {"KillAll", none(), {ScriptValue::ref(0), ScriptValue::ref(0)}, "KillAll expects 0..=1 arguments"},
  };
  for (const RefusedCase& c : refused) {
    SCOPED_TRACE(c.name);
    Game game = cooked->new_game();
    // The raider's cell is loaded here just as for the accepted call below, so a raider without an
    // entry means that the command refused, not that it could not reach him.
    game.loaded_cells.insert(sample::CELL);
    HostRun run(game);
    EXPECT_EQ(failure_of(run.host.call_command(c.name, c.receiver, c.args)), c.error);
    EXPECT_FALSE(game.extra.contains(sample::RAIDER_REF));
  }
  Game game = cooked->new_game();
  game.loaded_cells.insert(sample::CELL);
  HostRun run(game);
  EXPECT_EQ(run.host.call_command("killallactors", none(), {ScriptValue::ref(PLAYER_REF)}),
            CommandResult{ScriptValue::num(0)});
  // Stops the test when the raider has no entry, since the at() calls below would throw.
  ASSERT_TRUE(game.extra.contains(sample::RAIDER_REF));
  EXPECT_TRUE(game.extra.at(sample::RAIDER_REF).dead);
  EXPECT_EQ(game.extra.at(sample::RAIDER_REF).killer, PLAYER_REF);
}

}  // namespace
}  // namespace ziz::game
