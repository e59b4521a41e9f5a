/*
 * Checks how fights start, form groups and end, in a sample game whose script runner is a fake
 * that records spoken lines. combat_game builds a fresh game with extra placed actors, and each
 * test then drives the rules through calls such as start_combat and stop_combat. Results are read
 * back from the game's own state, mainly awareness, forced_combat and the settings cache, and from
 * the fake runner. Within a test the order of calls matters, because later checks build on the
 * records and cached values that earlier calls left behind.
 */
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/ai/relations.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using L = AwarenessLevel;
constexpr FormId PLAYER = 0x14;
// Placed raiders in the sample cell: all of one base and no faction, so
// each is the friend of the others.
constexpr FormId RAIDER = testing::sample::RAIDER_REF;
constexpr FormId RAIDER_B = 0x1200, RAIDER_C = 0x1201;
constexpr FormId LONER = 0x1202;  // of another base
constexpr FormId LONER_BASE = 0x5300;
constexpr FormId CRITTER = 0x1203, CRITTER_BASE = 0x5301;  // a creature that never fights
constexpr FormId NORMAL_TO_COMBAT = 0x9210, NORMAL_TO_COMBAT_INFO = 0x9310;

// The position matters to the tests: a target without live state is recorded as standing where it
// was placed.
snap::PlacedRef placed_actor(FormId base, std::array<float, 3> pos) {
  snap::PlacedRef p;
  p.signature = esm::make_signature("ACHR");
  p.base = base;
  p.set_cell(testing::sample::CELL);
  p.pos = pos;
  return p;
}

// The optional `sim` function is passed on to the fixture, so a test can put in the game settings
// that combat_settings later reads.
testing::RulesGame combat_game(std::function<void(snap::SimData&)> sim = {}) {
  testing::RulesGame g = testing::rules_game({
      .data =
          [](snap::GameData& d) {
            // The key is in lowercase, although the rules and tests ask for the topic as
            // "NormalToCombat".
            d.forms_by_editor_id.insert_or_assign("normaltocombat", NORMAL_TO_COMBAT);
            d.dialogue_records[NORMAL_TO_COMBAT] = snap::TopicData{};
            snap::ActorBaseData loner;
            loner.signature = snap::NPC_SIGNATURE;
            d.actor_bases.emplace(LONER_BASE, loner);
            snap::ActorBaseData critter;
            critter.signature = snap::CREA_SIGNATURE;
            critter.immobile = true;
            critter.creature_type = 0;
            critter.combat_skill = 0;
            d.actor_bases.emplace(CRITTER_BASE, critter);
          },
      .sim = std::move(sim),
      .world =
          [](snap::WorldData& w) {
            // The position is not zero, so finding it in a target record proves that it came from
            // the placement and not from a default.
            w.refs.emplace(RAIDER_B, placed_actor(testing::sample::RAIDER, {10, 20, 30}));
            w.refs.emplace(RAIDER_C, placed_actor(testing::sample::RAIDER, {0, 0, 0}));
            w.refs.emplace(LONER, placed_actor(LONER_BASE, {0, 0, 0}));
            w.refs.emplace(CRITTER, placed_actor(CRITTER_BASE, {0, 0, 0}));
          },
  });
  // Gives the fake runner an info for the topic; the says it records name the topic, not this
  // info.
  g.runs->topic_infos[NORMAL_TO_COMBAT] = NORMAL_TO_COMBAT_INFO;
  return g;
}

