/*
 * Tests the attack decisions and the ghost and never-fights checks on a small world built by
 * fight_game. That world holds A of one faction, B of another, a creature and a guest, and
 * FightSetup varies the faction relation and the creature's record. Each test then edits actor
 * entries, live references or the recorded pairs and asks for the reason, mostly through a helper
 * that builds the context as should_attack does. Cases that could disturb each other get a fresh
 * game, while some tests change one game step by step, so the order of their lines matters.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/attacks.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/sim_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::sample::CELL;
constexpr FormId PLAYER = 0x14;
constexpr FormId GANG = testing::game_sample::FACTION;
constexpr FormId CLAN = testing::game_sample::OTHER_FACTION;
constexpr FormId RAIDER_BASE = testing::sample::RAIDER;  // NPC_ with a pistol
constexpr FormId BRUTE_BASE = 0x5601;                     // NPC_
constexpr FormId CRITTER_BASE = 0x5602;                   // CREA that never fights
constexpr FormId A = 0x1230, B = 0x1231, CRITTER = 0x1232, GUEST = 0x1233;

struct FightSetup {
  std::int64_t gang_to_clan = reaction::NEUTRAL;
  std::vector<snap::InventoryEntry> critter_items;
  // Runs after the creature's defaults are filled in, so a case can change one field and keep the
  // rest.
  std::function<void(snap::ActorBaseData&)> critter;
};

// A of the gang, B of the clan, two bases; a critter beside them.
testing::RulesGame fight_game(const FightSetup& setup = {}) {
  testing::RulesGame g = testing::rules_game({
      .data =
          [&](snap::GameData& d) {
            snap::ActorBaseData npc;
            npc.signature = snap::NPC_SIGNATURE;
            d.actor_bases.insert_or_assign(RAIDER_BASE, npc);
            d.actor_bases.insert_or_assign(BRUTE_BASE, npc);
            snap::ActorBaseData critter;
            critter.signature = snap::CREA_SIGNATURE;
            // This and the next two values are all needed for the creature to count as one that
            // never fights; the cases of CreaturesThatNeverFight change them one at a time and
            // expect false. A creature type of 0 is a set value, unlike nullopt.
            critter.immobile = true;
            critter.creature_type = 0;
            critter.combat_skill = 0;
            if (setup.critter) setup.critter(critter);
            d.actor_bases.insert_or_assign(CRITTER_BASE, critter);
            d.record_types.insert_or_assign(RAIDER_BASE, snap::NPC_SIGNATURE);
            d.record_types.insert_or_assign(BRUTE_BASE, snap::NPC_SIGNATURE);
            d.record_types.insert_or_assign(CRITTER_BASE, snap::CREA_SIGNATURE);
            d.record_types.insert_or_assign(testing::sample::PISTOL, esm::make_signature("WEAP"));
            d.record_types.insert_or_assign(testing::sample::LOOT_LIST, esm::make_signature("LVLI"));
            d.record_types.insert_or_assign(testing::sample::STIMPAK, esm::make_signature("ALCH"));
            // The relation is given from the gang to the clan only, which is the direction asked
            // when A attacks B.
            d.faction_relations.insert_or_assign(GANG, std::vector<snap::Relation>{{CLAN, setup.gang_to_clan}});
          },
      .sim =
          [&](snap::SimData& s) {
            snap::BaseRecord r;
            r.form_id = CRITTER_BASE;
            r.signature = snap::CREA_SIGNATURE;
            // The starting inventory lives in the simulation's base record, apart from the actor
            // data above, so both must be filled for the same base.
            r.data = snap::BaseActor{setup.critter_items, std::nullopt};
            s.bases.insert_or_assign(CRITTER_BASE, r);
            s.form_types.insert_or_assign(CRITTER_BASE, snap::CREA_SIGNATURE);
          },
      .world =
          [](snap::WorldData& w) {
            // One record is reused for all four references: A and the guest share the raider base,
            // then base and signature are changed before B and the creature are stored.
            snap::PlacedRef p;
            p.signature = esm::make_signature("ACHR");
            p.set_cell(CELL);
            p.base = RAIDER_BASE;
            w.refs.emplace(A, p);
            w.refs.emplace(GUEST, p);
            p.base = BRUTE_BASE;
            w.refs.emplace(B, p);
            p.signature = esm::make_signature("ACRE");
            p.base = CRITTER_BASE;
            w.refs.emplace(CRITTER, p);
          },
  });
  // The faction relation under test applies only through these memberships; the guest and the
  // creature get none here.
  actor_entry_mut(*g, A).factions[GANG] = 0;
  actor_entry_mut(*g, B).factions[CLAN] = 0;
  return g;
}

// Writes slot 0, the actor value that actor_aggression reads back.
void set_aggression(Game& g, FormId actor, double value) { actor_entry_mut(g, actor).av_permanent[0] = value; }

// Reads both values afresh on every call, so an Aggression changed between two calls takes effect
// at once.
AttackReason reason(Game& g, FormId a, FormId b) {
  return attack_reason(g, a, b, {a, b, actor_aggression(g, a), actor_aggression(g, b)});
}

TEST(AttackDecisions, AggressionAgainstEachFactionRelation) {
  struct Case {
    std::int64_t relation;
    // Indexed by the loop's m, so each row needs exactly four entries.
    std::vector<bool> attacks;  // by Aggression 0, 1, 2, 3
  };
  const Case cases[] = {
      {reaction::NEUTRAL, {false, false, true, true}},
      {reaction::ENEMY, {false, true, true, true}},
      {reaction::ALLY, {false, false, false, true}},
      {reaction::FRIEND, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    testing::RulesGame g = fight_game({.gang_to_clan = c.relation});
    for (int m = 0; m < 4; ++m) {
      SCOPED_TRACE(std::to_string(c.relation) + " aggression " + std::to_string(m));
      set_aggression(*g, A, m);
      EXPECT_EQ(reason(*g, A, B), c.attacks[m] ? AttackReason::Aggression : AttackReason::None);
      EXPECT_EQ(should_attack(*g, A, B), c.attacks[m]);
    }
  }
}

TEST(AttackDecisions, TheAggressionIsThatOfTheActorsAskedAbout) {
  testing::RulesGame g = fight_game();
  set_aggression(*g, A, 3);
  // The context says otherwise: its values win over the actor's own.
  EXPECT_EQ(attack_reason(*g, A, B, {A, B, 0, 3}), AttackReason::None);
  // A attacks but stands in the context as target, so its value is 2, not the 3 set on the actor;
  // 2 is enough against a neutral faction.
  EXPECT_EQ(attack_reason(*g, A, B, {B, A, 3, 2}), AttackReason::Aggression);
  // Only the player's teammate B asks after A's view of the player: A's
  // value as the context's target.
  actor_entry_mut(*g, B).teammate = true;
  // The question becomes whether A would attack the player; A is the context's target with 3, so
  // it would, and B is attacked as the teammate of a foe.
  EXPECT_EQ(attack_reason(*g, A, B, {B, A, 0, 3}), AttackReason::TeammateOfFoe);
  // The same question with A as the context's attacker gives it 0, so there is no quarrel with the
  // player and none with B.
  EXPECT_EQ(attack_reason(*g, A, B, {A, B, 0, 3}), AttackReason::None);
}

TEST(AttackDecisions, StatesAndPairsInOrder) {
  struct Case {
    const char* name;
    void (*arrange)(Game&);
    AttackReason expected;
  };
  const Case cases[] = {
      {"nothing", [](Game&) {}, AttackReason::Aggression},
      {"dead target", [](Game& g) { actor_entry_mut(g, B).dead = true; }, AttackReason::None},
      {"unconscious target", [](Game& g) { actor_entry_mut(g, B).unconscious = true; }, AttackReason::None},
      {"knocked-down target", [](Game& g) { actor_entry_mut(g, B).knocked_out = KnockOut{}; }, AttackReason::None},
      {"restrained attacker", [](Game& g) { actor_entry_mut(g, A).restrained = true; }, AttackReason::None},
      {"combat disabled", [](Game& g) { g.combat_disabled.insert(A); }, AttackReason::None},
      {"disabled attacker", [](Game& g) { g.sim.live_refs.insert_or_assign(A, sim::RefState{.base = RAIDER_BASE, .enabled = false}); },
       AttackReason::None},
      {"disabled target", [](Game& g) { g.sim.live_refs.insert_or_assign(B, sim::RefState{.base = BRUTE_BASE, .enabled = false}); },
       AttackReason::None},
      {"restrained target", [](Game& g) { actor_entry_mut(g, B).restrained = true; }, AttackReason::None},
      {"forced, even on a restrained target",
       [](Game& g) {
         // The restrained case above gives None on its own, so Hostile here shows that the forced
         // pair is tested first.
         actor_entry_mut(g, B).restrained = true;
         g.forced_combat.insert({A, B});
       },
       AttackReason::Hostile},
      {"attacked, before any aggression",
       [](Game& g) {
         // With Aggression at 0 the recorded pair is the only thing left that can give a reason.
         actor_entry_mut(g, A).av_permanent[0] = 0;
         g.attacked_pairs.insert({A, B});
       },
       AttackReason::Attacked},
      {"the reverse pair is no reason",
       [](Game& g) {
         actor_entry_mut(g, A).av_permanent[0] = 0;
         g.attacked_pairs.insert({B, A});
       },
       AttackReason::None},
      {"a never-fighting attacker", [](Game&) {}, AttackReason::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RulesGame g = fight_game();
    // Aggression 2 against the neutral clan would attack, so a None in the table comes from the
    // arranged state and not from a lack of Aggression.
    set_aggression(*g, A, 2);
    set_aggression(*g, CRITTER, 3);
    c.arrange(*g);
    // The attacker is picked by the case's name, so renaming that case would make A attack and the
    // expected None fail.
    const FormId attacker = std::string(c.name) == "a never-fighting attacker" ? CRITTER : A;
    EXPECT_EQ(reason(*g, attacker, B), c.expected);
  }
  testing::RulesGame g = fight_game();
  set_aggression(*g, A, 3);
  // Aggression 3 would attack anyone, so only the id tests in attack_reason can give these two
  // None answers.
  EXPECT_EQ(reason(*g, A, A), AttackReason::None);
  EXPECT_EQ(reason(*g, PLAYER, A), AttackReason::None);
}

TEST(AttackDecisions, ThePlayerAsTarget) {
  testing::RulesGame g = fight_game();
  set_aggression(*g, A, 1);
  EXPECT_EQ(reason(*g, A, PLAYER), AttackReason::None);
  // A is alarmed through its membership in the gang; its Aggression of 1 gave no reason just
  // before.
  g->player.enemy_of.insert(GANG);
  EXPECT_EQ(reason(*g, A, PLAYER), AttackReason::FactionEnemy);
  // The faction enmity is still in place, so this shows that the crime list takes precedence when
  // both apply.
  g->player.crime_enemies.insert(A);
  EXPECT_EQ(reason(*g, A, PLAYER), AttackReason::CrimeEnemy);
  // A co-op guest is judged as the player.
  g->coop_players[GUEST] = 1;
  EXPECT_EQ(reason(*g, A, GUEST), AttackReason::CrimeEnemy);
  EXPECT_EQ(reason(*g, GUEST, A), AttackReason::None);
  // Knocked down, he is still fought while conscious and free.
  actor_entry_mut(*g, PLAYER).knocked_out = KnockOut{};
  EXPECT_EQ(reason(*g, A, PLAYER), AttackReason::CrimeEnemy);
  // Being restrained ends the exemption for a knocked-down player, so the knock-out now stops the
  // attack.
  actor_entry_mut(*g, PLAYER).restrained = true;
  EXPECT_EQ(reason(*g, A, PLAYER), AttackReason::None);
  // A dead teammate has no grudge.
  testing::RulesGame h = fight_game();
  set_aggression(*h, A, 3);
  actor_entry_mut(*h, A).teammate = true;
  actor_entry_mut(*h, A).dead = true;
  EXPECT_EQ(reason(*h, A, PLAYER), AttackReason::None);
}

TEST(AttackDecisions, TeammatesTakeThePlayersSide) {
  testing::RulesGame g = fight_game();
  actor_entry_mut(*g, A).teammate = true;
  set_aggression(*g, A, 0);
  set_aggression(*g, B, 0);
  // A defends the player only against someone who would attack him; with B at 0 it falls back on
  // its own Aggression, also 0.
  EXPECT_EQ(reason(*g, A, B), AttackReason::None);
  EXPECT_EQ(reason(*g, B, A), AttackReason::None);
  set_aggression(*g, B, 3);  // B would attack the player
  EXPECT_EQ(reason(*g, A, B), AttackReason::TeammateDefends);
  EXPECT_EQ(reason(*g, B, A), AttackReason::TeammateOfFoe);
  EXPECT_EQ(reason(*g, A, PLAYER), AttackReason::None);
  // B still has Aggression 3, yet two living teammates have no reason to fight each other.
  actor_entry_mut(*g, B).teammate = true;
  EXPECT_EQ(reason(*g, A, B), AttackReason::None);
}

TEST(AttackDecisions, GhostTargets) {
  testing::RulesGame g = fight_game();
  set_aggression(*g, A, 3);
  EXPECT_TRUE(should_attack_unless_ghost(*g, A, B));
  actor_entry_mut(*g, B).ghost = true;
  EXPECT_FALSE(should_attack_unless_ghost(*g, A, B));

  EXPECT_FALSE(base_is_ghost(*g, CRITTER_BASE, CRITTER));
  // The override is keyed by the base, not the reference, and the ghost bit is bit 29 of the flag
  // word.
  g->base_flags_overrides[CRITTER_BASE] = 1u << 29;
  EXPECT_TRUE(base_is_ghost(*g, CRITTER_BASE, CRITTER));
  EXPECT_FALSE(should_attack_unless_ghost(*g, A, CRITTER));
  // Overriding the ghost setting skips the base test.
  actor_entry_mut(*g, CRITTER).ghost_off = true;
  EXPECT_TRUE(should_attack_unless_ghost(*g, A, CRITTER));
  // An NPC base is never a ghost, whatever its flag word.
  g->base_flags_overrides[RAIDER_BASE] = 1u << 29;
  EXPECT_FALSE(base_is_ghost(*g, RAIDER_BASE, A));
}

TEST(AttackDecisions, CreaturesThatNeverFight) {
  using testing::sample::LOOT_LIST;
  using testing::sample::PISTOL;
  using testing::sample::STIMPAK;
  struct Case {
    const char* name;
    std::vector<snap::InventoryEntry> items;
    void (*arrange)(Game&);
    bool never;
    void (*base)(snap::ActorBaseData&) = nullptr;
  };
  const Case cases[] = {
      {"unarmed", {{STIMPAK, 1, {}}}, [](Game&) {}, true},
      {"a pistol in its starting inventory", {{PISTOL, 1, {}}}, [](Game&) {}, false},
      {"a leveled item list", {{LOOT_LIST, 1, {}}}, [](Game&) {}, false},
      {"a live inventory without pistols outweighs the list", {{LOOT_LIST, 1, {}}},
       [](Game& g) {
         sim::RefState s{.base = CRITTER_BASE, .cell = CELL};
         s.inventory.emplace();
         // The two stacks add up to 2 - 2 = 0 pistols, so the creature counts as unarmed although
         // the item has entries.
         s.inventory->items[testing::sample::PISTOL] = {snap::ItemStack{2, {}}, snap::ItemStack{-2, {}}};
         g.sim.live_refs.insert_or_assign(CRITTER, s);
       },
       true},
      {"a live pistol", {},
       [](Game& g) {
         sim::RefState s{.base = CRITTER_BASE, .cell = CELL};
         s.inventory.emplace();
         s.inventory->items[testing::sample::PISTOL] = {snap::ItemStack{1, {}}};
         g.sim.live_refs.insert_or_assign(CRITTER, s);
       },
       false},
      {"a flag word without bit 23", {}, [](Game& g) { g.base_flags_overrides[CRITTER_BASE] = 0; }, false},
      {"a combat skill", {}, [](Game&) {}, false, [](snap::ActorBaseData& b) { b.combat_skill = 5; }},
      {"no creature type", {}, [](Game&) {}, false, [](snap::ActorBaseData& b) { b.creature_type = std::nullopt; }},
      {"not flagged", {}, [](Game&) {}, false, [](snap::ActorBaseData& b) { b.immobile = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FightSetup setup{.critter_items = c.items};
    // Assigned only when the case has a function, so the check for an empty hook in fight_game
    // stays meaningful.
    if (c.base != nullptr) setup.critter = c.base;
    testing::RulesGame g = fight_game(setup);
    c.arrange(*g);
    EXPECT_EQ(never_fights(*g, CRITTER), c.never);
  }
  testing::RulesGame g = fight_game();
  EXPECT_FALSE(never_fights(*g, A));  // an NPC
  EXPECT_FALSE(never_fights(*g, PLAYER));
}

}  // namespace
}  // namespace ziz::game
