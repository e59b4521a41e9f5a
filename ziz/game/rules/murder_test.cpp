/*
 * Checks the faction rally and the outcome of a kill on small games built in memory. rally_game
 * places gang members at chosen distances from the victim, and murder_game sets up a victim of
 * given karma with three onlookers. Each test adjusts the flags, awareness or detections of such a
 * game, makes the call, and then reads the awareness, the player's standing and the crime log.
 */
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "ziz/base/ascii.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/rules/murder.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::sample::CELL;
constexpr FormId PLAYER = 0x14;
constexpr FormId GANG = testing::game_sample::FACTION;
constexpr FormId VICTIM = testing::sample::RAIDER_REF;  // at the cell's origin
constexpr FormId NEAR = 0x1220, FAR = 0x1221, OUTSIDER = 0x1222, ATTACKER = 0x1223;

// NEAR, OUTSIDER and ATTACKER share one spot 9200 units from the victim, inside the reach of 9216,
// so distance cannot explain a difference between them. FAR stands at 9300, just beyond it.
testing::RulesGame rally_game() {
  testing::RulesGame g = testing::rules_game({.world = [](snap::WorldData& w) {
    // The worldspace makes the cell an exterior. Without it the cell would count as indoors, where
    // distance is not measured, and FAR would rally too.
    w.cell_worldspaces.insert_or_assign(CELL, testing::sample::WORLDSPACE);
    snap::PlacedRef p;
    p.signature = esm::make_signature("ACHR");
    p.base = testing::sample::RAIDER;
    p.set_cell(CELL);
    p.pos = {9200, 0, 0};
    w.refs.emplace(NEAR, p);
    w.refs.emplace(OUTSIDER, p);
    w.refs.emplace(ATTACKER, p);
    p.pos = {0, 9300, 0};
    w.refs.emplace(FAR, p);
    for (FormId r : {NEAR, FAR, OUTSIDER, ATTACKER}) w.cell_refs.append(CELL, r);
  }});
  g->loaded_cells = {CELL};
  g->sim.live_refs.insert_or_assign(VICTIM, sim::RefState{.base = testing::sample::RAIDER, .cell = CELL});
  // OUTSIDER is left out on purpose: membership is what sets it apart from NEAR.
  for (FormId m : {VICTIM, NEAR, FAR, ATTACKER}) actor_entry_mut(*g, m).factions[GANG] = 0;
  return g;
}

TEST(FactionRally, NearbyMembersTurnOnThePlayer) {
  testing::RulesGame g = rally_game();
  EXPECT_FALSE(rally_faction_members(*g, VICTIM));  // the gang does not rally
  // 0x0102 joins the rally bit 0x0002 and the crime bit 0x0100, so the members turn on the player
  // and the gang itself becomes his enemy.
  g->forms.faction_flags[GANG] = 0x0102;
  g->attacked_pairs.insert({ATTACKER, PLAYER});
  g->time = 42;
  EXPECT_TRUE(rally_faction_members(*g, VICTIM));
  ASSERT_TRUE(g->awareness.contains(NEAR));
  // The position is the victim's, not NEAR's. The times follow from the game time of 42, the last
  // one lying 20 later.
  EXPECT_EQ(g->awareness.at(NEAR).alarms,
            (std::vector<CombatAlarm>{{PLAYER, {0, 0, 0}, 0, {AlarmCause::Kind::Ally}, 42, 42, 62}}));
  EXPECT_FALSE(g->awareness.contains(FAR));       // 9300 units away
  EXPECT_FALSE(g->awareness.contains(OUTSIDER));  // no member
  EXPECT_FALSE(g->awareness.contains(ATTACKER));  // already attacked the player
  EXPECT_TRUE(g->player.enemy_of.contains(GANG));
}

