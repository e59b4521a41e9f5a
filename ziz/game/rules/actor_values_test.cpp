/*
 * Checks the values that follow from an actor's record, its attributes and the game settings,
 * along with flag overrides, dive breath, base health and level. Every test builds its own world
 * with game(), then writes overrides, effects or levels straight into the state before reading
 * again. The expected numbers are mostly spelled out as sums, so each term shows which part of a
 * formula it stands for. The reference 0xDEAD is never placed and stands for an actor without a
 * record.
 */
#include "ziz/game/rules/actor_values.hpp"

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/base_health.hpp"
#include "ziz/game/rules/kill_experience.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId NPC_BASE = 0x8100, NPC = 0x8200, CLAMPED_BASE = 0x8101, CLAMPED = 0x8201, SKILLED_BASE = 0x8102,
                 SKILLED = 0x8202, BEAST_BASE = 0x8103, BEAST = 0x8203, ABILITY = 0x8300, CLONE = 0x8400;

snap::ActorBaseData npc(std::array<std::uint8_t, 7> special) {
  snap::ActorBaseData b;
  b.signature = snap::NPC_SIGNATURE;
  b.attributes = special;
  b.level = 1;
  return b;
}

// Registers the reference both by id and in its cell's list, which have to agree. The map gets a
// copy of p, so the cell must be set before emplace.
void place(snap::WorldData& w, FormId ref, FormId base) {
  snap::PlacedRef p;
  p.signature = {'A', 'C', 'H', 'R'};
  p.base = base;
  p.set_cell(testing::sample::CELL);
  w.refs.emplace(ref, p);
  w.cell_refs.append(testing::sample::CELL, ref);
}

testing::RulesGame game(std::function<void(snap::SimData&)> sim = {}) {
  return testing::rules_game({
      .data =
          [](snap::GameData& d) {
            d.actor_bases[NPC_BASE] = npc({5, 5, 4, 5, 5, 6, 7});
            d.actor_bases[NPC_BASE].aggression = 2;
            d.actor_bases[NPC_BASE].energy = 40;
            d.actor_bases[NPC_BASE].aux_i64_1 = 120;  // fatigue
            d.actor_bases[NPC_BASE].aux_i64_2 = 90;   // speed multiplier
            d.actor_bases[NPC_BASE].karma = -250;
            d.actor_bases[CLAMPED_BASE] = npc({0, 5, 5, 5, 5, 15, 5});
            d.actor_bases[SKILLED_BASE] = npc({5, 5, 5, 5, 5, 5, 5});
            // Skill arrays are indexed by code minus 32, so index 10 is code 42.
            d.actor_bases[SKILLED_BASE].skill_values = std::array<std::uint8_t, 14>{};
            (*d.actor_bases[SKILLED_BASE].skill_values)[10] = 40;  // Sneak
            d.actor_bases[SKILLED_BASE].skill_offsets = std::array<std::uint8_t, 14>{};
            (*d.actor_bases[SKILLED_BASE].skill_offsets)[10] = 3;
            d.actor_bases[BEAST_BASE] = npc({5, 5, 5, 5, 5, 5, 5});
            d.actor_bases[BEAST_BASE].signature = snap::CREA_SIGNATURE;
            d.actor_bases[BEAST_BASE].combat_skill = 60;
            d.actor_bases[BEAST_BASE].base_health = 0;
            d.actor_bases[PLAYER_BASE] = npc({5, 5, 5, 5, 5, 6, 4});
            d.actor_bases[PLAYER_BASE].base_health = 90;
            // Both entries are needed to make ABILITY an ability: the record type and the spell
            // type.
            d.record_types[ABILITY] = {'S', 'P', 'E', 'L'};
            d.equip_types[ABILITY] = static_cast<std::int64_t>(SPELL_ABILITY);
          },
      .sim = sim,
      .world =
          [](snap::WorldData& w) {
            place(w, NPC, NPC_BASE);
            place(w, CLAMPED, CLAMPED_BASE);
            place(w, SKILLED, SKILLED_BASE);
            place(w, BEAST, BEAST_BASE);
          },
  });
}

