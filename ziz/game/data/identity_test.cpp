/*
 * Checks the order in which an actor's race, sex, class and voice are resolved, and what the
 * commands that change them store and queue. `parts` builds one small set of bases, races and
 * references, and each test makes its own `DataGame` from it, so no edit carries over to another
 * test. Within a test the steps do build on one another: overrides are stacked from a lower layer
 * to a higher one, and `appearance_changes` grows as the calls go by, so moving a step changes
 * what later lines expect.
 */
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;
using testing::sample::INTERIOR;

// CHAIN is the first of seventeen consecutive ids, 0xA100 to 0xA110, so a new id must stay out of
// that range.
constexpr FormId NPC = 0xA000, TEMPLATE = 0xA001, CREATURE = 0xA002, CHAIN = 0xA100;
constexpr FormId NPC_REF = 0xA010, CREATURE_REF = 0xA011, LEVELED_REF = 0xA012;
constexpr FormId RACE_A = 0xA020, RACE_B = 0xA021, RACE_OLD = 0xA022, RACE_YOUNG = 0xA023;
constexpr FormId CLASS_A = 0xA030, CLASS_B = 0xA031, VOICE = 0xA040, VOICE_F = 0xA041, VOICE_BASE = 0xA042;

// Giving a template also sets `template_traits`, so the new base takes its traits from that
// template; without one the flag is false.
snap::ActorBaseData npc(std::optional<FormId> race, std::optional<FormId> templ = std::nullopt) {
  snap::ActorBaseData b;
  b.signature = snap::NPC_SIGNATURE;
  b.race = race;
  b.template_id = templ;
  b.template_traits = templ.has_value();
  return b;
}

DataParts parts() {
  DataParts p;
  // NPC's own race and class differ from its template's on purpose: a lookup that stopped at NPC
  // would give RACE_B and CLASS_B instead of RACE_A and CLASS_A.
  snap::ActorBaseData own = npc(RACE_B, TEMPLATE);
  own.class_id = CLASS_B;
  p.data.actor_bases.emplace(NPC, own);
  snap::ActorBaseData templ = npc(RACE_A);
  templ.class_id = CLASS_A;
  templ.voice_type = VOICE;
  p.data.actor_bases.emplace(TEMPLATE, templ);
  snap::ActorBaseData creature;
  creature.signature = snap::CREA_SIGNATURE;
  creature.female = true;
  p.data.actor_bases.emplace(CREATURE, creature);
  // Seventeen bases joined by sixteen links: each names the next as its template, and CHAIN + 16
  // has none. Starting at CHAIN is therefore one link longer than starting at CHAIN + 1, which is
  // the limit the class test probes.
  for (FormId k = 0; k <= 16; ++k) {
    snap::ActorBaseData c = npc(RACE_A, k < 16 ? std::optional(CHAIN + k + 1) : std::nullopt);
    c.class_id = CHAIN + k;  // each its own class
    p.data.actor_bases.emplace(CHAIN + k, c);
  }
  p.data.older_races = {{RACE_A, RACE_B}, {RACE_B, RACE_OLD}};  // older races
  // The younger links form a loop, so a walk along them ends only by its step count or the cap;
  // the older links run out at RACE_OLD.
  p.data.younger_races = {{RACE_A, RACE_YOUNG}, {RACE_YOUNG, RACE_A}};
  p.data.voice_types = {{CREATURE, VOICE_BASE}};
  p.data.default_objects.resize(17);
  p.data.default_objects[16] = VOICE_F;  // the female player's voice
  p.add_record(RACE_A, "RACE", {{"VTCK", R"(["0x0000A040","0x0000A041"])"}});
  p.place(NPC_REF, NPC, "ACHR", INTERIOR);
  p.place(CREATURE_REF, CREATURE, "ACRE", INTERIOR);
  // Shares the base NPC with NPC_REF, so a test can change the chosen base of one reference while
  // the other keeps its own.
  p.place(LEVELED_REF, NPC, "ACHR", INTERIOR);
  return p;
}

