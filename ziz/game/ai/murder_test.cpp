/*
 * Tests the rally on one exterior cell with a victim at its origin and four more actors around it.
 * Each of those four stands for one outcome: in reach, too far, not a member, or already fighting
 * the player. Both tests change one game step by step, so their later checks rely on what the
 * earlier lines set.
 */
#include <vector>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/murder.hpp"
#include "ziz/game/data/actors.hpp"

namespace ziz::game {
namespace {

using testing::sample::CELL;
constexpr FormId PLAYER = 0x14;
constexpr FormId GANG = testing::game_sample::FACTION;
constexpr FormId VICTIM = testing::sample::RAIDER_REF;  // at the cell's origin
constexpr FormId NEAR = 0x1220, FAR = 0x1221, OUTSIDER = 0x1222, ATTACKER = 0x1223;

testing::RulesGame rally_game() {
  testing::RulesGame g = testing::rules_game({.world = [](snap::WorldData& w) {
    // Giving the cell a worldspace makes it an exterior, so that the distance rule applies; in an
    // interior FAR would rally too.
    w.cell_worldspaces.insert_or_assign(CELL, testing::sample::WORLDSPACE);
    snap::PlacedRef p;
    p.signature = esm::make_signature("ACHR");
    p.base = testing::sample::RAIDER;
    p.cell = CELL;
    // Three actors share this spot, just inside the reach of 9216, so distance can't explain why
    // only NEAR reacts. FAR is moved to 9300 along the other axis.
    p.pos = {9200, 0, 0};
    w.refs.emplace(NEAR, p);
    w.refs.emplace(OUTSIDER, p);
    w.refs.emplace(ATTACKER, p);
    p.pos = {0, 9300, 0};
    w.refs.emplace(FAR, p);
    for (FormId r : {NEAR, FAR, OUTSIDER, ATTACKER}) w.cell_refs[CELL].push_back(r);
  }});
  g->loaded_cells = {CELL};
  g->sim.live_refs.insert_or_assign(VICTIM, sim::RefState{.base = testing::sample::RAIDER, .cell = CELL});
  // OUTSIDER is left out on purpose: it stands near but has no gang membership.
  for (FormId m : {VICTIM, NEAR, FAR, ATTACKER}) actor_entry_mut(*g, m).factions[GANG] = 0;
  return g;
}

TEST(FactionRally, NearbyMembersTurnOnThePlayer) {
  testing::RulesGame g = rally_game();
  EXPECT_FALSE(rally_faction_members(*g, VICTIM));  // the gang does not rally
  // The value joins two flags, 0x0002 for rallying and 0x0100 for counting crimes. The second test
  // sets only the first and expects the player not to become an enemy.
  g->forms.faction_flags[GANG] = 0x0102;
  g->attacked_pairs.insert({ATTACKER, PLAYER});
  g->time = 42;
  EXPECT_TRUE(rally_faction_members(*g, VICTIM));
  ASSERT_TRUE(g->awareness.contains(NEAR));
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
  // With OUTSIDER as the victim's only target, the killing is put down to that fight and nobody
  // rallies.
  s.targets[OUTSIDER] = TargetInfo{DetectionBand::Detected, 50, {}, 0.0, std::nullopt};
  EXPECT_FALSE(rally_faction_members(*g, VICTIM));
  s.targets[PLAYER] = TargetInfo{DetectionBand::Detected, 10, {}, 0.0, std::nullopt};
  // The player's 10 is lower than OUTSIDER's 50, so it is this preference, together with Detected,
  // that makes the killing the player's.
  s.prefer_player = true;
  EXPECT_TRUE(rally_faction_members(*g, VICTIM));
  EXPECT_FALSE(g->player.enemy_of.contains(GANG));  // the gang minds no crimes
  actor_entry_mut(*g, VICTIM).teammate = true;
  EXPECT_FALSE(rally_faction_members(*g, VICTIM));
}

}  // namespace
}  // namespace ziz::game
