/*
 * Builds a small game whose perks each act on one entry point, then checks the value the perk
 * evaluation returns for the player and for another actor. game() installs the perk records, each
 * test hands them out to an actor, and value() runs the evaluation from a chosen start value.
 * Where order or bookkeeping matters, a test also looks at the returned steps or at the list of
 * noted perks.
 */
#include "ziz/game/rules/perks.hpp"

#include <cstring>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr std::uint8_t EP = 12;
constexpr FormId SET10 = 0x9001, ADD5 = 0x9002, RANKED = 0x9003, TAB2 = 0x9004, STRONG = 0x9005, RANDOM = 0x9006,
                 SILENT = 0x9007, BUDDY = 0x9008, NPC = testing::sample::RAIDER_REF;

// The default for tabs is a list that exists but is empty, which differs from std::nullopt: with
// the first the entry applies without conditions.
snap::PerkEntry entry(std::uint8_t function, std::optional<float> value, std::uint8_t rank = 0,
                      std::uint8_t priority = 0, std::vector<std::uint8_t> data = {},
                      std::optional<std::vector<snap::PerkConditionTab>> tabs = std::vector<snap::PerkConditionTab>{}) {
  snap::PerkEntryPoint ep;
  ep.entry_point = EP;
  ep.entry_function = function;
  ep.value = value;
  ep.data_bytes = std::move(data);
  ep.condition_tabs = std::move(tabs);
  return snap::PerkEntry{rank, priority, ep, 0};
}

std::vector<std::uint8_t> pair_bytes(std::uint32_t first, float second) {
  std::vector<std::uint8_t> out(8);
  std::memcpy(out.data(), &first, 4);
  std::memcpy(out.data() + 4, &second, 4);
  return out;
}
// Passes the bit pattern of a through the integer half of pair_bytes, so both halves end up as raw
// floats.
std::vector<std::uint8_t> floats(float a, float b) {
  std::uint32_t bits;
  std::memcpy(&bits, &a, 4);
  return pair_bytes(bits, b);
}

snap::PerkData perk(std::vector<snap::PerkEntry> entries) {
  snap::PerkData p;
  p.entries = std::move(entries);
  return p;
}

testing::RulesGame game() {
  return testing::rules_game({.data = [](snap::GameData& d) {
    d.perks[SET10] = perk({entry(1, 10.0f, 0, 1)});
    d.perks[ADD5] = perk({entry(2, 5.0f, 0, 1)});
    d.perks[RANKED] = perk({entry(2, 1.0f, 0), entry(2, 2.0f, 1), entry(2, 3.0f, 2)});
    snap::PerkConditionTab on_tab2{2, snap::Condition{}};
    d.perks[TAB2] = perk({entry(2, 100.0f, 0, 0, {}, std::vector{on_tab2})});
    d.perks[STRONG] = perk({entry(14, std::nullopt, 0, 0, pair_bytes(5, 0.1f))});
    // The second entry adds 0, so it leaves the result alone but gives the draw count a non-random
    // entry to run beside the random one.
    d.perks[RANDOM] = perk({entry(4, std::nullopt, 0, 0, floats(2, 4)), entry(2, 0.0f, 0, 0)});
    d.perks[SILENT] = perk({entry(2, 7.0f, 0, 0, {}, std::nullopt)});  // no condition list: never applies
    d.perks[BUDDY] = perk({entry(2, 1.0f)});
  }});
}

double value(testing::RulesGame& g, FormId actor, double start, std::vector<std::optional<FormId>> subjects = {}) {
  return perk_entry_point_value(*g, actor, EP, subjects, std::nullopt, start).value;
}

TEST(PerkEntryPoints, RanksPickTheHighestOwnedEffect) {
  auto g = game();
  // One entry acts, not the sum of those reached: owned rank 2 gives 2, not 1 + 2. Rank 0 still
  // gives the first entry's 1, and 9 lies past the last entry and stays at 3.
  for (auto [rank, expected] : {std::pair{0, 1.0}, {1, 1.0}, {2, 2.0}, {3, 3.0}, {9, 3.0}}) {
    g->player.perks = {{RANKED, static_cast<std::uint8_t>(rank)}};
    EXPECT_EQ(value(g, PLAYER_REF, 0), expected) << rank;
  }
}

