#include <bit>
#include <set>

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId CHAIN = 0x8000;  // CHAIN + k links to CHAIN + k + 1, for k < 17
constexpr FormId LOOP_A = 0x8100, LOOP_B = 0x8101;
constexpr FormId PLAIN = 0x8200, PLAIN_2 = 0x8201, PLAIN_3 = 0x8202;
constexpr FormId ROLLS_NONE = 0x8300, TEMPLATED = 0x8301, WIDE = 0x8302, LEVELS = 0x8303, NESTED = 0x8304;
constexpr FormId DEEP = 0x8400;  // DEEP + k holds DEEP + k + 1, for k < 20; the last holds PLAIN
constexpr FormId REF_A = 0x8500, REF_B = 0x8501;

snap::ActorBaseData npc(std::optional<FormId> templ = std::nullopt, bool traits = true) {
  snap::ActorBaseData b;
  b.signature = snap::NPC_SIGNATURE;
  b.template_id = templ;
  b.template_traits = traits;
  b.template_inventory = traits;
  return b;
}

snap::LeveledListData list(std::vector<snap::LeveledEntry> entries, std::uint8_t chance_none = 0,
                           std::uint8_t flags = 0) {
  snap::LeveledListData l;
  l.entries = std::move(entries);
  l.chance_none = chance_none;
  l.list_flags = flags;
  return l;
}

DataParts parts() {
  DataParts p;
  for (FormId k = 0; k <= 17; ++k) p.data.actor_bases.emplace(CHAIN + k, npc(k < 17 ? std::optional(CHAIN + k + 1) : std::nullopt));
  p.data.actor_bases.emplace(LOOP_A, npc(LOOP_B));
  p.data.actor_bases.emplace(LOOP_B, npc(LOOP_A));
  p.data.actor_bases.emplace(PLAIN, npc());
  p.data.actor_bases.emplace(PLAIN_2, npc());
  p.data.actor_bases.emplace(PLAIN_3, npc());
  p.data.leveled_lists.emplace(ROLLS_NONE, list({{1, PLAIN_2}}, 100));
  p.data.actor_bases.emplace(TEMPLATED, npc(ROLLS_NONE));
  std::vector<snap::LeveledEntry> many;
  for (FormId k = 0; k < 16; ++k) {
    many.push_back({1, 0x8600 + k});
    p.data.actor_bases.emplace(0x8600 + k, npc());
  }
  p.data.leveled_lists.emplace(WIDE, list(many));
  p.data.leveled_lists.emplace(LEVELS, list({{1, PLAIN}, {5, PLAIN_2}, {5, PLAIN_3}, {10, CHAIN}}));
  p.data.leveled_lists.emplace(NESTED, list({{1, PLAIN}, {1, PLAIN_3}, {1, LEVELS}}));
  for (FormId k = 0; k <= 20; ++k)
    p.data.leveled_lists.emplace(DEEP + k, list({{1, k < 20 ? DEEP + k + 1 : PLAIN}}));
  p.place(REF_A, WIDE, "ACHR", testing::sample::INTERIOR);  // no encounter zone
  p.place(REF_B, WIDE, "ACHR", testing::sample::INTERIOR);
  return p;
}

std::uint32_t rolled_seed(FormId reference, std::uint32_t rolls) {
  return rolls == 0 ? reference : reference ^ std::rotl(rolls * 0x9E3779B9u, 16);
}

TEST(Templates, ChainsStopAtTheirLinkLimitsAndOnLoops) {
  DataGame g(parts());
  const Game& game = g.game;
  // Seventeen links: the walk follows sixteen of them.
  EXPECT_EQ(template_chain(game, CHAIN, 1, 1, false, TemplateAspect::Traits).base, CHAIN + 16);
  EXPECT_EQ(template_chain(game, CHAIN + 1, 1, 1, false, TemplateAspect::Traits).base, CHAIN + 17);
  EXPECT_EQ(template_chain(game, CHAIN, 1, 1, false, TemplateAspect::None).base, CHAIN);
  EXPECT_EQ(template_chain(game, CHAIN, 1, 1, false, TemplateAspect::Script).base, CHAIN);  // flag not set
  // The data-only walk gives up on a 16th link and answers its start.
  EXPECT_EQ(template_base(game.data, CHAIN, TemplateAspect::Traits), CHAIN);
  EXPECT_EQ(template_base(game.data, CHAIN + 2, TemplateAspect::Traits), CHAIN + 17);  // fifteen links
  EXPECT_EQ(template_base(game.data, CHAIN + 1, TemplateAspect::Traits), CHAIN + 1);   // sixteen
  // A loop of templates ends at the limit too.
  const TemplateAnswer loop = template_chain(game, LOOP_A, 1, 1, false, TemplateAspect::Traits);
  EXPECT_EQ(loop.base, LOOP_A);  // the 16th link comes back to the start
  EXPECT_EQ(template_base(game.data, LOOP_A, TemplateAspect::Traits), LOOP_A);
  EXPECT_EQ(possible_bases(game.data, LOOP_A, TemplateAspect::Traits), std::vector<FormId>{});
  // A template whose list rolls none keeps the base itself.
  EXPECT_EQ(template_chain(game, TEMPLATED, 1, 1, false, TemplateAspect::Traits).base, TEMPLATED);
  EXPECT_EQ(template_chain(game, 0xDEAD, 1, 1, false, TemplateAspect::Traits).record, nullptr);
}

