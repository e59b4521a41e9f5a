/*
 * Checks who can be hurt, how much Health damage takes, and who dies or is knocked out at the
 * floor. Each test builds a combat game, edits its data or state, applies damage and reads back
 * the Health and the actor's entry. The victim's base is the sample raider, so edits to that base
 * reach the victim.
 */
#include "ziz/game/rules/damage.hpp"

#include <gtest/gtest.h>

#include "testing/combat_fixture.hpp"
#include "ziz/game/rules/actor_values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::combat::BYSTANDER;
using testing::combat::VICTIM;
constexpr FormId RAIDER = testing::sample::RAIDER;
constexpr FormId CHILD_RACE = 0x9400;

double health(testing::RulesGame& g, FormId actor) { return actor_value(*g, actor, av::HEALTH).value(); }

TEST(Damage, WhoCannotBeHurt) {
  struct Case {
    const char* name;
    std::function<void(snap::GameData&)> data;
    std::function<void(Game&)> state;
    FormId actor;
    bool unkillable;
  };
  // The returned edit captures by value, because it runs after this lambda has returned and its
  // parameters are gone.
  auto creature = [](bool invulnerable, bool ghost) {
    return [=](snap::GameData& d) {
      d.actor_bases[RAIDER].signature = snap::CREA_SIGNATURE;
      d.actor_bases[RAIDER].invulnerable = invulnerable;
      d.actor_bases[RAIDER].ghost = ghost;
    };
  };
  constexpr FormId GHOST_TEMPLATE = 0x9401;
  // Gives the raider a template with exactly one of the two flags, while its own base has neither;
  // base_data and stats choose which aspects come from the template. A flag that takes effect must
  // therefore have come through it.
  auto templated = [=](bool base_data, bool stats, bool invulnerable = false) {
    return [=](snap::GameData& d) {
      creature(false, false)(d);
      d.actor_bases[GHOST_TEMPLATE] = d.actor_bases[RAIDER];
      d.actor_bases[GHOST_TEMPLATE].ghost = !invulnerable;
      d.actor_bases[GHOST_TEMPLATE].invulnerable = invulnerable;
      d.actor_bases[RAIDER].template_id = GHOST_TEMPLATE;
      d.actor_bases[RAIDER].template_base_data = base_data;
      d.actor_bases[RAIDER].template_stats = stats;
    };
  };
  const Case cases[] = {
      {"a plain NPC", {}, {}, VICTIM, false},
      {"a ghost by SetGhost", {}, [](Game& g) { g.extra[VICTIM].ghost = true; }, VICTIM, true},
      {"the player is never a ghost", {}, [](Game& g) { g.extra[PLAYER_REF].ghost = true; }, PLAYER_REF, false},
      {"a child", [](snap::GameData& d) { d.child_races.insert(CHILD_RACE); },
       [](Game& g) { g.race_overrides[VICTIM] = CHILD_RACE; }, VICTIM, true},
      {"an invulnerable creature", creature(true, false), {}, VICTIM, true},
      {"a ghost creature", creature(false, true), {}, VICTIM, true},
      {"a ghost creature cleared", creature(false, true), [](Game& g) { g.extra[VICTIM].ghost_off = true; }, VICTIM,
       false},
      {"a ghost flag in the word override", creature(false, false),
       [](Game& g) { g.base_flags_overrides[RAIDER] = 1u << 29; }, VICTIM, true},
      // The ghost flag is one of the base-data flags: a template gives it
      // only for that aspect.
      {"a ghost by its base-data template", templated(true, false), {}, VICTIM, true},
      {"a ghost template for its stats only", templated(false, true), {}, VICTIM, false},
      // So is the invulnerable flag of the same word.
      {"invulnerable by its base-data template", templated(true, false, true), {}, VICTIM, true},
      {"an invulnerable template for its stats only", templated(false, true, true), {}, VICTIM, false},
      {"an NPC templated on a ghost creature",
       [=](snap::GameData& d) {
         // Has to run before the signature is set, because templated makes the raider a creature;
         // the template keeps the creature signature.
         templated(true, false)(d);
         d.actor_bases[RAIDER].signature = snap::NPC_SIGNATURE;
       },
       {}, VICTIM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = testing::combat_game({.data = c.data});
    // An empty std::function tests false, so a case without a state edit passes {}.
    if (c.state) c.state(*g);
    EXPECT_EQ(is_unkillable(*g, c.actor), c.unkillable);
    apply_damage_to_actor(*g, c.actor, 20, PLAYER_REF);
    // The player's multipliers are 1 at the fixture's difficulty, so 20 damage leaves 80 of 100.
    EXPECT_EQ(health(g, c.actor), c.unkillable ? 100 : 80);
  }
}

TEST(Damage, OverTimeKnocksOutTheEssentialAndKillsTheRest) {
  for (const bool essential : {true, false}) {
    SCOPED_TRACE(essential);
    auto g = testing::combat_game();
    if (essential) g->forms.essential[RAIDER] = true;
    // Leaves 5 Health. Of the 20 dealt below, floor 1 lets 4 be taken and floor 0 lets 5, and the
    // sums count only what was taken.
    g->extra[VICTIM].av_damage[av::HEALTH] = 95;
    apply_damage_to_actor(*g, VICTIM, 20, PLAYER_REF);
    EXPECT_EQ(health(g, VICTIM), essential ? 1 : 0);
    const ActorEntry& e = g->extra.at(VICTIM);
    EXPECT_EQ(e.knocked_out.has_value(), essential);
    EXPECT_EQ(e.dead, !essential);
    EXPECT_EQ(e.total_damage, essential ? 4 : 5);
    // The player is the sole attacker, so the whole total is from the player side.
    EXPECT_EQ(e.player_damage, e.total_damage);
    EXPECT_EQ(g->player.xp, essential ? 0 : 10);  // an Easy-row NPC
    EXPECT_EQ(e.killer, essential ? std::nullopt : std::optional<FormId>(PLAYER_REF));
  }
}

TEST(Damage, DifficultyAndAttackers) {
  auto g = testing::combat_game();
  g->difficulty = 0;  // very easy: the player deals double, takes half
  apply_damage_to_actor(*g, VICTIM, 10, PLAYER_REF);
  apply_damage_to_actor(*g, PLAYER_REF, 10, VICTIM);
  apply_damage_to_actor(*g, BYSTANDER, 10, VICTIM);
  apply_damage_to_actor(*g, BYSTANDER, -10, std::nullopt);  // no healing
  // Doubled, 10 takes 20; halved, it takes 5; between two other actors it stays 10, and the -10 is
  // cut to 0.
  EXPECT_EQ(health(g, VICTIM), 80);
  EXPECT_EQ(health(g, PLAYER_REF), 95);
  EXPECT_EQ(health(g, BYSTANDER), 90);
  EXPECT_EQ(g->recent_hits[VICTIM][PLAYER_REF].damage, 20);
  EXPECT_FALSE(g->recent_hits.contains(PLAYER_REF));  // only players' hits are kept
  // The victim is not on the player side, so its damage enters only the total.
  EXPECT_EQ(g->extra[BYSTANDER].player_damage, 0);
  EXPECT_EQ(g->extra[BYSTANDER].total_damage, 10);
}

// The player's immortality holds only against hits and damage kills: damage
// over time that reaches this far is taken whole, whatever the mode.
TEST(Damage, ImmortalityDoesNotSpareThePlayerOutsideHits) {
  // Filled by the first pass, which must be the Off mode, and then used as the value the other
  // modes have to match.
  std::optional<double> off;
  for (const ImmortalMode mode : {ImmortalMode::Off, ImmortalMode::Immortal, ImmortalMode::Invulnerable}) {
    SCOPED_TRACE(static_cast<int>(mode));
    auto g = testing::combat_game();
    g->immortal_mode = mode;
    apply_damage_to_actor(*g, PLAYER_REF, 150, VICTIM);
    EXPECT_LT(health(g, PLAYER_REF), 100);
    if (!off) off = health(g, PLAYER_REF);
    EXPECT_EQ(health(g, PLAYER_REF), *off);
  }
}

TEST(Damage, KillByDamageActorValue) {
  struct Case {
    const char* name;
    FormId actor;
    std::function<void(Game&)> state;
    bool dies;
  };
  const Case cases[] = {
      {"an NPC at 0", VICTIM, {}, true},
      {"an NPC above 0", VICTIM, [](Game& g) { g.extra[VICTIM].av_damage[av::HEALTH] = 99; }, false},
      {"an NPC under a hit", VICTIM, [](Game& g) { g.hit_stack.push_back(VICTIM); }, false},
      {"the player", PLAYER_REF, {}, true},
      {"the player in god mode", PLAYER_REF, [](Game& g) { g.god_mode = true; }, false},
      {"the immortal player", PLAYER_REF, [](Game& g) { g.immortal_mode = ImmortalMode::Immortal; }, false},
      {"the invulnerable player", PLAYER_REF, [](Game& g) { g.immortal_mode = ImmortalMode::Invulnerable; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = testing::combat_game();
    // Puts each actor at 0 Health. The state edit has to come after this, so that the case with 99
    // can replace the 100 and leave 1 Health.
    g->extra[c.actor].av_damage[av::HEALTH] = 100;
    if (c.state) c.state(*g);
    kill_by_damage(*g, c.actor);
    EXPECT_EQ(actor_is_dead(*g, c.actor), c.dies);
    // kill_by_damage passes no killer, so a death pays nothing.
    EXPECT_EQ(g->player.xp, 0);  // no kill experience
  }
  auto g = testing::combat_game();
  g->forms.essential[RAIDER] = true;
  g->extra[VICTIM].av_damage[av::HEALTH] = 100;
  // The essential test comes after the others in kill_by_damage, so the actor must pass those to
  // be knocked out.
  kill_by_damage(*g, VICTIM);
  EXPECT_FALSE(actor_is_dead(*g, VICTIM));
  EXPECT_TRUE(g->extra[VICTIM].knocked_out.has_value());
}

TEST(Damage, PlayerSide) {
  auto g = testing::combat_game();
  g->extra[VICTIM].teammate = true;
  g->extra[BYSTANDER].actor_values[0] = 3;  // frenzied
  EXPECT_TRUE(is_player_side(*g, PLAYER_REF));
  EXPECT_TRUE(is_player_side(*g, VICTIM));
  EXPECT_FALSE(is_player_side(*g, BYSTANDER));
  // Turning both switches flips both answers: the teammate no longer counts as one, and the
  // bystander now counts by its aggression of 3.
  g->tweaks.bNoCompanionKillXP = true;
  g->tweaks.bFrenzyGrantsPlayerXP = true;
  EXPECT_FALSE(is_player_side(*g, VICTIM));
  EXPECT_TRUE(is_player_side(*g, BYSTANDER));
  // An id without an entry reads as not dead.
  EXPECT_FALSE(actor_is_dead(*g, 0x9999));
}

}  // namespace
}  // namespace ziz::game
