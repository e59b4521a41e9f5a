/*
 * Checks the combat functions from both sides: direct calls by name on a game whose records the
 * test sets by hand, and script text run at the console. The direct calls reach into awareness,
 * detections, the hit log and the actor entries, so that each rule can be met without running the
 * AI. The script cases check that the same functions work with declared parameters and with a
 * caller written before the dot. The name table for combat lines is tested here as well.
 */
#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/line_groups.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

// Each test gets a fresh game. The cooked data is declared before the game made from it, so it is
// built first and destroyed last.
class CombatFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
  const FormId raider = sample::RAIDER_REF;
};

TEST_F(CombatFunctions, Alerts) {
  EXPECT_EQ(call_function(game, "GetIsAlerted", {}, raider).value, CallValue::num(0));
  call_function(game, "SetAlert", {num_arg(1)}, raider);
  EXPECT_TRUE(actor_entry(game, raider)->alerted);
  EXPECT_EQ(call_function(game, "GetIsAlerted", {}, raider).value, CallValue::num(1));
  call_function(game, "SetAlert", {text_arg("x")}, raider);  // a bad flag counts as 0
  // The flag was on before, so the unreadable argument really cleared it instead of leaving it
  // alone.
  EXPECT_FALSE(actor_entry(game, raider)->alerted);
  // The entry's own flag is off by now, so the yes that follows can come from this second table
  // alone.
  game.alerted_actors[raider] = std::nullopt;  // the extender's timed alert
  EXPECT_EQ(call_function(game, "GetIsAlerted", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "SetAlert", {num_arg(1)}).error, "no calling reference");
}

TEST_F(CombatFunctions, DetectionEvents) {
  struct Case {
    std::vector<CallArg> args;
    double loudness;
    std::uint8_t kind;
  };
  // The second case cuts both values: loudness -5 becomes 0 and kind 7 becomes 3. The third shows
  // the defaults, 0 and 3. The last shows that a kind that is not a number becomes 0, unlike a
  // missing one.
  const Case cases[] = {
      {{ref_arg(PLAYER_REF), num_arg(50), num_arg(1)}, 50, 1},
      {{ref_arg(PLAYER_REF), num_arg(-5), num_arg(7)}, 0, 3},
      {{ref_arg(PLAYER_REF)}, 0, 3},
      {{ref_arg(PLAYER_REF), num_arg(1), num_arg(std::nan(""))}, 1, 0},
  };
  // The raider has not been moved, so events are expected at its placed position.
  const std::array<float, 3> at = game.sim.world_data->placed_ref(raider)->pos;
  for (const Case& c : cases) {
    // Events pile up across calls; clearing them makes index 0 the event of this case.
    game.detection_events.clear();
    ASSERT_EQ(call_function(game, "CreateDetectionEvent", c.args, raider).error, std::nullopt);
    ASSERT_EQ(game.detection_events.size(), 1u);
    EXPECT_EQ(game.detection_events[0], (GameActors::DetectionEvent{c.loudness, PLAYER_REF, at, c.kind}));
  }
  game.detection_events.clear();
  call_function(game, "CreateDetectionEvent", {ref_arg(PLAYER_REF)}, 0xABCDEF);  // nowhere: nothing
  EXPECT_TRUE(game.detection_events.empty());
  // A missing target is an error even for a source whose position is known.
  EXPECT_EQ(call_function(game, "CreateDetectionEvent", {}, raider).error, "parameter 1 is not a form");
}

TEST_F(CombatFunctions, TeammateContainers) {
  // A force flag other than 0 opens the container although the player is nobody's teammate entry;
  // the call without force further down is refused.
  EXPECT_EQ(call_function(game, "OpenTeammateContainer", {num_arg(1)}, PLAYER_REF).value, CallValue::ref(0));
  call_function(game, "OpenTeammateContainer", {num_arg(0)}, raider);  // no teammate
  actor_entry_mut(game, raider).teammate = true;
  call_function(game, "OpenTeammateContainer", {num_arg(0)}, raider);
  call_function(game, "OpenTeammateContainer", {num_arg(0)}, PLAYER_REF);
  // Death ends the teammate's right to be opened without force, even with the teammate flag still
  // set.
  actor_entry_mut(game, raider).dead = true;
  call_function(game, "OpenTeammateContainer", {}, raider);
  // Of the five calls, the forced one and the one on the living teammate leave a record, in call
  // order.
  EXPECT_EQ(game.opened_teammate_containers, (std::vector<FormId>{PLAYER_REF, raider}));
}

