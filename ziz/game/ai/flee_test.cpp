/*
 * Exercises fleeing, sneaking and the movement of followers on a small sample game. Each test
 * builds its own game, writes actor state straight into it, and reads the answer from return
 * values, stored state or captured log messages. The follower tests turn on the notion of a space:
 * cells of one worldspace count as one space, an interior is a space of its own, and a reference
 * with no cell has none.
 */
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/flee.hpp"
#include "ziz/game/ai/followers.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using L = AwarenessLevel;
constexpr FormId PLAYER = 0x14;
constexpr FormId RAIDER = testing::sample::RAIDER_REF;  // placed ACHR in CELL
constexpr FormId SNEAK_PACKAGE = 0x6100, COMBAT_SNEAK_PACKAGE = 0x6101, FOLLOW_PACKAGE = 0x6102;
constexpr FormId FLEE_TOPIC = 0x6200, FLEE_INFO = 0x6201;

snap::PackageData package(std::uint8_t type, std::uint32_t flags, std::optional<FormId> target = std::nullopt) {
  snap::PackageData p;
  p.package_type.index = type;
  p.flags = flags;
  if (target) p.target = snap::PackageTarget{snap::TargetKind{std::in_place_index<0>, *target}, 0};
  return p;
}

// The topic is filed under lower-case flee, while start_fleeing asks for Flee; the first test
// passes only if the lookup bridges that difference.
testing::RulesGame ai_game() {
  return testing::rules_game({.data = [](snap::GameData& d) {
    d.packages.insert_or_assign(SNEAK_PACKAGE, package(0, 0x20000));
    d.packages.insert_or_assign(COMBAT_SNEAK_PACKAGE, package(0, 0x20000 | 0x4000000));
    d.packages.insert_or_assign(FOLLOW_PACKAGE, package(1, 0, PLAYER));
    d.forms_by_editor_id.insert_or_assign("flee", FLEE_TOPIC);
    d.dialogue_records[FLEE_TOPIC] = snap::TopicData{};
  }});
}

// Covers the restart as well as the start: the second call must overwrite threat, position and
// time and clear what was set in between.
TEST(StartFleeing, ARepeatedFlightKeepsWhatForceFleeGaveIt) {
  testing::RulesGame g = ai_game();
  g.runs->topic_infos[FLEE_TOPIC] = FLEE_INFO;
  g->time = 10;
  start_fleeing(*g, RAIDER, PLAYER, {1, 2, 3});
  EXPECT_EQ(g->flee_states.at(RAIDER), (FleeState{std::nullopt, 10, 0xFFFFFFFF, PLAYER, {1, 2, 3}}));
  // The fleeing actor says its line to the threat, as a detection line.
  EXPECT_EQ(g.runs->says, (std::vector<testing::FakeRuns::Say>{{RAIDER, PLAYER, FLEE_TOPIC}}));
  ASSERT_EQ(g->recent_lines.size(), 1u);
  EXPECT_EQ(g->recent_lines[0].speaker, RAIDER);
  g->flee_states.at(RAIDER).refuge = 7;
  g->flee_states.at(RAIDER).destination_kind = 2;
  g->time = 20;
  start_fleeing(*g, RAIDER, 0x1002, {4, 5, 6});
  EXPECT_EQ(g->flee_states.at(RAIDER), (FleeState{std::nullopt, 20, 0xFFFFFFFF, 0x1002, {4, 5, 6}}));
  // Stopping the fight ends the flight.
  g->awareness[RAIDER].state = L::Combat;
  stop_combat(*g, RAIDER);
  EXPECT_FALSE(g->flee_states.contains(RAIDER));
}

