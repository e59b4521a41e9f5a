#include "ziz/sim/leveled.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

constexpr FormId OUTER = 0x9000, INNER = 0x9001;

LeveledEntry at(std::uint16_t level, FormId item, std::uint16_t count,
                std::optional<float> condition = std::nullopt) {
  return {level, item, count, condition};
}

ItemEntry got(FormId item, std::int32_t count, std::optional<float> condition = std::nullopt) {
  ItemEntry e;
  e.item = item;
  e.count = count;
  e.extra.condition = condition;
  return e;
}

class Leveled : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  World w = new_world(snap.sim, snap.world, {.seed = 42});

  LeveledList& list(FormId id, std::vector<LeveledEntry> entries) {
    LeveledList& l = w.leveled_overrides[id] = LeveledList{};
    l.entries = std::move(entries);
    return l;
  }
  std::uint64_t words_used() const { return w.rng.word_pos().lo; }
};

TEST(UniformBelow, ThrowsAwayWordsPastTheLastWholeMultiple) {
  // For n = 2^31 + 1 about half of all words are thrown away.
  constexpr std::uint32_t N = 0x80000001u;
  constexpr std::uint32_t LIMIT = 0xFFFFFFFFu - 0xFFFFFFFFu % N;
  ChaCha8 rng = ChaCha8::from_seed(7);
  ChaCha8 words = ChaCha8::from_seed(7);
  int thrown = 0;
  for (int i = 0; i < 200; ++i) {
    std::uint32_t w = words.next_u32();
    while (w >= LIMIT) {
      ++thrown;
      w = words.next_u32();
    }
    ASSERT_EQ(uniform_below(rng, N), w % N);
  }
  EXPECT_GT(thrown, 0);
  EXPECT_EQ(rng.word_pos(), words.word_pos());
  // One candidate still takes a word.
  EXPECT_EQ(uniform_below(rng, 1), 0u);
  EXPECT_EQ(rng.word_pos().lo, words.word_pos().lo + 1);
}

// The order is: per roll a percentage word, then (unless nothing is given)
// one word for the choice, also among a single candidate; nested lists draw
// in place as they are reached.
TEST_F(Leveled, DrawsWordsInOrder) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    World v = new_world(snap.sim, snap.world, {.seed = seed});
    v.leveled_overrides[OUTER].entries = {at(1, INNER, 2)};
    LeveledList& inner = v.leveled_overrides[INNER];
    inner.each_count = true;
    inner.chance_none = 50;
    inner.entries = {at(3, PISTOL, 1), at(3, STIMPAK, 1), at(1, HAT, 1)};

    ChaCha8 ref = ChaCha8::from_seed(seed);
    auto word = [&] {
      std::uint32_t x = ref.next_u32();
      EXPECT_LT(x, 4294967200u);  // no word of this stream is thrown away
      return x;
    };
    std::vector<ItemEntry> want;
    word();                                 // outer: percentage
    EXPECT_EQ(word() % 1, 0u);              // outer: its one candidate
    for (int roll = 0; roll < 2; ++roll) {  // inner: one roll per unit
      if (word() % 100 < 50) continue;      // nothing this roll
      want.push_back(got(word() % 2 == 0 ? PISTOL : STIMPAK, 1));
    }
    auto items = resolve_leveled_items(v, OUTER, 10);
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, want) << "seed " << seed;
    EXPECT_EQ(v.rng.word_pos(), ref.word_pos()) << "seed " << seed;
  }
}

TEST_F(Leveled, RollsThatGiveNothingStillDrawTheirPercentage) {
  struct Case {
    const char* name;
    std::uint8_t chance_none;
    std::uint16_t level;
    std::uint64_t words;
  };
  const Case cases[] = {
      {"chance none 100", 100, 10, 3},
      {"no entry at this level", 0, 0, 3},
  };
  for (const Case& c : cases) {
    World v = new_world(snap.sim, snap.world, {.seed = 3});
    v.leveled_overrides[OUTER].entries = {at(0, INNER, 3)};
    LeveledList& inner = v.leveled_overrides[INNER];
    inner.each_count = true;
    inner.chance_none = c.chance_none;
    inner.entries = {at(1, PISTOL, 1)};
    // The outer list is rolled at level 0 too: its entry has level 0.
    auto items = resolve_leveled_items(v, OUTER, c.level);
    ASSERT_TRUE(items) << c.name;
    EXPECT_TRUE(items->empty()) << c.name;
    EXPECT_EQ(v.rng.word_pos().lo, 2 + c.words) << c.name;
  }
}