// A script that makes an event or opens a container each frame keeps only
// the latest ones, oldest going first.
TEST_F(CombatFunctions, DetectionEventsAndOpenedContainersKeepTheLatest) {
  // A hundred times the limit, so that old entries are pushed out many times over and not just
  // once.
  const std::size_t calls = LATEST_KEPT * 100;
  for (std::size_t i = 0; i < calls; ++i) {
    call_function(game, "CreateDetectionEvent", {ref_arg(PLAYER_REF), num_arg(static_cast<double>(i))}, raider);
    // Each call uses a different actor, so the last id shows which calls survived.
    call_function(game, "OpenTeammateContainer", {num_arg(1)}, static_cast<FormId>(0x10000 + i));
  }
  ASSERT_EQ(game.detection_events.size(), LATEST_KEPT);
  // Loudness equals the call's number. With a limit of N there are 100N calls, so the kept ones
  // run from 99N to 100N - 1.
  EXPECT_EQ(game.detection_events.front().loudness, static_cast<double>(calls - LATEST_KEPT));
  EXPECT_EQ(game.detection_events.back().loudness, static_cast<double>(calls - 1));
  ASSERT_EQ(game.opened_teammate_containers.size(), LATEST_KEPT);
  EXPECT_EQ(game.opened_teammate_containers.back(), static_cast<FormId>(0x10000 + calls - 1));
}

TEST_F(CombatFunctions, AttacksAndFriendHits) {
  EXPECT_EQ(call_function(game, "GetAttacked", {}, raider).value, CallValue::num(0));
  game.attacked.insert(raider);
  EXPECT_EQ(call_function(game, "GetAttacked", {}, raider).value, CallValue::num(1));

  // The chest serves as the friend because the function uses the id just as a key into the hit
  // log.
  constexpr FormId FRIEND = sample::CHEST_REF;
  game.hit_log[{raider, FRIEND}] = {100, 105, 109.5};
  game.time = 110;
  // With the default window of 10 the hit at 100 is exactly 10 seconds old and falls out, which
  // leaves 105 and 109.5.
  EXPECT_EQ(call_function(game, "GetFriendHit", {ref_arg(FRIEND)}, raider).value, CallValue::num(2));
  // A window set by scripts replaces the default; ages 10, 5 and 0.5 are now below 20, so three
  // hits count.
  game.friend_hit_window = 20;
  EXPECT_EQ(call_function(game, "GetFriendHit", {ref_arg(FRIEND)}, raider).value, CallValue::num(3));
  EXPECT_EQ(call_function(game, "GetFriendHit", {ref_arg(PLAYER_REF)}, raider).value, CallValue::num(0));
  // This call is not a condition, so the missing friend is an error and no condition target is
  // used.
  EXPECT_EQ(call_function(game, "GetFriendHit", {}, raider).error, "parameter 1 is not a form");
}

TEST_F(CombatFunctions, DetectionLevels) {
  struct Case {
    std::optional<unsigned char> level;  // none: no record
    bool dead;
    double detected, detection_level;
  };
  // A missing record and level 0 both mean not detected, but the detection level tells them apart
  // as 0 and 1. The last case repeats level 2 with a dead observer, which hides the record from
  // both functions.
  const Case cases[] = {{std::nullopt, false, 0, 0}, {0, false, 0, 1}, {1, false, 0, 2},
                        {2, false, 1, 3},            {2, true, 0, 0}};
  for (const Case& c : cases) {
    game.detections.clear();
    // The case without a level leaves the table empty, which is different from storing level 0.
    if (c.level) game.detections[{raider, PLAYER_REF}] = DetectionRecord{50, *c.level, 0};
    actor_entry_mut(game, raider).dead = c.dead;
    EXPECT_EQ(call_function(game, "GetDetected", {ref_arg(PLAYER_REF)}, raider).value, CallValue::num(c.detected));
    EXPECT_EQ(call_function(game, "GetDetectionLevel", {ref_arg(PLAYER_REF)}, raider).value,
              CallValue::num(c.detection_level));
  }
  // The pair is ordered: the player's view of the raider is another record.
  actor_entry_mut(game, raider).dead = false;
  // The record from the last case still exists for raider and player, so a lookup that ignored the
  // order would answer 1 here.
  EXPECT_EQ(call_function(game, "GetDetected", {ref_arg(raider)}, PLAYER_REF).value, CallValue::num(0));
  EXPECT_EQ(call_function(game, "GetDetected", {}, raider).error, "parameter 1 is not a form");
  EXPECT_EQ(call_function(game, "GetDetectionLevel", {ref_arg(raider)}).error, "no calling reference");
}