// Each case runs in a fresh game, so state left by one refusal cannot hide a fault in the next.
TEST(StartCombat, RefusedStartsLeaveNoTrace) {
  struct Case {
    const char* name;
    FormId actor, target;
    // Empty where the pair of actor and target is reason enough for the refusal.
    std::function<void(Game&)> setup;
  };
  const Case cases[] = {
      {"the player", PLAYER, RAIDER, {}},
      {"against itself", RAIDER, RAIDER, {}},
      {"a dead actor", RAIDER, PLAYER, [](Game& g) { actor_entry_mut(g, RAIDER).dead = true; }},
      {"a dead target", RAIDER, RAIDER_B, [](Game& g) { actor_entry_mut(g, RAIDER_B).dead = true; }},
      {"a restrained actor", RAIDER, PLAYER, [](Game& g) { actor_entry_mut(g, RAIDER).restrained = true; }},
      {"kept out of combat", RAIDER, PLAYER, [](Game& g) { g.combat_disabled.insert(RAIDER); }},
      {"a creature that never fights", CRITTER, PLAYER, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RulesGame g = combat_game();
    // Calling an empty std::function throws, so cases without a setup must skip this.
    if (c.setup) c.setup(*g);
    start_combat(*g, c.actor, c.target);
    EXPECT_TRUE(g->forced_combat.empty());
    EXPECT_TRUE(g->awareness.empty());
    // An accepted start fills this cache, so an empty one shows that the refusal came before the
    // settings were read.
    EXPECT_FALSE(g->combat_settings_cache);
    EXPECT_TRUE(g.runs->says.empty());
  }
}

TEST(StartCombat, SaysTheLineOfTheChangeOfStateToTheTarget) {
  testing::RulesGame g = combat_game();
  start_combat(*g, RAIDER, PLAYER);
  // Goes on only if the fight really started, since the silence checked further down would
  // otherwise prove nothing.
  ASSERT_EQ(g->awareness.at(RAIDER).state, L::Combat);
  using Say = testing::FakeRuns::Say;
  // One line from the raider to the player. The record names the topic that belongs to the change
  // from Normal to Combat.
  const std::vector<Say> first{{RAIDER, PLAYER, NORMAL_TO_COMBAT, InfoMode::Plain}};
  EXPECT_EQ(g.runs->says, first);
  EXPECT_EQ(g->recent_lines.size(), 1u);
  // Already fighting: the update changes nothing, so nothing is said.
  g->time += 100;
  // Neither the later time nor the new target brings a second line.
  start_combat(*g, RAIDER, RAIDER_B);
  EXPECT_EQ(g.runs->says, first);
}

// The target record expected after the first start has the band Detected, the value 100, the
// position of the placement, the start time 50 and no hidden_since.
TEST(StartCombat, MakesTheTargetADetectedFoeAndFights) {
  testing::RulesGame g = combat_game();
  g->time = 50;
  start_combat(*g, RAIDER, RAIDER_B);
  // The pair is ordered, actor first and target second, and the target gets no pair of its own
  // against the actor.
  EXPECT_EQ(g->forced_combat, (FormPairSet{{RAIDER, RAIDER_B}}));
  const Awareness& s = g->awareness.at(RAIDER);
  // A target with no live state stands where it was placed.
  EXPECT_EQ(s.targets.at(RAIDER_B),
            (TargetInfo{DetectionBand::Detected, 100.0, {10, 20, 30}, 50.0, std::nullopt}));
  EXPECT_EQ(s.foes, FormSet{RAIDER_B});
  EXPECT_EQ(s.state, L::Combat);
  EXPECT_EQ(s.fighting, RAIDER_B);
  EXPECT_EQ(s.combat_began, 50.0);
  EXPECT_EQ(combat_target_of(*g, RAIDER), RAIDER_B);

  // Again, later and against a second foe: the first foe's record is
  // replaced whole, and the update runs without a change of state.
  g->awareness.at(RAIDER).targets.at(RAIDER_B).value = 3;
  // Both fields are changed by hand so that the next start has something to restore: the value
  // goes from 3 back to 100, hidden_since from 60 back to none, and the time stamp moves from 50
  // to 70.
  g->awareness.at(RAIDER).targets.at(RAIDER_B).hidden_since = 60;
  g->time = 70;
  start_combat(*g, RAIDER, RAIDER_B);
  start_combat(*g, RAIDER, PLAYER);
  const Awareness& again = g->awareness.at(RAIDER);
  EXPECT_EQ(again.targets.at(RAIDER_B), (TargetInfo{DetectionBand::Detected, 100.0, {10, 20, 30}, 70.0, std::nullopt}));
  EXPECT_EQ(again.foes, (FormSet{PLAYER, RAIDER_B}));
  EXPECT_EQ(again.state, L::Combat);
  // The fight has gone on since 50, so the starts at 70 must not stamp its beginning again.
  EXPECT_EQ(again.combat_began, 50.0);
  // Three starts give two pairs, because the repeated pair against RAIDER_B is held once in the
  // set.
  EXPECT_EQ(g->forced_combat.size(), 2u);
}

TEST(CombatSettings, ReadOnceFromTheGameSettings) {
  testing::RulesGame g = combat_game([](snap::SimData& sim) {
    sim.settings["fcombattargetlostremovetime"] = 12.5f;
    // 16777217 is 2^24 + 1, which a 32-bit float cannot hold, so it becomes 16777216.
    sim.settings["fcombatdetectionlosttime"] = std::int32_t{16777217};  // through f32
    sim.settings["fcombatdetectiondialogueidleminelapsedtime"] = 40.0f;
    // Text is no number, so the idle limit has to come from the other idle setting, 40.
    sim.settings["fcombatdetectiondialogueidlemaxelapsedtime"] = std::string("text");
  });
  start_combat(*g, RAIDER, PLAYER);
  ASSERT_TRUE(g->combat_settings_cache);
  // The last three values come from the settings above; this test sets nothing for the first
  // three.
  const CombatSettings want{40.0, 15.0, 20.0, 12.5, 16777216.0, 40.0};
  EXPECT_EQ(*g->combat_settings_cache, want);
  // The name in mixed case reaches the setting stored above under its lowercase key.
  ASSERT_TRUE(sim::set_game_setting(g->sim, "fCombatTargetLostRemoveTime", 99.0f));
  // combat_settings reads afresh and sees 99, while the cache still holds 12.5 even after another
  // fight starts.
  EXPECT_EQ(combat_settings(*g).lost_remove_time, 99.0);
  start_combat(*g, RAIDER_B, PLAYER);
  EXPECT_EQ(*g->combat_settings_cache, want);
}

TEST(CombatSettings, DetectionLinesExpireWhenNeitherIdleTimeIsANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  testing::RulesGame g = combat_game([&](snap::SimData& sim) {
    sim.settings["fcombatdetectiondialogueidleminelapsedtime"] = nan;
    sim.settings["fcombatdetectiondialogueidlemaxelapsedtime"] = nan;
  });
  // With NaN on both sides no idle time can be taken from the settings, and the limit falls back
  // to 15.
  EXPECT_EQ(combat_settings(*g).idle_limit, 15.0);
  g->time = 10;
  EXPECT_TRUE(say_detection_topic(*g, RAIDER, PLAYER, "NormalToCombat"));
  // Still at time 10, the line just said is remembered, so the same request is turned down.
  EXPECT_FALSE(say_detection_topic(*g, RAIDER, PLAYER, "NormalToCombat"));
  // Past the limit the old line is gone and the speaker says the group again.
  g->time = 25;
  // 25 - 10 is exactly the limit of 15, so a line already expires on reaching the limit.
  EXPECT_TRUE(say_detection_topic(*g, RAIDER, PLAYER, "NormalToCombat"));
  // The new line takes the place of the expired one instead of joining it.
  EXPECT_EQ(g->recent_lines.size(), 1u);
}

TEST(TransitionTopic, EveryChangeBetweenTheFourStates) {
  // Four states give 16 ordered pairs. The four pairs that stay in one state have no topic, and
  // neither has the change from Alert to Lost.
  const L all[] = {L::Normal, L::Alert, L::Combat, L::Lost};
  int said = 0;
  for (L from : all)
    for (L to : all) {
      const auto topic = transition_topic({from, to});
      if (topic) ++said;
      if (from == L::Normal && to == L::Combat) { EXPECT_EQ(topic, "NormalToCombat"); }
      if (from == L::Combat && to == L::Lost) { EXPECT_EQ(topic, "CombatToLost"); }
      if (from == L::Lost && to == L::Normal) { EXPECT_EQ(topic, "LostToNormal"); }
      if (from == L::Alert && to == L::Lost) { EXPECT_EQ(topic, std::nullopt); }
      if (from == to) { EXPECT_EQ(topic, std::nullopt); }
    }
  // Half of the 16 pairs have a topic. The total also guards the pairs that are not checked by
  // name above.
  EXPECT_EQ(said, 8);
}

TEST(StopCombat, ForgetsTheActorsFightAndAlarmOnly) {
  testing::RulesGame g = combat_game();
  start_combat(*g, RAIDER, PLAYER);
  start_combat(*g, RAIDER, RAIDER_B);
  // The same two actors the other way round; this fight belongs to RAIDER_B and has to outlive the
  // stop.
  start_combat(*g, RAIDER_B, RAIDER);
  // One entry for each direction, to show that only the one with the stopped actor first is
  // removed.
  g->hit_log[{RAIDER, RAIDER_B}] = {1.0};
  g->hit_log[{RAIDER_B, RAIDER}] = {2.0};
  g->player.crime_enemies = {RAIDER, RAIDER_B};
  g->player.crime_enemy_since = {{RAIDER, 1.0}, {RAIDER_B, 1.0}};
  g->trespass_warnings[RAIDER] = {1};
  ASSERT_EQ(g->awareness.at(RAIDER).state, L::Combat);

  stop_combat(*g, RAIDER);
  EXPECT_FALSE(g->awareness.contains(RAIDER));
  // Both pairs that RAIDER started are gone, but the one in which it is the target stays.
  EXPECT_EQ(g->forced_combat, (FormPairSet{{RAIDER_B, RAIDER}}));
  EXPECT_EQ(g->hit_log.size(), 1u);
  EXPECT_TRUE(g->hit_log.contains({RAIDER_B, RAIDER}));
  EXPECT_EQ(g->player.crime_enemies, FormSet{RAIDER_B});
  EXPECT_EQ(g->player.crime_enemy_since.size(), 1u);
  EXPECT_TRUE(g->trespass_warnings.empty());
  EXPECT_TRUE(g->awareness.contains(RAIDER_B));
  // The call has to cope with an actor that has no awareness entry left.
  stop_combat(*g, RAIDER);  // again: nothing left to do
}

TEST(CombatGroup, FriendsThatFightTheSameFoe) {
  testing::RulesGame g = combat_game();
  // An actor without a fight is a group of one.
  EXPECT_EQ(combat_group_members(*g, RAIDER), std::vector<FormId>{RAIDER});
  start_combat(*g, RAIDER, PLAYER);
  start_combat(*g, RAIDER_C, PLAYER);
  start_combat(*g, LONER, PLAYER);           // no friend: another base
  start_combat(*g, RAIDER_B, LONER);         // a friend with another foe
  EXPECT_TRUE(are_friendly(*g, RAIDER, RAIDER_C));
  EXPECT_FALSE(are_friendly(*g, RAIDER, LONER));
  // The actor asked about comes first. RAIDER_B is left out although it is a friend, since its foe
  // is LONER and not the player.
  EXPECT_EQ(combat_group_members(*g, RAIDER_C), (std::vector<FormId>{RAIDER_C, RAIDER}));
  // A friend that only knows the foe by an alarm belongs too; one back at
  // Normal does not.
  Awareness& b = g->awareness.at(RAIDER_B);
  // RAIDER_B goes on fighting LONER; the alarm only adds the player as a foe it knows of.
  b.alarms.push_back(CombatAlarm{PLAYER, {}, 1, {AlarmCause::Kind::Hurt}, 0, 0, 100});
  // After the actor asked about, the friends follow with the lower id first.
  EXPECT_EQ(combat_group_members(*g, RAIDER), (std::vector<FormId>{RAIDER, RAIDER_B, RAIDER_C}));
  g->awareness.at(RAIDER_C).state = L::Normal;
  EXPECT_EQ(combat_group_members(*g, RAIDER), (std::vector<FormId>{RAIDER, RAIDER_B}));
}

TEST(CombatRelation, TeammatesAndCoopPlayersSideWithThePlayer) {
  testing::RulesGame g = combat_game();
  EXPECT_EQ(combat_relation(*g, RAIDER, RAIDER_B), 2);  // friends by their base
  EXPECT_EQ(combat_relation(*g, RAIDER, LONER), 0);
  EXPECT_EQ(combat_relation(*g, RAIDER, PLAYER), 0);  // the player is never a friend
  actor_entry_mut(*g, LONER).teammate = true;
  EXPECT_EQ(combat_relation(*g, LONER, PLAYER), 2);
  // The relation is checked in both directions, as it must not depend on who is named first.
  EXPECT_EQ(combat_relation(*g, PLAYER, LONER), 2);
  g->coop_players[RAIDER_C] = 0;
  EXPECT_EQ(combat_relation(*g, LONER, RAIDER_C), 2);  // a co-op player is hit as the player
  EXPECT_EQ(combat_relation(*g, RAIDER_C, LONER), 2);
  // Both still share a base, but being a co-op player ends the friendship that comes from it.
  EXPECT_FALSE(are_friendly(*g, RAIDER, RAIDER_C));
}

}  // namespace
}  // namespace ziz::game
