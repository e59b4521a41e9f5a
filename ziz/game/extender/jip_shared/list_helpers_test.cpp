/*
 * Builds leveled lists directly in the game state and checks how deep the search reaches, that
 * cycles end, and that clones read their source's entries. A last test covers the partner lookup
 * on need-stage tables alone, without a game.
 */
#include "ziz/game/extender/jip_shared/list_helpers.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "testing/command_calls.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId FORM = 0x7500, OTHER = 0x7501;
constexpr FormId CHAIN = 0x7600;  // CHAIN + i holds CHAIN + i + 1

class LeveledDeep : public ::testing::Test {
 protected:
  LeveledDeep() : g(DataParts{}) {}
  void list(FormId id, std::vector<FormId> entries) {
    LeveledListView view;
    // The search compares the form alone; the other numbers play no part in it.
    for (FormId e : entries) view.entries.push_back({e, 1, 1, 0});
    g.game.rewritten_leveled_lists[id] = view;
  }
  DataGame g;
};

TEST_F(LeveledDeep, SixteenLevelsBelowTheFirstAreSearched) {
  // Each list holds a decoy before the link to the next, so the search has to go past an entry
  // that leads nowhere.
  for (FormId i = 0; i < 20; ++i) list(CHAIN + i, {OTHER, CHAIN + i + 1});
  // The form in the list 16 levels below the first is found, 17 not.
  g.game.rewritten_leveled_lists[CHAIN + 16].entries.push_back({FORM, 1, 1, 0});
  EXPECT_TRUE(leveled_list_has_form_deep(g.game, CHAIN, FORM));
  EXPECT_TRUE(leveled_list_has_form_deep(g.game, CHAIN + 1, FORM));
  // Starting at depth 1 uses up one level: CHAIN + 16 would be reached at depth 17, past the limit
  // of 16.
  EXPECT_FALSE(leveled_list_has_form_deep(g.game, CHAIN, FORM, 1));
  g.game.rewritten_leveled_lists[CHAIN + 16].entries.pop_back();
  g.game.rewritten_leveled_lists[CHAIN + 17].entries.push_back({FORM, 1, 1, 0});
  EXPECT_FALSE(leveled_list_has_form_deep(g.game, CHAIN, FORM));
  EXPECT_TRUE(leveled_list_has_form_deep(g.game, CHAIN + 1, FORM));
  // The starting depth is itself over the limit, so even a direct entry is not found.
  EXPECT_FALSE(leveled_list_has_form_deep(g.game, CHAIN + 17, FORM, 17));
  // A form that is no list has no entries.
  EXPECT_FALSE(leveled_list_has_form_deep(g.game, OTHER, FORM));
}

TEST_F(LeveledDeep, AListHoldingItselfManyTimesAnswersAtOnce) {
  constexpr FormId SELF = 0x7700;
  // Without the record of searched depths, forty copies would branch forty ways at every level.
  // With it, the list is read once at depth 0 and each copy is dropped at depth 1.
  list(SELF, std::vector<FormId>(40, SELF));
  g.game.rewritten_leveled_lists[SELF].entries.push_back({OTHER, 1, 1, 0});
  EXPECT_FALSE(leveled_list_has_form_deep(g.game, SELF, FORM));
  EXPECT_TRUE(leveled_list_has_form_deep(g.game, SELF, OTHER));
  // Two lists holding each other many times.
  list(SELF + 1, std::vector<FormId>(40, SELF + 2));
  list(SELF + 2, std::vector<FormId>(40, SELF + 1));
  // The first list is read at depth 0, the second at depth 1, and the way back at depth 2 is cut
  // off.
  EXPECT_FALSE(leveled_list_has_form_deep(g.game, SELF + 1, FORM));
}

TEST_F(LeveledDeep, AListReachedDeepFirstIsSearchedAgainFromNearer) {
  // ROOT holds LONG (nine lists down to SHARED) before SHARED itself;
  // FORM lies 15 levels below SHARED, in reach only through the short way.
  constexpr FormId ROOT = 0x7800, LONG = 0x7810, SHARED = 0x7820, BELOW = 0x7830;
  list(ROOT, {LONG, SHARED});
  for (FormId i = 0; i < 9; ++i) list(LONG + i, {i == 8 ? SHARED : LONG + i + 1});
  list(SHARED, {BELOW});
  for (FormId i = 0; i < 14; ++i) list(BELOW + i, {BELOW + i + 1});
  list(BELOW + 14, {FORM});
  // Through LONG, SHARED is met at depth 10 and the search gives out at BELOW + 5. The direct
  // entry then reaches SHARED at depth 1 and BELOW + 14 at depth 16, just within the limit.
  EXPECT_TRUE(leveled_list_has_form_deep(g.game, ROOT, FORM));
  EXPECT_FALSE(leveled_list_has_form_deep(g.game, LONG, FORM));
}

// A TempCloneForm of a leveled list, or a clone of that clone, holds its
// source's entries until a command rewrites the clone's own.
TEST_F(LeveledDeep, AClonedListHoldsItsSourcesEntries) {
  constexpr FormId CLONE = 0xFF000500, CLONE_OF_CLONE = 0xFF000501;
  list(CHAIN, {FORM});
  g.game.instance_parents[CLONE] = CHAIN;
  g.game.instance_parents[CLONE_OF_CLONE] = CLONE;
  // Runs a script command by name and returns its result as a number, so the clones are also
  // checked through the commands.
  const auto asks = [&](std::string_view name, std::vector<script::ScriptValue> args) {
    const script::CommandResult r = testing::call_command(g.game, name, std::move(args));
    return std::get<script::ScriptValue>(r.v).as_num()->value;
  };
  for (FormId clone : {CLONE, CLONE_OF_CLONE}) {
    EXPECT_EQ(asks("leveledlisthasformdeep", {script::ScriptValue::ref(clone), script::ScriptValue::ref(FORM)}), 1)
        << std::hex << clone;
    EXPECT_EQ(asks("getnumlevitems", {script::ScriptValue::ref(clone)}), 1) << std::hex << clone;
  }
  // The rewrite is stored under the clone's id, so CHAIN keeps FORM.
  list(CLONE, {OTHER});
  EXPECT_FALSE(leveled_list_has_form_deep(g.game, CLONE, FORM));
  EXPECT_TRUE(leveled_list_has_form_deep(g.game, CLONE, OTHER));
  EXPECT_TRUE(leveled_list_has_form_deep(g.game, CHAIN, FORM));
}

TEST(TripleListPartner, OverrideFirstThenTheListsInKeyOrder) {
  snap::GameData data;
  // Need 9 is filled first, yet the row under 3 must win: stage 7 answers 30, not 90.
  data.need_stages[9] = {{7, 90, 0}};
  data.need_stages[3] = {{1, 10, 0}, {7, 30, 0}};
  EXPECT_EQ(triple_list_partner(std::nullopt, 7, data), (TriplePartner{true, 30}));
  EXPECT_EQ(triple_list_partner(std::nullopt, 1, data), (TriplePartner{true, 10}));
  EXPECT_EQ(triple_list_partner(std::nullopt, 2, data), (TriplePartner{false, 0}));
  EXPECT_EQ(triple_list_partner(55, 7, data), (TriplePartner{true, 55}));
  EXPECT_EQ(triple_list_partner(0, 7, snap::GameData{}), (TriplePartner{true, 0}));
}

}  // namespace
}  // namespace ziz::game
