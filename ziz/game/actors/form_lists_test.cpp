/*
 * Checks the form list functions on a list whose record holds X and Y. The fixture builds a game
 * around that list, and each test runs handlers by opcode, then reads the outcome through
 * form_list_members, form_list_contains or the game's own maps. The cases cover order, duplicates,
 * edited copies, error texts and the comparison by base form.
 */
#include "ziz/game/actors/form_lists.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using testing::num_arg;
using testing::ref_arg;
using Members = std::vector<FormId>;

constexpr FormId LIST = 0x6600;
constexpr FormId X = 0x6601, Y = 0x6602, A = 0x6603, B = 0x6604;
constexpr std::uint16_t IS_IN_LIST = 0x1174, ADD_FORM = 0x1233;

struct FormListsTest : ::testing::Test {
  testing::ActorParts parts;
  // Optional, so that the game can be built in the constructor's body, once the parts are filled
  // in.
  std::optional<testing::DataGame> g;
  FormListsTest() {
    parts.set_type(LIST, "FLST");
    parts.data.form_lists.insert_or_assign(LIST, snap::IdList{X, Y});
    parts.data.editor_ids.insert_or_assign(testing::sample::PISTOL, "Pistol10mm");
    g.emplace(parts);
  }
  Game& game() { return g->game; }
  // Finding the handler by opcode means that the binding is tested along with the function.
  CallResult call(std::uint16_t opcode, std::optional<FormId> receiver, std::vector<script::CallArg> args) {
    return vanilla_function_by_opcode(opcode)->handler(game(), testing::call_on(receiver, opcode), args);
  }
};

TEST_F(FormListsTest, AdditionsComeNewestFirstBeforeTheRecordsMembers) {
  // A goes in first and B in front of it, so the run-time entries read B, A and the record's X, Y
  // follow.
  for (FormId f : {A, B}) ASSERT_TRUE(call(ADD_FORM, std::nullopt, {ref_arg(LIST), ref_arg(f)}));
  EXPECT_EQ(form_list_members(game(), LIST), (Members{B, A, X, Y}));
  // A is given as a number this time, which is accepted as a form too. It is already an entry, so
  // it moves to the front instead of appearing twice.
  ASSERT_TRUE(call(ADD_FORM, std::nullopt, {ref_arg(LIST), num_arg(A)}));
  EXPECT_EQ(form_list_members(game(), LIST), (Members{A, B, X, Y}));
  EXPECT_TRUE(form_list_contains(game(), LIST, Y));
  EXPECT_FALSE(form_list_contains(game(), LIST, LIST));
  EXPECT_TRUE(form_list_members(game(), 0x6699).empty());
}

TEST_F(FormListsTest, AMemberOfTheRecordIsNotAddedAgain) {
  ASSERT_TRUE(call(ADD_FORM, std::nullopt, {ref_arg(LIST), ref_arg(X)}));
  EXPECT_EQ(form_list_members(game(), LIST), (Members{X, Y}));
  ASSERT_TRUE(game().form_lists.contains(LIST));  // the run-time entry exists, empty
  EXPECT_TRUE(game().form_lists.at(LIST).empty());
}

TEST_F(FormListsTest, AnEditedCopyAloneIsTheList) {
  ASSERT_TRUE(call(ADD_FORM, std::nullopt, {ref_arg(LIST), ref_arg(A)}));
  FormList& copy = form_list_mut(game(), LIST);
  EXPECT_EQ(copy, (Members{A, X, Y}));  // made from the members at that moment
  copy.erase(copy.begin() + 1);         // the extender drops X
  EXPECT_EQ(form_list_members(game(), LIST), (Members{A, Y}));
  EXPECT_FALSE(form_list_contains(game(), LIST, X));
  // A script's addition goes to the front of the copy, and to the run-time entries.
  ASSERT_TRUE(call(ADD_FORM, std::nullopt, {ref_arg(LIST), ref_arg(B)}));
  EXPECT_EQ(form_list_members(game(), LIST), (Members{B, A, Y}));
  EXPECT_EQ(game().form_lists.at(LIST), (FormList{A}));  // B is in the copy already
  // The copy lost X above, so X counts as new and goes to its front, although the record still
  // lists it.
  ASSERT_TRUE(call(ADD_FORM, std::nullopt, {ref_arg(LIST), ref_arg(X)}));
  EXPECT_EQ(form_list_members(game(), LIST), (Members{X, B, A, Y}));
}

TEST_F(FormListsTest, Errors) {
  struct Case {
    std::vector<script::CallArg> args;
    std::string error;
  };
  // The arguments are read before the list's type is checked, so a missing second one is reported
  // as such.
  const Case cases[] = {
      {{ref_arg(testing::sample::PISTOL), ref_arg(A)}, "Pistol10mm is not a form list"},
      {{ref_arg(LIST)}, "parameter 2 is not a form"},
      {{num_arg(-1), ref_arg(A)}, "parameter 1 is not a form"},
  };
  for (const Case& c : cases) {
    const CallResult r = call(ADD_FORM, std::nullopt, c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.error);
  }
  // A failed call returns before the run-time entry is created.
  EXPECT_FALSE(game().form_lists.contains(LIST));
}

TEST_F(FormListsTest, IsInListComparesTheReceiversBase) {
  ASSERT_TRUE(call(ADD_FORM, std::nullopt, {ref_arg(LIST), ref_arg(SETTLER)}));
  EXPECT_EQ(call(IS_IN_LIST, SETTLER_REF, {ref_arg(LIST)})->number, 1);
  EXPECT_EQ(call(IS_IN_LIST, DOG_REF, {ref_arg(LIST)})->number, 0);
  // Now the list holds the dog's reference, but the handler looks for its base, so the answer
  // stays 0.
  ASSERT_TRUE(call(ADD_FORM, std::nullopt, {ref_arg(LIST), ref_arg(DOG_REF)}));
  EXPECT_EQ(call(IS_IN_LIST, DOG_REF, {ref_arg(LIST)})->number, 0);  // the reference itself is never compared
  EXPECT_EQ(call(IS_IN_LIST, GHOST_REF, {ref_arg(LIST)})->number, 0);
  EXPECT_EQ(call(IS_IN_LIST, std::nullopt, {ref_arg(LIST)}).error().message, "no calling reference");
}

}  // namespace
}  // namespace ziz::game
