/*
 * Calls script functions about the player and about the talk, sneak and wait state of actors, then
 * checks the returned value or error text together with the Game state left behind. The first
 * tests go straight through call_function, setting state by hand between calls, so the order of
 * statements inside a test matters. The later ones run script text through run_console_case, which
 * brings names, declared parameters and receivers into play. Waiting depends on two fields of an
 * actor's entry, the package it waits in and its current package, so those tests set the current
 * package before they ask.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

class PlayerFunctions : public ::testing::Test {
 protected:
  // Declared before the game because members are initialized in declaration order and the next
  // initializer calls new_game() through this pointer. The test framework builds a new fixture for
  // each test, so no test sees the flags another one set.
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
};

// The flag is set directly in the actor's entry, which shows that the function only reads it. A
// raider without the flag answers 0, and a call without a receiver is an error, not a 0.
TEST_F(PlayerFunctions, TalkedToThePlayer) {
  const FormId raider = sample::RAIDER_REF;
  EXPECT_EQ(call_function(game, "GetTalkedToPC", {}, raider).value, CallValue::num(0));  // no entry
  actor_entry_mut(game, raider).talked_to_pc = true;
  EXPECT_EQ(call_function(game, "GetTalkedToPC", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "GetTalkedToPC").error, "no calling reference");
}

// The request is a pair: the number of skills as an unsigned integer, and a flag from the second
// argument that is true when that argument is left out.
TEST_F(PlayerFunctions, TagSkillsAndNameOpenTheirMenus) {
  struct Case {
    std::vector<CallArg> args;
    std::pair<std::uint64_t, bool> want;
  };
  // The count is cut toward zero and held to the unsigned range: 2.9 gives 2, -2 gives 0 and 1e30
  // gives UINT64_MAX. In the flag, 0 is false and 5 is true.
  const Case cases[] = {
      {{num_arg(3)}, {3, true}},
      {{num_arg(-2), num_arg(0)}, {0, false}},
      {{num_arg(2.9), num_arg(5)}, {2, true}},
      {{num_arg(1e30)}, {UINT64_MAX, true}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the 1048 checked below must come from this call and not from
    // the case before.
    game.menu.reset();
    ASSERT_EQ(call_function(game, "SetTagSkills", c.args).error, std::nullopt);
    EXPECT_EQ(game.tag_skill_request, c.want);
    EXPECT_EQ(game.menu, 1048);
  }
  EXPECT_EQ(call_function(game, "SetTagSkills").error, "parameter 1 is missing");
  // The failed call must leave the last good request in place, which is the one from the 1e30
  // case.
  EXPECT_EQ(game.tag_skill_request, (std::pair<std::uint64_t, bool>{UINT64_MAX, true}));
  call_function(game, "GetPlayerName");
  EXPECT_EQ(game.menu, 1051);
}

// Wait takes effect only when the package it names is of a wait kind and is the one the actor is
// running. Each refusal is silent: the call changes no wait, and the test sees that by reading the
// entry afterwards. The test builds its own game, since it needs packages in the data before the
// game is cooked.
TEST(PlayerFunctionsWait, OnlyTheRunningWaitPackage) {
  constexpr FormId WAIT = 0x7900, SANDBOX = 0x7901, OTHER_WAIT = 0x7902, UNKNOWN = 0x7903;
  snap::GameData data = sample_game_data();
  add_function_table(data);
  // Types 7 and 1 stand for packages an actor can wait in, 12 for one it cannot. UNKNOWN gets no
  // record at all, so a call naming it finds no package.
  for (auto [id, type] : {std::pair{WAIT, 7}, {SANDBOX, 12}, {OTHER_WAIT, 1}}) {
    snap::PackageData p;
    p.package_type.index = static_cast<std::uint8_t>(type);
    p.schedule.bytes = {0xFF, 0xFF, 0, 0xFF};  // any month, day and hour
    data.packages.emplace(id, p);
  }
  auto cooked = written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
  Game game = cooked->new_game();
  const FormId raider = sample::RAIDER_REF;
  // An empty override leaves the raider nothing to choose from, so the first call really runs
  // without a current package. The assertion after the call confirms that none was chosen along
  // the way.
  game.package_list_overrides[sample::RAIDER] = {};
  call_function(game, "Wait", {ref_arg(WAIT)}, raider);  // no current package
  ASSERT_EQ(current_package(game, raider), std::nullopt);
  EXPECT_EQ(actor_entry(game, raider)->waiting, std::nullopt);
  // With the sandbox package running and also named, the match with the current package holds, so
  // only its kind can be the reason for the refusal.
  actor_entry_mut(game, raider).current_package = SANDBOX;
  call_function(game, "Wait", {ref_arg(SANDBOX)}, raider);  // not a wait kind
  call_function(game, "Wait", {ref_arg(OTHER_WAIT)}, raider);  // not the running one
  call_function(game, "Wait", {ref_arg(UNKNOWN)}, raider);
  EXPECT_EQ(actor_entry(game, raider)->waiting, std::nullopt);
  // Now the named package is both a wait kind and the running one, so the same call that did
  // nothing at first sets the wait.
  actor_entry_mut(game, raider).current_package = WAIT;
  call_function(game, "Wait", {ref_arg(WAIT)}, raider);
  EXPECT_EQ(actor_entry(game, raider)->waiting, WAIT);
  EXPECT_EQ(call_function(game, "Wait", {}, raider).error, "parameter 1 is not a form");

  // An actor that has not chosen a package yet waits in the wait package it
  // chooses first.
  game.extra.erase(raider);
  // The list now holds the wait package alone, so whatever the raider chooses first must be WAIT.
  // The entry checks below show that the call itself made the choice and then started the wait in
  // it.
  game.package_list_overrides[sample::RAIDER] = {WAIT};
  call_function(game, "Wait", {ref_arg(WAIT)}, raider);
  ASSERT_NE(actor_entry(game, raider), nullptr);
  EXPECT_EQ(actor_entry(game, raider)->current_package, WAIT);
  EXPECT_EQ(actor_entry(game, raider)->waiting, WAIT);
  EXPECT_EQ(call_function(game, "Wait", {ref_arg(WAIT)}).error, "no calling reference");
}

// GetTalkedToPCParam takes the actor as an argument while the other two take it as the receiver.
// All three are read before and after the entry is changed, so a function that returned a constant
// would fail one of the rounds.
TEST_F(PlayerFunctions, ActorEntryFlags) {
  const FormId raider = sample::RAIDER_REF;
  EXPECT_EQ(call_function(game, "GetTalkedToPCParam", {ref_arg(raider)}).value, CallValue::num(0));
  EXPECT_EQ(call_function(game, "GetForceSneak", {}, raider).value, CallValue::num(0));
  EXPECT_EQ(call_function(game, "IsWaiting", {}, raider).value, CallValue::num(0));
  ActorEntry& e = actor_entry_mut(game, raider);
  e.talked_to_pc = true;
  e.force_sneak = true;
  // The wait and the current package differ on purpose. IsWaiting answers 1 only when they are
  // equal, so it stays 0 here and turns to 1 once the current package becomes 0x7900.
  e.waiting = 0x7900;
  e.current_package = 0x7901;
  EXPECT_EQ(call_function(game, "GetTalkedToPCParam", {ref_arg(raider)}).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "GetForceSneak", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "IsWaiting", {}, raider).value, CallValue::num(0));  // waits in another package
  actor_entry_mut(game, raider).current_package = 0x7900;
  EXPECT_EQ(call_function(game, "IsWaiting", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "GetTalkedToPCParam").error, "parameter 1 is not a form");
}

// Stopping ends a wait only if the named package is the one waited in, but the actor is put among
// the touched actors even when nothing ends.
TEST_F(PlayerFunctions, StopWaitingTouchesTheActor) {
  const FormId raider = sample::RAIDER_REF;
  actor_entry_mut(game, raider).waiting = 0x7900;
  // Started empty after the wait was set up, so the raider can only get into the set through what
  // follows.
  game.touched_actors.emplace();
  call_function(game, "StopWaiting", {ref_arg(0x7901)}, raider);  // another package
  EXPECT_EQ(actor_entry(game, raider)->waiting, 0x7900u);
  EXPECT_TRUE(game.touched_actors->contains(raider));
  call_function(game, "StopWaiting", {ref_arg(0x7900)}, raider);
  EXPECT_EQ(actor_entry(game, raider)->waiting, std::nullopt);
}

// Both setters turn their flag on for a missing argument, and SetPCYoung also does so for text and
// NaN; the number 0 turns it off. An appearance change is recorded when the young flag really
// changes, not on every call.
TEST_F(PlayerFunctions, YoungAndToddlerFlags) {
  const std::size_t changes = game.appearance_changes.size();
  call_function(game, "SetPCYoung", {text_arg("x")});  // unreadable: set
  EXPECT_TRUE(game.player.young);
  call_function(game, "SetPCYoung");
  call_function(game, "SetPCYoung", {num_arg(std::nan(""))});  // NaN counts as set too
  // Three calls have asked for the flag, but only the first changed it, so there is one new change
  // and not three.
  EXPECT_EQ(game.appearance_changes.size(), changes + 1);
  call_function(game, "SetPCYoung", {num_arg(0)});
  EXPECT_FALSE(game.player.young);
  EXPECT_EQ(game.appearance_changes.size(), changes + 2);
  // The second half of the pair is 0 here, where the flag is cleared, and the script test below
  // finds the same 0 where it is set, so it does not carry the flag's value.
  EXPECT_EQ(game.appearance_changes.back(), (std::pair<FormId, std::uint8_t>{PLAYER_REF, 0}));
  call_function(game, "SetPCToddler", {num_arg(1)});
  EXPECT_TRUE(game.player.toddler);
  call_function(game, "SetPCToddler", {num_arg(0)});
  EXPECT_FALSE(game.player.toddler);
  call_function(game, "SetPCToddler");
  EXPECT_TRUE(game.player.toddler);
}

// The settler of the actors' game, with a wait package and another one.
class PlayerScripts : public ::testing::Test {
 protected:
  static constexpr FormId WAIT = 0x6710, SANDBOX = 0x6711;
  testing::ActorParts parts;

  // Fills the parts that each case's game is built from: the two packages with their script names,
  // and the parameter types of the functions called with arguments. A name used in the script
  // texts, such as WaitHere, has to be registered here first.
  PlayerScripts() {
    parts.add_script_library();
    parts.name(WAIT, "WaitHere", "PACK");
    parts.name(SANDBOX, "Sandbox", "PACK");
    for (auto [id, type] : {std::pair{WAIT, 7}, {SANDBOX, 12}}) {
      // The schedule is left at its default, since the cases put the actor into a package directly
      // through running().
      snap::PackageData p;
      p.package_type.index = static_cast<std::uint8_t>(type);
      parts.data.packages.insert_or_assign(id, p);
    }
    for (const char* f : {"Wait", "StopWaiting", "GetTalkedToPCParam"}) parts.declare(f, {"form"});
    parts.declare("SetTagSkills", {"Integer", "Integer"});
    parts.declare("SetPCYoung", {"Integer"});
    parts.declare("SetPCToddler", {"Integer"});
  }
  void run(const testing::ConsoleCase& c) const { testing::run_console_case(parts, c); }

  // Makes a setup step for a case. The flags are captured by value because the step is stored in
  // the table and runs after this call has returned. With in_combat the settler is also entered as
  // fighting, with the player as its target.
  static std::function<void(Game&)> player_acting(bool a, bool b, bool c, bool in_combat = false) {
    return [=](Game& g) {
      AnimationState& s = g.animation_states[PLAYER_REF];
      s.flag_a = a;
      s.flag_b = b;
      s.flag_c = c;
      if (!in_combat) return;
      g.fighting.insert(testing::actors_sample::SETTLER_REF);
      g.awareness[testing::actors_sample::SETTLER_REF].fighting = PLAYER_REF;
    };
  }
  // Puts the settler into the package before the script starts; without it, Wait would refuse, as
  // it accepts only the current package.
  static std::function<void(Game&)> running(FormId package) {
    return [=](Game& g) { actor_entry_mut(g, testing::actors_sample::SETTLER_REF).current_package = package; };
  }
};

TEST_F(PlayerScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  // A case holds the script, the expected ActorsResult, a setup step, a check of the game
  // afterwards and an expected error. Some scripts pack two answers into one number: in A * 10 +
  // B, a result of 10 means A is 1 and B is 0, while 11 means both are 1. Scripts whose function
  // has no result of interest end by setting ActorsResult to 1, and the check looks at the state.
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to GetLastPlayerAction", 0},
      {"set ActorsResult to GetLastPlayerAction", 4, player_acting(true, true, true)},
      {"set ActorsResult to GetLastPlayerAction", 2, player_acting(true, true, false)},
      {"set ActorsResult to GetLastPlayerAction", 9, player_acting(true, false, true)},
      {"set ActorsResult to GetLastPlayerAction", 0, player_acting(true, false, false, true)},
      {"set ActorsResult to SettlerRef.IsTalking * 10 + DogRef.IsTalking", 10,
       [](Game& g) { g.speech.push_back(SpeechLine{.speaker = SETTLER_REF, .topic = 0x6720, .info = 0x6721}); }},
      // A talking activator talks while an actor speaks through it.
      {"set ActorsResult to DogRef.IsTalking * 10 + SettlerRef.IsTalking", 11,
       [](Game& g) { g.speech.push_back(SpeechLine{.speaker = SETTLER_REF, .through = DOG_REF}); }},
      // In the player's conversation only while a line is said.
      {"set ActorsResult to SettlerRef.IsTalking", 1,
       [](Game& g) { g.dialogue = DialogueState{.actor = SETTLER_REF, .line = DialogueLine{0x6720, 0x6721}}; }},
      {"set ActorsResult to SettlerRef.IsTalking", 0, [](Game& g) { g.dialogue = DialogueState{.actor = SETTLER_REF}; }},
      {"set ActorsResult to IsTalking", 0, {}, {}, "no calling reference"},
      {"set ActorsResult to SettlerRef.GetTalkedToPC * 10 + GetTalkedToPCParam SettlerRef", 11,
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).talked_to_pc = true; }},
      {"set ActorsResult to SettlerRef.GetForceSneak", 1,
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).force_sneak = true; }},
      {"SettlerRef.Wait WaitHere\nset ActorsResult to SettlerRef.IsWaiting", 1, running(WAIT)},
      {"SettlerRef.Wait Sandbox\nset ActorsResult to SettlerRef.IsWaiting", 0, running(SANDBOX)},
      {"SettlerRef.Wait WaitHere\nSettlerRef.StopWaiting WaitHere\nset ActorsResult to SettlerRef.IsWaiting", 0,
       running(WAIT), [](Game& g) { EXPECT_EQ(actor_entry(g, SETTLER_REF)->waiting, std::nullopt); }},
      {"SettlerRef.Wait WaitHere\nSettlerRef.StopWaiting Sandbox\nset ActorsResult to SettlerRef.IsWaiting", 1,
       running(WAIT)},
      {"SetTagSkills -3 0\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // -3 is held to 0, and the explicit 0 turns off the flag that would be true by default.
         EXPECT_EQ(g.tag_skill_request, (std::pair<std::uint64_t, bool>{0, false}));
         EXPECT_EQ(g.menu, 1048);
       }},
      {"GetPlayerName\nset ActorsResult to 1", 1, {}, [](Game& g) { EXPECT_EQ(g.menu, 1051); }},
      {"SetPCYoung 1\nSetPCYoung 1\nSetPCToddler 1\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_TRUE(g.player.young);
         EXPECT_TRUE(g.player.toddler);
         // One entry from three calls: the repeated SetPCYoung changes nothing, and SetPCToddler
         // adds no such pair.
         EXPECT_EQ(std::ranges::count(g.appearance_changes, std::pair<FormId, std::uint8_t>{PLAYER_REF, 0}), 1);
       }},
  };
  for (const auto& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
