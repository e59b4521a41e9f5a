/*
 * Checks the crime functions that scripts call, using games built from sample data. One fixture
 * calls them singly by name and sets the crime state by hand; the other runs short console
 * scripts, where one command changes the state and a later one reads it back into ActorsResult. A
 * console case gives the script and the expected result, then, where needed, a set-up step, a
 * check on the game and an expected error. Many scripts pack two answers into one number by
 * multiplying the first by 10, so 10 means yes, then no.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/karma.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

class CrimeFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  // Members are built in the order they stand, so the cooked data must come before the game made
  // from it; it also outlives the game on teardown.
  Game game = cooked->new_game();
  const FormId raider = sample::RAIDER_REF;
};

TEST_F(CrimeFunctions, CountsVictimAndMurderer) {
  EXPECT_EQ(call_function(game, "GetMinorCrimeCount", {}, raider).value, CallValue::num(0));  // no entry
  // The first number is the minor count and the second the major one. They differ so that a swap
  // would show.
  game.player.crime_counts[raider] = {2, 5};
  EXPECT_EQ(call_function(game, "GetMinorCrimeCount", {}, raider).value, CallValue::num(2));
  EXPECT_EQ(call_function(game, "GetMajorCrimeCount", {}, raider).value, CallValue::num(5));
  EXPECT_EQ(call_function(game, "GetMajorCrimeCount").error, "no calling reference");

  EXPECT_EQ(call_function(game, "IsActorAVictim", {}, raider).value, CallValue::num(0));
  game.last_crime_victim = raider;
  EXPECT_EQ(call_function(game, "IsActorAVictim", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "IsActorAVictim", {}, PLAYER_REF).value, CallValue::num(0));

  EXPECT_EQ(call_function(game, "IsPCAMurderer").value, CallValue::num(0));
  game.player.murderer = true;
  EXPECT_EQ(call_function(game, "IsPCAMurderer").value, CallValue::num(1));
}

// The level is the larger count of two maps, here 3 from 1 and 3, where adding them would give 4.
// The optional argument names who was warned: the player or nobody keeps the 3, another form gives
// 0.
TEST_F(CrimeFunctions, TrespassWarningsTakeTheLargerCount) {
  game.trespass_warnings[raider] = {1};
  game.trespass_warnings_built[raider] = {3};
  // The last two cases pass plain numbers: 1 is taken as a form other than the player, while 0
  // counts as no argument.
  const std::pair<std::vector<CallArg>, double> cases[] = {
      {{}, 3}, {{ref_arg(PLAYER_REF)}, 3}, {{ref_arg(sample::CHEST_REF)}, 0}, {{num_arg(1)}, 0}, {{num_arg(0)}, 3}};
  for (const auto& [args, want] : cases)
    EXPECT_EQ(call_function(game, "GetTrespassWarningLevel", args, raider).value, CallValue::num(want));
  EXPECT_EQ(call_function(game, "GetTrespassWarningLevel", {}, PLAYER_REF).value, CallValue::num(0));
}

TEST_F(CrimeFunctions, RewardKarmaIsTheRulesKarmaChange) {
  // A second game takes the same change directly, so the script's effect is compared with the
  // rule's and no expected karma has to be spelt out.
  std::unique_ptr<CookedGame> other_cooked = functions_cooked_game();
  Game other = other_cooked->new_game();
  EXPECT_EQ(call_function(game, "RewardKarma", {num_arg(-30)}).value, CallValue::num(0));
  change_karma(other, -30, "a script (RewardKarma)");
  EXPECT_EQ(game.crime_log, other.crime_log);
  ASSERT_EQ(game.crime_log.size(), 1u);
  EXPECT_EQ(std::get<KarmaChange>(game.crime_log[0]).reason, "a script (RewardKarma)");
  const auto karma = actor_value(game, PLAYER_REF, 23), other_karma = actor_value(other, PLAYER_REF, 23);
  ASSERT_TRUE(karma && other_karma);
  EXPECT_EQ(*karma, *other_karma);
  // The argument is read before the karma moves, so the failed call leaves the log at its single
  // entry.
  EXPECT_EQ(call_function(game, "RewardKarma").error, "parameter 1 is missing");
  EXPECT_EQ(game.crime_log.size(), 1u);
}

// The settler of the actors' game belongs to the Settlers, who may own the
// sample cell; the player can be put into that cell.
class CrimeScripts : public ::testing::Test {
 protected:
  static constexpr FormId SETTLERS = 0x6700;
  testing::ActorParts parts;

  // Runs afresh for each test, so a test may alter the parts, as the one on required ranks does,
  // without touching the others.
  CrimeScripts() {
    parts.add_script_library();
    parts.name(SETTLERS, "Settlers", "FACT");
    parts.name(sample::CELL, "SampleCell", "CELL");
    parts.name(sample::DAYS_PASSED, "GameDaysPassed", "GLOB");
    // Rank 0 is already membership: the faction walk skips an actor only when its rank is below 0.
    parts.data.actor_bases.at(testing::actors_sample::SETTLER).factions = {{SETTLERS, 0}};
    parts.declare("SendAssaultAlarm", {"form", "form"});
    parts.declare("SendTrespassAlarm", {"form"});
    parts.declare("IsCellOwner", {"form", "form"});
    parts.declare("SetCellOwnership", {"form", "form"});
    parts.declare("GetIsAlignment", {"Integer"});
    parts.declare("RewardKarma", {"Integer"});
  }
  void run(const testing::ConsoleCase& c) const { testing::run_console_case(parts, c); }

  // Sets the cell on the live reference, which IsInMyOwnedCell reads before it turns to the placed
  // data.
  static void player_in_sample_cell(Game& g) { (*sim::ref_mut(g.sim, PLAYER_REF))->cell = sample::CELL; }
  // Karma changes share the crime log with crime records, so the search runs back from the newest
  // entry and passes over them.
  static const CrimeRecord& last_record(const Game& g) {
    const auto it = std::ranges::find_if(g.crime_log.rbegin(), g.crime_log.rend(),
                                         [](const CrimeLogEntry& e) { return std::holds_alternative<CrimeRecord>(e); });
    EXPECT_NE(it, g.crime_log.rend());
    return std::get<CrimeRecord>(*it);
  }
  static std::vector<event::AssaultAlarm> assault_events(const Game& g) {
    std::vector<event::AssaultAlarm> out;
    for (const LoggedEvent& e : g.event_log)
      if (const auto* a = e.event.as<event::AssaultAlarm>()) out.push_back(*a);
    return out;
  }
};

TEST_F(CrimeScripts, AssaultAlarmsPickTheirVictim) {
  using namespace testing::actors_sample;
  // The state after exactly one assault: no minor crime, one major. The record's first list stays
  // empty here, whereas a trespass alarm puts the actor in it. The exact count also needs each
  // case to start from an unused game.
  const auto settler_assaulted = [](Game& g) {
    EXPECT_EQ(g.player.crime_counts.at(SETTLER_REF), (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
    EXPECT_TRUE(g.player.crime_enemies.contains(SETTLER_REF));
    EXPECT_EQ(last_record(g), (CrimeRecord{{}, {SETTLER_REF}, SETTLER_REF, CrimeKind::Assault}));
  };
  // The victim is the first argument, else the calling reference if fewer than two arguments are
  // given, else a member of the faction. In the first case the settler is both alarmed and the
  // last victim, 1 + 1 = 2. In the third the dog calls but the settler is named, so the dog's own
  // count stays 0.
  const testing::ConsoleCase cases[] = {
      {"SettlerRef.SendAssaultAlarm\nset ActorsResult to SettlerRef.GetAlarmed + SettlerRef.IsActorAVictim", 2, {},
       settler_assaulted},
      // The player named as the victim falls back on the calling reference.
      {"SettlerRef.SendAssaultAlarm player\nset ActorsResult to SettlerRef.GetMajorCrimeCount", 1, {},
       settler_assaulted},
      {"DogRef.SendAssaultAlarm SettlerRef\nset ActorsResult to DogRef.GetMajorCrimeCount", 0, {}, settler_assaulted},
      // A second alarm counts again and keeps one alarm.
      {"SendAssaultAlarm SettlerRef\nSendAssaultAlarm SettlerRef\nset ActorsResult to SettlerRef.GetMajorCrimeCount", 2,
       {},
       [](Game& g) {
         // Enemies are kept once per actor, so the repeat leaves 1 here while the crime count and
         // the log both reach 2.
         EXPECT_EQ(g.player.crime_enemies.size(), 1u);
         EXPECT_EQ(std::ranges::count_if(g.crime_log,
                                         [](const CrimeLogEntry& e) { return std::holds_alternative<CrimeRecord>(e); }),
                   2);
       }},
      {"SendAssaultAlarm 0 Settlers\nset ActorsResult to SettlerRef.GetAlarmed", 1, {},
       [](Game& g) {
         // The fields are caller, faction, victim, then members alive, absent and dead. The
         // leading 0 in the script is no form, which sends the search on to the faction.
         EXPECT_EQ(assault_events(g), (std::vector<event::AssaultAlarm>{
                                          {std::nullopt, SETTLERS, SETTLER_REF, 1, 0, 0}}));
       }},
      // No member present: the event tells, the crime state stays as it was.
      {"SettlerRef.Disable\nDogRef.SendAssaultAlarm 0 Settlers\nset ActorsResult to SettlerRef.GetMajorCrimeCount", 0,
       {},
       [](Game& g) {
         // The disabled settler counts as absent and cannot be the victim. The dog does not take
         // its place: with two arguments given, the calling reference is only reported.
         EXPECT_EQ(assault_events(g), (std::vector<event::AssaultAlarm>{{DOG_REF, SETTLERS, std::nullopt, 0, 1, 0}}));
         EXPECT_TRUE(g.player.crime_enemies.empty());
         EXPECT_EQ(g.last_crime_victim, std::nullopt);
       }},
      {"SendAssaultAlarm 0 0\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // A faction that is no form ends the call before the walk, with an empty event and no
         // crime counted. That is not an error, unlike the call without arguments below.
         EXPECT_EQ(assault_events(g), (std::vector<event::AssaultAlarm>{event::AssaultAlarm{}}));
         EXPECT_TRUE(g.player.crime_counts.empty());
       }},
      {"SendAssaultAlarm", 0, {}, [](Game& g) { EXPECT_TRUE(g.crime_log.empty()); }, "no victim"},
      {"player.SendAssaultAlarm", 0, {}, {}, "no victim"},
  };
  for (const auto& c : cases) run(c);
}

// Compares the log text word for word. In the second case the player is both caller and first
// argument; both are dropped, so the line says no caller and the faction supplies the victim.
TEST_F(CrimeScripts, AssaultAlarmsReportTheFactionWalk) {
  using namespace testing::actors_sample;
  const std::pair<const char*, const char*> cases[] = {
      {"SettlerRef.Disable\nDogRef.SendAssaultAlarm 0 Settlers",
       "assault alarm: faction 0x00006700 from 0x00006101: victim none; 0 member(s) present and alive, 1 not present, 0 "
       "dead"},
      {"player.SendAssaultAlarm player Settlers",
       "assault alarm: faction 0x00006700 from no caller: victim 0x00006100; 1 member(s) present and alive, 0 not "
       "present, 0 dead"},
      {"SendAssaultAlarm 0 0", "assault alarm: faction parameter is no form; no victim"},
  };
  for (const auto& [source, line] : cases) {
    SCOPED_TRACE(source);
    // A new sink and a new game for each case keep one script's lines out of the next, so exactly
    // one line is expected.
    ziz::testing::CapturingSink sink;
    testing::DataGame g(parts);
    ASSERT_FALSE(testing::run_console(g.game, source).error);
    const std::vector<log::Event> logged = sink.events("ziz_game::crime", log::Level::info);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, line);
  }
}

TEST_F(CrimeScripts, TrespassAlarmsAndTheirLapse) {
  using namespace testing::actors_sample;
  // A player given as the actor is replaced by the calling reference, and if that is missing or
  // the player too, the call fails before anything is counted. On day 5 the alarm still stands, 1
  // * 10 + 1 = 11; on day 6.3 it has lapsed.
  const testing::ConsoleCase cases[] = {
      {"SendTrespassAlarm SettlerRef\nset ActorsResult to SettlerRef.GetMinorCrimeCount + SettlerRef.GetAlarmed", 2, {},
       [](Game& g) {
         EXPECT_EQ(last_record(g), (CrimeRecord{{SETTLER_REF}, {SETTLER_REF}, SETTLER_REF, CrimeKind::Trespass}));
         EXPECT_EQ(g.last_crime_victim, SETTLER_REF);
       }},
      // Already alarmed: counted again, nobody newly alarmed.
      {"SettlerRef.SendTrespassAlarm\nSettlerRef.SendTrespassAlarm player\nset ActorsResult to "
       "SettlerRef.GetMinorCrimeCount",
       2, {},
       [](Game& g) { EXPECT_EQ(last_record(g), (CrimeRecord{{SETTLER_REF}, {}, SETTLER_REF, CrimeKind::Trespass})); }},
      {"SendTrespassAlarm", 0, {}, {}, "no actor to report to"},
      {"player.SendTrespassAlarm player", 0, {}, [](Game& g) { EXPECT_TRUE(g.player.crime_counts.empty()); },
       "no actor to report to"},
      // Three days cool an alarm down, and it lapses as it is asked about.
      {"SendTrespassAlarm SettlerRef\nset GameDaysPassed to 6.3\nset ActorsResult to SettlerRef.GetAlarmed", 0, {},
       [](Game& g) { EXPECT_FALSE(g.player.crime_enemies.contains(SETTLER_REF)); }},
      {"SendTrespassAlarm SettlerRef\nset GameDaysPassed to 6.3\nset ActorsResult to "
       "SettlerRef.GetActorCrimePlayerEnemy",
       0},
      {"SendTrespassAlarm SettlerRef\nset GameDaysPassed to 5\nset ActorsResult to "
       "SettlerRef.GetActorCrimePlayerEnemy * 10 + SettlerRef.GetAlarmed",
       11},
      // A hostile faction alarms its members, but they bear no alarm of their own.
      {"set ActorsResult to SettlerRef.GetAlarmed * 10 + SettlerRef.GetActorCrimePlayerEnemy", 10,
       [](Game& g) { g.player.enemy_of.insert(SETTLERS); }},
      {"set ActorsResult to GetAlarmed", 0, {}, {}, "no calling reference"},
      {"set ActorsResult to GetActorCrimePlayerEnemy", 0, {}, {}, "no calling reference"},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(CrimeScripts, OwnedCellsAndTrespass) {
  // Without an owner, SetCellOwnership gives the cell to the player and IsCellOwner asks about the
  // player, hence 1 + 1 = 2. IsCellOwner wants the exact owner, while IsInMyOwnedCell also accepts
  // a faction's members: settler yes, dog no, so 10. IsTrespassing takes a missing receiver as the
  // player and answers 0 for anyone else, even while the player trespasses.
  const testing::ConsoleCase cases[] = {
      {"SetCellOwnership SampleCell\nset ActorsResult to (IsCellOwner SampleCell) + (IsCellOwner SampleCell player)", 2},
      {"SetCellOwnership SampleCell Settler\nset ActorsResult to IsCellOwner SampleCell SettlerRef", 1},
      {"SetCellOwnership SampleCell Settlers\nset ActorsResult to (IsCellOwner SampleCell Settlers) * 10 + "
       "(IsCellOwner SampleCell)",
       10},
      {"set ActorsResult to IsCellOwner SampleCell", 0},
      {"set ActorsResult to IsCellOwner 0", 0, {}, {}, "parameter 1 is not a form"},
      // Members of an owning faction are at home in its cell.
      {"SetCellOwnership SampleCell Settlers\nset ActorsResult to SettlerRef.IsInMyOwnedCell * 10 + "
       "DogRef.IsInMyOwnedCell",
       10},
      {"SetCellOwnership SampleCell\nset ActorsResult to IsInMyOwnedCell", 1, player_in_sample_cell},
      {"SetCellOwnership SampleCell\nset ActorsResult to IsInMyOwnedCell", 0},  // the player stands in no cell
      {"SetCellOwnership SampleCell Settlers\nset ActorsResult to IsTrespassing * 10 + player.IsTrespassing", 11,
       player_in_sample_cell},
      {"SetCellOwnership SampleCell Settlers\nset ActorsResult to SettlerRef.IsTrespassing", 0, player_in_sample_cell},
      {"SetCellOwnership SampleCell\nset ActorsResult to IsTrespassing", 0, player_in_sample_cell},
  };
  for (const auto& c : cases) run(c);
}

// Both warning maps are the actor's warnings: what ends them ends both.
TEST_F(CrimeScripts, StoppedCombatAndLapsedAlarmsEndEveryWarningLevel) {
  using namespace testing::actors_sample;
  // The counts differ so that a half-done clearing shows: with only the second map emptied, the
  // level would still read 1.
  const auto warned = [](Game& g) {
    g.trespass_warnings[SETTLER_REF] = {1};
    g.trespass_warnings_built[SETTLER_REF] = {3};
  };
  const auto no_warnings = [](Game& g) {
    EXPECT_FALSE(g.trespass_warnings.contains(SETTLER_REF));
    EXPECT_FALSE(g.trespass_warnings_built.contains(SETTLER_REF));
  };
  // GetTrespassWarningLevel lapses nothing itself, so the last case asks GetAlarmed first: that
  // expires the cooled-down alarm, and the warnings go with it.
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to SettlerRef.GetTrespassWarningLevel", 3, warned},
      {"SettlerRef.StopCombat\nset ActorsResult to SettlerRef.GetTrespassWarningLevel", 0, warned, no_warnings},
      {"SendTrespassAlarm SettlerRef\nset GameDaysPassed to 6.3\nset ActorsResult to SettlerRef.GetAlarmed * 10 + "
       "SettlerRef.GetTrespassWarningLevel",
       0, warned, no_warnings},
  };
  for (const auto& c : cases) run(c);
}

// The game data's rank is signed: a required rank of 0 or below asks for
// none, so every member of the owning faction counts as an owner.
TEST_F(CrimeScripts, ARequiredRankOfZeroOrBelowAsksForNone) {
  using namespace testing::actors_sample;
  // Changed before a game is built from the parts. Read without its sign, -1 would be a huge rank
  // that a member of rank 0 could not reach, and the second case would report trespass.
  parts.data.cell_ownership.insert_or_assign(sample::CELL, snap::FourFlagRecord{SETTLERS, -1});
  const auto member = [](Game& g) {
    player_in_sample_cell(g);
    actor_entry_mut(g, PLAYER_REF).factions[SETTLERS] = 0;
  };
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to IsTrespassing", 1, player_in_sample_cell},  // no member
      {"set ActorsResult to IsTrespassing", 0, member},
  };
  for (const auto& c : cases) run(c);

  testing::DataGame g(parts);
  const auto number = [](double v) { return script::CommandResult{script::ScriptValue::num(v)}; };
  // The dog in the Settlers' cell belongs to them; the settler, of rank 0, counts as an owner.
  EXPECT_EQ(testing::call_by_name(g.game, "isowned", {script::ScriptValue::ref(SETTLER_REF)}, DOG_REF), number(1));
  EXPECT_EQ(testing::call_by_name(g.game, "getparentcellowningfactionrequiredrank", {}, DOG_REF), number(-1));
  // Set by one command and read by another, so the sign has to survive both ways.
  testing::call_by_name(g.game, "setowningfactionrequiredrank", {script::ScriptValue::num(-3)}, DOG_REF);
  EXPECT_EQ(testing::call_by_name(g.game, "getowningfactionrequiredrank", {}, DOG_REF), number(-3));
}

// The codes are Good 0, Neutral 1, Evil 2, Very Good 3 and Very Evil 4, so they do not follow the
// order of karma. Levels exclude each other: after a reward of 300 code 0 is yes and code 3 is no,
// giving 10. Code 5 lies past the end of the list and fails instead of answering no.
TEST_F(CrimeScripts, AlignmentFollowsKarma) {
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to player.GetIsAlignment 1", 1},
      {"RewardKarma 300\nset ActorsResult to (player.GetIsAlignment 0) * 10 + (player.GetIsAlignment 3)", 10},
      {"RewardKarma 750\nset ActorsResult to (player.GetIsAlignment 3) * 10 + (player.GetIsAlignment 0)", 10},
      {"RewardKarma -300\nset ActorsResult to player.GetIsAlignment 2", 1},
      {"RewardKarma -800\nset ActorsResult to player.GetIsAlignment 4", 1},
      {"set ActorsResult to player.GetIsAlignment 5", 0, {}, {}, "unknown alignment code"},
      {"set ActorsResult to GetIsAlignment 1", 0, {}, {}, "no calling reference"},
  };
  for (const auto& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
