/*
 * Checks how crimes alarm actors and factions against the player, how long that lasts and who
 * counts as a witness. Most tests work through CrimeGame, a small wrapper that sets the day,
 * faction ranks, reactions and sightings in a sample game. They then call the crime rules and read
 * the player's state and crime_log. Time runs on two scales here: alarms and enmities go by the
 * day global, sightings by the game's clock in seconds.
 */
#include <limits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId PLAYER = 0x14;
constexpr FormId RAIDER = testing::sample::RAIDER_REF;
constexpr FormId WATCHER = testing::game_sample::LEVELED_REF;
constexpr FormId DOOR = testing::sample::DOOR_REF;  // disabled
constexpr FormId GANG = testing::game_sample::FACTION;
constexpr FormId TOWN = testing::game_sample::OTHER_FACTION;
constexpr FormId PLAYERS_SIDE = 0x3202;

struct CrimeGame {
  testing::RulesGame g = testing::rules_game();
  // The ASSERT ends just this helper when it fails; the test that called it goes on with the old
  // day.
  void today(float days) { ASSERT_TRUE(sim::set_global(g->sim, testing::sample::DAYS_PASSED, days)); }
  void join(FormId actor, FormId faction, std::int8_t rank = 0) { actor_entry_mut(*g, actor).factions[faction] = rank; }
  // Sets one direction only, the reaction of `a` to `b`.
  void react(FormId a, FormId b, std::int64_t r) { g->forms.faction_reactions[a][b] = r; }
  // Level 2 is the one that the rules accept as having seen the player.
  void sees_player(FormId detector, double at) { g->detections[{detector, PLAYER}] = DetectionRecord{100, 2, at}; }
};

TEST(CrimeAlarm, StampedWithTheDayAndNewOnlyOnce) {
  CrimeGame c;
  c.today(4.5f);
  EXPECT_TRUE(raise_crime_alarm(*c.g, RAIDER, CrimeKind::Assault));
  c.today(5.0f);
  // The second crime is not a new alarm, yet it moves the stamp from 4.5 to 5.
  EXPECT_FALSE(raise_crime_alarm(*c.g, RAIDER, CrimeKind::Theft));
  EXPECT_EQ(c.g->player.crime_enemies, FormSet{RAIDER});
  EXPECT_EQ(c.g->player.crime_enemy_since.at(RAIDER), 5.0);
  EXPECT_TRUE(is_alarmed(*c.g, RAIDER));
  // The alarm stays stored; the flag merely keeps it from having an effect.
  actor_entry_mut(*c.g, RAIDER).ignore_crime = true;
  EXPECT_FALSE(is_alarmed(*c.g, RAIDER));
}

TEST(CrimeAlarm, ActorsAlarmRunsOutAfterTheCoolDown) {
  CrimeGame c;
  c.today(5.0f);
  raise_crime_alarm(*c.g, RAIDER, CrimeKind::Trespass);
  c.g->trespass_warnings[RAIDER] = {2};
  // Put in to show that expiry leaves the crime counts alone, while it clears the trespass
  // warnings.
  c.g->player.crime_counts[RAIDER] = {1, 0};
  // 2.99 days have passed, and even with the slack of 0.0001 that is short of the cool-down of 3.
  c.today(7.99f);
  EXPECT_FALSE(expire_crime_alarms(*c.g));
  EXPECT_TRUE(is_alarmed(*c.g, RAIDER));
  c.today(8.0f);
  EXPECT_TRUE(expire_crime_alarms(*c.g));
  EXPECT_FALSE(is_alarmed(*c.g, RAIDER));
  EXPECT_TRUE(c.g->trespass_warnings.empty());
  EXPECT_EQ(c.g->player.crime_counts.at(RAIDER), (std::pair<std::uint32_t, std::uint32_t>{1, 0}));
  // Raising the alarm logs nothing, so the single entry is the expiry.
  ASSERT_EQ(c.g->crime_log.size(), 1u);
  EXPECT_EQ(std::get<AlarmExpired>(c.g->crime_log[0]).actor, RAIDER);
  // The first call removed the stamp, so nothing is left to run out a second time.
  EXPECT_FALSE(expire_crime_alarms(*c.g));
}

