/*
 * Checks the combat state machine, the choice of target, the detection records, the sneak settings
 * and the search for the nearest player. The state tests build a CombatState by hand and pass in
 * the time as a plain number, so each window can be tested at its exact edge without a clock. The
 * tests that need a world use a rules game: CombatGame fills its awareness entries, and
 * DetectionGame fills its detection records. Many expected numbers rest on the default
 * CombatSettings, so changing a default changes them too.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId PLAYER = 0x14;
constexpr FormId ACTOR = 0x7000, FOE_A = 0x7001, FOE_B = 0x7002;
// The defaults matter to the expected values: an ordinary alarm refreshed at 12 must expire at 32,
// a lifetime of 20 seconds.
const CombatSettings SETTINGS;

// With no hidden_since, such a target does not go stale in the update, however late the time.
TargetInfo seen(double value, Vec3 at = {}, std::optional<double> detected = 0.0) {
  return TargetInfo{DetectionBand::Detected, value, at, detected, std::nullopt};
}
// The value is fixed at 10, which comes back later as the size of the lost-target alarm.
TargetInfo hidden(double since, std::optional<double> detected = std::nullopt) {
  return TargetInfo{DetectionBand::Hidden, 10, {}, detected, since};
}

TEST(PreferredTarget, HighestDetectedWithHysteresis) {
  struct Case {
    const char* name;
    std::map<FormId, TargetInfo> targets;
    std::optional<FormId> fighting;
    bool committed;
    std::optional<Vec3> own;
    std::optional<FormId> want;
  };
  // The numbers sit on the edges of the rule. Uncommitted, 50 against 100 keeps the previous foe,
  // but 49 against 100 switches. Committed with a known position, a rival at 50 against 100 is
  // exactly half as far and does not win, while one at 49 does; its height of 5000 plays no part.
  const Case cases[] = {
      {"nothing detected", {{FOE_A, hidden(0)}}, FOE_A, false, std::nullopt, std::nullopt},
      {"equal values: the larger id", {{FOE_A, seen(60)}, {FOE_B, seen(60)}}, std::nullopt, false, std::nullopt, FOE_B},
      {"previous within 50 of the best", {{FOE_A, seen(50)}, {FOE_B, seen(100)}}, FOE_A, false, std::nullopt, FOE_A},
      {"not committed: the best at once", {{FOE_A, seen(49)}, {FOE_B, seen(100)}}, FOE_A, false, std::nullopt, FOE_B},
      {"committed without own position", {{FOE_A, seen(0)}, {FOE_B, seen(100)}}, FOE_A, true, std::nullopt, FOE_A},
      {"committed: the best is not near enough",
       {{FOE_A, seen(0, {100, 0, 0})}, {FOE_B, seen(100, {50, 0, 0})}}, FOE_A, true, Vec3{0, 0, 0}, FOE_A},
      {"committed: the best is under half as far (height ignored)",
       {{FOE_A, seen(0, {100, 0, 0})}, {FOE_B, seen(100, {0, 49, 5000})}}, FOE_A, true, Vec3{0, 0, 0}, FOE_B},
      {"previous no longer detected", {{FOE_A, hidden(0)}, {FOE_B, seen(1)}}, FOE_A, true, std::nullopt, FOE_B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CombatState s;
    s.targets = c.targets;
    s.fighting = c.fighting;
    s.committed = c.committed;
    s.at = c.own;
    auto got = preferred_target(s);
    EXPECT_EQ(got ? std::optional(got->first) : std::nullopt, c.want);
  }
}

TEST(RaiseAlarm, RefreshesTheSameOwnerAndCause) {
  CombatState s;
  const AlarmCause bullet{AlarmCause::Kind::Event, AlarmEvent::Bullet};
  const AlarmCause beam{AlarmCause::Kind::Event, AlarmEvent::Beam};
  raise_alarm(s, FOE_A, {1, 2, 3}, 5, bullet, 10, SETTINGS);
  // Same owner and cause, so this updates the first alarm: place, size and refresh time change,
  // the first time stays 10, and the expiry becomes 12 + 20 = 32.
  raise_alarm(s, FOE_A, {4, 5, 6}, 7, bullet, 12, SETTINGS);
  // Another event makes another cause, so four calls leave three alarms.
  raise_alarm(s, FOE_A, {0, 0, 0}, 1, beam, 12, SETTINGS);
  raise_alarm(s, FOE_B, {0, 0, 0}, 1, {AlarmCause::Kind::LostTarget}, 12, SETTINGS);
  ASSERT_EQ(s.alarms.size(), 3u);
  EXPECT_EQ(s.alarms[0], (CombatAlarm{FOE_A, {4, 5, 6}, 7, bullet, 10, 12, 32}));
  EXPECT_EQ(s.alarms[1].cause, beam);
  EXPECT_EQ(s.alarms[2].expires, 312);  // a lost target is remembered 300 seconds
  EXPECT_TRUE(s.targets.empty());       // only while searching does an event name a target
}

TEST(RaiseAlarm, AnEventWhileSearchingMakesAHiddenTarget) {
  for (AwarenessLevel level : {AwarenessLevel::Alert, AwarenessLevel::Lost}) {
    CombatState s;
    s.state = level;
    raise_alarm(s, FOE_A, {1, 2, 3}, 40, {AlarmCause::Kind::Event, AlarmEvent::Explosion}, 8, SETTINGS);
    // Being hurt is not an event cause, so this adds an alarm but no target, and the count below
    // stays at one.
    raise_alarm(s, FOE_B, {1, 2, 3}, 40, {AlarmCause::Kind::Hurt}, 8, SETTINGS);
    ASSERT_EQ(s.targets.size(), 1u);
    // The alarm's size becomes the target's value, and 8 is the time it counts as hidden from; it
    // has no detection time, for nobody saw it.
    EXPECT_EQ(s.targets.at(FOE_A), (TargetInfo{DetectionBand::Hidden, 40, {1, 2, 3}, std::nullopt, 8}));
  }
}

struct Step {
  const char* name;
  CombatState before;
  double now;
  bool allow_alert;
  // Empty when the update should report no change of state.
  std::optional<CombatTransition> want;
};

CombatState with(AwarenessLevel level, std::map<FormId, TargetInfo> targets = {}, std::vector<CombatAlarm> alarms = {}) {
  CombatState s;
  s.state = level;
  s.targets = std::move(targets);
  s.alarms = std::move(alarms);
  // An arbitrary mark: a transition clears it and a step without one must leave it, so the test
  // can tell the two apart.
  s.next_idle_bark = 1;
  return s;
}

// The default kind is none of those the update treats specially, so such an alarm matters only by
// being alive. A refresh time of 0 suits tests that do not compare ages.
CombatAlarm alarm(FormId owner, double expires, AlarmCause::Kind kind = AlarmCause::Kind::Noticed) {
  return CombatAlarm{owner, {}, 1, {kind}, 0, 0, expires};
}

using L = AwarenessLevel;

TEST(CombatStateUpdate, Transitions) {
  // Several rows come in pairs around a limit. An alarm that expires at 10 no longer counts at 10,
  // and a foe last detected at 0 keeps combat going at 14 but not at 15. In that pair the foe has
  // been hidden for 9 and 10 seconds, short of removal, so the result depends on the lost time
  // alone.
  const Step steps[] = {
      {"an alarm alerts only when allowed", with(L::Normal, {}, {alarm(FOE_A, 100)}), 10, false, std::nullopt},
      {"an alarm alerts", with(L::Normal, {}, {alarm(FOE_A, 100)}), 10, true, CombatTransition{L::Normal, L::Alert}},
      {"an expired alarm alerts nothing", with(L::Normal, {}, {alarm(FOE_A, 10)}), 10, true, std::nullopt},
      {"a detected foe starts combat", with(L::Normal, {{FOE_A, seen(10)}}), 10, true, CombatTransition{L::Normal, L::Combat}},
      {"combat stays while a foe is seen", with(L::Combat, {{FOE_A, seen(10)}}), 10, true, std::nullopt},
      {"alert without alarms calms", with(L::Alert, {{FOE_A, hidden(9)}}), 10, true, CombatTransition{L::Alert, L::Normal}},
      {"alert with an alarm stays", with(L::Alert, {}, {alarm(FOE_A, 100)}), 10, true, std::nullopt},
      {"combat with no foe left calms", with(L::Combat), 10, true, CombatTransition{L::Combat, L::Normal}},
      {"combat keeps a foe detected lately", with(L::Combat, {{FOE_A, hidden(5, 0.0)}}), 14, true, std::nullopt},
      {"combat loses a foe unseen for the lost time", with(L::Combat, {{FOE_A, hidden(5, 0.0)}}), 15, true,
       CombatTransition{L::Combat, L::Lost}},
      {"lost stays while a foe is noticed",
       with(L::Lost, {{FOE_A, TargetInfo{DetectionBand::Noticed, 1, {}, std::nullopt, std::nullopt}}}), 10, true,
       std::nullopt},
      {"lost with only hidden foes calms", with(L::Lost, {{FOE_A, hidden(9)}}), 10, true, CombatTransition{L::Lost, L::Normal}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The update changes its state in place, so each step works on a copy of the constant table.
    CombatState s = step.before;
    EXPECT_EQ(update_combat_state(s, ACTOR, step.now, SETTINGS, step.allow_alert), step.want);
    if (step.want) {
      EXPECT_EQ(s.state, step.want->to);
      EXPECT_EQ(s.since, step.now);
      EXPECT_FALSE(s.next_idle_bark);
    } else {
      EXPECT_EQ(s.next_idle_bark, 1);
    }
    // Calming down also has to wipe what was known, or old foes would carry over into the next
    // alert.
    if (step.want && step.want->to == L::Normal) {
      EXPECT_TRUE(s.targets.empty());
      EXPECT_TRUE(s.alarms.empty());
      EXPECT_FALSE(s.fighting);
    }
  }
}

TEST(CombatStateUpdate, LosingEveryFoeRaisesLostTargetAlarms) {
  // At 20 the foes were last detected 20 and 19 seconds ago, both past the lost time.
  CombatState s = with(L::Combat, {{FOE_A, hidden(5, 0.0)}, {FOE_B, hidden(5, 1.0)}});
  s.targets.at(FOE_A).at = {7, 8, 9};
  ASSERT_EQ(update_combat_state(s, ACTOR, 20, SETTINGS, true), (CombatTransition{L::Combat, L::Lost}));
  ASSERT_EQ(s.alarms.size(), 2u);
  // The alarm takes the target's last known place and its value of 10, and expires at 20 + 300 =
  // 320. Targets are walked in id order, so FOE_A's alarm comes first.
  EXPECT_EQ(s.alarms[0], (CombatAlarm{FOE_A, {7, 8, 9}, 10, {AlarmCause::Kind::LostTarget}, 20, 20, 320}));
  EXPECT_EQ(s.alarms[1].owner, FOE_B);
  // Long after the lost-remove time the foes stay, for their alarms keep them.
  EXPECT_EQ(update_combat_state(s, ACTOR, 200, SETTINGS, true), std::nullopt);
  EXPECT_EQ(s.targets.size(), 2u);
}

TEST(CombatStateUpdate, BackToCombatFromLostKeepsWhenCombatBegan) {
  CombatState s = with(L::Normal, {{FOE_A, seen(10)}});
  ASSERT_TRUE(update_combat_state(s, ACTOR, 10, SETTINGS, true));
  EXPECT_EQ(s.combat_began, 10);
  EXPECT_EQ(s.fighting, FOE_A);
  EXPECT_TRUE(s.committed);
  // Set by hand to skip the steps that would lead to Lost; the foe stays detected, so the next
  // update returns to combat.
  s.state = L::Lost;
  // One alarm of each sort shows that the return to combat drops the lost-target alarm and leaves
  // the other.
  s.alarms = {alarm(FOE_A, 1000, AlarmCause::Kind::LostTarget), alarm(FOE_B, 1000)};
  EXPECT_EQ(update_combat_state(s, ACTOR, 40, SETTINGS, true), (CombatTransition{L::Lost, L::Combat}));
  EXPECT_EQ(s.combat_began, 10);
  EXPECT_FALSE(s.committed);  // the same foe, chosen 30 seconds ago
  ASSERT_EQ(s.alarms.size(), 1u);  // lost-target alarms end with the fight
  EXPECT_EQ(s.alarms[0].owner, FOE_B);
}

TEST(CombatStateUpdate, StaleHiddenFoesAreForgotten) {
  // The alarm about FOE_A has two uses. It holds the state at Alert, since without it the actor
  // would calm and lose all targets; and it shows that only a lost-target alarm keeps a stale foe,
  // because a hurt alarm does not save FOE_A.
  CombatState s = with(L::Alert, {{FOE_A, hidden(0)}, {FOE_B, hidden(20)}, {PLAYER, hidden(0)}},
                       {alarm(FOE_A, 1000, AlarmCause::Kind::Hurt)});
  // At 40 the player was shared 15 seconds ago and stays, while FOE_A was shared 40 seconds ago,
  // too long to count.
  s.shared = {{FOE_A, 0}, {PLAYER, 25}};
  update_combat_state(s, ACTOR, 40, SETTINGS, true);
  // Hidden 40 s: forgotten unless shared lately; hidden 20 s is within 30.
  EXPECT_EQ(s.targets.size(), 2u);
  EXPECT_TRUE(s.targets.contains(FOE_B));
  EXPECT_TRUE(s.targets.contains(PLAYER));
  // FOE_A's sharing time goes together with its target.
  EXPECT_EQ(s.shared, (std::map<FormId, double>{{PLAYER, 25}}));
}

TEST(CombatStateUpdate, AnAllyAlarmPicksTheFoeToFight) {
  // The values lie 90 apart, beyond the 50 that would favour the current foe, so without the
  // commitment from the ally alarm FOE_B would be chosen.
  CombatState s = with(L::Alert, {{FOE_A, seen(10)}, {FOE_B, seen(100)}},
                       {alarm(FOE_A, 1000, AlarmCause::Kind::Ally)});
  s.alarms[0].refreshed = 3;
  update_combat_state(s, ACTOR, 5, SETTINGS, true);
  // The ally's foe is taken up committed, so the better-known foe does not
  // take over while the actor's own position is unknown.
  EXPECT_EQ(s.fighting, FOE_A);
  EXPECT_TRUE(s.committed);
  EXPECT_EQ(s.state, L::Combat);
}

struct CombatGame {
  testing::RulesGame g = testing::rules_game();
  // Creates the entry on first use and changes only its level afterwards, so a later call for the
  // same actor keeps the targets already set.
  CombatState& state(FormId actor, AwarenessLevel level) {
    CombatState& s = g->awareness[actor];
    s.state = level;
    return s;
  }
};

TEST(CombatTarget, OnlyInCombatOrLost) {
  CombatGame c;
  c.state(ACTOR, L::Alert).targets = {{FOE_A, seen(10)}};
  EXPECT_EQ(combat_target_of(*c.g, ACTOR), std::nullopt);
  // No state was set up for FOE_B, and asking about it must still give an empty answer.
  EXPECT_EQ(combat_target_of(*c.g, FOE_B), std::nullopt);
  c.state(ACTOR, L::Lost);
  EXPECT_EQ(combat_target_of(*c.g, ACTOR), FOE_A);
}

// One game is changed step by step, so each expectation depends on the lines before it: a forced
// target comes first, then a preferred and detected player, then the preferred target, and last
// the foe being fought.
TEST(CombatTarget, ForcedThenPlayerThenPreferredThenFighting) {
  CombatGame c;
  CombatState& s = c.state(ACTOR, L::Combat);
  s.targets = {{FOE_A, seen(100)}, {PLAYER, seen(1)}};
  c.g->forced_combat_targets[ACTOR] = FOE_B;
  EXPECT_EQ(combat_target_of(*c.g, ACTOR), FOE_B);
  actor_entry_mut(*c.g, FOE_B).dead = true;  // a dead forced target counts no more
  EXPECT_EQ(combat_target_of(*c.g, ACTOR), FOE_A);
  s.prefer_player = true;
  // The player wins here with a value of 1 against 100, by the preference flag alone.
  EXPECT_EQ(combat_target_of(*c.g, ACTOR), PLAYER);
  // Nobody is detected any more, so the answer has to come from the foe being fought.
  s.targets = {{FOE_A, hidden(0)}};
  s.fighting = FOE_A;
  EXPECT_EQ(combat_target_of(*c.g, ACTOR), FOE_A);  // known as a target, though unseen
  s.targets.clear();
  s.alarms = {alarm(FOE_A, 100)};
  EXPECT_EQ(combat_target_of(*c.g, ACTOR), FOE_A);  // known by an alarm
  s.alarms.clear();
  // The foe being fought is still set, but with neither a target nor an alarm about it, it no
  // longer counts.
  EXPECT_EQ(combat_target_of(*c.g, ACTOR), std::nullopt);
}

TEST(CombatFoes, TargetsAndAlarmOwnersAndThePlayersSide) {
  CombatGame c;
  CombatState& s = c.state(ACTOR, L::Alert);
  s.targets = {{FOE_A, hidden(0)}};
  // FOE_A is named by both a target and an alarm, yet appears once in the set.
  s.alarms = {alarm(FOE_B, 100), alarm(FOE_A, 100)};
  EXPECT_EQ(combat_foes_of(*c.g, ACTOR), (std::set<FormId>{FOE_A, FOE_B}));
  EXPECT_TRUE(combat_foes_of(*c.g, FOE_B).empty());

  EXPECT_FALSE(fights_player_side(*c.g, ACTOR));
  actor_entry_mut(*c.g, FOE_A).teammate = true;
  EXPECT_TRUE(fights_player_side(*c.g, ACTOR));
  // A dead teammate no longer puts the actor against the player's side.
  actor_entry_mut(*c.g, FOE_A).dead = true;
  EXPECT_FALSE(fights_player_side(*c.g, ACTOR));
  // The player counts even while hidden.
  s.targets[PLAYER] = hidden(0);
  EXPECT_TRUE(fights_player_side(*c.g, ACTOR));
  // The targets are still there; the Normal state alone turns the answer off.
  s.state = L::Normal;
  EXPECT_FALSE(fights_player_side(*c.g, ACTOR));
}

// Detection records over the sample world: its raider is a placed NPC, its
// rock a static.
struct DetectionGame {
  static constexpr FormId RAIDER = testing::sample::RAIDER_REF;
  static constexpr FormId ROCK = testing::sample::ROCK_REF;
  static constexpr FormId DOOR = testing::sample::DOOR_REF;  // disabled
  static constexpr FormId WATCHER = testing::game_sample::LEVELED_REF;
  testing::RulesGame g;
  explicit DetectionGame(std::function<void(snap::SimData&)> sim = {})
      : g(testing::rules_game({.data = [](snap::GameData& d) {
                                 // Detection looks at the type of the base form, so the raider's
                                 // base is listed as an NPC for its placed reference to be
                                 // detectable.
                                 d.record_types.insert_or_assign(testing::sample::RAIDER, snap::NPC_SIGNATURE);
                               },
                               .sim = std::move(sim)})) {}
  // Writing the same pair again replaces its earlier record.
  void record(FormId detector, FormId target, std::uint8_t level, double value = 0) {
    g->detections[{detector, target}] = DetectionRecord{value, level, 0};
  }
};

TEST(DetectingActors, LivingEnabledDetectorsThatSeeTheActor) {
  DetectionGame d;
  EXPECT_TRUE(detecting_actors(*d.g, d.RAIDER).empty());
  d.record(PLAYER, d.RAIDER, 2);
  d.record(d.WATCHER, d.RAIDER, 2);
  d.record(d.RAIDER, d.RAIDER, 2);   // itself
  d.record(d.DOOR, d.RAIDER, 2);     // disabled
  d.record(0x1234, d.RAIDER, 1);     // only noticed
  d.record(d.WATCHER, PLAYER, 2);
  // The order follows the map's keys, and the player's id, 0x14, sorts first. The other three
  // records fail on self, the disabled reference and level 1.
  EXPECT_EQ(detecting_actors(*d.g, d.RAIDER), (std::vector<FormId>{PLAYER, d.WATCHER}));
  EXPECT_EQ(detecting_actors(*d.g, PLAYER), std::vector<FormId>{d.WATCHER});
  actor_entry_mut(*d.g, d.WATCHER).dead = true;
  EXPECT_EQ(detecting_actors(*d.g, d.RAIDER), std::vector<FormId>{PLAYER});
  // A static is never detected, whatever the records say.
  d.record(PLAYER, d.ROCK, 2);
  EXPECT_TRUE(detecting_actors(*d.g, d.ROCK).empty());
}

TEST(SneakSettings, DefaultsAndTheGamesOwnValues) {
  // These are put straight into the settings under lower-case keys, so the hook has to use that
  // spelling.
  DetectionGame d([](snap::SimData& sim) {
    sim.settings["isneakstartbonuslevelpenatly"] = std::int32_t{3};
    sim.settings["fsneaksoundlosmult"] = 0.2f;
    sim.settings["fsneaknoticedmin"] = std::string("x");  // not a number: the default
  });
  DetectionGame plain;
  const SneakSettings defaults = sneak_settings(*plain.g);
  EXPECT_EQ(defaults.values[0], -35);
  // The fallback is a double, so it equals 0.1 exactly as written; a stored float does not, which
  // is why the later check widens 0.3f.
  EXPECT_EQ(defaults.values[5], static_cast<double>(0.1));
  EXPECT_EQ(defaults.noticed_min(), -20);
  EXPECT_EQ(defaults.values[30], 10);
  // The mixed-case name has to reach the lower-case entry set above: index 24 then reads 7, not 3.
  ASSERT_TRUE(sim::set_game_setting(d.g->sim, "iSneakStartBonusLevelPenatly", std::int32_t{7}));
  ASSERT_TRUE(sim::set_game_setting(d.g->sim, "fSneakSoundLosMult", 0.3f));
  const SneakSettings s = sneak_settings(*d.g);  // read afresh each time
  EXPECT_EQ(s.values[24], 7);
  EXPECT_EQ(s.values[5], static_cast<double>(0.3f));
  EXPECT_EQ(s.noticed_min(), -20);
}

TEST(NearestPlayer, SameSpaceOnlyAndThePlayerWinsTies) {
  using testing::sample::CELL;
  using testing::sample::CELL_WEST;
  using testing::sample::INTERIOR;
  constexpr FormId COOP_A = 0x9001, COOP_B = 0x9002, SUBJECT = 0x9000;
  // Both cells are put in one worldspace, so that actors in different cells can still count as
  // being in the same space.
  testing::RulesGame g = testing::rules_game({.world = [](snap::WorldData& w) {
    w.cell_worldspaces.insert_or_assign(CELL, testing::sample::WORLDSPACE);
    w.cell_worldspaces.insert_or_assign(CELL_WEST, testing::sample::WORLDSPACE);
  }});
  // Replaces the whole live state of the reference; an empty cell means it stands nowhere.
  const auto place = [&](FormId ref, std::optional<FormId> cell, Vec3 pos) {
    sim::RefState s;
    s.cell = cell;
    s.pos = pos;
    g->sim.live_refs.insert_or_assign(ref, s);
  };
  g->coop_players = {{COOP_A, 0}, {COOP_B, 1}};
  // With the player removed and the co-op players not yet placed, no candidate has a position.
  g->sim.live_refs.erase(PLAYER);
  place(SUBJECT, CELL, {0, 0, 0});
  EXPECT_EQ(nearest_player(*g, SUBJECT), std::nullopt);
  place(PLAYER, CELL_WEST, {0, 3, 4});  // another cell of the same worldspace
  place(COOP_A, CELL, {0, 0, 5});
  place(COOP_B, CELL, {5, 0, 0});
  // All three stand 5 away, the player by the square root of 9 + 16, and the tie goes to the
  // player.
  EXPECT_EQ(nearest_player(*g, SUBJECT), (std::pair<FormId, float>{PLAYER, 5.0f}));
  place(COOP_A, CELL, {0, 0, 4});
  EXPECT_EQ(nearest_player(*g, SUBJECT), (std::pair<FormId, float>{COOP_A, 4.0f}));
  // In an interior only who stands inside counts.
  place(SUBJECT, INTERIOR, {0, 0, 0});
  EXPECT_EQ(nearest_player(*g, SUBJECT), std::nullopt);
  place(COOP_B, INTERIOR, {1, 0, 0});
  place(COOP_A, INTERIOR, {-1, 0, 0});
  // Both stand 1 away on opposite sides, and COOP_A wins the tie; the player is still outside and
  // does not count.
  EXPECT_EQ(nearest_player(*g, SUBJECT), (std::pair<FormId, float>{COOP_A, 1.0f}));
  // A player placed at no number is no nearer than one at a distance, even
  // when asked first; alone it is still the one there is.
  place(COOP_A, INTERIOR, {NAN, 0, 0});
  EXPECT_EQ(nearest_player(*g, SUBJECT), (std::pair<FormId, float>{COOP_B, 1.0f}));
  place(COOP_B, INTERIOR, {0, NAN, 0});
  const auto alone = nearest_player(*g, SUBJECT);
  // The pair is checked in parts because NaN does not equal itself, so comparing whole pairs would
  // fail.
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->first, COOP_A);
  EXPECT_TRUE(std::isnan(alone->second));
  // A subject in no cell shares no space with anyone, so there is no nearest player.
  place(SUBJECT, std::nullopt, {0, 0, 0});
  EXPECT_EQ(nearest_player(*g, SUBJECT), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
