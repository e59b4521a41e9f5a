/*
 * Checks what a kill pays, using combat games whose VICTIM has RAIDER as its base record: the
 * reward by level and kind, the damage threshold, the split between host and guests, and the level
 * the lookup starts from. Paying a kill clears the victim's recent hits and fills or adds co-op
 * reward records, so the payout cases each start from a new game. Hits have to be recorded before
 * the payout, because they decide who shares in it.
 */
#include "ziz/game/rules/kill_experience.hpp"

#include <gtest/gtest.h>

#include "testing/combat_fixture.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::combat::BYSTANDER;
using testing::combat::VICTIM;
constexpr FormId RAIDER = testing::sample::RAIDER;
constexpr FormId GUEST_A = 0x9300, GUEST_B = 0x9301, GUEST_C = 0x9302;

TEST(KillExperience, RewardRowsByLevelAndKind) {
  struct Case {
    std::int32_t level;
    bool creature;
    std::uint8_t difficulty;
    double reward;
  };
  const Case cases[] = {
      {1, false, 2, 10},  // VeryEasy ends at 0: level 1 is Easy
      {8, false, 2, 30},  // Hard: 7 < 8 <= 10
      {8, true, 2, 25},   // Hard: 6 < 8 <= 9
      {14, false, 2, 50}, // past every row
      {8, false, 4, 60},  // very hard doubles experience
      {8, false, 0, 15},  // very easy halves it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.level) + (c.creature ? " creature" : " NPC"));
    auto g = testing::combat_game({.data = [&](snap::GameData& d) {
      // The kind comes from the victim's base, so a creature base moves level 8 from the 30 row to
      // the 25 row.
      if (c.creature) d.actor_bases[RAIDER].signature = snap::CREA_SIGNATURE;
    }});
    g->extra[VICTIM].level = c.level;
    g->difficulty = c.difficulty;
    EXPECT_EQ(kill_xp_reward(*g, VICTIM), c.reward);
  }
  auto g = testing::combat_game();
  EXPECT_EQ(kill_xp_reward(*g, PLAYER_REF), 0);
}

TEST(KillExperience, HealthThresholdOfThePlayersShare) {
  // The threshold is inclusive: of 100 total damage, 39 by players pays nothing and 40 pays the
  // full 10. The reward is not scaled by the share.
  for (const auto& [player_share, reward] : {std::pair{39.0, 0.0}, {40.0, 10.0}}) {
    auto g = testing::combat_game();
    g->extra[VICTIM].total_damage = 100;
    g->extra[VICTIM].player_damage = player_share;
    EXPECT_EQ(kill_xp_reward(*g, VICTIM), reward) << player_share;
  }
}

TEST(KillExperience, SharedBetweenHostAndGuests) {
  auto setup = [](testing::RulesGame& g) {
    g->coop_players = {{GUEST_A, 0}, {GUEST_B, 1}, {GUEST_C, 2}};
    g->extra[VICTIM].level = 8;  // an NPC of the Hard row: 30
    g->time = 100;
    record_recent_hit(*g, VICTIM, PLAYER_REF, 1);
    record_recent_hit(*g, VICTIM, GUEST_B, 1);  // credited; GUEST_C is not
  };
  {
    auto g = testing::combat_game();
    setup(g);
    // The payout fills in this record's experience, 0 to 30, and keeps its -5; GUEST_A gets no
    // second record.
    g->coop_reward_records.push_back({{}, RAIDER, 0, -5, GUEST_A, VICTIM, true, true});  // the kill's own record
    // The killing guest takes the whole 30. The host and GUEST_B only hit the victim, so each gets
    // half, 15.
    EXPECT_EQ(award_kill_experience(*g, VICTIM, GUEST_A), 15);
    EXPECT_EQ(g->player.xp, 15);
    EXPECT_EQ(g->coop_reward_records, (std::vector<CoopRewardRecord>{
                                          {{}, RAIDER, 30, -5, GUEST_A, VICTIM, true, true},
                                          {{}, RAIDER, 15, 0, GUEST_B, VICTIM, true, false},
                                      }));
    EXPECT_FALSE(g->recent_hits.contains(VICTIM));
  }
  {
    auto g = testing::combat_game();
    setup(g);
    // Here GUEST_A neither killed nor hit the victim, so GUEST_B's half is the only record.
    EXPECT_EQ(award_kill_experience(*g, VICTIM, PLAYER_REF), 30);
    EXPECT_EQ(g->coop_reward_records,
              (std::vector<CoopRewardRecord>{{{}, RAIDER, 15, 0, GUEST_B, VICTIM, true, false}}));
  }
  {
    auto g = testing::combat_game();
    setup(g);
    // The recorded hits of the host and GUEST_B earn nothing when the killer is an outsider, yet
    // they are still cleared.
    EXPECT_EQ(award_kill_experience(*g, VICTIM, BYSTANDER), 0);  // not on the player side
    EXPECT_TRUE(g->coop_reward_records.empty());
    EXPECT_FALSE(g->recent_hits.contains(VICTIM));
  }
}

TEST(KillExperience, HalvesOfSmallRewards) {
  auto g = testing::combat_game({.sim = [](snap::SimData& s) { s.settings["ixprewardkillnpceasy"] = 1; }});
  g->coop_players = {{GUEST_A, 0}};
  EXPECT_EQ(award_kill_experience(*g, VICTIM, GUEST_A), 0);  // the host was not credited
  // The killer gets the whole 1, not a half, in a record the payout adds itself.
  EXPECT_EQ(g->coop_reward_records.at(0).experience, 1);
}

TEST(KillExperience, RecentHitsSumPerAttacker) {
  auto g = testing::combat_game();
  g->coop_players = {{GUEST_A, 0}};
  g->time = 10;
  record_recent_hit(*g, VICTIM, PLAYER_REF, 5);
  record_recent_hit(*g, VICTIM, BYSTANDER, 5);
  g->time = 15;
  record_recent_hit(*g, VICTIM, PLAYER_REF, 7);
  record_recent_hit(*g, VICTIM, GUEST_A, 1);
  // Each attacker has one entry with the summed damage and the latest time: 5 at time 10 and 7 at
  // time 15 become {12, 15}. BYSTANDER is no player and leaves none.
  EXPECT_EQ(g->recent_hits.at(VICTIM),
            (std::map<FormId, RecentHit>{{PLAYER_REF, {12, 15}}, {GUEST_A, {1, 15}}}));
}

TEST(KillExperience, LevelsFollowingThePlayer) {
  // The base level 1500 acts as a factor of 1.5: player level 10 gives 15, which a maximum of 12
  // holds to 12, while a maximum of 0 sets no limit. Player levels 1 and 0 end below the minimum,
  // so 3 is expected for them.
  for (const auto& [player_level, calc_max, level] :
       {std::tuple{10, 0, 15.0}, {1, 0, 2.0}, {10, 12, 12.0}, {0, 0, 3.0}}) {
    const std::int64_t max = calc_max;
    auto g = testing::combat_game({.data = [&](snap::GameData& d) {
      d.actor_bases[RAIDER].pc_level_mult = true;
      d.actor_bases[RAIDER].level = 1500;
      d.actor_bases[RAIDER].calc_min_level = 3;
      d.actor_bases[RAIDER].calc_max_level = max;
    }});
    g->player.level = player_level;
    EXPECT_EQ(actor_level(*g, VICTIM), std::max(level, 3.0)) << player_level;
  }
}

}  // namespace
}  // namespace ziz::game