TEST(PerkEntryPoints, ConditionListsAndTabs) {
  auto g = game();
  g->player.perks = {{SILENT, 1}, {TAB2, 1}};
  EXPECT_EQ(value(g, PLAYER_REF, 1), 1);
  EXPECT_EQ(value(g, PLAYER_REF, 1, {NPC}), 1);  // tab 2 needs a second subject
  g.runs->vanilla[0x1000] = 0;                   // the tab's condition: function 0 equals 0
  EXPECT_EQ(value(g, PLAYER_REF, 1, {std::nullopt, NPC}), 101);
  // The list has two places but the second is empty, so the tab has nothing to run on and the
  // start value stays.
  EXPECT_EQ(value(g, PLAYER_REF, 1, {NPC, std::nullopt}), 1);
}

TEST(PerkEntryPoints, StepsInPriorityThenAcquisitionOrder) {
  auto g = game();
  g->player.perks = {{SET10, 1}, {ADD5, 1}};
  g->player.perk_order = {SET10, ADD5};  // ADD5 taken later: it acts first
  // From 1, ADD5 gives 6 and SET10 then replaces it with 10. With the acquisition order turned
  // round, SET10 acts first and the 5 comes on top: 15.
  auto v = perk_entry_point_value(*g, PLAYER_REF, EP, {}, std::nullopt, 1);
  EXPECT_EQ(v.value, 10);
  EXPECT_EQ(v.steps, (std::vector<std::pair<double, FormId>>{{6, ADD5}, {10, SET10}}));
  g->player.perk_order = {ADD5, SET10};
  EXPECT_EQ(value(g, PLAYER_REF, 1), 15);

  g->extra[NPC].perks = {{SET10, 1}, {ADD5, 1}};  // another actor: the lower id first
  EXPECT_EQ(value(g, NPC, 1), 15);
}

TEST(PerkEntryPoints, ActorValueMultiplierUsesTheClampedAttribute) {
  auto g = game();
  g->extra[NPC].perks = {{STRONG, 1}};
  g->extra[NPC].actor_values[5] = 12;
  // The stored 12 counts as 10, so the factor is 1 + 0.1 * 10 = 2 and 3 becomes about 6.
  EXPECT_DOUBLE_EQ(value(g, NPC, 3), 3 * (1 + 0.1f * 10.0));
}

TEST(PerkEntryPoints, OnlyTheRandomRangeDraws) {
  auto g = game();
  g->extra[NPC].perks = {{RANDOM, 1}};
  const Uint128 before = g->rng.word_pos();
  const double v = value(g, NPC, 0);
  EXPECT_EQ(g->rng.word_pos().lo, before.lo + 1);
  EXPECT_GE(v, 2);
  EXPECT_LT(v, 4);
}

TEST(PerkEntryPoints, TeammatesShareThePlayersTeammatePerks) {
  auto g = game();
  g->player.teammate_perks = {BUDDY};
  g->extra[NPC].teammate = true;
  EXPECT_EQ(actor_perks(*g, NPC), (std::vector<std::pair<FormId, std::uint8_t>>{{BUDDY, 1}}));
  EXPECT_EQ(value(g, NPC, 0), 1);
  // Death ends the sharing although the teammate flag is still set.
  g->extra[NPC].dead = true;
  EXPECT_TRUE(actor_perks(*g, NPC).empty());
  EXPECT_EQ(value(g, NPC, 0), 0);
}

TEST(PerkEntryPoints, NotingThePerksOfEachStep) {
  auto g = game();
  g->player.perks = {{SET10, 1}, {ADD5, 1}};
  // Starts with a pair in it, to show that new pairs go behind what was there. The second member
  // of a new pair is the entry point, not the rank.
  std::vector<std::pair<FormId, std::uint8_t>> noted{{0x1, 3}};
  EXPECT_EQ(entry_point_value_noting_perks(*g, noted, PLAYER_REF, EP, 0), 15);
  EXPECT_EQ(noted, (std::vector<std::pair<FormId, std::uint8_t>>{{0x1, 3}, {SET10, EP}, {ADD5, EP}}));
}

}  // namespace
}  // namespace ziz::game