// Several rows set up two rules that disagree, to pin which is asked first: forced and dead
// together must give no.
TEST(ActorIsSneaking, TheFirstRuleThatDecides) {
  struct Case {
    const char* name;
    std::function<void(Game&)> setup;
    bool sneaks;
  };
  // The package id is captured by value, since the returned function runs after this lambda has
  // returned.
  const auto with_package = [](FormId p) { return [p](Game& g) { actor_entry_mut(g, RAIDER).current_package = p; }; };
  const auto in_state = [](L level) { return [level](Game& g) { g.awareness[RAIDER].state = level; }; };
  const auto both = [](std::function<void(Game&)> a, std::function<void(Game&)> b) {
    return [a, b](Game& g) { a(g); b(g); };
  };
  // The sneak package row turns false once combat is added because 0x20000 alone does not suffice
  // there; the same refuge gives yes at Alert and no at Normal.
  const Case cases[] = {
      {"nothing", {}, false},
      {"forced", [](Game& g) { actor_entry_mut(g, RAIDER).force_sneak = true; }, true},
      {"dead, even forced",
       [](Game& g) {
         actor_entry_mut(g, RAIDER).force_sneak = true;
         actor_entry_mut(g, RAIDER).dead = true;
       },
       false},
      {"the override beats forcing",
       [](Game& g) {
         actor_entry_mut(g, RAIDER).force_sneak = true;
         g.sneak_overrides[RAIDER] = false;
       },
       false},
      {"never sneaks", both([](Game& g) { g.never_sneak.insert(RAIDER); }, [](Game& g) { g.use_weapon_orders[RAIDER] = {1}; }), false},
      {"a UseWeapon order", [](Game& g) { g.use_weapon_orders[RAIDER] = {1}; }, true},
      {"a sneak package", with_package(SNEAK_PACKAGE), true},
      {"a sneak package in combat", both(with_package(SNEAK_PACKAGE), in_state(L::Combat)), false},
      {"a combat sneak package in combat", both(with_package(COMBAT_SNEAK_PACKAGE), in_state(L::Combat)), true},
      {"in combat among the combat sneakers",
       both(in_state(L::Combat), [](Game& g) { g.sneak_in_combat.insert(RAIDER); }), true},
      {"fleeing to a refuge while alert",
       both(in_state(L::Alert), [](Game& g) { g.flee_states[RAIDER].refuge = 1; }), true},
      {"a refuge means nothing at Normal",
       both(in_state(L::Normal), [](Game& g) { g.flee_states[RAIDER].refuge = 1; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh game for each row, so one row's overrides and orders cannot decide the next.
    testing::RulesGame g = ai_game();
    // The first row holds an empty function, which would throw if called.
    if (c.setup) c.setup(*g);
    EXPECT_EQ(actor_is_sneaking(*g, RAIDER), c.sneaks);
  }
  testing::RulesGame g = ai_game();
  // Even forced sneaking gives no for the player, who is turned away before any entry is read.
  actor_entry_mut(*g, PLAYER).force_sneak = true;
  EXPECT_FALSE(actor_is_sneaking(*g, PLAYER));
}

// Adds the conditions one by one: a package that follows the player, the teammate mark, then a
// sneaking player. The middle check has two of the three and must still answer no.
TEST(Followers, ATeammateFollowingThePlayerSneaksWithHim) {
  testing::RulesGame g = ai_game();
  ActorEntry& e = actor_entry_mut(*g, RAIDER);
  e.current_package = FOLLOW_PACKAGE;
  EXPECT_FALSE(follower_sneaks_with_player(*g, RAIDER));  // not a teammate
  actor_entry_mut(*g, RAIDER).teammate = true;
  EXPECT_FALSE(follower_sneaks_with_player(*g, RAIDER));  // the player stands
  g->movement_states[PLAYER][2] = 1;
  EXPECT_TRUE(follower_sneaks_with_player(*g, RAIDER));
  // Neither the entry nor the package asks for sneaking here, as FOLLOW_PACKAGE has no flags, so
  // the yes comes from following alone.
  EXPECT_TRUE(actor_is_sneaking(*g, RAIDER));
  actor_entry_mut(*g, RAIDER).current_package = SNEAK_PACKAGE - 1;  // no such package
  EXPECT_FALSE(follower_sneaks_with_player(*g, RAIDER));
  EXPECT_FALSE(follower_is_passive(*g, RAIDER));  // no script variable to say so
}

TEST(Followers, FoesLeftInAnotherSpaceAreForgotten) {
  using testing::sample::CELL;
  using testing::sample::CELL_WEST;
  using testing::sample::INTERIOR;
  constexpr FormId INSIDE = 0x9001, NEARBY = 0x9002, NOWHERE = 0x9003;
  // Both cells belong to one worldspace, so a foe in CELL_WEST is not in another space than the
  // raider in CELL.
  testing::RulesGame g = testing::rules_game({.world = [](snap::WorldData& w) {
    w.cell_worldspaces.insert_or_assign(CELL, testing::sample::WORLDSPACE);
    w.cell_worldspaces.insert_or_assign(CELL_WEST, testing::sample::WORLDSPACE);
  }});
  const auto place = [&](FormId ref, std::optional<FormId> cell) {
    sim::RefState s;
    s.cell = cell;
    g->sim.live_refs.insert_or_assign(ref, s);
  };
  place(INSIDE, INTERIOR);
  place(NEARBY, CELL_WEST);
  place(NOWHERE, std::nullopt);
  EXPECT_EQ(reference_space(*g, RAIDER), testing::sample::WORLDSPACE);  // by its placed cell
  EXPECT_EQ(reference_space(*g, INSIDE), INTERIOR);
  EXPECT_EQ(reference_space(*g, NOWHERE), std::nullopt);

  // Enters each target in three places, targets, shared and foes, and always names INSIDE as the
  // one being fought, whatever lists are passed.
  const auto fight = [&](std::vector<FormId> targets, std::vector<FormId> alarms) {
    Awareness& s = g->awareness[RAIDER];
    s.state = L::Combat;
    for (FormId t : targets) {
      s.targets[t] = TargetInfo{};
      s.shared[t] = 0;
      s.foes.insert(t);
    }
    for (FormId a : alarms) s.alarms.push_back(CombatAlarm{a, {}, 1, {AlarmCause::Kind::Hurt}, 0, 0, 100});
    s.fighting = INSIDE;
  };
  ziz::testing::CapturingSink sink;
  // INSIDE appears as target, alarm owner and opponent at once, yet counts as one foe in the log
  // line below. NEARBY stays because it shares the raider's space.
  fight({INSIDE, NEARBY}, {INSIDE, NOWHERE});
  forget_foes_in_other_space(*g, RAIDER);
  const Awareness& s = g->awareness.at(RAIDER);
  EXPECT_EQ(s.targets.size(), 1u);
  EXPECT_TRUE(s.targets.contains(NEARBY));
  EXPECT_EQ(s.foes, FormSet{NEARBY});
  ASSERT_EQ(s.alarms.size(), 1u);
  EXPECT_EQ(s.alarms[0].owner, NOWHERE);  // of no known place: kept
  EXPECT_FALSE(s.fighting);

  g->awareness.clear();
  // Nothing remains once INSIDE is forgotten, so the whole awareness entry goes, and the second
  // log line says the raider leaves the fight.
  fight({INSIDE}, {INSIDE});
  forget_foes_in_other_space(*g, RAIDER);
  EXPECT_FALSE(g->awareness.contains(RAIDER));
  const auto logs = sink.events("ziz_game::followers", log::Level::info);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].message, "followers: 0x00001001 brought along: forgets 1 foe(s) left in another space");
  EXPECT_EQ(logs[1].message,
            "followers: 0x00001001 brought along: forgets 1 foe(s) left in another space: leaves the fight");
}

// A loaded fight may hold a great many alarms: each foe is judged once.
TEST(Followers, ManyAlarmsLeftBehindAreForgottenInLinearTime) {
  using testing::sample::CELL;
  using testing::sample::INTERIOR;
  testing::RulesGame g = testing::rules_game({.world = [](snap::WorldData& w) {
    w.cell_worldspaces.insert_or_assign(CELL, testing::sample::WORLDSPACE);
  }});
  constexpr FormId FIRST = 0x100000;
  // Two alarms per foe make 100,000 alarms; scanning them all once for each of 50,000 foes would
  // take five billion steps.
  constexpr std::size_t COUNT = 50'000;
  Awareness& s = g->awareness[RAIDER];
  s.state = L::Combat;
  sim::RefState inside;
  inside.cell = INTERIOR;
  for (std::size_t i = 0; i < COUNT; ++i) {
    const FormId foe = FIRST + static_cast<FormId>(i);
    g->sim.live_refs.insert_or_assign(foe, inside);
    s.alarms.push_back(CombatAlarm{foe, {}, 1, {AlarmCause::Kind::Hurt}, 0, 0, 100});
    s.alarms.push_back(CombatAlarm{foe, {}, 1, {AlarmCause::Kind::Ally}, 0, 0, 100});
  }
  // This one target survives, so the awareness entry stays for the at() below to find, and the log
  // line lacks the part about leaving the fight.
  s.targets[PLAYER] = TargetInfo{};  // no live state: of no known place
  ziz::testing::CapturingSink sink;
  // Processor time is measured rather than clock time, so a busy machine weighs less on the limit
  // of five seconds.
  const auto started = ziz::testing::process_cpu_time();
  forget_foes_in_other_space(*g, RAIDER);
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(5));
  const Awareness& after = g->awareness.at(RAIDER);
  EXPECT_TRUE(after.alarms.empty());
  EXPECT_EQ(after.targets.size(), 1u);
  const auto logs = sink.events("ziz_game::followers", log::Level::info);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].message, "followers: 0x00001001 brought along: forgets 50000 foe(s) left in another space");
}

