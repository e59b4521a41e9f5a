/*
 * Runs one table of situations through weapon_out_state. Each row lists small state changes, built
 * by the helpers below, that are applied to a new game before the question is asked. Rows that set
 * no flag time reach the derived answer for the NPC, while the player's rows read the stored flag
 * alone.
 */
#include "ziz/game/rules/weapon_out.hpp"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/actor_actions.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId NPC = testing::sample::RAIDER_REF;
constexpr FormId CHILD_RACE = 0x9400;
constexpr FormId DRAWING = 0x9500, HOLSTERING = 0x9501;  // packages

using Given = std::function<void(Game&)>;

// The actor can be chosen because one row alerts the player, whose answer must ignore it.
Given alerted(FormId actor = NPC) {
  return [=](Game& g) { actor_entry_mut(g, actor).alerted = true; };
}
Given in_package(FormId package) {
  return [=](Game& g) { actor_entry_mut(g, NPC).current_package = package; };
}
Given fighting() {
  return [](Game& g) { g.fighting.insert(NPC); };
}
// Only the presence of the entry counts, so an empty flee state is enough.
Given fleeing() {
  return [](Game& g) { g.flee_states[NPC] = {}; };
}
// An open order draws the weapon; a finished one must no longer count as an action.
Given ordered(bool finished) {
  return [=](Game& g) {
    UseWeaponOrder o;
    o.finished = finished;
    set_actor_action(g, NPC, o);
  };
}
// Makes the NPC a child through its race, which the setup lists among the child races.
Given child() {
  return [](Game& g) { g.race_overrides[NPC] = CHILD_RACE; };
}
// Sets the flag and its time together, since the flag of an NPC counts only through the time. With
// the clock at 100, a set_at of 99.5 makes it half a second old.
Given flag_out(FormId actor, bool out, double set_at) {
  return [=](Game& g) {
    actor_entry_mut(g, actor).weapon_out = out;
    g.weapon_out_times[actor] = set_at;
  };
}

TEST(WeaponOut, TheFreshFlagOrTheActorsStateDecides) {
  testing::RulesSetup setup;
  setup.data = [](snap::GameData& d) {
    d.child_races.insert(CHILD_RACE);
    // These bits are the ones weapon_out.cpp tests for a package that draws and one that holsters.
    d.packages[DRAWING].flags = 0x800000;
    d.packages[HOLSTERING].flags = 0x200000;
  };
  testing::RulesGame base = testing::rules_game(setup);
  struct Case {
    const char* name;
    std::vector<Given> setup;
    bool out;
    // Rows that name no actor ask about the NPC.
    FormId actor = NPC;
  };
  // The clock stands at 100 seconds.
  const Case cases[] = {
      {"nothing", {}, false},
      {"alerted", {alerted()}, true},
      {"a package that draws", {in_package(DRAWING)}, true},
      {"a package that holsters, even alerted", {in_package(HOLSTERING), alerted()}, false},
      {"marked by a script", {[](Game& g) { g.scripted_weapon_out.insert(NPC); }}, true},
      {"facing the player", {[](Game& g) { g.pair_state_actors.insert(NPC); }}, true},
      {"an open weapon-use order", {ordered(false)}, true},
      {"a finished weapon-use order", {ordered(true)}, false},
      {"fighting", {fighting()}, false},
      {"fighting while fleeing, alerted", {fighting(), fleeing(), alerted()}, false},
      // In combat only flight puts the weapon away.
      {"fighting in a package that holsters, alerted", {fighting(), in_package(HOLSTERING), alerted()}, true},
      {"a child, alerted", {child(), alerted()}, false},
      {"a child fighting with an order", {child(), fighting(), ordered(false)}, false},
      {"a child facing the player", {child(), [](Game& g) { g.pair_state_actors.insert(NPC); }}, false},
      {"a child in a package that draws", {child(), in_package(DRAWING)}, true},
      {"a child with an order", {child(), ordered(false)}, true},
      {"a flag set half a second ago", {flag_out(NPC, false, 99.5), alerted()}, false},
      {"a flag set a second ago", {flag_out(NPC, false, 99), alerted()}, true},
      {"a flag set a second ago, out", {flag_out(NPC, true, 99)}, false},
      {"the player's own flag, set long ago", {flag_out(PLAYER_REF, true, 0)}, true, PLAYER_REF},
      {"the player, alerted", {alerted(PLAYER_REF)}, false, PLAYER_REF},
  };
  for (const Case& c : cases) {
    // A new game for each row keeps one row's changes out of the next.
    Game g = base.cooked->new_game();
    g.time = 100;
    // The changes must come before the question, and they run in the order the row lists them.
    for (const Given& f : c.setup) f(g);
    EXPECT_EQ(weapon_out_state(g, c.actor), c.out) << c.name;
  }
}

}  // namespace
}  // namespace ziz::game