TEST_F(Leveled, ZeroCountsDrawNothing) {
  list(OUTER, {at(1, INNER, 0)});
  list(INNER, {at(1, PISTOL, 1)});
  auto items = resolve_leveled_items(w, OUTER, 10);
  ASSERT_TRUE(items);
  EXPECT_TRUE(items->empty());
  EXPECT_EQ(words_used(), 2u);  // the outer roll only
}

TEST_F(Leveled, HighestLevelUnlessAllLevels) {
  // Entries at or below 10 have levels 1, 5, 5 and 3: only the two of level 5 compete.
  list(OUTER, {at(1, PISTOL, 1), at(5, HAT, 1), at(5, STIMPAK, 1), at(3, HOLOTAPE, 1),
               at(20, PIP_BOY, 1)});
  std::set<FormId> seen;
  auto roll = [&] {
    auto items = resolve_leveled_items(w, OUTER, 10);
    for (const ItemEntry& e : *items) seen.insert(e.item);
  };
  for (int i = 0; i < 40; ++i) roll();
  EXPECT_EQ(seen, (std::set<FormId>{HAT, STIMPAK}));
  w.leveled_overrides[OUTER].all_levels = true;
  for (int i = 0; i < 200; ++i) roll();
  EXPECT_EQ(seen, (std::set<FormId>{PISTOL, HAT, STIMPAK, HOLOTAPE}));
}

TEST_F(Leveled, UseAllTakesEveryEligibleEntryWithoutAChoiceWord) {
  list(OUTER, {at(1, PISTOL, 1), at(2, HAT, 2), at(9, STIMPAK, 1)}).use_all = true;
  auto items = resolve_leveled_items(w, OUTER, 5);
  EXPECT_EQ(*items, (std::vector<ItemEntry>{got(PISTOL, 1), got(HAT, 2)}));
  EXPECT_EQ(words_used(), 1u);
}

TEST_F(Leveled, CountsMultiplyAndSaturate) {
  // Without each-count one roll, the chosen entry's count times the count asked.
  list(OUTER, {at(1, INNER, 3)});
  list(INNER, {at(1, PISTOL, 2)});
  EXPECT_EQ(*resolve_leveled_items(w, OUTER, 1), (std::vector<ItemEntry>{got(PISTOL, 6)}));
  // With each-count, three rolls of multiplier 1.
  w.leveled_overrides[INNER].each_count = true;
  EXPECT_EQ(*resolve_leveled_items(w, OUTER, 1), (std::vector<ItemEntry>(3, got(PISTOL, 2))));

  list(OUTER, {at(1, INNER, 65535)});
  list(INNER, {at(1, PISTOL, 65535)});
  EXPECT_EQ(*resolve_leveled_items(w, OUTER, 1),
            (std::vector<ItemEntry>{got(PISTOL, std::numeric_limits<std::int32_t>::max())}));
}

TEST_F(Leveled, EachCountRollsAreCapped) {
  list(OUTER, {at(1, INNER, 20000)});
  list(INNER, {at(1, PISTOL, 1)}).each_count = true;
  auto items = resolve_leveled_items(w, OUTER, 1);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 10000u);
  EXPECT_EQ(words_used(), 2u + 2u * 10000u);
}

TEST_F(Leveled, ConditionsReachInnerItemsUnlessTheyHaveTheirOwn) {
  list(OUTER, {at(1, INNER, 1, 0.5f)}).use_all = true;
  list(INNER, {at(1, PISTOL, 1), at(1, HAT, 1, 0.25f)}).use_all = true;
  EXPECT_EQ(*resolve_leveled_items(w, OUTER, 1),
            (std::vector<ItemEntry>{got(PISTOL, 1, 0.5f), got(HAT, 1, 0.25f)}));
}

TEST_F(Leveled, ChanceNoneGlobalIsClamped) {
  LeveledList& l = list(OUTER, {at(1, PISTOL, 1)});
  l.chance_none_global = CHANCE_GLOBAL;  // 150 in the plugins
  l.chance_none = 0;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(resolve_leveled_items(w, OUTER, 1)->empty());
  w.globals[CHANCE_GLOBAL] = -5;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(resolve_leveled_items(w, OUTER, 1)->size(), 1u);
  // A global nobody defines leaves the list's own chance.
  l.chance_none_global = 0x7777;
  l.chance_none = 100;
  EXPECT_TRUE(resolve_leveled_items(w, OUTER, 1)->empty());
}