TEST(FactionRally, NotForATeammateNorAFightWithSomeoneElse) {
  testing::RulesGame g = rally_game();
  g->forms.faction_flags[GANG] = 0x0002;
  Awareness& s = g->awareness[VICTIM];
  s.state = AwarenessLevel::Combat;
  // The victim is in combat with OUTSIDER alone, so its death is laid to that fight and nobody
  // rallies.
  s.targets[OUTSIDER] = TargetInfo{DetectionBand::Detected, 50, {}, 0.0, std::nullopt};
  EXPECT_FALSE(rally_faction_members(*g, VICTIM));
  s.targets[PLAYER] = TargetInfo{DetectionBand::Detected, 10, {}, 0.0, std::nullopt};
  // OUTSIDER is still a target, but a detected player who is preferred settles the question before
  // the other targets are weighed.
  s.prefer_player = true;
  EXPECT_TRUE(rally_faction_members(*g, VICTIM));
  EXPECT_FALSE(g->player.enemy_of.contains(GANG));  // the gang minds no crimes
  // The teammate check comes before the look at the fight, so the result turns false although the
  // awareness is unchanged.
  actor_entry_mut(*g, VICTIM).teammate = true;
  EXPECT_FALSE(rally_faction_members(*g, VICTIM));
}

// A member whose position is no number (a damaged placement) is not within
// reach outdoors: only a distance that compares at most the reach rallies.
TEST(FactionRally, AMemberAtNoNumberedPlaceStaysOut) {
  testing::RulesGame g = rally_game();
  g->forms.faction_flags[GANG] = 0x0002;
  // A NaN in either horizontal coordinate makes the distance NaN, whatever its sign, and an
  // infinite one makes it infinite; neither compares as at most 9216.
  for (const Vec3 at : {Vec3{NAN, 0, 0}, Vec3{0, -NAN, 0}, Vec3{INFINITY, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << at[0] << " " << at[1]);
    // Drops the alarms of the round before, so that NEAR's absence is tested afresh for each
    // position.
    g->awareness.clear();
    (*sim::ref_mut(g->sim, NEAR))->pos = at;
    // The result is true because the gang rallies; it does not tell whether a given member was
    // reached.
    EXPECT_TRUE(rally_faction_members(*g, VICTIM));
    EXPECT_FALSE(g->awareness.contains(NEAR));
  }
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId FRIEND = 0x1240;    // a gang member who sees the kill
constexpr FormId STRANGER = 0x1241;  // sees it too, of no faction
constexpr FormId LOOKS_AWAY = 0x1242;  // a gang member who ignores crime
constexpr FormId STRANGER_BASE = 0x5601;
constexpr FormId INFAMY = 0x5700;  // the gang's reputation
constexpr FormId MURDER_TOPIC = 0x5800, MURDER_NO_CRIME = 0x5801;

// The victim, a gang member whose base karma decides its level; the gang
// minds crimes against it and stands for a reputation.
testing::RulesGame murder_game(double karma) {
  // The stranger's base is stored before the karma is set, so the parameter affects the base
  // shared by the victim and the gang members, not the stranger.
  testing::RulesGame g = testing::rules_game({
      .data =
          [karma](snap::GameData& d) {
            snap::ActorBaseData npc;
            npc.signature = snap::NPC_SIGNATURE;
            d.actor_bases.insert_or_assign(STRANGER_BASE, npc);
            npc.karma = karma;
            d.actor_bases.insert_or_assign(testing::sample::RAIDER, npc);
            d.record_types.insert_or_assign(testing::sample::RAIDER, snap::NPC_SIGNATURE);
            d.record_types.insert_or_assign(STRANGER_BASE, snap::NPC_SIGNATURE);
            d.record_types.insert_or_assign(INFAMY, esm::make_signature("REPU"));
            d.faction_reputations.insert_or_assign(GANG, INFAMY);
            for (const auto& [id, name] : {std::pair{MURDER_TOPIC, "Murder"}, std::pair{MURDER_NO_CRIME, "MurderNoCrime"}}) {
              d.editor_ids.insert_or_assign(id, name);
              // This index is keyed by the lower-case name, so "MurderNoCrime" is stored as
              // "murdernocrime".
              d.forms_by_editor_id.insert_or_assign(ascii_lowercase(name), id);
              d.dialogue_records[id] = snap::TopicData{};
            }
          },
      .world =
          [](snap::WorldData& w) {
            snap::PlacedRef p;
            p.signature = esm::make_signature("ACHR");
            p.base = testing::sample::RAIDER;
            p.set_cell(CELL);
            w.refs.emplace(FRIEND, p);
            w.refs.emplace(LOOKS_AWAY, p);
            p.base = STRANGER_BASE;
            w.refs.emplace(STRANGER, p);
          },
  });
  // The crime bit without the rally bit: rally_faction_members gives false here, so no rally
  // alarms mix with those of the murder.
  g->forms.faction_flags[GANG] = 0x0100;
  g.runs->topic_infos = {{MURDER_TOPIC, 0x5900}, {MURDER_NO_CRIME, 0x5901}};
  for (FormId m : {VICTIM, FRIEND, LOOKS_AWAY}) actor_entry_mut(*g, m).factions[GANG] = 0;
  actor_entry_mut(*g, LOOKS_AWAY).ignore_crime = true;
  g->time = 100;
  // These records are what makes the three see the player; a test that clears them gets an unseen
  // kill.
  for (FormId w : {FRIEND, STRANGER, LOOKS_AWAY}) g->detections[{w, PLAYER}] = DetectionRecord{100, 2, 100};
  return g;
}

template <class E>
std::vector<E> logged(const Game& g) {
  // The log holds entries of several types in one list; this picks out those of type E and keeps
  // their order.
  std::vector<E> out;
  for (const CrimeLogEntry& e : g.crime_log)
    if (const E* x = std::get_if<E>(&e)) out.push_back(*x);
  return out;
}

TEST(Murder, ANeutralBystanderIsMurdered) {
  testing::RulesGame g = murder_game(0);
  const double delta = crime_on_murder(*g, VICTIM, true);
  // A neutral victim costs a quarter of the 100 that an evil one brings, hence -25.
  EXPECT_EQ(delta, -25);
  EXPECT_TRUE(g->player.murderer);
  EXPECT_EQ(g->player.crime_counts.at(VICTIM).second, 1u);
  EXPECT_EQ(g->last_crime_victim, VICTIM);
  // The friend who saw it is alarmed; the stranger saw it but does not mind.
  EXPECT_EQ(logged<CrimeRecord>(*g), (std::vector<CrimeRecord>{{{FRIEND, STRANGER}, {FRIEND}, VICTIM, CrimeKind::Murder}}));
  EXPECT_TRUE(g->player.crime_enemies.contains(FRIEND));
  EXPECT_FALSE(g->player.crime_enemies.contains(STRANGER));
  EXPECT_EQ(logged<FactionMadeEnemy>(*g), (std::vector<FactionMadeEnemy>{{GANG}}));
  const std::vector<KarmaChange> karma = logged<KarmaChange>(*g);
  ASSERT_EQ(karma.size(), 1u);
  EXPECT_EQ(karma[0].reason, "killing " + form_label(g->data, VICTIM) + " (Neutral)");
  EXPECT_EQ(karma[0].delta, -25);
  // Seen, the kill raises the gang's infamy by 30, and the change is an event.
  EXPECT_EQ(logged<ReputationChange>(*g), (std::vector<ReputationChange>{{0, 30, INFAMY}}));
  EXPECT_EQ(g.events_of<event::ReputationChanged>(), (std::vector<event::ReputationChanged>{{0, 30, INFAMY}}));
  // The gang member who looks away says so; the alarmed friend cries murder.
  using Say = testing::FakeRuns::Say;
  // The order matters: those who ignore crime speak in a loop that runs before the witnesses are
  // alarmed.
  EXPECT_EQ(g.runs->says, (std::vector<Say>{{LOOKS_AWAY, PLAYER, MURDER_NO_CRIME}, {FRIEND, PLAYER, MURDER_TOPIC}}));
}

// Each case prepares the victim's relation to the player and gives the expected karma change and
// whether the kill is murder. Some rows are murders after all, to show where the line runs.
TEST(Murder, KillsThatAreNotMurder) {
  struct Case {
    const char* name;
    double karma;
    void (*arrange)(Game&);
    double delta;
    bool murder;
  };
  const Case cases[] = {
      {"a neutral fighting on its own account", 0,
       [](Game& g) { g.forced_combat.insert({VICTIM, PLAYER}); }, 0, false},
      {"a neutral that the player's crimes set on him", 0,
       [](Game& g) {
         // The same forced combat, but a victim listed in crime_enemies loses nothing by fighting
         // back, so the kill stays murder.
         g.forced_combat.insert({VICTIM, PLAYER});
         g.player.crime_enemies.insert(VICTIM);
       },
       -25, true},
      {"a good guard alarmed by a theft", 500,
       [](Game& g) {
         // Good karma halves the 100, giving -50; the entry in crime_enemies makes it murder
         // despite the combat.
         g.awareness[VICTIM].state = AwarenessLevel::Combat;
         g.awareness[VICTIM].targets[PLAYER] = TargetInfo{DetectionBand::Detected, 10, {}, 0.0, std::nullopt};
         g.forced_combat.insert({VICTIM, PLAYER});
         g.player.crime_enemies.insert(VICTIM);
       },
       -50, true},
      {"a very evil one", -1000, [](Game&) {}, 2, false},
      {"an evil one", -500, [](Game&) {}, 100, false},
      {"a very good one", 1000, [](Game&) {}, -100, true},
      {"one that attacked the player first", 0,
       [](Game& g) {
         // Here no forced combat is needed: being in combat with the player as a target, and not
         // in attacked_pairs, already counts as fighting him.
         g.awareness[VICTIM].state = AwarenessLevel::Combat;
         g.awareness[VICTIM].targets[PLAYER] = TargetInfo{DetectionBand::Detected, 10, {}, 0.0, std::nullopt};
       },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case keeps the log and the player's standing from carrying over.
    testing::RulesGame g = murder_game(c.karma);
    c.arrange(*g);
    EXPECT_EQ(crime_on_murder(*g, VICTIM, true), c.delta);
    EXPECT_EQ(g->player.murderer, c.murder);
    EXPECT_EQ(logged<CrimeRecord>(*g).size(), c.murder ? 1u : 0u);
    // A change of zero is not logged, so the two hostile neutrals leave no karma entry.
    EXPECT_EQ(logged<KarmaChange>(*g).size(), c.delta != 0 ? 1u : 0u);
    // Every kill that was seen raises the infamy, murder or not.
    EXPECT_EQ(logged<ReputationChange>(*g), (std::vector<ReputationChange>{{0, 30, INFAMY}}));
  }
}

TEST(Murder, ADeadVictimAndKarmaLeftToTheCaller) {
  testing::RulesGame g = murder_game(0);
  // The death mark must be set before the call: it is what makes the function return 0 before
  // touching anything.
  actor_entry_mut(*g, VICTIM).dead = true;
  EXPECT_EQ(crime_on_murder(*g, VICTIM, true), 0);
  EXPECT_TRUE(g->crime_log.empty());
  EXPECT_FALSE(g->player.murderer);

  testing::RulesGame h = murder_game(0);
  // The amount is still returned for the caller to apply, and murder and its record do not depend
  // on the flag.
  EXPECT_EQ(crime_on_murder(*h, VICTIM, false), -25);
  EXPECT_TRUE(logged<KarmaChange>(*h).empty());
  EXPECT_TRUE(h->player.murderer);
  EXPECT_EQ(logged<CrimeRecord>(*h).size(), 1u);
}

TEST(Murder, UnseenKillsRaiseNoInfamyNorAlarm) {
  testing::RulesGame g = murder_game(0);
  // With no detections there are no witnesses, yet the karma loss and the crime record remain, the
  // latter with both lists empty.
  g->detections.clear();
  EXPECT_EQ(crime_on_murder(*g, VICTIM, true), -25);
  EXPECT_EQ(logged<CrimeRecord>(*g), (std::vector<CrimeRecord>{{{}, {}, VICTIM, CrimeKind::Murder}}));
  EXPECT_TRUE(logged<ReputationChange>(*g).empty());
  // The gang becomes an enemy through an allied witness, and here there is none.
  EXPECT_TRUE(logged<FactionMadeEnemy>(*g).empty());
}

}  // namespace
}  // namespace ziz::game