// A failed read is reported with its message and yields -1, so the remaining checks of the test
// still run.
double derived(testing::RulesGame& g, FormId ref, std::uint16_t code) {
  auto v = derived_actor_value(*g, ref, code);
  EXPECT_TRUE(v) << v.error().message;
  return v.value_or(-1);
}

TEST(DerivedActorValues, StatisticsFromTheAttributes) {
  auto g = game();
  struct Case {
    std::uint16_t code;
    double value;
  };
  // Agility 6 gives 65 + 6 * 3 = 83 for code 12 and Strength 5 gives 150 + 5 * 10 = 200 for code
  // 13. Codes 0, 2, 21, 22 and 23 come straight from the fields game() sets on the record.
  const Case cases[] = {{12, 83}, {13, 200}, {14, 7},  {17, 2.5}, {19, 15},  {20, 6},   {0, 2},    {2, 40},
                        {1, 0},   {21, 90},  {22, 120}, {23, -250}, {25, 100}, {31, 100}, {15, 0},   {24, 0},
                        {5, 5},   {10, 6},   {56, 0.5 + 14 * 0.05}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(derived(g, NPC, c.code), c.value) << c.code;
}

TEST(DerivedActorValues, AttributesEnterTheFormulasClamped) {
  auto g = game();
  // The record's Agility 15 counts as 10, and its Strength 0 as 1 on the next line.
  EXPECT_EQ(derived(g, CLAMPED, 12), 65 + 10 * 3);
  EXPECT_EQ(derived(g, CLAMPED, 13), 150 + 1 * 10);
}

TEST(DerivedActorValues, SkillsOfRecordsAndThePlayer) {
  auto g = game();
  EXPECT_EQ(skill_bonus(*g, SKILLED, 42), 2 + 10 + 3);  // ceil(2.5)
  // A value stored for the reference replaces the record's Luck 5, so the last term falls from
  // ceil(2.5) = 3 to ceil(0.5) = 1.
  g->extra[SKILLED].actor_values[11] = 1;  // Luck 1
  EXPECT_EQ(skill_bonus(*g, SKILLED, 42), 2 + 10 + 1);
  // A record with skill values of its own bypasses the attribute formula: 40 + 3, whatever Luck
  // is.
  EXPECT_EQ(derived(g, SKILLED, 42), 43);  // its own value and offset
  EXPECT_EQ(derived(g, BEAST, 41), 60);    // a creature's combat skill
  EXPECT_EQ(derived(g, BEAST, 42), 2 + 10 + 3);

  g->player.tag_skills = {42};
  g->player.skill_points[42] = 3;
  // Tag bonus 15, then 2 + 2 * Agility 6 + half of Luck 4, then the 3 points spent.
  EXPECT_EQ(derived(g, PLAYER_REF, 42), 15 + (2 + 12 + 2) + 3);
}

TEST(DerivedActorValues, ReferencesWithoutARecord) {
  auto g = game();
  EXPECT_EQ(derived(g, 0xDEAD, 12), 0);
  EXPECT_EQ(derived(g, 0xDEAD, 21), 100);
  // Statistics fall back to a default without a record, but an attribute is an error.
  auto special = derived_actor_value(*g, 0xDEAD, 5);
  EXPECT_FALSE(special);
}

TEST(DerivedActorValues, DamageResistanceOfAbilities) {
  auto g = game();
  // Only the first effect counts for NPC: the second is tied to a worn item, the third is
  // inactive, the fourth has a source that is no ability and the fifth targets the player. The
  // player's own sum still stays 0.
  g->effects = {
      ActiveEffect{.id = 1, .target = NPC, .source = ABILITY, .permanent = true, .change = EffectChange{.code = 18, .amount = 10}},
      ActiveEffect{.id = 2, .target = NPC, .source = ABILITY, .permanent = true, .change = EffectChange{.code = 18, .amount = 5},
                   .worn = 0x100},
      ActiveEffect{.id = 3, .target = NPC, .source = ABILITY, .permanent = true, .change = EffectChange{.code = 18, .amount = 7},
                   .inactive = true},
      ActiveEffect{.id = 4, .target = NPC, .source = 0x8888, .permanent = true, .change = EffectChange{.code = 18, .amount = 3}},
      ActiveEffect{.id = 5, .target = PLAYER_REF, .source = ABILITY, .permanent = true, .change = EffectChange{.code = 18, .amount = 9}},
  };
  EXPECT_EQ(derived(g, NPC, 18), 10);
  EXPECT_EQ(derived(g, PLAYER_REF, 18), 0);
}

TEST(DerivedActorValues, FlagOverridesFollowClones) {
  auto g = game();
  EXPECT_FALSE(base_flags_override(*g, NPC_BASE));
  g->base_flags_overrides[NPC_BASE] = 1;
  g->instance_parents[CLONE] = NPC_BASE;
  EXPECT_EQ(base_flags_override(*g, CLONE), 1u);
  // An override of 0 is still an override: the clone's own entry wins over its parent's 1.
  g->base_flags_overrides[CLONE] = 0;
  EXPECT_EQ(base_flags_override(*g, CLONE), 0u);
}

TEST(DerivedActorValues, DiveBreath) {
  auto g = game();
  // The steps lie exactly at 6 and 9, and a fractional Endurance is not rounded up to reach them.
  for (auto [endurance, breath] : {std::pair{5.99, 10.0f}, {6.0, 12.5f}, {8.99, 12.5f}, {9.0, 15.0f}, {10.0, 15.0f}}) {
    g->extra[NPC].actor_values[7] = endurance;
    EXPECT_EQ(max_dive_breath(*g, NPC), breath) << endurance;
  }
  EXPECT_EQ(max_dive_breath(*g, 0xDEAD), 10.0f);
}

TEST(BaseHealth, PlayerCreatureAndNpc) {
  auto g = game();
  EXPECT_EQ(npc_base_health(*g, PLAYER_REF), 90 + 5 * 20);
  // A creature with base health 0 still gets 1.
  EXPECT_EQ(npc_base_health(*g, BEAST), 1);
  g->extra[NPC].actor_values[7] = 6;
  g->extra[NPC].level = 9;
  EXPECT_EQ(npc_base_health(*g, NPC), 0 + 5 * 5);  // no level flag: its level counts for nothing
  g->base_flags_overrides[NPC_BASE] = 0x10;
  // Endurance 6 adds (6 - 1) * 5 = 25, and with flag 0x10 level 9 adds (9 - 1) * 5 = 40.
  EXPECT_EQ(npc_base_health(*g, NPC), 0 + 5 * 5 + 8 * 5);
  EXPECT_EQ(npc_base_health(*g, 0xDEAD), 100);
}

TEST(ActorLevel, FollowingThePlayer) {
  auto g = game();
  g->base_flags_overrides[NPC_BASE] = 0x80;
  auto& base = const_cast<snap::ActorBaseData&>(g->data.actor_bases.at(NPC_BASE));
  base.level = 1500;
  struct Case {
    std::int32_t player;
    std::int64_t min, max;
    double level;
  };
  // With flag 0x80 the record's level is a multiplier in thousandths: player level 10 * 1.5 = 15,
  // and 1 * 1.5 comes out as 2. A maximum of 12 cuts 15 to 12, a minimum of 4 lifts 2 to 4, and a
  // maximum of 0 sets no limit.
  for (const Case& c : {Case{10, 0, 0, 15}, Case{1, 0, 0, 2}, Case{10, 0, 12, 12}, Case{1, 4, 0, 4}}) {
    g->player.level = c.player;
    base.calc_min_level = c.min;
    base.calc_max_level = c.max;
    EXPECT_EQ(actor_level(*g, NPC), c.level) << c.player;
  }
  g->base_flags_overrides.clear();
  // Without the flag the same 1500 is the level itself.
  EXPECT_EQ(actor_level(*g, NPC), 1500);
  EXPECT_EQ(actor_level(*g, PLAYER_REF), 1);
  EXPECT_EQ(actor_level(*g, 0xDEAD), 1);
}

}  // namespace
}  // namespace ziz::game