TEST(Templates, LeveledListsNestAtMostSixteenDeep) {
  DataGame g(parts());
  // Fifteen nested lists reach the base; with sixteen it is chosen but not examined.
  LeveledPick pick{1, 1, false, {}, {}, {}};
  EXPECT_EQ(leveled_actor_base(g.game, DEEP + 6, pick), (std::pair<bool, FormId>{true, PLAIN}));
  LeveledPick deep{1, 1, false, {}, {}, {}};
  EXPECT_EQ(leveled_actor_base(g.game, DEEP + 5, deep), (std::pair<bool, FormId>{false, PLAIN}));
}

TEST(Templates, ListsChooseByLevelAndChance) {
  DataGame g(parts());
  const snap::GameData& d = g.game.data;
  auto walk = [&](FormId f, std::uint32_t seed, std::uint16_t level, bool all) {
    LeveledPick p{seed, level, all, {}, {}, {}};
    return leveled_actor_base_data(d, f, p);
  };
  std::set<FormId> at7, at7_all;
  for (std::uint32_t seed = 0; seed < 64; ++seed) {
    at7.insert(walk(LEVELS, seed, 7, false).second);
    at7_all.insert(walk(LEVELS, seed, 7, true).second);
  }
  EXPECT_EQ(at7, (std::set<FormId>{PLAIN_2, PLAIN_3}));  // the highest level at most 7 only
  EXPECT_EQ(at7_all, (std::set<FormId>{PLAIN, PLAIN_2, PLAIN_3}));
  EXPECT_FALSE(walk(LEVELS, 1, 0, false).first);  // every entry above the level
  EXPECT_FALSE(walk(ROLLS_NONE, 1, 1, false).first);

  // One candidate still takes one word; a chance of none of 0 takes none.
  WalkList one{{{1, PLAIN}}, 0, false};
  LeveledPick p{1234, 1, false, {}, {}, {}};
  EXPECT_EQ(leveled_pick(p, 0x1, one), PLAIN);
  ChaCha8 reference = ChaCha8::from_seed(1234);
  (void)reference.next_u32();
  EXPECT_EQ(p.rng->next_u32(), reference.next_u32());
  // A list met again in the same walk answers the same.
  EXPECT_EQ(leveled_pick(p, 0x1, WalkList{{{1, PLAIN_2}}, 0, false}), PLAIN);
  // No candidate: no word is drawn, the generator is not even seeded.
  LeveledPick q{1, 0, false, {}, {}, {}};
  EXPECT_EQ(leveled_pick(q, 0x2, one), std::nullopt);
  EXPECT_FALSE(q.rng);
}

TEST(Templates, ReferencesAreSeededByIdAndRerollCount) {
  DataGame g(parts());
  Game& game = g.game;
  auto chosen = [&](FormId ref) { return template_source(game, WIDE, ref, TemplateAspect::Traits).base; };
  const std::uint16_t level = static_cast<std::uint16_t>(game.sim.player_level());
  EXPECT_EQ(chosen(REF_A), template_chain(game, WIDE, rolled_seed(REF_A, 0), level, false, TemplateAspect::Traits).base);
  EXPECT_EQ(chosen(REF_A), chosen(REF_A));
  actor_entry_mut(game, REF_A).rolls = 1;
  EXPECT_EQ(chosen(REF_A), template_chain(game, WIDE, rolled_seed(REF_A, 1), level, false, TemplateAspect::Traits).base);
  // Among many references of one list, more than one base comes out.
  std::set<FormId> bases;
  for (FormId r = 0x100000; r < 0x100040; ++r) bases.insert(chosen(r));
  EXPECT_GT(bases.size(), 1u);
}

TEST(Templates, ThePlayerLevelIsHeldBetweenOneAnd65535) {
  DataGame g(parts());
  Game& game = g.game;
  game.player.level = 0;  // counts as 1: only the level-1 entry qualifies
  EXPECT_EQ(template_source(game, LEVELS, REF_A, TemplateAspect::Traits).base, PLAIN);
  game.player.level = 70000;
  const FormId top = template_source(game, LEVELS, REF_A, TemplateAspect::Traits).base;
  EXPECT_EQ(top, CHAIN + 16);  // the level-10 entry, followed through its templates
}

TEST(Templates, PossibleBasesIgnoreLevelsAndChances) {
  DataGame g(parts());
  const snap::GameData& d = g.game.data;
  EXPECT_EQ(possible_bases(d, NESTED, TemplateAspect::Inventory),
            (std::vector<FormId>{CHAIN + 17, PLAIN, PLAIN_2, PLAIN_3}));
  EXPECT_EQ(possible_bases(d, TEMPLATED, TemplateAspect::Inventory), (std::vector<FormId>{PLAIN_2}));
  EXPECT_EQ(possible_bases(d, TEMPLATED, TemplateAspect::Script), (std::vector<FormId>{TEMPLATED}));
  EXPECT_TRUE(possible_bases(d, 0xDEAD, TemplateAspect::Inventory).empty());
}

}  // namespace
}  // namespace ziz::game