TEST(Identity, RaceLayersOverTheTemplateBase) {
  DataGame g(parts());
  Game& game = g.game;
  EXPECT_EQ(actor_race(game, NPC_REF), RACE_A);  // the traits template's race
  // The lower layers stay filled while a higher one is added, so each new answer shows that the
  // higher layer wins, not that the lower one went away.
  actor_entry_mut(game, NPC_REF).race = RACE_OLD;
  EXPECT_EQ(actor_race(game, NPC_REF), RACE_OLD);
  game.race_overrides[NPC_REF] = RACE_YOUNG;
  EXPECT_EQ(actor_race(game, NPC_REF), RACE_YOUNG);
  // A placed actor keeps the base the game chose when it was made.
  game.sim.placed_actor_bases[LEVELED_REF] = CREATURE;
  // CREATURE has no race, so the none below shows that the chosen base replaces NPC entirely, with
  // no fallback to RACE_A.
  EXPECT_EQ(actor_base_npc(game, LEVELED_REF).base, CREATURE);
  EXPECT_EQ(actor_race(game, LEVELED_REF), std::nullopt);

  // The player: the character record, else the override, else the base.
  EXPECT_EQ(actor_race(game, PLAYER_REF), std::nullopt);
  game.player.race = RACE_B;
  EXPECT_EQ(actor_race(game, PLAYER_REF), RACE_B);
  game.player.look = CharacterLook{RACE_A, true, {}, {}, {}, {}, {1, 2}, {3}, {}};
  EXPECT_EQ(actor_race(game, PLAYER_REF), RACE_A);
  // Once `look` exists it is read first, so the change has to be written there; `player.race`
  // keeps RACE_B.
  set_actor_race(game, PLAYER_REF, RACE_OLD);
  EXPECT_EQ(game.player.look->race, RACE_OLD);
  EXPECT_EQ(game.player.race, RACE_B);
}

TEST(Identity, SexOfNpcsCreaturesAndThePlayer) {
  DataGame g(parts());
  Game& game = g.game;
  EXPECT_FALSE(actor_is_female(game, NPC_REF));
  set_actor_sex(game, NPC_REF, 2, 1);  // toggles the base's sex
  EXPECT_TRUE(actor_is_female(game, NPC_REF));
  // The queued byte is 0 although 1 was passed for the NPC, while the player's entry at the end
  // carries the 7 it was given.
  EXPECT_EQ(game.appearance_changes, (std::vector<std::pair<FormId, std::uint8_t>>{{NPC_REF, 0}}));
  set_actor_sex(game, NPC_REF, 1, 1);  // the sex it has: nothing queued
  EXPECT_EQ(game.appearance_changes.size(), 1u);

  EXPECT_FALSE(actor_is_female(game, CREATURE_REF));  // a creature never is
  // CREATURE's record already has `female` set; the flags override adds a second claim, and
  // neither changes the answer.
  game.base_flags_overrides[CREATURE] = 1;
  EXPECT_FALSE(actor_is_female(game, CREATURE_REF));
  game.base_flags_overrides[TEMPLATE] = 1;  // the NPC's traits base
  EXPECT_TRUE(actor_is_female(game, LEVELED_REF));

  set_actor_sex(game, PLAYER_REF, 1, 7);
  EXPECT_EQ(game.player.female, true);
  EXPECT_EQ(game.appearance_changes.back(), (std::pair<FormId, std::uint8_t>{PLAYER_REF, 7}));
}

TEST(Identity, AgingFollowsAtMostSixteenLinks) {
  DataGame g(parts());
  Game& game = g.game;
  actor_entry_mut(game, NPC_REF).race = RACE_A;
  // Twenty steps are asked for, but the older links end after two, before the limit of sixteen
  // matters.
  EXPECT_EQ(aged_race(game, NPC_REF, 20), RACE_OLD);  // A -> B -> OLD, where the links end
  EXPECT_EQ(actor_race(game, NPC_REF), RACE_OLD);
  EXPECT_EQ(game.appearance_changes.size(), 1u);
  EXPECT_EQ(aged_race(game, NPC_REF, 5), RACE_OLD);  // no older race: unchanged, nothing queued
  EXPECT_EQ(game.appearance_changes.size(), 1u);
  actor_entry_mut(game, NPC_REF).race = RACE_A;
  EXPECT_EQ(aged_race(game, NPC_REF, -3), RACE_YOUNG);  // A -> YOUNG -> A -> YOUNG
  // From YOUNG two steps go to A and back to YOUNG, so the race reached equals the present one.
  EXPECT_EQ(aged_race(game, NPC_REF, -2), RACE_YOUNG);  // back to itself: no change
  EXPECT_EQ(aged_race(game, NPC_REF, 0), RACE_YOUNG);
  EXPECT_EQ(aged_race(game, CREATURE_REF, 1), std::nullopt);
}

