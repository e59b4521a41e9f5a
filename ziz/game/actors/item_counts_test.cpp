/*
 * Checks the counting and marking commands, mostly by calling each handler through its opcode,
 * with a last test that runs console scripts. Items are put in place directly through the sim, so
 * the counts do not depend on the script commands that add items. Since the sample actors may
 * already hold something, expected counts are mostly written as a difference from a first reading.
 */
#include "ziz/game/actors/item_counts.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using testing::num_arg;
using testing::ref_arg;
using testing::text_arg;
namespace sample = testing::sample;

constexpr FormId KIT = 0x6800;  // FLST: stimpaks and the pistol
constexpr std::uint16_t GET_ITEM_COUNT = 0x102f, GET_CONTAINER_COUNT = 0x127a, SET_QUEST_OBJECT = 0x110d,
                        SET_ITEM_VALUE = 0x1155;

struct ItemCountsTest : ::testing::Test {
  testing::ActorParts parts;
  std::optional<testing::DataGame> g;
  // The form list and the record types are set before the game is built from parts. The holotape
  // is typed as a note so that the counting rule for notes applies to it.
  ItemCountsTest() {
    parts.set_type(KIT, "FLST");
    parts.data.form_lists.insert_or_assign(KIT, snap::IdList{sample::STIMPAK, sample::PISTOL});
    parts.set_type(sample::HOLOTAPE, "NOTE");
    g.emplace(parts);
  }
  Game& game() { return g->game; }
  CallResult call(std::uint16_t opcode, std::optional<FormId> receiver, std::vector<script::CallArg> args = {}) {
    return vanilla_function_by_opcode(opcode)->handler(game(), testing::call_on(receiver, opcode), args);
  }
  // Keeps the setup honest: an item the world refuses fails the test here and not later as a
  // puzzling count.
  void give(FormId ref, FormId item, std::int32_t n) {
    ASSERT_TRUE(sim::add_item(game().sim, ref, item, n, sim::AddCondition::keep()));
  }
};

TEST_F(ItemCountsTest, CountsAddUpOverAFormListAndSkipNotes) {
  auto held = [&](FormId item) { return call(GET_ITEM_COUNT, PLAYER_REF, {ref_arg(item)})->number; };
  // Read before anything is given, because the list total includes what the player already held.
  const double before = held(sample::PISTOL) + held(sample::STIMPAK);
  const double stimpaks = held(sample::STIMPAK);
  give(PLAYER_REF, sample::STIMPAK, 3);
  give(PLAYER_REF, sample::PISTOL, 4);
  give(PLAYER_REF, sample::HOLOTAPE, 1);
  // The 3 stimpaks and 4 pistols make the 7. The holotape is not on the list.
  EXPECT_EQ(call(GET_ITEM_COUNT, PLAYER_REF, {ref_arg(KIT)})->number, 7 + before);
  // A plain number is accepted as a form id, just like a reference.
  EXPECT_EQ(call(GET_ITEM_COUNT, PLAYER_REF, {num_arg(sample::STIMPAK)})->number, stimpaks + 3);
  // The player does hold a holotape at this point, so the 0 comes from the skipping of notes.
  EXPECT_EQ(call(GET_ITEM_COUNT, PLAYER_REF, {ref_arg(sample::HOLOTAPE)})->number, 0);

  const CallResult unknown = call(GET_ITEM_COUNT, GHOST_REF, {ref_arg(sample::STIMPAK)});
  ASSERT_FALSE(unknown);  // the world's refusal, not 0
  EXPECT_FALSE(unknown.error().message.empty());
  EXPECT_EQ(call(GET_ITEM_COUNT, PLAYER_REF, {text_arg("stimpak")}).error().message, "parameter 1 is not a form");
  EXPECT_EQ(call(GET_ITEM_COUNT, std::nullopt, {ref_arg(KIT)}).error().message, "no calling reference");
}

// Twelve pieces of two items raise the count by 2. Taking both hats away lowers it by 1, so an
// item that has run out no longer counts.
TEST_F(ItemCountsTest, ContainerCountsDistinctItems) {
  const double before = call(GET_CONTAINER_COUNT, sample::RAIDER_REF)->number;
  give(sample::RAIDER_REF, sample::STIMPAK, 10);
  give(sample::RAIDER_REF, sample::HAT, 2);
  EXPECT_EQ(call(GET_CONTAINER_COUNT, sample::RAIDER_REF)->number, before + 2);
  ASSERT_TRUE(sim::remove_item(game().sim, sample::RAIDER_REF, sample::HAT, 2));
  EXPECT_EQ(call(GET_CONTAINER_COUNT, sample::RAIDER_REF)->number, before + 1);
  // A reference without an inventory gives 0, unlike an unknown reference, which is an error.
  EXPECT_EQ(call(GET_CONTAINER_COUNT, sample::ROCK_REF)->number, 0);  // no inventory
}

TEST_F(ItemCountsTest, FullStacksCountAsAFullCount) {
  // Two full stacks of the stimpak (one worn), and a full stack of the
  // pistol: every total stops at the largest count instead of wrapping.
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  // Emptied first so that the number of kinds at the end can be checked exactly.
  ASSERT_TRUE(sim::remove_all_items(game().sim, sample::RAIDER_REF));
  sim::ItemExtra worn;
  worn.condition = 0.5f;
  for (FormId item : {sample::STIMPAK, sample::PISTOL})
    ASSERT_TRUE(sim::add_item_plain(game().sim, sample::RAIDER_REF, item, MAX, {}));
  ASSERT_TRUE(sim::add_item_plain(game().sim, sample::RAIDER_REF, sample::STIMPAK, MAX, worn));
  EXPECT_EQ(call(GET_ITEM_COUNT, sample::RAIDER_REF, {ref_arg(sample::STIMPAK)})->number, MAX);
  // The list adds the stimpaks to the pistols, each already at the largest count, so the sum has
  // to be held at that limit.
  EXPECT_EQ(call(GET_ITEM_COUNT, sample::RAIDER_REF, {ref_arg(KIT)})->number, MAX);
  // Three stacks, but two kinds: the worn and the unworn stimpaks are stacks of the same item.
  EXPECT_EQ(call(GET_CONTAINER_COUNT, sample::RAIDER_REF)->number, 2);
}

