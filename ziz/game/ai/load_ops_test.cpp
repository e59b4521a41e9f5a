/*
 * Checks the wording of the co-op slot errors and the rules for when a state toward the player
 * counts as recent. The second test is a table whose rows list setup steps that write straight
 * into a game's maps and sets.
 */
#include "ziz/game/ai/load_ops.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(LoadOps, CoopSlotErrors) {
  EXPECT_EQ(check_coop_slots(CoopSlotError{false, 5}), "co-op player slot 5: slots are 2 to 4");
  EXPECT_EQ(check_coop_slots(CoopSlotError{true, 3}), "co-op player slot 3 given twice");
}

TEST(LoadOps, PairStateRecent) {
  // It is static so that the setup lambdas without a capture can use it too.
  static constexpr FormId ACTOR = testing::sample::RAIDER_REF;
  // The inner lambda copies state and time, because it runs long after this call has returned.
  const auto toward_player = [](std::int32_t state, double time) {
    return [=](Game& g) { g.pair_states[{ACTOR, PLAYER_REF}] = {state, time}; };
  };
  const auto in_state = [](AwarenessLevel level) { return [=](Game& g) { g.awareness[ACTOR].state = level; }; };
  // The limit excludes its end: at clock 100 a time of 99 is 1 second old and counts, while 98 is
  // exactly 2 seconds old and does not.
  struct Case {
    const char* name;
    std::vector<std::function<void(Game&)>> setup;
    bool recent;
  };
  // The clock stands at 100 seconds.
  const Case cases[] = {
      {"nothing", {}, false},
      {"state 2 a second ago", {toward_player(2, 99)}, true},
      {"state 2 two seconds ago", {toward_player(2, 98)}, false},
      {"state 1 a second ago", {toward_player(1, 99)}, false},
      {"state 2 while in normal awareness", {toward_player(2, 99), in_state(AwarenessLevel::Normal)}, true},
      {"state 2 while alert", {toward_player(2, 99), in_state(AwarenessLevel::Alert)}, false},
      {"toward another actor", {[](Game& g) { g.pair_states[{ACTOR, 0x99}] = {2, 99}; }}, false},
      {"the first set, in combat", {[](Game& g) { g.pair_state_actors.insert(ACTOR); }, in_state(AwarenessLevel::Combat)},
       true},
      {"the second set, alert", {toward_player(2, 99), in_state(AwarenessLevel::Alert),
                                 [](Game& g) { g.pair_state_late_actors.insert(ACTOR); }},
       true},
  };
  auto cooked = testing::sample_cooked_game();
  for (const Case& c : cases) {
    // The cooked data is shared, but each row gets its own game, so sets filled by one row don't
    // reach the next.
    Game g = cooked->new_game();
    g.time = 100;
    for (const auto& f : c.setup) f(g);
    EXPECT_EQ(pair_state_recent(g, ACTOR), c.recent) << c.name;
  }
}

}  // namespace
}  // namespace ziz::game
