#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using namespace ziz::testing;

constexpr FormId CASINO = 0x7700;

std::unique_ptr<CookedGame> menu_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.casinos.emplace(CASINO, snap::CasinoData{});
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

class MenuFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = menu_game();
  Game game = cooked->new_game();
};

TEST_F(MenuFunctions, BarterRepairAndCasinoRequests) {
  const FormId merchant = sample::RAIDER_REF;
  call_function(game, "ShowBarterMenu", {num_arg(250)}, merchant);
  call_function(game, "ShowBarterMenu", {}, merchant);
  EXPECT_EQ(game.barter_requests, (std::vector<BarterRequest>{{merchant, 100}, {merchant, 0}}));
  EXPECT_EQ(game.menu, 1053);

  game.menu.reset();
  EXPECT_EQ(call_function(game, "ShowRepairMenu").error, std::nullopt);  // no reference: nothing opens
  EXPECT_EQ(game.menu, std::nullopt);
  EXPECT_TRUE(game.repair_service_requests.empty());

  call_function(game, "ShowRouletteMenuParams", {ref_arg(CASINO), num_arg(500)});
  call_function(game, "ShowRouletteMenuParams", {ref_arg(CASINO), num_arg(0)});
  call_function(game, "ShowSlotMachineMenuParams", {ref_arg(CASINO)});
  ASSERT_EQ(game.roulette_requests.size(), 2u);
  EXPECT_EQ(game.roulette_requests[0].min_bet, 500u);
  EXPECT_EQ(game.roulette_requests[0].max_bet, 500u);
  EXPECT_EQ(game.roulette_requests[1].min_bet, 1u);
  ASSERT_EQ(game.slot_machine_requests.size(), 1u);
  EXPECT_EQ(game.slot_machine_requests[0].min_bet, 1u);
  EXPECT_EQ(game.slot_machine_requests[0].max_bet, 75u);
  EXPECT_EQ(call_function(game, "ShowBlackJackMenuParams", {ref_arg(merchant)}).error, "0x00001001 is not a casino");

  game.special_points = SpecialPointsRequest{1, 3};
  game.menu.reset();
  call_function(game, "ShowLoveTesterMenuParams", {text_arg("x")});
  EXPECT_EQ(game.special_points, (SpecialPointsRequest{1, 3}));  // kept
  EXPECT_EQ(game.menu, 1074);
}

TEST_F(MenuFunctions, MenuMode) {
  struct Case {
    std::optional<std::uint16_t> menu;
    bool vats = false;
    bool dialogue = false;
    std::vector<CallArg> args;
    double want;
  };
  const Case cases[] = {
      {1023, false, false, {num_arg(1)}, 1},      // the map is a Pip-Boy menu
      {1023, false, false, {num_arg(1023)}, 1},
      {1023, false, false, {num_arg(1053)}, 0},
      {std::nullopt, true, false, {num_arg(1056)}, 1},  // VATS without an open menu
      {1023, false, false, {num_arg(20.5)}, 0},
      {std::nullopt, false, true, {}, 1},  // any menu: dialogue counts
      {std::nullopt, false, false, {}, 0},
      {std::nullopt, false, true, {num_arg(1009)}, 1},
  };
  for (const Case& c : cases) {
    game.menu = c.menu;
    game.vats_menu = c.vats;
    if (c.dialogue) game.dialogue.emplace();
    else game.dialogue.reset();
    EXPECT_EQ(call_function(game, "MenuMode", c.args).value, CallValue::num(c.want))
        << (c.menu ? *c.menu : 0) << " " << c.args.size();
  }
}

TEST_F(MenuFunctions, BinkFilesStayUnderData) {
  EXPECT_EQ(call_function(game, "PlayBink", {text_arg("..\\..\\x.bik")}).error, "..\\..\\x.bik names no file under Data");
  call_function(game, "PlayBink", {text_arg("..\\x.bik")});
  call_function(game, "PlayBink", {text_arg("intro\\..\\end.bik"), num_arg(1)});
  ASSERT_EQ(game.video_requests.size(), 2u);
  EXPECT_EQ(game.video_requests[0].path, "x.bik");
  EXPECT_EQ(game.video_requests[1].path, "video\\end.bik");
  EXPECT_EQ(game.video_requests[1].flags, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(game.video_requests[0].flags, (std::array<bool, 4>{false, true, true, true}));
}

}  // namespace
}  // namespace ziz::game
