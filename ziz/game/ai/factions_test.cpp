/*
 * Checks faction lookups layer by layer on a small set of forms: a settler and a dog with record
 * factions, and two factions with opposite reactions toward the player's. Tests edit parts before
 * build(), which makes the game from them, and change game() itself afterwards. Caches are absent
 * until a test creates them, so without them an edit shows at the next question.
 */
#include "ziz/game/ai/factions.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/functions/faction_functions.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/faction_caches.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using testing::num_arg;
using testing::ref_arg;
using testing::text_arg;

constexpr FormId F1 = 0x6200;      // Enemy toward P
constexpr FormId F2 = 0x6201;      // Ally toward P
constexpr FormId P = 0x6202;       // the player's faction
constexpr FormId LISTED = 0x6203;  // in the settler's record at rank 0
constexpr FormId DOG_PACK = 0x6204;

struct FactionsTest : ::testing::Test {
  testing::ActorParts parts;
  std::optional<testing::DataGame> g;

  FactionsTest() {
    for (FormId f : {F1, F2, P, LISTED, DOG_PACK}) parts.set_type(f, "FACT");
    parts.data.faction_relations.insert_or_assign(F1, std::vector<snap::Relation>{{P, reaction::ENEMY}});
    parts.data.faction_relations.insert_or_assign(F2, std::vector<snap::Relation>{{P, reaction::ALLY}});
    parts.data.actor_bases.at(SETTLER).factions = {{LISTED, 0}, {F1, 2}};
    parts.data.actor_bases.at(DOG).factions = {{DOG_PACK, 0xFF}};  // rank -1: listed, no member
  }
  Game& game() { return g->game; }
  void build() { g.emplace(parts); }
};

TEST_F(FactionsTest, RanksComeFromTheFirstLayerThatKnowsThePair) {
  build();
  EXPECT_EQ(faction_rank_of(game(), SETTLER_REF, F1), 2);
  EXPECT_EQ(faction_rank_of(game(), DOG_REF, DOG_PACK), -1);
  EXPECT_EQ(faction_rank_of(game(), SETTLER_REF, F2), -1);
  EXPECT_EQ(actor_factions(game(), SETTLER_REF), (std::vector<FormId>{F1, LISTED}));
  EXPECT_TRUE(actor_factions(game(), DOG_REF).empty());

  // Each layer now contradicts the one below: the entry hides LISTED's 0, the base rank hides F1's
  // 2, and the dog's 4 overrules the record's -1.
  actor_entry_mut(game(), SETTLER_REF).factions[LISTED] = -1;  // RemoveFromFaction
  actor_entry_mut(game(), SETTLER_REF).factions[F2] = -3;
  game().base_faction_ranks[{SETTLER, F1}] = -3;
  game().base_faction_ranks[{DOG, DOG_PACK}] = 4;
  EXPECT_EQ(faction_rank_of(game(), SETTLER_REF, LISTED), -1);
  EXPECT_EQ(faction_rank_of(game(), SETTLER_REF, F2), -3);  // an entry's rank reads as stored
  EXPECT_EQ(faction_rank_of(game(), SETTLER_REF, F1), -1);  // a base-record rank below 0 reads -1
  EXPECT_EQ(faction_rank_of(game(), DOG_REF, DOG_PACK), 4);
  // LISTED is -1, F1 is -1 and F2 is -3, so no rank of 0 or more is left.
  EXPECT_TRUE(actor_factions(game(), SETTLER_REF).empty());
  EXPECT_EQ(actor_factions(game(), DOG_REF), std::vector<FormId>{DOG_PACK});
}

TEST_F(FactionsTest, TheRankBaseWalkGivesUpOnALongChain) {
  // Twenty NPC records, each taking its factions from the next.
  constexpr FormId FIRST = 0x6300;
  // The chain runs up to FIRST + 19, whose template FIRST + 20 is added below without one of its
  // own.
  for (FormId i = 0; i < 20; ++i) {
    snap::ActorBaseData& r = parts.add_actor_base(FIRST + i, "NPC_", std::nullopt);
    r.template_id = FIRST + i + 1;
    r.template_factions = true;
  }
  parts.add_actor_base(FIRST + 20, "NPC_", std::nullopt);
  parts.place(0x6400, FIRST, "ACHR", testing::sample::CELL);
  parts.add_actor_base(0x6500, "NPC_", std::nullopt).template_id = FIRST + 20;
  parts.data.actor_bases.at(0x6500).template_factions = true;
  parts.place(0x6401, 0x6500, "ACHR", testing::sample::CELL);
  build();
  game().base_faction_ranks[{FIRST + 20, F1}] = 1;
  // The walk has moved 16 times and stands on FIRST + 16 when the bound stops it, yet the starting
  // base is returned.
  EXPECT_EQ(faction_rank_base(game(), 0x6400).base, FIRST);
  const RankBase short_walk = faction_rank_base(game(), 0x6401);
  EXPECT_TRUE(short_walk.found);
  EXPECT_EQ(short_walk.base, FIRST + 20);
  EXPECT_EQ(faction_rank_of(game(), 0x6401, F1), 1);
}