TEST_F(Leveled, AddedEntriesJoinPluginListsOnly) {
  ASSERT_TRUE(add_to_leveled_list(w, LOOT_LIST, at(7, HAT, 4)));
  // At level 7 the added entry is the highest.
  EXPECT_EQ(*resolve_leveled_items(w, LOOT_LIST, 7), (std::vector<ItemEntry>{got(HAT, 4)}));
  // A replacement hides both the plugin list and what was added to it.
  list(LOOT_LIST, {at(1, HOLOTAPE, 1)});
  EXPECT_EQ(*resolve_leveled_items(w, LOOT_LIST, 7), (std::vector<ItemEntry>{got(HOLOTAPE, 1)}));
}

TEST_F(Leveled, AddingToAListChecksBothForms) {
  struct Case {
    FormId list;
    FormId item;
    std::optional<SimError> error;
  };
  const Case cases[] = {
      {LOOT_LIST, SELF_LIST, std::nullopt},
      {LOOT_LIST, STIMPAK, std::nullopt},
      {PISTOL, STIMPAK, SimError::not_inventory_item(PISTOL)},
      {0x7777, STIMPAK, SimError::unknown_base(0x7777)},
      {LOOT_LIST, TERMINAL, SimError::not_inventory_item(TERMINAL)},
      {LOOT_LIST, 0x7778, SimError::unknown_base(0x7778)},
  };
  for (const Case& c : cases) {
    auto before = w.leveled_added;
    auto r = add_to_leveled_list(w, c.list, at(1, c.item, 1));
    if (c.error) {
      EXPECT_EQ(r.error(), *c.error);
      EXPECT_EQ(w.leveled_added, before);
    } else {
      EXPECT_TRUE(r);
    }
  }
  EXPECT_EQ(w.leveled_added.at(LOOT_LIST).size(), 2u);
}

TEST_F(Leveled, NestingStopsAtThirtyTwoLevels) {
  auto r = resolve_leveled_items(w, SELF_LIST, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "leveled list nesting deeper than 32 at 0x00000301 (cycle?)");

  // A chain of 32 lists ends in an item; one list more is too deep.
  for (FormId i = 0; i < 33; ++i) list(0xA000 + i, {at(1, 0xA000 + i + 1, 1)});
  w.leveled_overrides[0xA000 + 32].entries = {at(1, PISTOL, 1)};
  auto deep = resolve_leveled_items(w, 0xA000, 1);
  EXPECT_EQ(deep.error(), SimError::leveled_nesting(0xA000 + 32));
  w.leveled_overrides[0xA000 + 31].entries = {at(1, PISTOL, 1)};
  EXPECT_EQ(*resolve_leveled_items(w, 0xA000, 1), (std::vector<ItemEntry>{got(PISTOL, 1)}));
}

// Lists that give all their entries, or roll many times, multiply down the
// levels: no cycle, yet without a bound a few levels would make billions of
// items. One resolution stops, as a too deep nesting does, once it has
// visited a million entries and rolls; what stays below that resolves whole.
TEST_F(Leveled, AResolutionThatWouldMultiplyPastItsBoundStops) {
  struct Case {
    const char* what;
    int lists;
    bool each_count;      // else use-all
    std::uint16_t count;  // of the one entry of an each-count list
    std::size_t items;    // 0: stopped
  };
  const Case cases[] = {
      {"two of the next, thirty levels", 30, false, 1, 0},
      {"ten thousand rolls of the next, three levels", 3, true, 10000, 0},
      {"two of the next, eighteen levels", 18, false, 1, std::size_t{1} << 18},
      {"ten thousand rolls of an item", 2, true, 10000, 10000},
  };
  for (const Case& c : cases) {
    w.leveled_overrides.clear();
    for (int i = 0; i < c.lists; ++i) {
      const FormId next = i + 1 == c.lists ? PISTOL : 0xB000 + i + 1;
      LeveledList& l = c.each_count ? list(0xB000 + i, {at(1, next, c.count)})
                                    : list(0xB000 + i, {at(1, next, 1), at(1, next, 1)});
      l.use_all = !c.each_count;
      l.each_count = c.each_count;
    }
    const auto r = resolve_leveled_items(w, 0xB000, 1);
    if (c.items == 0) {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.error().kind, SimErrorKind::LeveledNesting) << c.what;
    } else {
      ASSERT_TRUE(r) << c.what << ": " << r.error().message();
      EXPECT_EQ(r->size(), c.items) << c.what;
    }
  }
}

