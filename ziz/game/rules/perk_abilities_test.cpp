/*
 * Tests perk abilities and perk-based weight rules on a small rules game with made-up form ids.
 * The helpers build one-entry perks, either granting a spell or setting an entry point's value,
 * and game() registers one of each. The tests change the player's or an NPC's perks directly, call
 * the refresh functions by hand and check the spells, running effects and weight rules. Captured
 * log lines also show that a repeated refresh does nothing.
 */
#include "ziz/game/rules/perk_abilities.hpp"

#include <gtest/gtest.h>

#include "testing/log_capture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/sim/world/queries.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId GRANTS = 0xC001, PACK_RAT = 0xC002, ABILITY = 0xC100, OWN_SPELL = 0xC101, GIVEN = 0xC102;
constexpr FormId NPC = testing::sample::RAIDER_REF;

// The variant index is given explicitly to pick the granted-spell alternative, the one the code
// reads with std::get_if<0>. The last 0 is the entry's rank, meaning the first.
snap::PerkData ability_perk(FormId spell) {
  snap::PerkData p;
  p.entries = {snap::PerkEntry{0, 0, snap::PerkEffect(std::in_place_index<0>, spell), 0}};
  return p;
}

// Builds a perk whose single entry replaces the entry point's value. With 55 and 1, the base of 0
// becomes 1, which turns the light-item rule on.
snap::PerkData entry_point_perk(std::uint8_t entry_point, float value) {
  snap::PerkEntryPoint ep;
  ep.entry_point = entry_point;
  ep.entry_function = 1;  // set the value
  ep.value = value;
  ep.condition_tabs = std::vector<snap::PerkConditionTab>{};
  snap::PerkData p;
  p.entries = {snap::PerkEntry{0, 0, ep, 0}};
  return p;
}

testing::RulesGame game() {
  return testing::rules_game({.data = [](snap::GameData& d) {
    d.perks[GRANTS] = ability_perk(ABILITY);
    d.perks[PACK_RAT] = entry_point_perk(55, 1);
    // Marks ABILITY as a perk's spell in the game data. Without it, a refresh would take it for
    // the actor's own spell and never remove it.
    d.effect_perks.insert(ABILITY);
  }});
}

// Gathers only info messages of the perks channel, so other logging can't upset the exact
// comparisons.
std::vector<std::string> perk_log(const ziz::testing::CapturingSink& sink) {
  std::vector<std::string> out;
  for (const auto& e : sink.events("ziz_game::perks", log::Level::info)) out.push_back(e.message);
  return out;
}

TEST(PerkAbilities, FollowThePerks) {
  auto g = game();
  g->extra[PLAYER_REF].spells = {OWN_SPELL};
  g->player.perks[GRANTS] = 1;
  ziz::testing::CapturingSink sink;
  refresh_perk_effects(*g, PLAYER_REF);
  EXPECT_EQ(g->extra[PLAYER_REF].spells, (std::vector<FormId>{OWN_SPELL, ABILITY}));
  refresh_perk_effects(*g, PLAYER_REF);  // nothing new

  // Three effects of the same spell, of which only the first may end: the second comes from a worn
  // item and the third is on another actor.
  g->effects = {ActiveEffect{.id = 1, .target = PLAYER_REF, .source = ABILITY},
                ActiveEffect{.id = 2, .target = PLAYER_REF, .source = ABILITY, .worn = 0x101},
                ActiveEffect{.id = 3, .target = NPC, .source = ABILITY}};
  g->player.perks.clear();
  refresh_perk_effects(*g, PLAYER_REF);
  EXPECT_EQ(g->extra[PLAYER_REF].spells, (std::vector<FormId>{OWN_SPELL}));  // a spell of its own stays
  std::vector<std::uint32_t> left;
  for (const ActiveEffect& e : g->effects) left.push_back(e.id);
  EXPECT_EQ(left, (std::vector<std::uint32_t>{2, 3}));
  // Exactly two lines for three refreshes, so the second call, with nothing to change, logged
  // nothing.
  EXPECT_EQ(perk_log(sink), (std::vector<std::string>{"perks: 0x0000C001: 0x00000014's ability 0x0000C100 on",
                                                       "perks: 0x00000014's ability 0x0000C100 off"}));
}

