/*
 * Exercises add_perk on a cooked game that defines a three-rank perk, a perk with a rank count of
 * 0 and a quest whose stages the first perk's entries name. SetUp writes the data and creates the
 * game, so every test starts with no ranks taken. The tests call add_perk repeatedly and read back
 * its return value, the stored rank, the perk order and the quest's done stages.
 */
#include "ziz/game/dialogue/perk_routines.hpp"

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId PERK = 0x5500, ONE_RANK = 0x5501, UNKNOWN = 0x55FF, QUEST = 0x5600;
constexpr FormId SPELL_A = 0x5700;

// The entry's rank counts from 0 while add_perk returns ranks from 1: stage_entry(1, 20) fires
// when the rank becomes 2, since 1 + 1 == 2.
snap::PerkEntry stage_entry(std::uint8_t rank, std::uint8_t stage) {
  return snap::PerkEntry{rank, 0, snap::PerkEffectIdByte{QUEST, stage}, 0};
}

// Its effect is a bare form id, another alternative of the variant, so add_perk's stage lookup
// must pass over it.
snap::PerkEntry ability(std::uint8_t rank, FormId spell) { return snap::PerkEntry{rank, 0, spell, 0}; }

class AddPerk : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked;
  std::optional<Game> g;

  void SetUp() override {
    snap::GameData data = testing::sample_game_data();
    snap::PerkData perk;
    perk.ranks = 3;
    // Stages of ranks 1 to 3, and one entry of a rank the perk never reaches.
    perk.entries = {stage_entry(0, 10), ability(0, SPELL_A), stage_entry(1, 20), stage_entry(2, 30),
                    stage_entry(2, 40), stage_entry(5, 90)};
    data.perks[PERK] = perk;
    data.perks[ONE_RANK] = snap::PerkData{};  // a rank count of 0 is one rank
    snap::QuestData q;
    q.form_id = QUEST;
    // A stage missing from the quest's record would be refused as undefined. Stage 90 is defined
    // too, so its absence from the results can only mean that its entry never fired.
    for (std::int32_t s : {10, 20, 30, 40, 90}) q.stages[s] = {snap::QuestStageEntry{}};
    data.quests[QUEST] = q;
    cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
    g.emplace(cooked->new_game());
  }
  // The quest has no progress entry until a stage first starts it; that reads as no stages done.
  std::set<std::int32_t> stages() const {
    auto it = g->quests.find(QUEST);
    return it == g->quests.end() ? std::set<std::int32_t>{} : it->second.stages_done;
  }
};

TEST_F(AddPerk, RanksStopAtTheRecordsCountAndEachRankSetsItsStagesOnce) {
  // The fourth call finds rank 3 already at the maximum of 3 and returns before any stage is
  // looked at.
  const std::uint8_t want_rank[] = {1, 2, 3, 3};
  const std::set<std::int32_t> want_stages[] = {{10}, {10, 20}, {10, 20, 30, 40}, {10, 20, 30, 40}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(add_perk(*g, PERK), want_rank[i]);
    EXPECT_EQ(stages(), want_stages[i]);
  }
  EXPECT_EQ(g->player.perks.at(PERK), 3);
  EXPECT_EQ(g->player.perk_order, (std::vector<FormId>{PERK}));
}

TEST_F(AddPerk, PerksWithoutRanksOrRecordsHaveOneRank) {
  for (FormId perk : {ONE_RANK, UNKNOWN}) {
    SCOPED_TRACE(perk);
    EXPECT_EQ(add_perk(*g, perk), 1);
    EXPECT_EQ(add_perk(*g, perk), 1);
  }
  EXPECT_EQ(g->player.perk_order, (std::vector<FormId>{ONE_RANK, UNKNOWN}));
}

TEST_F(AddPerk, ANewlyTakenPerkMovesToTheEndOfTheOrder) {
  // An order left with the perk at its front and twice (a removed perk's old places).
  g->player.perk_order = {PERK, ONE_RANK, PERK};
  // No rank is held yet, so both old places are erased before the single push at the end.
  EXPECT_EQ(add_perk(*g, PERK), 1);
  EXPECT_EQ(g->player.perk_order, (std::vector<FormId>{ONE_RANK, PERK}));
  // A further rank keeps its place.
  g->player.perk_order = {PERK, ONE_RANK};
  // The rank goes from 1 to 2, which skips the reordering done for rank 0.
  EXPECT_EQ(add_perk(*g, PERK), 2);
  EXPECT_EQ(g->player.perk_order, (std::vector<FormId>{PERK, ONE_RANK}));
}

}  // namespace
}  // namespace ziz::game