TEST_F(CombatFunctions, CombatOfTheCallerAndOfThoseWhoFightIt) {
  constexpr FormId OTHER = sample::CHEST_REF;
  // The raider fights the player, having only detected it; another fights the raider.
  game.fighting = {raider, OTHER};
  game.awareness[raider].state = AwarenessLevel::Combat;
  // The player is put among the raider's targets while the raider's fighting field stays unset, to
  // cover the weaker of the two links.
  game.awareness[raider].targets[PLAYER_REF] = {};
  game.awareness[OTHER].state = AwarenessLevel::Combat;
  game.awareness[OTHER].fighting = raider;
  // The player is not in game.fighting, yet it counts as in combat because the raider has it as a
  // target.
  EXPECT_EQ(call_function(game, "IsInCombat", {}, PLAYER_REF).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "IsInCombat", {}, raider).value, CallValue::num(1));
  // Those who fight the raider stop; the raider's own combat goes on.
  EXPECT_EQ(call_function(game, "StopCombatAlarmOnActor", {}, raider).value, CallValue::num(0));
  EXPECT_EQ(call_function(game, "IsInCombat", {}, OTHER).value, CallValue::num(0));
  // This fails if the alarm function also stops its own caller, whose id it must skip.
  EXPECT_EQ(call_function(game, "IsInCombat", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "StopCombat", {}, raider).value, CallValue::num(0));
  EXPECT_EQ(call_function(game, "IsInCombat", {}, raider).value, CallValue::num(0));
  // Nothing was called on the player: its combat ends because the last actor that targeted it has
  // stopped.
  EXPECT_EQ(call_function(game, "IsInCombat", {}, PLAYER_REF).value, CallValue::num(0));
  EXPECT_EQ(call_function(game, "GetCombatTarget", {}, raider).value, CallValue::ref(0));
  EXPECT_EQ(call_function(game, "StopCombat", {}).error, "no calling reference");
}

TEST_F(CombatFunctions, StartCombatNeedsATarget) {
  EXPECT_EQ(call_function(game, "StartCombat", {}, raider).error, "parameter 1 is not a form");
  EXPECT_EQ(call_function(game, "StartCombat", {ref_arg(PLAYER_REF)}).error, "no calling reference");
  // Against itself: the combat table ignores it.
  EXPECT_EQ(call_function(game, "StartCombat", {ref_arg(raider)}, raider).value, CallValue::num(0));
  // The call succeeds with 0, so the absence from game.fighting is what shows that no combat
  // began.
  EXPECT_FALSE(game.fighting.contains(raider));
}

// Several state changes share one label. The match depends on case, so the lowercase name comes
// back unchanged, as the empty one does.
TEST(LineGroups, NamesOfCombatStateChanges) {
  const std::pair<const char*, const char*> cases[] = {
      {"LostIdle", "idle"},           {"AlertIdle", "idle"},          {"LostToCombat", "to combat"},
      {"AlertToCombat", "to combat"}, {"NormalToCombat", "to combat"}, {"LostToNormal", "to normal"},
      {"AlertToNormal", "to normal"}, {"CombatToNormal", "to normal"}, {"combattonormal", "combattonormal"},
      {"", ""}};
  for (const auto& [name, label] : cases) EXPECT_EQ(line_group(name), label) << name;
}