TEST_F(FactionsTest, AnAllianceOutweighsAnEnmityUnlessThePlayerIsAnEnemy) {
  parts.data.actor_bases.at(SETTLER).factions = {{F1, 0}, {F2, 0}};
  build();
  // The player needs a faction here, as an empty list would make the reaction neutral before any
  // pair is tried.
  actor_entry_mut(game(), PLAYER_REF).factions[P] = 0;
  EXPECT_EQ(faction_relation(game(), SETTLER_REF, PLAYER_REF), reaction::ALLY);
  // F1 is outside enemy_of and so may object, but it regards P as an enemy and not as a friend, so
  // the player stays an enemy.
  game().player.enemy_of = {F2};
  EXPECT_EQ(faction_relation(game(), SETTLER_REF, PLAYER_REF), reaction::ENEMY);
  // Now F2 is the one outside enemy_of; its alliance with P cancels the player check, and the
  // pairs then give ally again.
  game().player.enemy_of = {F1};
  EXPECT_EQ(faction_relation(game(), SETTLER_REF, PLAYER_REF), reaction::ALLY);
  // Sharing a faction without a relation to itself is neutral.
  actor_entry_mut(game(), DOG_REF).factions[F1] = 0;
  // DOG_PACK drops out at rank -1, leaving F1 against F1 and F2, pairs no relation covers.
  EXPECT_EQ(faction_relation(game(), DOG_REF, SETTLER_REF), reaction::NEUTRAL);
}

TEST_F(FactionsTest, ReactionsReadTheSessionThenTheSavedEditsThenTheRecords) {
  build();
  EXPECT_EQ(faction_reaction(game(), F1, P), reaction::ENEMY);
  EXPECT_EQ(faction_reaction(game(), F1, F2), reaction::NEUTRAL);
  game().forms.faction_reactions[F1][F2] = reaction::FRIEND;  // another pair of F1 falls through
  EXPECT_EQ(faction_reaction(game(), F1, P), reaction::ENEMY);
  game().forms.faction_reactions[F1][P] = reaction::FRIEND;
  EXPECT_EQ(faction_reaction(game(), F1, P), reaction::FRIEND);
  // The key is spelled out with A in the high half instead of calling faction_pair_key, so a
  // change of that layout would fail here.
  game().temp_faction_reactions.insert_or_assign((std::uint64_t{F1} << 32) | P, reaction::ALLY);
  EXPECT_EQ(faction_reaction(game(), F1, P), reaction::ALLY);
}

// The same steps run without caches and then with them; only the unannounced edit may give
// different answers.
TEST_F(FactionsTest, CachedAnswersLastUntilTheyAreForgotten) {
  build();
  actor_entry_mut(game(), PLAYER_REF).factions[P] = 0;
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached);
    if (cached) game().faction_caches = std::make_unique<FactionCaches>();
    // On the second pass this drops the F2 membership left by the first; on the first pass it
    // erases nothing.
    actor_entry_mut(game(), SETTLER_REF).factions.erase(F2);
    forget_actor_factions(game(), SETTLER_REF);
    EXPECT_EQ(faction_relation(game(), SETTLER_REF, PLAYER_REF), reaction::ENEMY);
    actor_entry_mut(game(), SETTLER_REF).factions[F2] = 0;
    // A membership change nobody announced leaves the cached answer.
    EXPECT_EQ(faction_relation(game(), SETTLER_REF, PLAYER_REF), cached ? reaction::ENEMY : reaction::ALLY);
    forget_actor_factions(game(), SETTLER_REF);
    EXPECT_EQ(actor_factions(game(), SETTLER_REF), (std::vector<FormId>{F1, F2, LISTED}));
    EXPECT_EQ(faction_relation(game(), SETTLER_REF, PLAYER_REF), reaction::ALLY);
    game().temp_faction_reactions.insert_or_assign((std::uint64_t{F2} << 32) | P, reaction::NEUTRAL);
    clear_cached_relations(game());
    // The session's neutral hides F2's alliance, so F1's enmity is all that remains.
    EXPECT_EQ(faction_relation(game(), SETTLER_REF, PLAYER_REF), reaction::ENEMY);
    game().temp_faction_reactions.clear();
    reset_faction_caches(game());
  }
}

// The expected numbers rise by ten for each point: 7.25 gives 72.5, rounded to 73, and 12 would
// give 120 but stops at 100.
TEST_F(FactionsTest, DispositionFollowsTheTargetsCharisma) {
  parts.data.actor_bases.at(SETTLER).disposition_base = 50;
  parts.set_setting("fDispTargetCharMult", 10);
  build();
  struct Case {
    double charisma;
    double expected;
  };
  for (const Case c : {Case{1, 10}, Case{5, 50}, Case{12, 100}, Case{7.25, 73}}) {
    ASSERT_TRUE(set_actor_value_base(game(), DOG_REF, 8, c.charisma));
    EXPECT_EQ(disposition(game(), SETTLER_REF, DOG_REF), c.expected) << c.charisma;
  }
  actor_entry_mut(game(), SETTLER_REF).dispositions[DOG_REF] = 140;  // a script's value, unclamped
  EXPECT_EQ(disposition(game(), SETTLER_REF, DOG_REF), 140);
}

// The plain message without an id means no form was read from the argument; the settler is a form,
// but of another record type, so its id is named.
TEST_F(FactionsTest, AFactionArgumentMustNameAFaction) {
  build();
  struct Case {
    std::vector<script::CallArg> args;
    std::string expected;  // a hex id when it succeeds
  };
  const Case cases[] = {
      {{ref_arg(F1)}, "0x00006200"},
      {{num_arg(F2)}, "0x00006201"},
      {{num_arg(F2 + 0.5)}, "parameter 1 is not a faction"},
      {{num_arg(0)}, "parameter 1 is not a faction"},
      {{}, "parameter 1 is not a faction"},
      {{ref_arg(SETTLER)}, "parameter 1 (0x00006000) is not a faction"},
      {{text_arg("NoSuchFaction")}, "unknown faction NoSuchFaction"},
  };
  for (const Case& c : cases) {
    const Result<FormId> r = faction_arg(game().data, c.args);
    EXPECT_EQ(r ? hex_id(*r) : r.error().message, c.expected);
  }
}

}  // namespace
}  // namespace ziz::game
