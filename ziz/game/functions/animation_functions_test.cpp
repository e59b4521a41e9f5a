/*
 * Checks the animation handlers on two fixtures, one calling functions by name with ready-made
 * arguments and the other running script text against declared functions. Cases mostly pair a
 * setup that writes the game's state with an expected result or a check of what was requested.
 * Where script text cannot deliver a certain argument, a handler is called directly by its code.
 * Failing scripts are also checked for leaving no group, idle or weapon order behind.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

// The data has to be complete before it is cooked, so the function table and the group names go in
// first. Only groups 2 and 7 get names, which leaves codes such as 9 for the unnamed case.
std::unique_ptr<CookedGame> animation_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.script_library.script_var_names["anim_group"] = {{2, "Forward"}, {7, "Idle"}};
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

// The game is made from the cooked data, so cooked must stay declared above it: members are built
// in order of declaration and destroyed in reverse.
class AnimationFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = animation_game();
  Game game = cooked->new_game();
  const FormId raider = sample::RAIDER_REF;
};

TEST_F(AnimationFunctions, IsAnimPlaying) {
  // Keeps only the value of the call, so a failure would show here as a wrong value and not as an
  // error message.
  auto playing = [&](std::vector<CallArg> args) { return call_function(game, "IsAnimPlaying", args, raider).value; };
  EXPECT_EQ(playing({}), CallValue::num(0));  // no state
  // Lower case on purpose, while the vocabulary says "Idle", so a match below also proves that
  // case is ignored.
  game.animation_states[raider].current = "idle";
  // Code 9 has no name and gives 0. The number 7.8 becomes code 7 and matches. Text yields no
  // code, so it counts as no argument and gives 1.
  const std::pair<std::vector<CallArg>, double> by_name[] = {
      {{}, 1}, {{code_arg(7)}, 1}, {{code_arg(2)}, 0}, {{code_arg(9)}, 0}, {{num_arg(7.8)}, 1}, {{text_arg("x")}, 1}};
  for (const auto& [args, want] : by_name) EXPECT_EQ(playing(args), CallValue::num(want));
  // A group played by a script wins over the animation's name.
  game.played_groups[raider] = {2, 0};
  // The current animation is still "idle", yet code 7 now gives 0 and code 2 gives 1, because the
  // stored group is compared by code before any name is read.
  const std::pair<std::vector<CallArg>, double> by_code[] = {{{}, 1}, {{code_arg(2)}, 1}, {{code_arg(7)}, 0}};
  for (const auto& [args, want] : by_code) EXPECT_EQ(playing(args), CallValue::num(want));
  EXPECT_EQ(call_function(game, "IsAnimPlaying").error, "no calling reference");
}

TEST_F(AnimationFunctions, ActionsHitReactionsAndIdlePicks) {
  // Must run before the loop, whose operator[] creates the raider's entry. Here -1 comes from the
  // missing state, and in the loop's first case from a stored -1.
  EXPECT_EQ(call_function(game, "GetAnimAction", {}, raider).value, CallValue::num(-1));
  // Pairs of stored code and expected answer, picked around the points where the two numberings
  // part: 9 stays 9, 10 also gives 9, and 13, the last entry of the table, gives 17.
  const std::pair<std::int8_t, double> actions[] = {{-1, -1}, {0, 0}, {9, 9}, {10, 9}, {11, 12}, {12, 13}, {13, 17}};
  for (auto [stored, want] : actions) {
    game.animation_states[raider].action = stored;
    EXPECT_EQ(call_function(game, "GetAnimAction", {}, raider).value, CallValue::num(want)) << int(stored);
  }
  // The loop above has left an entry for the raider, so this 0 comes from the flag's initial value
  // and not from a missing state.
  EXPECT_EQ(call_function(game, "GetForceHitReaction", {}, raider).value, CallValue::num(0));
  game.animation_states[raider].force_hit_reaction = true;
  EXPECT_EQ(call_function(game, "GetForceHitReaction", {}, raider).value, CallValue::num(1));
  call_function(game, "PickIdle", {}, raider);
  call_function(game, "PickIdle", {}, PLAYER_REF);
  call_function(game, "PickIdle", {}, raider);
  // The raider asked twice but is listed once, in the place of the first request. The player's
  // request in between shows that the check is not merely against the last entry.
  EXPECT_EQ(game.idle_pick_requests, (std::vector<FormId>{raider, PLAYER_REF}));
}

// ---- through script text --------------------------------------------------------

namespace sample = testing::sample;
using testing::ConsoleCase;
using testing::actors_sample::DOG_REF, testing::actors_sample::SETTLER_REF;

// Ids for the records this fixture adds. The package test relies on 0x7FFF not being among them.
constexpr FormId WAVE = 0x7000, MESH = 0x7001, PACKAGE = 0x7002, IDLE_PACKAGE = 0x7003;

// The actors' game with the animation groups Forward (2) and Idle (7), two
// idles (WaveIdle names a .kf file, MeshIdle a .nif) and two packages of
// procedures 0 and 3.
class AnimationScripts : public ::testing::Test {
 protected:
  // What the games are built from. A change made here reaches only games created afterwards.
  testing::ActorParts parts;

  AnimationScripts() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.data.script_library.script_var_names["anim_group"] = {{2, "Forward"}, {7, "Idle"}};
    parts.name(sample::RAIDER_REF, "RaiderRef", "ACHR");
    parts.name(PLAYER_REF, "PlayerRef", "ACHR");
    parts.name(WAVE, "WaveIdle", "IDLE");
    parts.name(MESH, "MeshIdle", "IDLE");
    parts.data.idles[WAVE].animation_file = "Idles\\Wave.kf";
    parts.data.idles[MESH].animation_file = "Idles\\Wave.nif";
    parts.data.packages[PACKAGE].package_type.index = 0;
    parts.data.packages[IDLE_PACKAGE].package_type.index = 3;
    // The declarations cover the functions that these scripts call with arguments. The parameter
    // kinds have to fit what the scripts write, so PlayGroup takes a group name first and an
    // optional mode after it.
    parts.declare("PlayGroup", {"anim_group", "Integer"});
    parts.declare("PlayIdle", {"String"});
    parts.declare("IsPlayerActionActive", {"Integer"});
    parts.declare("UseWeapon", {"form", "form", "form", "Float", "Integer", "Integer", "Integer", "Integer", "form"});
    parts.declare("GetEquipped", {"form"});
    parts.declare("IsAnimPlaying", {"anim_group"});
  }

  void run(std::span<const ConsoleCase> cases) {
    for (const ConsoleCase& c : cases) testing::run_console_case(parts, c);
  }
  // Statements that fail with the one error and leave nothing requested.
  void fails(const char* source, const char* error) {
    // Puts the script text into any failure message, which is needed because several sources go
    // through this helper within one test.
    SCOPED_TRACE(source);
    // A new game for each call, so the emptiness checks below cannot be upset by requests from an
    // earlier script.
    testing::DataGame g(parts);
    testing::expect_console_run(g.game, source, 0, error);
    // The handlers check their arguments before requesting anything, so a failed call must leave
    // all three empty. Idle picks are not looked at here.
    EXPECT_TRUE(g.game.group_request_history.empty());
    EXPECT_TRUE(g.game.pending_idles.empty());
    EXPECT_TRUE(g.game.use_weapon_orders.empty());
  }
  static std::function<void(Game&)> group_requested(std::optional<std::string> name, std::uint16_t code,
                                                     std::uint8_t mode) {
    // Captures by value, since the returned check runs after this function's parameters are gone.
    // It compares the whole history, so a second request would fail it as well as a wrong one.
    return [=](Game& g) {
      EXPECT_EQ(g.group_request_history, (std::vector<AnimGroupRequest>{{name, SETTLER_REF, code, mode}}));
    };
  }
};

TEST_F(AnimationScripts, AnimationQueriesReadTheActorsAnimationState) {
  // Builds a setup step to be run later on the case's game. The inner lambda copies its values
  // because the outer call has returned by then.
  const auto state = [](std::optional<std::string> current, std::int8_t action, bool hit) {
    return [=](Game& g) {
      AnimationState& s = g.animation_states[SETTLER_REF];
      s.current = current;
      s.action = action;
      s.force_hit_reaction = hit;
    };
  };
  // A group a script played is asked by code, whatever the animation's name.
  const auto played = [state](Game& g) {
    // The name is set to "idle" although group 2 is Forward, so the cases can tell which source
    // answered: Forward must give 1 and Idle must give 0.
    state("idle", -1, false)(g);
    g.played_groups[SETTLER_REF] = {2, 0};
  };
  // The expected number is the value left in ActorsResult. Cases without a setup run on an actor
  // with no animation state, which gives 0 for IsAnimPlaying and -1 for GetAnimAction.
  const ConsoleCase cases[] = {
      {"set ActorsResult to SettlerRef.IsAnimPlaying", 0},  // no state
      {"set ActorsResult to SettlerRef.IsAnimPlaying", 1, state("idle", -1, false)},
      {"set ActorsResult to SettlerRef.IsAnimPlaying Idle", 1, state("IDLE", -1, false)},
      {"set ActorsResult to SettlerRef.IsAnimPlaying Forward", 0, state("idle", -1, false)},
      {"set ActorsResult to SettlerRef.IsAnimPlaying Forward", 1, played},
      {"set ActorsResult to SettlerRef.IsAnimPlaying Idle", 0, played},
      {"set ActorsResult to SettlerRef.GetAnimAction", -1},
      {"set ActorsResult to SettlerRef.GetAnimAction", 9, state(std::nullopt, 10, false)},
      {"set ActorsResult to SettlerRef.GetAnimAction", 17, state(std::nullopt, 13, false)},
      {"set ActorsResult to SettlerRef.GetForceHitReaction", 0, state(std::nullopt, -1, false)},
      {"set ActorsResult to SettlerRef.GetForceHitReaction", 1, state(std::nullopt, -1, true)},
  };
  run(cases);
  // These calls name no reference, and each handler asks for one before it looks at any state.
  for (const char* source : {"set ActorsResult to IsAnimPlaying", "set ActorsResult to GetAnimAction",
                             "set ActorsResult to GetForceHitReaction"})
    fails(source, "no calling reference");
}

TEST_F(AnimationScripts, PickIdleAsksOnceForEachActor) {
  // The settler asks first and last and is listed once, ahead of the dog. The second case names no
  // reference, so it must fail and leave the list empty.
  const ConsoleCase cases[] = {
      {"SettlerRef.PickIdle\nDogRef.PickIdle\nSettlerRef.PickIdle", 0, {},
       [](Game& g) { EXPECT_EQ(g.idle_pick_requests, (std::vector<FormId>{SETTLER_REF, DOG_REF})); }},
      {"PickIdle", 0, {}, [](Game& g) { EXPECT_TRUE(g.idle_pick_requests.empty()); }, "no calling reference"},
  };
  run(cases);
}

TEST_F(AnimationScripts, PlayGroupNamesTheGroupAndKeepsOnlyModesOneAndTwo) {
  // Modes 1 and 2 pass through, while 3 and a missing mode both arrive as 0. The name in the
  // request comes from the vocabulary, so Forward gives code 2 together with the text "Forward".
  const ConsoleCase cases[] = {
      {"SettlerRef.PlayGroup Forward 1", 0, {}, group_requested("Forward", 2, 1)},
      {"SettlerRef.PlayGroup Idle 2", 0, {}, group_requested("Idle", 7, 2)},
      {"SettlerRef.PlayGroup Forward 3", 0, {}, group_requested("Forward", 2, 0)},
      {"SettlerRef.PlayGroup Forward", 0, {}, group_requested("Forward", 2, 0)},
  };
  run(cases);
  fails("PlayGroup Forward 1", "no calling reference");

  // A group given by number has no name when the vocabulary has none for it;
  // a text is no group at all.
  testing::DataGame g(parts);
  ScriptCall call = testing::call_on(SETTLER_REF);
  // Calls the handler by its code, because the arguments here are ones the script text above does
  // not produce.
  ASSERT_TRUE(testing::call_handler(g.game, 0x1013, call, {num_arg(70000), num_arg(1)}));
  // 70000 is clamped to 65535, the largest 16-bit code. No group has that code, so the name is
  // empty, but the request is made all the same.
  EXPECT_EQ(g.game.group_request_history.back(), (AnimGroupRequest{std::nullopt, SETTLER_REF, 65535, 1}));
  EXPECT_EQ(testing::call_handler(g.game, 0x1013, call, {text_arg("Forward")}).error().message,
            "parameter 1 is not an animation group");
  // A missing argument fails with the same message as text. IsAnimPlaying differs, since it
  // accepts both as a question about any animation.
  EXPECT_EQ(testing::call_handler(g.game, 0x1013, call, {}).error().message, "parameter 1 is not an animation group");
}

TEST_F(AnimationScripts, PlayIdleAsksForTheIdleByFormOrEditorId) {
  // Compares the whole list, so exactly one idle must be pending, and it must be marked as asked
  // for by a script in the default mode.
  const auto requested = [](FormId idle) {
    return [idle](Game& g) {
      EXPECT_EQ(g.pending_idles, (std::vector<PendingIdle>{{SETTLER_REF, idle, IDLE_BY_SCRIPT, IDLE_MODE_DEFAULT}}));
    };
  };
  const ConsoleCase cases[] = {
      {"SettlerRef.PlayIdle WaveIdle", 0, {}, requested(WAVE)},
      {"SettlerRef.PlayIdle \"waveidle\"", 0, {}, requested(WAVE)},
      // A refused idle is no error of the script.
      {"SettlerRef.PlayIdle MeshIdle", 0, {},
       [](Game& g) {
         EXPECT_TRUE(g.pending_idles.empty());
         // The refusal is found only in the event log: the script itself ends without an error,
         // and nothing is pending. MeshIdle is refused because its file is a .nif and not a .kf.
         const GameEvent refused = event::IdleRefused{"names no animation file", SETTLER_REF, MESH, IDLE_BY_SCRIPT};
         EXPECT_TRUE(std::ranges::any_of(g.event_log, [&](const LoggedEvent& e) { return e.event == refused; }));
       }},
  };
  run(cases);
  // The compiler resolves a quoted name itself; a text reaches the function
  // from other callers.
  testing::DataGame g(parts);
  const ScriptCall call = testing::call_on(SETTLER_REF);
  // The record is named WaveIdle, so this also shows that the lookup by editor id ignores case.
  ASSERT_TRUE(testing::call_handler(g.game, 0x1190, call, {text_arg("waveidle")}));
  EXPECT_EQ(g.game.pending_idles.size(), 1u);
  EXPECT_EQ(testing::call_handler(g.game, 0x1190, call, {text_arg("NoSuchIdle")}).error().message,
            "no form named NoSuchIdle");
  // 0 is no form, and PlayIdle requires one, unlike the optional form arguments of UseWeapon.
  fails("SettlerRef.PlayIdle 0", "parameter 1 is not a form");
  fails("PlayIdle WaveIdle", "no calling reference");
}

TEST_F(AnimationScripts, IsIdlePlayingReadsTheIdleAndThePackagesProcedure) {
  // Writes both inputs of the answer, the current package and the idle. The idle is set only when
  // asked for, so it otherwise stays absent.
  const auto entry = [](std::optional<FormId> package, bool idle) {
    return [=](Game& g) {
      ActorEntry& e = actor_entry_mut(g, SETTLER_REF);
      e.current_package = package;
      if (idle) e.playing_idle = WAVE;
    };
  };
  const char* playing = "set ActorsResult to SettlerRef.IsIdlePlaying";
  // With the ordinary package the idle decides, while the package of procedure 3 gives 1 without
  // any idle. An id with no record counts as no package, so the last case falls back to the
  // missing idle and gives 0.
  const ConsoleCase cases[] = {
      {playing, 0},  // no entry
      {playing, 1, entry(std::nullopt, true)},
      {playing, 0, entry(PACKAGE, false)},
      {playing, 1, entry(PACKAGE, true)},
      {playing, 1, entry(IDLE_PACKAGE, false)},
      {playing, 0, entry(0x7FFF, false)},  // no such package
  };
  run(cases);
  fails("set ActorsResult to IsIdlePlaying", "no calling reference");
}

TEST_F(AnimationScripts, IsPlayerActionActiveReadsThePlayersAnimationState) {
  // Writes to the player's entry, never to the settler's, so the case that calls on SettlerRef
  // proves that the calling reference is ignored.
  const auto flags = [](bool a, bool b, bool c) {
    return [=](Game& g) {
      AnimationState& s = g.animation_states[PLAYER_REF];
      s.flag_a = a;
      s.flag_b = b;
      s.flag_c = c;
    };
  };
  // An NPC fighting the player puts the player in combat.
  const auto fought = [flags](Game& g) {
    // flag_a alone would make action 9 count. The lines after it add the fight, so the expected 0
    // can come only from the combat test.
    flags(true, false, false)(g);
    // The dog is entered as fighting and its awareness names the player as the one it fights. The
    // player's own entries stay untouched.
    g.fighting.insert(DOG_REF);
    g.awareness[DOG_REF].fighting = PLAYER_REF;
  };
  // Action 3 gives 0 even with all flags set, because it has no case of its own. The last script's
  // 4.7 is cut to 4 and needs flag_b and flag_c together.
  const ConsoleCase cases[] = {
      {"set ActorsResult to IsPlayerActionActive 2", 0},  // no state
      {"set ActorsResult to IsPlayerActionActive 2", 1, flags(false, true, false)},
      {"set ActorsResult to IsPlayerActionActive 2", 0, flags(false, true, true)},
      {"set ActorsResult to IsPlayerActionActive 4", 1, flags(false, true, true)},
      {"set ActorsResult to IsPlayerActionActive 4", 0, flags(false, false, true)},
      {"set ActorsResult to IsPlayerActionActive 9", 1, flags(true, false, false)},
      {"set ActorsResult to IsPlayerActionActive 9", 0, fought},
      {"set ActorsResult to IsPlayerActionActive 3", 0, flags(true, true, true)},
      {"set ActorsResult to SettlerRef.IsPlayerActionActive 4.7", 1, flags(false, true, true)},
  };
  run(cases);
}

TEST_F(AnimationScripts, UseWeaponStoresTheOrderAndDrawsAHeldWeapon) {
  // The return type is spelled out so that the stored order is referred to and not copied. at()
  // throws when the raider has no order, so a missing one cannot pass unnoticed.
  const auto order = [](Game& g) -> const UseWeaponOrder& { return g.use_weapon_orders.at(sample::RAIDER_REF); };
  // Several scripts end with GetEquipped, so the expected number tells whether the weapon was
  // drawn: 1 for the raider, who holds the pistol, and 0 for the settler.
  const ConsoleCase cases[] = {
      {"RaiderRef.UseWeapon Pistol RaiderRef SettlerRef 2.9\nset ActorsResult to RaiderRef.GetEquipped Pistol", 1, {},
       [&](Game& g) {
         const UseWeaponOrder& o = order(g);
         EXPECT_EQ(o.weapon, sample::PISTOL);
         EXPECT_EQ(o.source, std::nullopt);  // the actor itself
         EXPECT_EQ(o.target, SETTLER_REF);
         EXPECT_EQ(o.shots, 2u);
         EXPECT_EQ(o.shots_left, 2u);
         EXPECT_EQ(o.flags, (std::array<bool, 4>{true, true, false, false}));
         EXPECT_FALSE(o.finished);
         EXPECT_EQ(o.kind, 0u);
         EXPECT_EQ(o.state, 2u);
         EXPECT_EQ(o.count_a, 1u);
         EXPECT_EQ(o.count_b, 1u);
         EXPECT_EQ(o.serial, 1u);
       }},
      {"RaiderRef.UseWeapon 0 DogRef SettlerRef -1 0 0 1 1 Pistol", 0, {},
       [&](Game& g) {
         // The 0 for the weapon is read as none, so nothing is drawn. The count of -1 becomes 0
         // shots, which marks the order finished at once, and the four flags are the reverse of
         // their defaults.
         const UseWeaponOrder& o = order(g);
         EXPECT_EQ(o.weapon, std::nullopt);
         EXPECT_EQ(o.source, DOG_REF);
         EXPECT_EQ(o.extra, sample::PISTOL);
         EXPECT_EQ(o.shots, 0u);
         EXPECT_TRUE(o.finished);
         EXPECT_EQ(o.flags, (std::array<bool, 4>{false, false, true, true}));
       }},
      // A second order replaces the first and takes the next serial.
      {"RaiderRef.UseWeapon 0 0 SettlerRef 1\nSettlerRef.UseWeapon 0 0 DogRef 1\nRaiderRef.UseWeapon 0 0 DogRef 5", 0,
       {},
       [&](Game& g) {
         // Serials run across actors: the raider's first order takes 1, the settler's 2 and the
         // raider's second 3. The settler's order is untouched by the raider's replacement.
         EXPECT_EQ(order(g).serial, 3u);
         EXPECT_EQ(order(g).target, DOG_REF);
         EXPECT_EQ(g.use_weapon_orders.at(SETTLER_REF).serial, 2u);
       }},
      // A weapon the actor does not hold is not drawn.
      {"SettlerRef.UseWeapon Pistol 0 DogRef 1\nset ActorsResult to SettlerRef.GetEquipped Pistol", 0, {},
       [](Game& g) { EXPECT_EQ(g.use_weapon_orders.at(SETTLER_REF).weapon, sample::PISTOL); }},
  };
  run(cases);
  // The target is checked before the shot count.
  fails("RaiderRef.UseWeapon Pistol 0", "parameter 3 is not a form");
  // The raider holds the pistol, but the missing count ends the call before the weapon is drawn or
  // an order is stored.
  fails("RaiderRef.UseWeapon Pistol 0 SettlerRef", "parameter 4 is missing");
  // All the arguments are good here, so the missing reference is the only thing left to fail.
  fails("UseWeapon Pistol 0 SettlerRef 1", "no calling reference");
}

}  // namespace
}  // namespace ziz::game
