/*
 * Checks the effective list, the cast walk and the trait overrides of magic items whose effects
 * scripts have edited. All tests start from one spell with three authored effects, one of them
 * removed, two effects added in front and one at the end, next to an unedited clone and an
 * unedited plain item. The tests change the game's edit maps directly or through the setters, then
 * compare orders, positions and numbers.
 */
#include "ziz/game/runs/effect_lists.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId SPELL = 0x7A00, PLAIN = 0x7A01, CLONE = 0xFF000A00, NOTHING = 0x7AFF;
// Effects are told apart by their base effect id.
constexpr FormId A = 0xA, B = 0xB, C = 0xC, X = 0x1, Y = 0x2, Z = 0x3;

// The three traits always differ from each other, so reading the wrong one shows up: effect(A, 10)
// has magnitude 10, area 11 and duration 12.
snap::EffectItem effect(FormId id, std::uint32_t magnitude = 0) {
  snap::EffectItem e;
  e.effect = id;
  e.magnitude = magnitude;
  e.area = magnitude + 1;
  e.duration = magnitude + 2;
  return e;
}

std::vector<FormId> ids(std::span<const snap::EffectItem> list) {
  std::vector<FormId> out;
  for (const auto& e : list) out.push_back(e.effect);
  return out;
}

// NOTHING is left out on purpose, as the item without an authored list.
DataParts parts() {
  DataParts p;
  p.data.effect_lists[SPELL] = {effect(A, 10), effect(B, 20), effect(C, 30)};
  p.data.effect_lists[PLAIN] = {effect(A, 5)};
  return p;
}

class EffectLists : public ::testing::Test {
 protected:
  // The clone is only linked to its source, and every edit is stored under SPELL. X is stored
  // before Y, which makes Y the newest front effect.
  EffectLists() : g(parts()) {
    g.game.instance_parents[CLONE] = SPELL;
    g.game.removed_effects[SPELL] = {1};
    g.game.added_effects[SPELL].front = {effect(X), effect(Y)};
    g.game.added_effects[SPELL].end = {effect(Z)};
  }
  DataGame g;
};

TEST_F(EffectLists, FrontNewestFirstThenKeptThenEnd) {
  EXPECT_EQ(ids(magic_item_effects(g.game, SPELL).items()), (std::vector<FormId>{Y, X, A, C, Z}));
  EXPECT_EQ(magic_item_effect_count(g.game, SPELL), 5u);
  EXPECT_EQ(kept_base_effect_indexes(g.game, SPELL), (std::vector<std::uint32_t>{0, 2}));
  // Positions 0 and 1 map to the stored indexes 1 and 0 because the front list is shown backwards.
  // Position 3 gives authored index 2, since 1 is removed, and position 5 is one past the end.
  const std::pair<std::size_t, std::optional<EffectPosition>> positions[] = {
      {0, EffectPosition{EffectSource::front, 1}}, {1, EffectPosition{EffectSource::front, 0}},
      {2, EffectPosition{EffectSource::base, 0}},  {3, EffectPosition{EffectSource::base, 2}},
      {4, EffectPosition{EffectSource::end, 0}},   {5, std::nullopt},
  };
  for (const auto& [n, where] : positions) EXPECT_EQ(nth_magic_item_effect(g.game, SPELL, n), where) << n;
  // Casting applies every authored effect, removed ones too.
  EXPECT_EQ(ids(magic_item_effects_for_apply(g.game, SPELL)), (std::vector<FormId>{A, B, C, Y, X, Z}));
}

TEST_F(EffectLists, ACloneSharesTheAuthoredEffectsNotTheEdits) {
  EXPECT_EQ(ids(magic_item_effects(g.game, CLONE).items()), (std::vector<FormId>{A, B, C}));
  // Unedited: the authored list itself, not a copy.
  EXPECT_EQ(magic_item_effects(g.game, PLAIN).items().data(), g.game.data.effect_lists.at(PLAIN).data());
  // The count follows its own path without building the list, so it is checked for an item without
  // edits too.
  EXPECT_EQ(magic_item_effect_count(g.game, PLAIN), 1u);
  // Only removals: the kept effects.
  g.game.removed_effects[CLONE] = {0, 2};
  EXPECT_EQ(ids(magic_item_effects(g.game, CLONE).items()), (std::vector<FormId>{B}));
  EXPECT_TRUE(magic_item_effects(g.game, NOTHING).items().empty());
  // With no authored list and no additions, even position 0 has no answer.
  EXPECT_EQ(nth_magic_item_effect(g.game, NOTHING, 0), std::nullopt);
}