TEST(CrimeAlarm, NothingRunsOutWithoutTheDaysGlobal) {
  testing::RulesGame g = testing::rules_game({.sim = [](snap::SimData& sim) {
    // Removes the name from the lookup, which makes the global impossible to find.
    sim.global_ids.erase("gamedayspassed");
  }});
  EXPECT_TRUE(raise_crime_alarm(*g, RAIDER, CrimeKind::Theft));
  // Without a day the alarm is still raised, with day 0 as its stamp.
  EXPECT_EQ(g->player.crime_enemy_since.at(RAIDER), 0.0);
  make_faction_crime_enemy(*g, GANG);
  EXPECT_FALSE(expire_crime_alarms(*g));
  EXPECT_TRUE(g->player.crime_enemies.contains(RAIDER));
  EXPECT_TRUE(g->player.enemy_of.contains(GANG));
}

TEST(CrimeAlarm, ADayThatIsNoNumberStampsNoneAndTheNextDayExpires) {
  const float days[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
  for (float day : days) {
    // Names the day in a failure message, as the three values share the same checks.
    SCOPED_TRACE(day);
    CrimeGame c;
    c.today(day);
    EXPECT_TRUE(raise_crime_alarm(*c.g, RAIDER, CrimeKind::Theft));
    make_faction_crime_enemy(*c.g, GANG);
    EXPECT_EQ(c.g->player.crime_enemy_since.at(RAIDER), 0.0);
    EXPECT_EQ(c.g->player.enemy_of_crimes.at(GANG), 0.0);
    EXPECT_FALSE(expire_crime_alarms(*c.g));
    // Counted from the stamp 0, ten days have passed, which is more than both the cool-down and
    // the faction limit.
    c.today(10.0f);
    EXPECT_TRUE(expire_crime_alarms(*c.g));
    EXPECT_FALSE(is_alarmed(*c.g, RAIDER));
    EXPECT_FALSE(c.g->player.enemy_of.contains(GANG));

    // Stamped on a real day, an alarm waits out a day that is no number.
    c.today(20.0f);
    raise_crime_alarm(*c.g, RAIDER, CrimeKind::Theft);
    c.today(day);
    EXPECT_FALSE(expire_crime_alarms(*c.g));
    // 23 - 20 gives the full cool-down of 3 days, so the unusable day in between neither shortened
    // nor renewed the alarm.
    c.today(23.0f);
    EXPECT_TRUE(expire_crime_alarms(*c.g));
    EXPECT_FALSE(is_alarmed(*c.g, RAIDER));
  }
}

TEST(FactionEnmity, CrimeMadeEnmityRunsOutUnlessAScriptMadeItToo) {
  CrimeGame c;
  c.today(10.0f);
  make_faction_crime_enemy(*c.g, GANG);
  make_faction_crime_enemy(*c.g, TOWN);
  make_faction_crime_enemy(*c.g, GANG);  // already hostile: restamped, not logged
  // TOWN is now hostile for two reasons, and only the one from the crime can run out.
  c.g->player.enemy_of_script.insert(TOWN);
  EXPECT_EQ(c.g->crime_log, (std::vector<CrimeLogEntry>{FactionMadeEnemy{GANG}, FactionMadeEnemy{TOWN}}));
  // 0.007 days plus the slack come to 0.0071, still below the limit of 0.0075; at 10.008 the sum
  // is 0.0081.
  c.today(10.007f);
  EXPECT_FALSE(expire_crime_alarms(*c.g));
  c.today(10.008f);
  EXPECT_TRUE(expire_crime_alarms(*c.g));
  EXPECT_EQ(c.g->player.enemy_of, FormSet{TOWN});
  // Both crime stamps are gone, even that of TOWN, which stays hostile through the script.
  EXPECT_TRUE(c.g->player.enemy_of_crimes.empty());
  // The two entries from the start plus one expiry: TOWN is not logged, because its enmity goes
  // on.
  ASSERT_EQ(c.g->crime_log.size(), 3u);
  EXPECT_EQ(std::get<FactionEnmityExpired>(c.g->crime_log[2]).faction, GANG);
}

TEST(FactionEnmity, AlarmedByAHostileFactionUnlessAnotherFactionIsAllied) {
  CrimeGame c;
  c.join(RAIDER, GANG);
  c.join(PLAYER, PLAYERS_SIDE);
  EXPECT_FALSE(is_alarmed(*c.g, RAIDER));
  c.g->player.enemy_of.insert(GANG);
  EXPECT_TRUE(is_alarmed(*c.g, RAIDER));
  // The alarm is worked out from the factions at each question and is not stored for the actor.
  EXPECT_FALSE(c.g->player.crime_enemies.contains(RAIDER));
  c.join(RAIDER, TOWN);
  // A reaction of 2 to the player's side makes TOWN an ally, which outweighs the hostile GANG.
  c.react(TOWN, PLAYERS_SIDE, 2);
  EXPECT_FALSE(is_alarmed(*c.g, RAIDER));
}

TEST(FactionEnmity, MarkedWhenAlliedToThePlayerAndSeenByAMember) {
  struct Case {
    const char* name;
    // In these cases 2 stands for an ally and 3 for a friend; both qualify, while 0 does not.
    std::int64_t reaction;  // of the candidate toward the player's faction
    bool witness_is_member;
    bool player_member;  // of the candidate
    bool chosen;
  };
  const Case cases[] = {
      {"ally, seen by a member", 2, true, false, true},
      {"friend, seen by a member", 3, true, false, true},
      {"neutral", 0, true, false, false},
      {"no member saw it", 2, false, false, false},
      {"the player's own faction", 2, true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CrimeGame c;
    c.join(PLAYER, PLAYERS_SIDE);
    // The player then belongs to both factions, and a candidate he is a member of is passed over.
    if (k.player_member) c.join(PLAYER, GANG);
    if (k.witness_is_member) c.join(WATCHER, GANG);
    c.react(GANG, PLAYERS_SIDE, k.reaction);
    mark_enemy_factions(*c.g, {GANG}, {WATCHER});
    EXPECT_EQ(c.g->player.enemy_of.contains(GANG), k.chosen);
  }
  CrimeGame lone;  // a player of no faction turns nobody
  lone.join(WATCHER, GANG);
  // There is no faction of the player's to be allied to, so the candidate is dropped although a
  // member saw the crime.
  mark_enemy_factions(*lone.g, {GANG}, {WATCHER});
  EXPECT_TRUE(lone.g->player.enemy_of.empty());
}

TEST(CrimeWitnesses, RecentSeersThenFixedWitnesses) {
  CrimeGame c;
  c.g->time = 100;
  // Exactly one second ago, which is still recent enough.
  c.sees_player(WATCHER, 99.0);
  c.sees_player(RAIDER, 98.5);  // 1.5 seconds ago
  c.sees_player(DOOR, 100);      // disabled
  // RAIDER's sighting is too old, so it can count only through this list; WATCHER is in both
  // sources.
  c.g->fixed_witnesses = {RAIDER, WATCHER};
  // WATCHER comes first as a seer and is not repeated as a fixed witness. The disabled DOOR is
  // missing despite its fresh sighting.
  EXPECT_EQ(crime_witnesses(*c.g), (std::vector<FormId>{WATCHER, RAIDER}));
  EXPECT_TRUE(crime_ignorers(*c.g).empty());
  // Moves WATCHER from the witnesses to the ignorers; an actor is not in both lists at once.
  actor_entry_mut(*c.g, WATCHER).ignore_crime = true;
  EXPECT_EQ(crime_witnesses(*c.g), std::vector<FormId>{RAIDER});
  EXPECT_EQ(crime_ignorers(*c.g), std::vector<FormId>{WATCHER});
  actor_entry_mut(*c.g, RAIDER).teammate = true;
  EXPECT_TRUE(crime_witnesses(*c.g).empty());
}

TEST(CrimeWitnesses, CannibalismAlarmsEveryWitnessSilently) {
  CrimeGame c;
  c.today(3.0f);
  c.sees_player(WATCHER, 0);
  c.g->fixed_witnesses = {RAIDER};
  // RAIDER is alarmed beforehand, so below it appears among the witnesses but not among the newly
  // alarmed.
  raise_crime_alarm(*c.g, RAIDER, CrimeKind::Theft);
  alarm_witnesses(*c.g, 0x5555);
  ASSERT_EQ(c.g->crime_log.size(), 1u);
  EXPECT_EQ(std::get<CrimeRecord>(c.g->crime_log[0]),
            (CrimeRecord{{WATCHER, RAIDER}, {WATCHER}, 0x5555, CrimeKind::Assault}));
  EXPECT_EQ(c.g->player.crime_enemy_since.at(WATCHER), 3.0);
  EXPECT_TRUE(c.g->player.crime_counts.empty());
  c.g->fixed_witnesses.clear();
  // With both sources of witnesses empty, the second call finds nobody and logs nothing.
  c.g->detections.clear();
  alarm_witnesses(*c.g, 0x5555);
  EXPECT_EQ(c.g->crime_log.size(), 1u);
}

}  // namespace
}  // namespace ziz::game
