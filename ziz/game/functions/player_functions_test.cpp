#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using namespace ziz::testing;

class PlayerFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
};

TEST_F(PlayerFunctions, TalkedToThePlayer) {
  const FormId raider = sample::RAIDER_REF;
  EXPECT_EQ(call_function(game, "GetTalkedToPC", {}, raider).value, CallValue::num(0));  // no entry
  actor_entry_mut(game, raider).talked_to_pc = true;
  EXPECT_EQ(call_function(game, "GetTalkedToPC", {}, raider).value, CallValue::num(1));
  EXPECT_EQ(call_function(game, "GetTalkedToPC").error, "no calling reference");
}

TEST_F(PlayerFunctions, TagSkillsAndNameOpenTheirMenus) {
  struct Case {
    std::vector<CallArg> args;
    std::pair<std::uint64_t, bool> want;
  };
  const Case cases[] = {
      {{num_arg(3)}, {3, true}},
      {{num_arg(-2), num_arg(0)}, {0, false}},
      {{num_arg(2.9), num_arg(5)}, {2, true}},
      {{num_arg(1e30)}, {UINT64_MAX, true}},
  };
  for (const Case& c : cases) {
    game.menu.reset();
    ASSERT_EQ(call_function(game, "SetTagSkills", c.args).error, std::nullopt);
    EXPECT_EQ(game.tag_skill_request, c.want);
    EXPECT_EQ(game.menu, 1048);
  }
  EXPECT_EQ(call_function(game, "SetTagSkills").error, "parameter 1 is missing");
  EXPECT_EQ(game.tag_skill_request, (std::pair<std::uint64_t, bool>{UINT64_MAX, true}));
  call_function(game, "GetPlayerName");
  EXPECT_EQ(game.menu, 1051);
}

}  // namespace
}  // namespace ziz::game