TEST_F(EffectLists, AddedRecordsByListAndIndex) {
  ASSERT_NE(added_effect_record(g.game, SPELL, false, 1), nullptr);
  // Index 1 is Y, the second one stored, although the effective list shows it first.
  EXPECT_EQ(added_effect_record(g.game, SPELL, false, 1)->effect, Y);
  EXPECT_EQ(added_effect_record(g.game, SPELL, true, 0)->effect, Z);
  EXPECT_EQ(added_effect_record(g.game, SPELL, true, 1), nullptr);
  EXPECT_EQ(added_effect_record(g.game, PLAIN, false, 0), nullptr);
}

TEST_F(EffectLists, TraitsOfAuthoredAndAddedEffects) {
  g.game.base_effect_overrides[{SPELL, 2, 1}] = 99.5;
  g.game.base_effect_overrides[{SPELL, 0, 0}] = 7;
  EXPECT_EQ(base_effect_traits(g.game, SPELL),
            (std::vector<std::array<double, 3>>{{7, 11, 12}, {20, 21, 22}, {30, 99.5, 32}}));
  // A clone reads its source's effects with its own overrides.
  EXPECT_EQ(base_effect_traits(g.game, CLONE),
            (std::vector<std::array<double, 3>>{{10, 11, 12}, {20, 21, 22}, {30, 31, 32}}));

  // Y was made with magnitude 0, so its duration is 2, read from the record as no override exists
  // yet.
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 0, 1, 2), 2);
  set_added_effect_trait(g.game, SPELL, 0, 1, 0, -5);
  // The record cannot hold a negative number and is clamped to 0, while the next check still reads
  // -5 from the override.
  EXPECT_EQ(added_effect_record(g.game, SPELL, false, 1)->magnitude, 0u);
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 0, 1, 0), -5);
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 0, 1, 1), 1);  // the record's trait as it was
  set_added_effect_trait(g.game, SPELL, 7, 0, 2, 1e12);      // any list but 0 is the end list
  // 1e12 is larger than 32 bits can hold, so the record gets the largest value that fits.
  EXPECT_EQ(added_effect_record(g.game, SPELL, true, 0)->duration, 4294967295u);
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 7, 0, 2), 1e12);
  // Out of range: nothing answered, nothing written.
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 0, 1, 3), std::nullopt);
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 0, 2, 0), std::nullopt);
  EXPECT_EQ(added_effect_trait(g.game, PLAIN, 0, 0, 0), std::nullopt);
  // The three calls that follow name an effect past the end, a trait above 2 and an item without
  // additions. The comparison shows that such calls do not even leave an empty override behind.
  const auto before = g.game.added_effect_overrides;
  set_added_effect_trait(g.game, SPELL, 0, 2, 0, 1);
  set_added_effect_trait(g.game, SPELL, 0, 0, 3, 1);
  set_added_effect_trait(g.game, PLAIN, 0, 0, 0, 1);
  EXPECT_EQ(g.game.added_effect_overrides, before);
}

TEST_F(EffectLists, RemovingAnAddedEffectMovesTheLaterOnesAndTheirTraitsDown) {
  g.game.added_effects[SPELL].front.push_back(effect(Z));  // X, Y, Z
  // X, Y and Z get the magnitudes 100, 101 and 102, so after X is removed the numbers show whether
  // each one stayed with its effect: Y answers 101 at index 0 and Z answers 102 at index 1.
  for (std::size_t i = 0; i < 3; ++i) set_added_effect_trait(g.game, SPELL, 0, i, 0, 100.0 + static_cast<double>(i));
  set_added_effect_trait(g.game, SPELL, 1, 0, 0, 50);
  remove_added_effect(g.game, SPELL, false, 0);
  EXPECT_EQ(ids(g.game.added_effects.at(SPELL).front), (std::vector<FormId>{Y, Z}));
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 0, 0, 0), 101);
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 0, 1, 0), 102);
  // The last key must have moved, not been copied, or an effect added later at index 2 would
  // inherit its numbers.
  EXPECT_FALSE(g.game.added_effect_overrides.contains({SPELL, 0, 2}));
  EXPECT_EQ(added_effect_trait(g.game, SPELL, 1, 0, 0), 50);  // the other list is untouched
  remove_added_effect(g.game, SPELL, false, 5);
  remove_added_effect(g.game, PLAIN, true, 0);
  EXPECT_EQ(g.game.added_effects.at(SPELL).front.size(), 2u);
  // Trying to remove from an item without additions must not create an entry for it.
  EXPECT_FALSE(g.game.added_effects.contains(PLAIN));
}

}  // namespace
}  // namespace ziz::game