// The in-combat flag follows the combat state that StartCombat gives:
// IsInCombat reads it, and the functions that stop combat clear it.
TEST(CombatFunctionsScripts, StartCombatPutsTheActorInCombat) {
  using namespace testing::actors_sample;
  testing::ActorParts parts;
  parts.add_script_library();
  // The parameter is declared as a form so that the script text can name a reference there.
  parts.declare("StartCombat", {"form"});
  // Checks the flag and the target separately, since being in combat does not by itself say with
  // whom.
  const auto fights_player = [](Game& g) {
    EXPECT_TRUE(g.fighting.contains(SETTLER_REF));
    EXPECT_EQ(combat_target_of(g, SETTLER_REF), PLAYER_REF);
  };
  // Stopping has to remove the awareness entry as well as the flag; a leftover entry could still
  // name a foe.
  const auto stopped = [](Game& g) {
    EXPECT_TRUE(g.fighting.empty());
    EXPECT_FALSE(g.awareness.contains(SETTLER_REF));
  };
  // Two answers are packed into one number, the settler's in the tens and the player's in the
  // units: 11 means both are in combat. In the second case the player calls off its attackers,
  // which takes the settler out and leaves 0.
  const testing::ConsoleCase cases[] = {
      {"SettlerRef.StartCombat player\nset ActorsResult to SettlerRef.IsInCombat * 10 + player.IsInCombat", 11, {},
       fights_player},
      {"SettlerRef.StartCombat player\nplayer.StopCombatAlarmOnActor\nset ActorsResult to SettlerRef.IsInCombat * 10 + "
       "player.IsInCombat",
       0, {}, stopped},
      {"SettlerRef.StartCombat player\nSettlerRef.StopCombat\nset ActorsResult to SettlerRef.IsInCombat", 0, {}, stopped},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

TEST(CombatFunctionsScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  testing::ActorParts parts;
  parts.add_script_library();
  // These four take one form each; functions called without arguments need no declaration here.
  for (const char* f : {"StartCombat", "GetDetected", "GetDetectionLevel", "GetFriendHit"}) parts.declare(f, {"form"});
  parts.declare("SetAlert", {"Integer"});
  parts.declare("CreateDetectionEvent", {"form", "Integer", "Integer"});
  parts.declare("OpenTeammateContainer", {"Integer"});
  // Sets up a fight with the dog directly in the tables, so the cases that ask or stop do not
  // depend on StartCombat.
  const auto fighting_dog = [](Game& g) {
    g.fighting.insert(SETTLER_REF);
    g.awareness[SETTLER_REF].fighting = DOG_REF;
  };
  // Expected numbers combine two answers. Level 2 gives detected 1 and detection level 3, so 1 *
  // 10 + 3 = 13; one attack and one recent friend hit give 1 * 10 + 1 = 11. With the settler
  // fighting the dog, 10 means that the dog itself is not in combat.
  const testing::ConsoleCase cases[] = {
      {"SettlerRef.StartCombat DogRef\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_TRUE(g.awareness.at(SETTLER_REF).foes.contains(DOG_REF)); }},
      {"SettlerRef.StartCombat DogRef\nSettlerRef.StopCombat\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_FALSE(g.awareness.contains(SETTLER_REF)); }},
      {"set ActorsResult to SettlerRef.IsInCombat * 10 + DogRef.IsInCombat", 10, fighting_dog},
      // Those who fight the dog stop.
      {"DogRef.StopCombatAlarmOnActor\nset ActorsResult to SettlerRef.IsInCombat", 0, fighting_dog},
      {"set ActorsResult to SettlerRef.GetCombatTarget", 0},
      {"set ActorsResult to (SettlerRef.GetDetected player) * 10 + (SettlerRef.GetDetectionLevel player)", 13,
       [](Game& g) { g.detections[FormPair{SETTLER_REF, PLAYER_REF}].level = 2; }},
      {"SettlerRef.SetAlert 1\nset ActorsResult to SettlerRef.GetIsAlerted", 1},
      {"SettlerRef.CreateDetectionEvent player 50 1\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // The size is asserted first because the next checks index the list.
         ASSERT_EQ(g.detection_events.size(), 1u);
         EXPECT_EQ(g.detection_events[0].loudness, 50);
         EXPECT_EQ(g.detection_events[0].kind, 1);
       }},
      {"SettlerRef.OpenTeammateContainer 1\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.opened_teammate_containers, std::vector<FormId>{SETTLER_REF}); }},
      {"set ActorsResult to SettlerRef.GetAttacked * 10 + (SettlerRef.GetFriendHit DogRef)", 11,
       [](Game& g) {
         g.attacked.insert(SETTLER_REF);
         // A hit stamped with the current time has age 0 and so lies inside the window.
         g.hit_log[FormPair{SETTLER_REF, DOG_REF}] = {g.time};
       }},
      {"StartCombat DogRef\nset ActorsResult to 1", 1, {}, {}, "no calling reference"},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
