/*
 * Checks, without a game, how a quest stage is judged done from the set of remembered stages, and
 * the wording of co-op slot errors.
 */
#include "ziz/game/runs/load_ops.hpp"

#include <iterator>
#include <set>

#include <gtest/gtest.h>

namespace ziz::game {
namespace {

TEST(LoadOps, StageDone) {
  std::set<std::int32_t> many;
  for (std::int32_t s = 40; s < 72; ++s) many.insert(s);
  const std::set<std::int32_t> almost(many.begin(), std::prev(many.end()));
  struct Case {
    const std::set<std::int32_t>* done;
    std::int32_t stage;
    bool answer;
  };
  const std::set<std::int32_t> two{10, 20};
  // `many` holds the 32 stages 40 to 71, so stages below 40, such as 15 and -5, count as done,
  // while 100 does not. `almost` holds 31, and there 15 is not done.
  const Case cases[] = {
      {&two, 10, true},     {&two, 15, false},   {&two, 5, false},
      {&many, 15, true},    {&many, 45, true},   {&many, 100, false},
      {&many, -5, true},    {&almost, 15, false},  // fewer than 32 remember all
  };
  for (const Case& c : cases) EXPECT_EQ(stage_done(*c.done, c.stage), c.answer) << c.stage << " of " << c.done->size();
}

TEST(LoadOps, CoopSlotErrors) {
  EXPECT_EQ(check_coop_slots(CoopSlotError{false, 5}), "co-op player slot 5: slots are 2 to 4");
  EXPECT_EQ(check_coop_slots(CoopSlotError{true, 3}), "co-op player slot 3 given twice");
}

}  // namespace
}  // namespace ziz::game