// SetNthPerkEntryForm can make a perk grant a spell the game data knows as
// no perk's ability: it still comes and goes with the perk.
TEST(PerkAbilities, AnAbilityAScriptGaveThePerkGoesWithIt) {
  auto g = testing::rules_game({.data = [](snap::GameData& d) {
    d.perks[GRANTS] = ability_perk(ABILITY);
    d.effect_perks.insert(ABILITY);
    // GIVEN is registered as a spell record but left out of effect_perks, so only the search
    // through game.perk_edits can recognize it as a perk ability.
    d.record_types[GIVEN] = snap::Signature{'S', 'P', 'E', 'L'};
  }});
  g->player.perks[GRANTS] = 1;
  refresh_perk_effects(*g, PLAYER_REF);
  const std::vector<script::ScriptValue> args{script::ScriptValue::ref(GRANTS), script::ScriptValue::num(0),
                                              script::ScriptValue::ref(GIVEN)};
  (void)call_function_by_name(*g, CommandContext{}, "setnthperkentryform", false, 0,
                              std::span<const script::ScriptValue>(args));
  // The perk now grants GIVEN instead of ABILITY, so one refresh both takes the old spell off and
  // adds the new one.
  refresh_perk_effects(*g, PLAYER_REF);
  EXPECT_EQ(g->extra[PLAYER_REF].spells, (std::vector<FormId>{GIVEN}));
  // The edit outlives the player's loss of the perk, which is how GIVEN is still known as a perk
  // ability and removed.
  g->player.perks.clear();
  refresh_perk_effects(*g, PLAYER_REF);
  EXPECT_EQ(g->extra[PLAYER_REF].spells, (std::vector<FormId>{}));
}

// Walks one NPC through the answers: no perks, living teammate, dead teammate without the ability,
// dead teammate still holding it, and clean after a refresh.
TEST(PerkAbilities, WhoNeedsARefresh) {
  auto g = game();
  EXPECT_TRUE(needs_effect_refresh(*g, PLAYER_REF));
  EXPECT_FALSE(needs_effect_refresh(*g, NPC));
  g->player.teammate_perks = {GRANTS};
  g->extra[NPC].teammate = true;
  EXPECT_TRUE(needs_effect_refresh(*g, NPC));
  g->extra[NPC].dead = true;  // a dead teammate still holding the ability
  EXPECT_FALSE(needs_effect_refresh(*g, NPC));
  g->extra[NPC].spells = {ABILITY};
  EXPECT_TRUE(needs_effect_refresh(*g, NPC));
  // The dead teammate is granted nothing, so the refresh takes ABILITY off and the reason to
  // refresh goes with it.
  refresh_perk_effects(*g, NPC);
  EXPECT_TRUE(g->extra[NPC].spells.empty());
  EXPECT_FALSE(needs_effect_refresh(*g, NPC));
}

TEST(PerkAbilities, PackRatWeights) {
  auto g = game();
  ziz::testing::CapturingSink sink;
  g->player.perks[PACK_RAT] = 1;
  refresh_pack_rat_weights(*g);
  refresh_pack_rat_weights(*g);  // the same rules: no second change
  // The pair matches the fallbacks in refresh_pack_rat_weights: items weighing 2 or less count at
  // half weight.
  EXPECT_EQ(sim::weight_rules_of(g->sim, PLAYER_REF).light, (std::pair{2.0f, 0.5f}));
  g->player.perks.clear();
  refresh_pack_rat_weights(*g);
  // Compares the whole struct with a default one, so a leftover heavy-weapon rule would fail here
  // too.
  EXPECT_EQ(sim::weight_rules_of(g->sim, PLAYER_REF), sim::WeightRules{});
  // Two lines for three calls: the repeated refresh found equal rules and logged nothing.
  EXPECT_EQ(perk_log(sink), (std::vector<std::string>{
                                "perks: the player's item weights: items of 2 or less x 0.5, heavy weapons as they are",
                                "perks: the player's item weights: light items as they are, heavy weapons as they are",
                            }));
}

}  // namespace
}  // namespace ziz::game
