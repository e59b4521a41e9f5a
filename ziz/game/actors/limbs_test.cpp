/*
 * Checks limb damage and the paralysing unarmed VATS hit against a fresh combat game per case, so
 * no state leaks from one row to the next. The damage test sets a condition, applies one hit and
 * compares both the returned result and the stored actor value. The palm tests share palm_data for
 * the perk, spell and effects, then set the perk rank and VATS mode the roll needs. Most of them
 * put a prepared list of cast effects in runs->applied in place of a real cast, while one removes
 * that machinery. Success is read from the return value, a player statistic, the effect notices
 * and the lines spoken.
 */
#include "ziz/game/actors/limbs.hpp"

#include <gtest/gtest.h>

#include "testing/combat_fixture.hpp"
#include "ziz/game/rules/actor_values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::combat::VICTIM;
constexpr FormId PALM = 0x9100, SPELL = 0x9101, PARALYSIS = 0x9102, FIRE = 0x9103, POISON = 0x9104;
constexpr FormId FIST = 0x9105;
constexpr std::uint16_t ENDURANCE_CONDITION = 26;

// With a share of 20 and 100 maximum health the limb owns 20 points. A hit of 20 takes all of
// them, so an NPC's condition falls from 100 to 0; the player's hit is halved to 10, half of the
// limb, which leaves 50. Direct damage skips this conversion and works without a share, but a
// negative amount does not heal. A limb already at 0 reports crippled as false, since only the hit
// that brings it to 0 counts.
TEST(Limbs, DamageToTheCondition) {
  struct Case {
    const char* name;
    FormId actor;
    double condition;
    LimbHit hit;
    double max_health;
    LimbResult result;
  };
  const Case cases[] = {
      {"no maximum health", VICTIM, 100, {50, 20, ENDURANCE_CONDITION, false}, 0, {false, 100}},
      {"no body-part share", VICTIM, 100, {0, 20, ENDURANCE_CONDITION, false}, 100, {false, 100}},
      {"30 hit for 50 points", VICTIM, 30, {0, 50, ENDURANCE_CONDITION, true}, 100, {true, 0}},
      {"already crippled", VICTIM, 0, {0, 50, ENDURANCE_CONDITION, true}, 100, {false, 0}},
      {"the player's halved damage", PLAYER_REF, 100, {20, 20, ENDURANCE_CONDITION, false}, 100, {false, 50}},
      {"an NPC's whole damage", VICTIM, 100, {20, 20, ENDURANCE_CONDITION, false}, 100, {true, 0}},
      {"negative direct damage", VICTIM, 100, {0, -5, ENDURANCE_CONDITION, true}, 100, {false, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = testing::combat_game();
    g->extra[c.actor].actor_values[ENDURANCE_CONDITION] = c.condition;
    EXPECT_EQ(apply_limb_damage(*g, c.actor, c.hit, c.max_health), c.result);
    // The stored value is read back as well, so a result that was computed but not written to the
    // actor fails.
    EXPECT_EQ(actor_value(*g, c.actor, ENDURANCE_CONDITION).value(), c.result.value);
  }
}

// Builds the least data the roll needs: a perk entry without conditions, a spell reachable through
// the default objects, and the effects that spell or a prepared cast can name.
void palm_data(snap::GameData& d) {
  snap::PerkEntryPoint ep;
  ep.entry_point = 29;
  ep.entry_function = 1;
  ep.value = 1.0f;
  ep.condition_tabs = std::vector<snap::PerkConditionTab>{};
  d.perks[PALM].entries = {snap::PerkEntry{0, 0, ep, 0}};
  // The spell has to sit in the sixth slot, index 5; the five before it are left empty just to
  // reach that position.
  d.default_objects = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, SPELL};
  d.effect_lists[SPELL] = {snap::EffectItem{PARALYSIS}};
  d.item_records[PARALYSIS].kind = 24;
  d.item_records[FIRE].short_a = 52;
  d.item_records[POISON].short_a = 19;
  // The two skills separate the weapon cases: 45 lets the roll go ahead and 41 stops it. A weapon
  // with no entry here, such as 0x9999, is refused too, while no weapon at all counts as unarmed.
  d.weapon_skills[FIST] = 45;
  d.weapon_skills[testing::sample::PISTOL] = 41;
}

// Each refusal changes one condition of a setup that otherwise succeeds at 0.1, so a failing row
// points at a single check. The roll must be strictly below the chance: 0.3 already fails.
TEST(Limbs, ParalyzePalmRoll) {
  struct Case {
    const char* name;
    std::function<void(Game&)> change;
    std::optional<FormId> weapon;
    double u;
    bool paralysed;
  };
  const Case cases[] = {
      {"bare hands", {}, std::nullopt, 0.1, true},
      {"an unarmed weapon", {}, FIST, 0.1, true},
      {"a ranged weapon", {}, testing::sample::PISTOL, 0.1, false},
      {"a weapon without a skill", {}, 0x9999, 0.1, false},
      {"the roll at the chance", {}, std::nullopt, 0.3, false},
      {"outside VATS mode 4", [](Game& g) { g.vats_mode = 3; }, std::nullopt, 0.1, false},
      {"without the perk", [](Game& g) { g.player.perks.clear(); }, std::nullopt, 0.1, false},
      {"a dead target", [](Game& g) { g.extra[VICTIM].dead = true; }, std::nullopt, 0.1, false},
      {"a ghost", [](Game& g) { g.extra[VICTIM].ghost = true; }, std::nullopt, 0.1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = testing::combat_game({.data = palm_data});
    g->player.perks[PALM] = 1;
    g->vats_mode = 4;
    // The prepared cast reports the paralysis as applied, so only the checks before it can make a
    // row fail.
    g.runs->applied = {CastEffect{1, std::nullopt, false, PARALYSIS}};
    // Runs last so that a row can undo the setup above, for instance by clearing the perks. Rows
    // without a change hold an empty function, and calling that would throw.
    if (c.change) c.change(*g);
    EXPECT_EQ(paralyze_palm_roll(*g, VICTIM, c.weapon, c.u), c.paralysed);
    // A refused roll must leave no trace, so the statistic and the notices are checked on failure
    // too.
    EXPECT_EQ(g->player.misc_stats[21], c.paralysed ? 1 : 0);
    EXPECT_EQ(g->effect_notices.size(), c.paralysed ? 1u : 0u);
  }
}

// The paralysis comes last in each list, so the search has to pass the other effects to find it.
// Fire beats poison although poison is listed first: the line follows a fixed priority, not the
// order of the effects. The paralysis adds no line of its own.
TEST(Limbs, ParalysisReactionLine) {
  struct Case {
    std::vector<CastEffect> applied;
    std::vector<FormId> topics;
  };
  const Case cases[] = {
      {{{1, {}, false, POISON}, {2, {}, false, FIRE}, {3, {}, false, PARALYSIS}}, {0x8105}},  // "OnFire" wins
      {{{1, {}, false, POISON}, {3, {}, false, PARALYSIS}}, {0x8106}},                        // "Poisoned"
      {{{2, {}, true, FIRE}, {3, {}, false, PARALYSIS}}, {}},  // an effect not applied says nothing
  };
  for (const Case& c : cases) {
    auto g = testing::combat_game({.data = palm_data});
    g->player.perks[PALM] = 1;
    g->vats_mode = 4;
    g.runs->applied = c.applied;
    EXPECT_TRUE(paralyze_palm_roll(*g, VICTIM, std::nullopt, 0.1));
    std::vector<FormId> topics;
    for (const auto& s : g.runs->says) topics.push_back(s.topic);
    EXPECT_EQ(topics, c.topics);
  }
}

// Without a test's machinery the spell is cast for real: the roll reads
// each cast effect's magic effect to find the paralysis among them.
TEST(Limbs, ParalyzePalmCastsTheSpellForReal) {
  auto g = testing::combat_game({.data = palm_data});
  // Both handles are dropped, the game's and then the fixture's, so that nothing leads back to the
  // prepared results.
  g->runs.reset();
  g.runs = nullptr;
  g->player.perks[PALM] = 1;
  g->vats_mode = 4;
  EXPECT_TRUE(paralyze_palm_roll(*g, VICTIM, std::nullopt, 0.1));
  EXPECT_EQ(g->player.misc_stats[21], 1);
  // Stops here when the count is wrong, because the next line indexes the first notice.
  ASSERT_EQ(g->effect_notices.size(), 1u);
  EXPECT_EQ(g->effect_notices[0].actor, VICTIM);
}

// With the default objects emptied there is no sixth slot to read, and the roll must still succeed
// through the spell 0x0006B20B, which gets the paralysis as its effect here.
TEST(Limbs, DefaultParalysisSpell) {
  auto g = testing::combat_game({.data = [](snap::GameData& d) {
    palm_data(d);
    d.default_objects.clear();
    d.effect_lists[0x0006B20B] = {snap::EffectItem{PARALYSIS}};
  }});
  g->player.perks[PALM] = 1;
  g->vats_mode = 4;
  g.runs->applied = {CastEffect{1, std::nullopt, false, PARALYSIS}};
  EXPECT_TRUE(paralyze_palm_roll(*g, VICTIM, std::nullopt, 0.1));
}

}  // namespace
}  // namespace ziz::game
