/*
 * Checks clone resolution, the lookups that put the game's changes before the authored data, and
 * the clone map underneath them. The lookup tests start from the same authored parts and then
 * write clone entries, edits or overrides straight into the game's maps, reading the answers
 * before and after. The map itself is tested without a game, by comparing its kept chain ends with
 * a plain walk of its entries after each of a series of changes.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/clone_map.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;
using testing::sample::CELL;

constexpr FormId STYLE = 0x7100, STYLE_A = 0x7101, STYLE_B = 0x7102, LOOSE = 0x7103;
constexpr FormId WATER = 0x7110, SPELL = 0x7111, OTHER_WATER = 0x7112;
constexpr FormId ARMOR = 0x7120, ARMOR_CLONE = 0x7121, EYES = 0x7122, EYES_CLONE = 0x7123;
constexpr FormId DOOR_REF = 0x7130, LINKED_REF = 0x7131, DEST_DOOR = 0x7132, PLAIN_REF = 0x7133;
constexpr FormId PACKAGE = 0x7140;

DataParts parts() {
  DataParts p;
  snap::CombatStyleData authored;
  // The number is a mark: 7 means the authored style was read, while the edited copy below carries
  // 99.
  authored.weapon_restrictions = 7;
  p.data.combat_styles.emplace(STYLE, authored);
  p.data.water_effects = {{WATER, SPELL}, {OTHER_WATER, SPELL}};
  p.data.equip_types = {{ARMOR, 2}};
  p.set_type(ARMOR, "ARMO");
  p.set_type(EYES, "EYES");
  p.data.packages.emplace(PACKAGE, snap::PackageData{});
  snap::PlacedRef& door = p.place(DOOR_REF, testing::sample::ROCK, "REFR", CELL);
  door.extras.edit().linked_ref = LINKED_REF;
  door.extras.edit().teleport = snap::RefTeleport{DEST_DOOR, {1, 2, 3}, {0.1f, 0.2f, 0.3f}, false};
  // This reference gets neither a link nor a teleport, for the lookups that must answer none.
  p.place(PLAIN_REF, testing::sample::ROCK, "REFR", CELL);
  return p;
}

TEST(Clones, CombatStylesResolveThroughCloneChainsAndKeepTheirOwnEdits) {
  DataGame g(parts());
  Game& game = g.game;
  // B is a clone of A, which is a clone of the authored style.
  game.instance_parents = {{STYLE_B, STYLE_A}, {STYLE_A, STYLE}};
  EXPECT_EQ(combat_style_source(game, STYLE_B), (CloneSource{true, STYLE}));
  EXPECT_EQ(combat_style_record(game, STYLE_B)->weapon_restrictions, 7u);
  snap::CombatStyleData edited;
  edited.weapon_restrictions = 99;
  game.combat_style_edits.emplace(STYLE_B, edited);
  // The edit is found under the clone's own id, although the clone resolves to STYLE.
  EXPECT_EQ(combat_style_record(game, STYLE_B)->weapon_restrictions, 99u);
  EXPECT_EQ(combat_style_record(game, STYLE_A)->weapon_restrictions, 7u);  // unedited clones read the source
  // An edit of a style the game data does not define stays invisible.
  game.combat_style_edits.emplace(LOOSE, edited);
  EXPECT_EQ(combat_style_source(game, LOOSE), (CloneSource{false, LOOSE}));
  EXPECT_EQ(combat_style_record(game, LOOSE), std::nullopt);
}

TEST(Clones, ALoopOfCloneEntriesEndsTheWalkAndAChainIsWalkedToItsEnd) {
  DataGame g(parts());
  Game& game = g.game;
  game.instance_parents = {{STYLE_A, STYLE_B}, {STYLE_B, STYLE_A}};
  const CloneSource s = combat_style_source(game, STYLE_A);
  EXPECT_FALSE(s.defined);
  // A loop has no natural end, so the test accepts either of its forms rather than fixing which
  // one the map picks.
  EXPECT_TRUE(s.id == STYLE_A || s.id == STYLE_B);
  EXPECT_TRUE(clone_source(game, STYLE_B) == STYLE_A || clone_source(game, STYLE_B) == STYLE_B);
  // However many clones of clones a script made, the walk reaches the first
  // source.
  game.instance_parents.clear();
  // Makes 64 entries, each form pointing to the one below it, so 0x9040 lies 64 steps from 0x9000.
  for (FormId f = 0x9000; f < 0x9040; ++f) game.instance_parents.emplace(f + 1, f);
  for (const FormId f : {0x9001u, 0x9010u, 0x9011u, 0x9040u}) EXPECT_EQ(clone_source(game, f), 0x9000u) << f;
  game.instance_parents.emplace(0x9000, 0x9040);  // the chain closed into a loop
  const FormId reached = clone_source(game, 0x9011);
  EXPECT_TRUE(reached >= 0x9000 && reached <= 0x9040) << reached;
}

// The map's kept chain ends against a walk of the entries, step by step.
void expect_walked_ends(const CloneMap& map) {
  for (const auto& [clone, source] : map) {
    FormId at = clone;
    std::size_t steps = 0;
    // A chain that ends uses each entry at most once, so its count stays within the map's size.
    // With 1 -> 2 and 2 -> 3 the walk from 1 stops after 2 steps, and 2 is within the size. With 7
    // -> 7 alone it stops only at 2 steps, past the size of 1, and so counts as a loop.
    for (; steps <= map.size() && map.contains(at); ++steps) at = map.at(at);
    const CloneMap::ChainEnd end = map.chain_end(clone);
    ASSERT_EQ(end.ended, steps <= map.size()) << clone;
    if (end.ended) {
      ASSERT_EQ(end.reached, at) << clone;
      continue;
    }
    // A loop: the form reached lies on it.
    FormId round = map.at(end.reached);
    // Starts one step past the form reached and must come back to it. A form that merely leads
    // into the loop would not be met again, and the bound on the steps then ends the search.
    for (std::size_t k = 0; k < map.size() && round != end.reached; ++k) round = map.at(round);
    ASSERT_EQ(round, end.reached) << clone;
  }
}

TEST(Clones, ChainEndsFollowEveryChangeOfTheMap) {
  // A chain of 96 clones and a tree of 96 entered in a shuffled order, so
  // that entries often come before the entries their sources need.
  std::vector<FormId> order(96);
  for (FormId i = 0; i < order.size(); ++i) order[i] = i + 1;
  // A fixed, nonzero start gives the same order on every run; from zero the shifts and xors below
  // would yield nothing but zeros.
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  // Swaps each place from the last downward with one at or before it, so the ids stay the same 96
  // and only their order changes.
  for (std::size_t k = order.size(); k > 1; --k) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    std::swap(order[k - 1], order[state % k]);
  }
  CloneMap map;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // The chain uses ids 0 to 96 and the tree ids from 0x10000 up, so the two share one map
    // without meeting. They also go in by different calls, `emplace` and indexing.
    map.emplace(order[k], order[k] - 1);                      // i -> i - 1, down to 0
    map[0x10000 + order[k]] = 0x10000 + order[k] / 2;          // i -> i / 2, down to 0x10000
    // Checks the half-filled map as well, where many chains still stop at a source whose own entry
    // has not come yet.
    if (k % 16 == 0) expect_walked_ends(map);
  }
  expect_walked_ends(map);
  EXPECT_EQ(map.chain_end(96), (CloneMap::ChainEnd{0, true}));
  EXPECT_EQ(map.chain_end(0), (CloneMap::ChainEnd{0, true}));  // no clone
  struct Change {
    FormId clone, source;
  };
  // The changes build on each other. The second makes a loop of the tree's 1, 80, 40, 20, 10, 5
  // and 2. The third leads the chain from 40 upward into that loop, the fourth makes 7 its own
  // source, and the fifth opens the tree again. The last adds a new clone on top of the chain.
  for (const Change c : {Change{40, 95},        // 95 down to 40 and round again
                         Change{0x10001, 0x10000 + 80},   // the tree's root joins a branch: a loop
                         Change{40, 0x10000 + 5}, Change{7, 7}, Change{0x10001, 0x10000},
                         Change{0x20000, 96}}) {
    map.insert_or_assign(c.clone, c.source);
    SCOPED_TRACE(::testing::Message() << c.clone << " -> " << c.source);
    expect_walked_ends(map);
  }
  // `emplace` does not replace an entry: 7 keeps itself as source, which the next line relies on.
  EXPECT_FALSE(map.emplace(7, 1));
  EXPECT_EQ(map.chain_end(30).ended, false);  // through 7, which is its own source
  EXPECT_EQ(map.chain_end(0x20000), (CloneMap::ChainEnd{0x10000, true}));  // through 40 and the tree
  // Assigning a list drops all earlier entries, hence the size of 2.
  map = {{1, 2}, {2, 3}};
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.chain_end(1), (CloneMap::ChainEnd{3, true}));
  map.clear();
  // After clearing, no old chain end may linger: 1 is again a form that is no clone.
  EXPECT_EQ(map.chain_end(1), (CloneMap::ChainEnd{1, true}));
}

TEST(Clones, OverridesComeFirstAndAreFinal) {
  DataGame g(parts());
  Game& game = g.game;
  EXPECT_EQ(water_form_effect(game, WATER), SPELL);
  game.water_effect_overrides.emplace(WATER, std::nullopt);  // an override of no spell hides the data
  EXPECT_EQ(water_form_effect(game, WATER), std::nullopt);
  EXPECT_EQ(water_form_effect(game, OTHER_WATER), SPELL);

  EXPECT_EQ(linked_ref(game, DOOR_REF), LINKED_REF);
  EXPECT_EQ(linked_ref(game, PLAIN_REF), std::nullopt);
  game.linked_ref_overrides.emplace(DOOR_REF, 0);
  // The 0 is returned as it is, neither turned into none nor passed over for the placed link.
  EXPECT_EQ(linked_ref(game, DOOR_REF), 0u);

  EXPECT_EQ(door_teleport(game, DOOR_REF), (DoorDestination{DEST_DOOR, {1, 2, 3}, 0.3f}));
  // The members are the door, then x, y and z, then the one angle.
  game.teleport_overrides.emplace(DOOR_REF, TeleportOverride{0x55, 4, 5, 6, 1.5f});
  EXPECT_EQ(door_teleport(game, DOOR_REF), (DoorDestination{0x55, {4, 5, 6}, 1.5f}));
  EXPECT_EQ(door_teleport(game, PLAIN_REF), std::nullopt);

  EXPECT_NE(package_record(game, PACKAGE), nullptr);
  snap::PackageData edited;
  edited.flags = 3;
  game.package_edits.emplace(PACKAGE, edited);
  EXPECT_EQ(package_record(game, PACKAGE)->flags, 3u);
  EXPECT_EQ(package_record(game, 0xDEAD), nullptr);
}

TEST(Clones, RecordTypesFollowTheCloneRuleWhereTheLookupSaysSo) {
  DataGame g(parts());
  Game& game = g.game;
  game.instance_parents = {{ARMOR_CLONE, ARMOR}, {EYES_CLONE, EYES}};
  EXPECT_TRUE(is_armor_record(game, ARMOR_CLONE));
  EXPECT_TRUE(is_eyes_record(game, EYES));
  // The clone has no record type under its own id, and this check does not go on to its source.
  EXPECT_FALSE(is_eyes_record(game, EYES_CLONE));
  EXPECT_FALSE(is_eyes_record(game, std::nullopt));
  EXPECT_EQ(equip_type(game, ARMOR_CLONE), 2);
  EXPECT_EQ(equip_type(game, EYES), std::nullopt);
}

TEST(Clones, EncounterZonesTakeTheWorldsRespawnsAndTheGamesOverrides) {
  DataGame g(parts());
  Game& game = g.game;
  const FormId zone = testing::sample::ZONE_MIN10;
  // Read before any change, to compare with a field that no override touches.
  const std::optional<snap::EncounterZone> base = encounter_zone_record(game, zone);
  ASSERT_TRUE(base);
  EXPECT_EQ(encounter_zone_record(game, 0xDEAD), std::nullopt);

  // Respawning switched off in the world reads back as `never_resets` being true.
  game.sim.zone_respawns[zone] = false;
  EXPECT_TRUE(encounter_zone_record(game, zone)->never_resets);
  game.zone_overrides[zone] = ZoneOverride{1, 0x14, 2};  // never-resets byte 2 keeps the world's
  EXPECT_TRUE(encounter_zone_record(game, zone)->never_resets);
  EXPECT_EQ(encounter_zone_record(game, zone)->zone_form, 0x14u);
  // The byte 0 wins over the world's switch, which is still off, and the owner 0 takes the owner
  // away.
  game.zone_overrides[zone] = ZoneOverride{1, 0, 0};
  EXPECT_FALSE(encounter_zone_record(game, zone)->never_resets);
  EXPECT_EQ(encounter_zone_record(game, zone)->zone_form, std::nullopt);
  EXPECT_EQ(encounter_zone_record(game, zone)->min_level, base->min_level);
}

}  // namespace
}  // namespace ziz::game