TEST(Followers, TeammatesAndFollowersStandInARowBesideThePlayer) {
  using testing::sample::CELL;
  using testing::sample::INTERIOR;
  constexpr FormId MATES[] = {0x1210, 0x1211, 0x1212};
  constexpr FormId WAITER = 0x1213, NEAR = 0x1214, FAR = 0x1215, LOST = 0x1216, WAIT_PACKAGE = 0x6103;
  testing::RulesGame g = testing::rules_game({
      .data =
          [&](snap::GameData& d) {
            d.packages.insert_or_assign(FOLLOW_PACKAGE, package(1, 0, PLAYER));
            d.packages.insert_or_assign(WAIT_PACKAGE, package(13, 0));
          },
      .world =
          [&](snap::WorldData& w) {
            w.cell_worldspaces.insert_or_assign(CELL, testing::sample::WORLDSPACE);
            w.cell_worldspaces.insert_or_assign(testing::sample::CELL_WEST, testing::sample::WORLDSPACE);
            snap::PlacedRef p;
            p.signature = esm::make_signature("ACHR");
            p.base = testing::sample::RAIDER;
            p.set_cell(CELL);
            for (FormId m : MATES) w.refs.emplace(m, p);
            w.refs.emplace(WAITER, p);
            // The same record is reused with another position: NEAR at x = 1000, FAR at 5000, and
            // LOST with no usable distance.
            p.pos = {1000, 0, 0};
            w.refs.emplace(NEAR, p);
            p.pos = {5000, 0, 0};
            w.refs.emplace(FAR, p);
            // Ordered comparisons with NaN are false, so a check that merely skips actors beyond a
            // limit would let this one through.
            p.pos = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
            w.refs.emplace(LOST, p);
          },
  });
  for (FormId m : MATES) actor_entry_mut(*g, m).teammate = true;
  actor_entry_mut(*g, WAITER).teammate = true;
  // A teammate like the others except for its package, which alone keeps it out of the lists
  // below.
  actor_entry_mut(*g, WAITER).current_package = WAIT_PACKAGE;
  actor_entry_mut(*g, NEAR).current_package = FOLLOW_PACKAGE;
  actor_entry_mut(*g, FAR).current_package = FOLLOW_PACKAGE;
  actor_entry_mut(*g, LOST).current_package = FOLLOW_PACKAGE;
  // The player is already inside at x = 10, while the followers still stand in the outdoor cell.
  g->sim.live_refs.insert_or_assign(PLAYER, sim::RefState{.base = 7, .cell = INTERIOR, .pos = {10, 20, 30}});

  // Only teammates without an origin; the one told to wait stays.
  EXPECT_EQ(bring_followers(*g, FollowOrigin{}), (std::vector<FormId>{MATES[0], MATES[1], MATES[2]}));
  // Places alternate in steps of 160 around the player's x of 10: 10 - 160 = -150, 10 + 160 = 170,
  // 10 - 320 = -310.
  const float want_x[] = {-150, 170, -310};
  for (std::size_t i = 0; i < 3; ++i) {
    const sim::RefState* s = g->sim.live_ref(MATES[i]);
    EXPECT_EQ(s->cell, INTERIOR);
    EXPECT_EQ(s->pos, (Vec3{want_x[i], 20, 30}));
  }
  EXPECT_TRUE(g->moved.contains(MATES[0]));
  // From the next cell of the worldspace: a follower within reach comes
  // along; one at no number's distance is within no reach.
  EXPECT_EQ(bring_followers(*g, FollowOrigin{1, testing::sample::CELL_WEST, 0, 0}),
            (std::vector<FormId>{MATES[0], MATES[1], MATES[2], NEAR}));
  // NEAR comes fourth and takes the next place on the positive side: 10 + 320 = 330.
  EXPECT_EQ(g->sim.live_ref(NEAR)->pos, (Vec3{330, 20, 30}));
  // From their own cell, however far; the one already brought inside stays.
  EXPECT_EQ(bring_followers(*g, FollowOrigin{1, CELL, 0, 0}),
            (std::vector<FormId>{MATES[0], MATES[1], MATES[2], FAR, LOST}));
}

}  // namespace
}  // namespace ziz::game