// A cloned race answers as its source: a child race's clone is a child
// race too.
TEST(Identity, AClonedChildRaceIsAChildRace) {
  DataParts p = parts();
  p.data.child_races.insert(RACE_YOUNG);
  DataGame g(p);
  Game& game = g.game;
  constexpr FormId CLONED_YOUNG = 0xFF000A23;
  // The clone's id is not in `child_races`; only this link to its source can make the last check
  // true.
  game.instance_parents.insert_or_assign(CLONED_YOUNG, RACE_YOUNG);
  EXPECT_FALSE(actor_is_child(game, NPC_REF));
  actor_entry_mut(game, NPC_REF).race = RACE_YOUNG;
  EXPECT_TRUE(actor_is_child(game, NPC_REF));
  actor_entry_mut(game, NPC_REF).race = CLONED_YOUNG;
  EXPECT_TRUE(actor_is_child(game, NPC_REF));
}

TEST(Identity, ClassesAndVoices) {
  DataGame g(parts());
  Game& game = g.game;
  EXPECT_EQ(actor_class(game, NPC_REF), CLASS_A);
  EXPECT_EQ(actor_class(game, NPC), CLASS_A);         // a base form follows its traits templates
  EXPECT_EQ(actor_class(game, CHAIN + 1), CHAIN + 16);  // fifteen links
  EXPECT_EQ(actor_class(game, CHAIN), CHAIN);           // sixteen: the start's own class
  // The override is keyed by the actor's own base NPC, not by TEMPLATE, from which CLASS_A came
  // until now.
  game.forms.classes[NPC] = CLASS_B;
  EXPECT_EQ(actor_class(game, NPC_REF), CLASS_B);

  EXPECT_EQ(actor_voice_type(game, NPC_REF), VOICE);
  EXPECT_EQ(actor_voice_type(game, CREATURE_REF), VOICE_BASE);  // the base's voice table
  game.player.look = CharacterLook{RACE_A, true, {}, {}, {}, {}, {}, {}, {}};
  EXPECT_EQ(actor_voice_type(game, PLAYER_REF), VOICE_F);  // the default female player voice
}

TEST(Identity, FaceMatches) {
  DataGame g(parts());
  Game& game = g.game;
  EXPECT_EQ(match_face_geometry(game, PLAYER_REF, NPC_REF, 50).error().message,
            "the player's face can only be matched to a face the game holds");
  game.player.look = CharacterLook{RACE_A, false, {}, {}, {}, {}, {1, 2}, {4}, {}};
  const CharacterLook before = *game.player.look;
  // Having a look of its own is not enough for the player: NPC_REF offers no held face, so the
  // call fails, and a failed call must leave the look as it was.
  EXPECT_FALSE(match_face_geometry(game, PLAYER_REF, NPC_REF, 50));
  EXPECT_EQ(*game.player.look, before);
  // The percent is limited to 0 to 100 when stored: 150 becomes 100 and NaN becomes 0. The matches
  // are kept in call order; the player's face values are stored with the first, while a race as
  // source leaves them empty.
  EXPECT_TRUE(match_face_geometry(game, NPC_REF, PLAYER_REF, 150));
  EXPECT_TRUE(match_face_geometry(game, NPC_REF, RACE_A, NAN));
  const auto& matches = actor_entry(game, NPC_REF)->face_matches;
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0], (FaceMatch{PLAYER_REF, 100, {1, 2}, {4}}));
  EXPECT_EQ(matches[1], (FaceMatch{RACE_A, 0, {}, {}}));
  EXPECT_TRUE(match_face_geometry(game, PLAYER_REF, PLAYER_REF, 50));
  EXPECT_EQ(game.player.look->fggs, (std::vector<float>{1, 2}));  // its own face: unchanged
  // One change for each of the three calls that succeeded; the two that failed queued nothing.
  EXPECT_EQ(game.appearance_changes.size(), 3u);
}

}  // namespace
}  // namespace ziz::game