// A container's entries draw on one bound together: a container that lists
// a heavy list twice costs what one resolution may, not twice that.
TEST_F(Leveled, AContainersEntriesShareOneBound) {
  list(0xB000, {at(1, 0xB001, 700)}).each_count = true;
  list(0xB001, {at(1, PISTOL, 1)}).each_count = true;
  const ItemEntry heavy{{}, 0xB000, 700};
  w.content_overrides[CHEST] = {heavy};
  const auto once = container_contents(w, CHEST, 1);
  ASSERT_TRUE(once && *once) << once.error().message();
  EXPECT_EQ(item_units(**once, PISTOL), 700 * 700);

  w.content_overrides[CHEST] = {heavy, heavy};
  const auto twice = container_contents(w, CHEST, 1);
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().kind, SimErrorKind::LeveledNesting);
  const std::size_t live = w.live_refs.size();
  EXPECT_FALSE(place_at(w, CHEST, CELL, {}, {}, 1));
  EXPECT_EQ(w.live_refs.size(), live);
}

TEST_F(Leveled, ContainerContentsTakeTheEntrysAttributes) {
  auto level1 = container_contents(w, CHEST, 1);
  ASSERT_TRUE(level1 && *level1);
  ItemExtra owned;
  owned.owner = 0x14;
  Inventory want;
  insert_items(want, PISTOL, 1, {});
  insert_items(want, STIMPAK, 2, owned);
  EXPECT_EQ(**level1, want);
  // A base without contents has none; an actor's list counts as contents.
  EXPECT_EQ(*container_contents(w, ROCK, 1), std::nullopt);
  EXPECT_EQ(item_units(**container_contents(w, RAIDER, 1), PISTOL), 1);
  EXPECT_EQ(container_contents(w, 0x7777, 1)->has_value(), false);
  w.content_overrides[CHEST] = {ItemEntry{{}, SELF_LIST, 1}};
  EXPECT_EQ(container_contents(w, CHEST, 1).error(), SimError::leveled_nesting(SELF_LIST));
}

TEST_F(Leveled, DeathItemsGoToLiveActorsOrWait) {
  // A placed actor without a live state gets its item when it becomes live.
  EXPECT_EQ(*add_death_item(w, RAIDER_REF, HAT), std::nullopt);
  EXPECT_EQ(w.death_items.at(RAIDER_REF), HAT);
  RefState* raider = *ref_mut(w, RAIDER_REF);
  EXPECT_EQ(item_units(*raider->inventory, HAT), 1);
  EXPECT_FALSE(w.death_items.contains(RAIDER_REF));

  // A live one gets it now, resolved at its level (hard, zone minimum 10: 12).
  auto given = add_death_item(w, RAIDER_REF, LOOT_LIST);
  ASSERT_TRUE(given && *given);
  EXPECT_EQ((*given)->level, 12);
  EXPECT_EQ((*given)->items, (std::vector<std::pair<FormId, std::int32_t>>{{STIMPAK, 2}}));

  EXPECT_EQ(add_death_item(w, RAIDER_REF, TERMINAL).error(),
            SimError::not_inventory_item(TERMINAL));
  EXPECT_EQ(add_death_item(w, 0x7777, HAT).error(), SimError::unknown_ref(0x7777));
  ASSERT_TRUE(ref_mut(w, ROCK_REF));
  EXPECT_EQ(add_death_item(w, ROCK_REF, HAT).error(), SimError::no_inventory(ROCK_REF));
  ASSERT_TRUE(set_deleted(w, RAIDER_REF, true));
  EXPECT_EQ(add_death_item(w, RAIDER_REF, HAT).error(), SimError::deleted(RAIDER_REF));
}

}  // namespace
}  // namespace ziz::sim

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

TEST(LeveledCandidates, HighestLevelNotAboveOrAllOfThem) {
  const LeveledEntry a{1, 0xA}, b{5, 0xB}, c{5, 0xC}, d{9, 0xD}, e{6, 0xE};
  const std::vector<const LeveledEntry*> list{&a, &b, &c, &d};
  const auto forms = [](const std::vector<const LeveledEntry*>& entries) {
    std::vector<FormId> out;
    for (const LeveledEntry* x : entries) out.push_back(x->item);
    return out;
  };
  struct Case {
    std::uint16_t level;
    bool all;
    std::vector<FormId> want;
  };
  for (const Case& k : {Case{6, false, {0xB, 0xC}}, Case{6, true, {0xA, 0xB, 0xC}}, Case{0, false, {}},
                        Case{0, true, {}}, Case{65535, false, {0xD}}})
    EXPECT_EQ(forms(leveled_candidates(list, k.level, k.all)), k.want) << k.level << k.all;
  const std::vector<const LeveledEntry*> six{&e};
  EXPECT_EQ(forms(leveled_candidates(six, 6, false)), std::vector<FormId>{0xE});
}

}  // namespace
}  // namespace ziz::sim