// Leaving the flag out sets the mark and 0 clears it. The text in the last call is no number, so
// the default applies and the cleared mark is set again. No calling reference is needed.
TEST_F(ItemCountsTest, QuestObjectMarks) {
  ASSERT_TRUE(call(SET_QUEST_OBJECT, std::nullopt, {ref_arg(sample::STIMPAK)}));
  EXPECT_TRUE(game().sim.quest_objects.at(sample::STIMPAK));
  ASSERT_TRUE(call(SET_QUEST_OBJECT, std::nullopt, {ref_arg(sample::STIMPAK), num_arg(0)}));
  EXPECT_FALSE(game().sim.quest_objects.at(sample::STIMPAK));
  ASSERT_TRUE(call(SET_QUEST_OBJECT, std::nullopt, {ref_arg(sample::STIMPAK), text_arg("no")}));
  EXPECT_TRUE(game().sim.quest_objects.at(sample::STIMPAK));
}

// Values are cut, not rounded, so 25.9 is stored as 25, and 1e12 stops at 2147483647. Negative
// values are kept as they are.
TEST_F(ItemCountsTest, ItemValuesGoToTheBaseForm) {
  ASSERT_TRUE(call(SET_ITEM_VALUE, sample::PISTOL_REF, {num_arg(25.9)}));
  EXPECT_EQ(game().forms.item_values.at(sample::PISTOL), 25);
  ASSERT_TRUE(call(SET_ITEM_VALUE, sample::PISTOL_REF, {num_arg(1e12)}));
  EXPECT_EQ(game().forms.item_values.at(sample::PISTOL), 2147483647);
  ASSERT_TRUE(call(SET_ITEM_VALUE, GHOST_REF, {num_arg(-40)}));  // no base: the id itself
  EXPECT_EQ(game().forms.item_values.at(GHOST_REF), -40);
  EXPECT_EQ(call(SET_ITEM_VALUE, sample::PISTOL_REF, {}).error().message, "parameter 1 is missing");
  // Nothing is stored under the reference itself, so its value must be looked up through the base
  // form.
  EXPECT_FALSE(game().forms.item_values.contains(sample::PISTOL_REF));
}

// The match is exact: lower-case letters give no number, and neither does a container's record
// type.
TEST(FormTypeOfSignature, ItemRecordsOnly) {
  const std::pair<std::string_view, std::optional<std::uint8_t>> cases[] = {
      {"KEYM", 46}, {"ARMO", 24}, {"NOTE", 49}, {"WEAP", 40}, {"CONT", std::nullopt}, {"keym", std::nullopt}};
  for (const auto& [four, number] : cases) EXPECT_EQ(form_type_of_signature(testing::sig(four)), number) << four;
}

// Runs the same commands from script text, which also covers their declared parameters and the way
// a receiver is named before the dot.
TEST(ItemCountScripts, ContainerCountsQuestObjectsAndValues) {
  testing::ActorParts parts;
  parts.add_script_library();
  parts.name_sample_items();
  parts.name(sample::RAIDER_REF, "RaiderRef", "ACHR");
  parts.name(sample::PISTOL_REF, "PistolRef", "REFR");
  parts.declare("AddItem", {"form", "Integer"});
  parts.declare("SetQuestObject", {"form", "Integer"});
  parts.declare("SetItemValue", {"Integer"});
  testing::DataGame fresh(parts);
  // Reads the raider's starting number of kinds in a game of its own, so the first case can expect
  // two more without a fixed number.
  const CallResult kinds =
      vanilla_function_by_opcode(GET_CONTAINER_COUNT)->handler(fresh.game, testing::call_on(sample::RAIDER_REF), {});
  ASSERT_TRUE(kinds);
  const double raider_kinds = kinds->number;
  const testing::ConsoleCase cases[] = {
      // Ten stimpaks and two hats are two kinds more.
      {"RaiderRef.AddItem Stimpak 10\nRaiderRef.AddItem Hat 2\n"
       "set ActorsResult to RaiderRef.GetContainerInventoryCount",
       static_cast<float>(raider_kinds + 2)},
      {"set ActorsResult to RockRef.GetContainerInventoryCount", 0},  // no inventory
      {"SetQuestObject Stimpak\nSetQuestObject Pistol 1\nSetQuestObject Pistol 0", 0, {},
       [](Game& g) {
         EXPECT_TRUE(g.sim.quest_objects.at(sample::STIMPAK));
         EXPECT_FALSE(g.sim.quest_objects.at(sample::PISTOL));
       }},
      // A reference's value is its base form's.
      {"PistolRef.SetItemValue 25", 0, {}, [](Game& g) { EXPECT_EQ(g.forms.item_values.at(sample::PISTOL), 25); }},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
  // SetItemValue acts on its receiver, so without one before the dot it must fail and not pick a
  // default.
  testing::run_console_error(parts, "SetItemValue 5", "no calling reference");
}

}  // namespace
}  // namespace ziz::game
