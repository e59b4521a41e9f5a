/*
 * Tests the script functions that open menus, ask for videos and report the open menu. Most tests
 * call a function by name through call_function on a Game made from cooked data, then read the
 * menu number and the request lists which the call left on that Game. The last test runs the
 * functions from script text instead, through run_console_case. Within a test the calls share one
 * Game, so an expected list size or menu number depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/functions/world_routines.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

constexpr FormId CASINO = 0x7700;

// The casino is a default CasinoData, so the bet limits the tests expect come from the functions'
// own defaults and the arguments, not from values set here.
std::unique_ptr<CookedGame> menu_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.casinos.emplace(CASINO, snap::CasinoData{});
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

// Members are built in declaration order and destroyed in reverse, so cooked has to stay above
// game: game is made from it.
class MenuFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = menu_game();
  Game game = cooked->new_game();
};

// A clone TempCloneForm made of a casino, and a clone of that clone, is the
// casino it was made of: its tables take bets and its chip is the source's.
TEST(MenuFunctionsClones, ACasinoCloneIsTheCasinoItWasMadeOf) {
  constexpr FormId CHIP = 0x7701, CLONE = 0xFF000030, CLONE_OF_CLONE = 0xFF000031;
  // This test sets a chip on the casino, which the shared menu_game data leaves unset, so it cooks
  // a game of its own.
  snap::GameData data = sample_game_data();
  add_function_table(data);
  snap::CasinoData casino;
  casino.casino_form_1 = CHIP;
  data.casinos.emplace(CASINO, casino);
  auto cooked = written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
  Game g = cooked->new_game();
  g.instance_parents[CLONE] = CASINO;
  // Two links lead back to the casino: CLONE_OF_CLONE to CLONE, then CLONE to CASINO. A lookup
  // that took a single step would end at a clone and find no casino record.
  g.instance_parents[CLONE_OF_CLONE] = CLONE;
  EXPECT_EQ(call_function(g, "ShowRouletteMenuParams", {ref_arg(CLONE_OF_CLONE), num_arg(5)}).error, std::nullopt);
  ASSERT_EQ(g.roulette_requests.size(), 1u);
  // The request keeps the form the script named, here the outer clone. The source casino is used
  // for the lookup and does not replace it.
  EXPECT_EQ(g.roulette_requests[0].casino, CLONE_OF_CLONE);
  EXPECT_EQ(g.roulette_requests[0].min_bet, 5u);
  EXPECT_EQ(casino_chip(g, CLONE_OF_CLONE), CHIP);
  EXPECT_EQ(casino_chip(g, 0xFF000032), std::nullopt);  // no clone, no casino
}

TEST_F(MenuFunctions, BarterRepairAndCasinoRequests) {
  const FormId merchant = sample::RAIDER_REF;
  // The 250 given here is recorded as 100, and the call below without an argument is recorded as
  // 0.
  call_function(game, "ShowBarterMenu", {num_arg(250)}, merchant);
  call_function(game, "ShowBarterMenu", {}, merchant);
  EXPECT_EQ(game.barter_requests, (std::vector<BarterRequest>{{merchant, 100}, {merchant, 0}}));
  EXPECT_EQ(game.menu, 1053);

  // Clears the 1053 left by the barter calls, so the check below shows that the repair call itself
  // opened nothing.
  game.menu.reset();
  EXPECT_EQ(call_function(game, "ShowRepairMenu").error, std::nullopt);  // no reference: nothing opens
  EXPECT_EQ(game.menu, std::nullopt);
  EXPECT_TRUE(game.repair_service_requests.empty());

  // Gives a minimum and no maximum. The script test further down gets a maximum of 200 for a
  // minimum of 5; here the minimum of 500 is above that, and the maximum comes back as 500 too, so
  // the range is not upside down.
  call_function(game, "ShowRouletteMenuParams", {ref_arg(CASINO), num_arg(500)});
  // A minimum of 0 is raised to 1.
  call_function(game, "ShowRouletteMenuParams", {ref_arg(CASINO), num_arg(0)});
  // A NaN bet is no bet: the floor holds, so the table never takes 0 caps.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  call_function(game, "ShowRouletteMenuParams", {ref_arg(CASINO), num_arg(nan), num_arg(nan)});
  // With no bets given, the slot machine request gets 1 as its minimum and 75 as its maximum.
  call_function(game, "ShowSlotMachineMenuParams", {ref_arg(CASINO)});
  ASSERT_EQ(game.roulette_requests.size(), 3u);
  EXPECT_EQ(game.roulette_requests[0].min_bet, 500u);
  EXPECT_EQ(game.roulette_requests[0].max_bet, 500u);
  EXPECT_EQ(game.roulette_requests[1].min_bet, 1u);
  EXPECT_EQ(game.roulette_requests[2].min_bet, 1u);
  EXPECT_EQ(game.roulette_requests[2].max_bet, 1u);
  ASSERT_EQ(game.slot_machine_requests.size(), 1u);
  EXPECT_EQ(game.slot_machine_requests[0].min_bet, 1u);
  EXPECT_EQ(game.slot_machine_requests[0].max_bet, 75u);
  // A reference that is no casino fails the call, and the error labels it by its form id in eight
  // hex digits.
  EXPECT_EQ(call_function(game, "ShowBlackJackMenuParams", {ref_arg(merchant)}).error, "0x00001001 is not a casino");
  // The tweaks' bNoMaxCasinoBet lifts every casino's maximum bet.
  game.tweaks.bNoMaxCasinoBet = true;
  // The script asks for a maximum of 50, yet the request holds 1000000: with the tweak on, an
  // explicit maximum is replaced as well as a default one.
  call_function(game, "ShowSlotMachineMenuParams", {ref_arg(CASINO), num_arg(5), num_arg(50)});
  ASSERT_EQ(game.slot_machine_requests.size(), 2u);
  EXPECT_EQ(game.slot_machine_requests[1].max_bet, 1000000u);

  // Puts a request in place first, so the test can tell a kept request from one that the call
  // wrote.
  game.special_points = SpecialPointsRequest{1, 3};
  game.menu.reset();
  // The argument is text where a number belongs. The old request stays as it was, but the menu
  // still opens.
  call_function(game, "ShowLoveTesterMenuParams", {text_arg("x")});
  EXPECT_EQ(game.special_points, (SpecialPointsRequest{1, 3}));  // kept
  EXPECT_EQ(game.menu, 1074);
}

TEST_F(MenuFunctions, MenuMode) {
  // One state of the game and one call: the open menu if there is one, whether the VATS menu and
  // dialogue are up, the arguments, and the number MenuMode returns.
  struct Case {
    std::optional<std::uint16_t> menu;
    bool vats = false;
    bool dialogue = false;
    std::vector<CallArg> args;
    double want;
  };
  // With menu 1023 open, the arguments 1 and 1023 both match while 1053 does not. An empty
  // argument list asks about menus in general, and a fractional number such as 20.5 matches
  // nothing here.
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
  // The three pieces of state are set again on each pass, dialogue being cleared where a case has
  // none, so the cases can share one game without affecting each other.
  for (const Case& c : cases) {
    game.menu = c.menu;
    game.vats_menu = c.vats;
    if (c.dialogue) game.dialogue.emplace();
    else game.dialogue.reset();
    // On a failure the message prints the open menu, or 0 for none, and the argument count, which
    // helps find the case in the table.
    EXPECT_EQ(call_function(game, "MenuMode", c.args).value, CallValue::num(c.want))
        << (c.menu ? *c.menu : 0) << " " << c.args.size();
  }
}

TEST_F(MenuFunctions, BinkFilesStayUnderData) {
  // Paths start in the video folder. One ".." climbs to Data and is accepted, as the next call
  // shows; two climb out of it and fail. A ".." after a folder cancels that folder, so
  // intro\..\end.bik becomes video\end.bik.
  EXPECT_EQ(call_function(game, "PlayBink", {text_arg("..\\..\\x.bik")}).error, "..\\..\\x.bik names no file under Data");
  call_function(game, "PlayBink", {text_arg("..\\x.bik")});
  call_function(game, "PlayBink", {text_arg("intro\\..\\end.bik"), num_arg(1)});
  // Three calls leave two requests, so the failed one queued nothing.
  ASSERT_EQ(game.video_requests.size(), 2u);
  EXPECT_EQ(game.video_requests[0].path, "x.bik");
  EXPECT_EQ(game.video_requests[1].path, "video\\end.bik");
  // The argument 1 turns on the first flag. The three flags left out are true, while the first is
  // false when left out, as the other request shows.
  EXPECT_EQ(game.video_requests[1].flags, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(game.video_requests[0].flags, (std::array<bool, 4>{false, true, true, true}));
}

TEST(MenuFunctionsScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  // Static storage lets the lambdas in the table, which capture nothing, use DECK freely.
  static constexpr FormId RECIPES = 0x7710, DECK = 0x7720;
  testing::ActorParts parts;
  parts.add_script_library();
  parts.name(CASINO, "Tops", "CSNO");
  parts.name(RECIPES, "Campfire", "RCCT");
  parts.name(DECK, "Deck", "CDCK");
  parts.data.casinos.emplace(CASINO, snap::CasinoData{});
  parts.data.recipe_categories.emplace(RECIPES, snap::NameFlag{});
  parts.data.caravan_decks.emplace(DECK, snap::CaravanDeck{});
  // The declared parameters need not all be given: the cases below call the casino functions with
  // one to three of their four.
  parts.declare("ShowBarterMenu", {"Integer"});
  parts.declare("ShowRecipeMenu", {"form"});
  parts.declare("ShowCaravanMenu", {"form", "Integer"});
  for (const char* f : {"ShowRouletteMenuParams", "ShowBlackJackMenuParams", "ShowSlotMachineMenuParams"})
    parts.declare(f, {"form", "Integer", "Integer", "Integer"});
  parts.declare("ShowLoveTesterMenuParams", {"Integer"});
  parts.declare("MenuMode", {"Integer"});
  parts.declare("PlayBink", {"string", "Integer", "Integer", "Integer", "Integer"});
  // A case holds the script text, the number expected in ActorsResult, an optional setup step, an
  // optional check of the game afterwards, and the expected error if there is one. The trait case
  // packs two answers into one number: 10 means MenuMode 1084 gave 1 and MenuMode 1036 gave 0.
  const testing::ConsoleCase cases[] = {
      {"ShowBarberMenu\nset ActorsResult to MenuMode 1036", 1, {},
       [](Game& g) { EXPECT_EQ(g.race_menu_mode, 1); }},
      {"ShowPlasticSurgeonMenu\nShowRaceMenu\nset ActorsResult to MenuMode", 1, {},
       [](Game& g) { EXPECT_EQ(g.race_menu_mode, 0); }},
      {"ShowTraitMenu\nset ActorsResult to (MenuMode 1084) * 10 + (MenuMode 1036)", 10},
      {"SettlerRef.ShowRepairMenu\nShowRepairMenu\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.repair_service_requests, std::vector<FormId>{SETTLER_REF}); }},
      {"SettlerRef.ShowBarterMenu 250\nset ActorsResult to MenuMode 1053", 1, {},
       [](Game& g) { EXPECT_EQ(g.barter_requests, (std::vector<BarterRequest>{{SETTLER_REF, 100}})); }},
      {"ShowBarterMenu\nset ActorsResult to 1", 1, {}, {}, "no calling reference"},
      {"ShowRecipeMenu Campfire\nset ActorsResult to MenuMode 1077", 1, {},
       [](Game& g) { EXPECT_EQ(g.recipe_menu_requests.size(), 1u); }},
      {"ShowRecipeMenu Deck\nset ActorsResult to 1", 1, {}, {}, "0x00007720 is not a recipe category"},
      {"SettlerRef.ShowCaravanMenu Deck 3\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.caravan_requests, (std::vector<CaravanRequest>{{SETTLER_REF, DECK, 3, 0.25f}})); }},
      {"ShowRouletteMenuParams Tops 5\nShowBlackJackMenuParams Tops 0 900\nShowSlotMachineMenuParams Tops\nset "
       "ActorsResult to 1",
       1, {},
       [](Game& g) {
         // No reference calls these functions, so the first field is empty. Roulette gets 5 and
         // the default 200, blackjack has its 0 raised to 1 and keeps 900, and the slot machine
         // gets 1 and 75.
         EXPECT_EQ(g.roulette_requests, (std::vector<CasinoRequest>{{std::nullopt, CASINO, 5, 200, 0}}));
         EXPECT_EQ(g.blackjack_requests, (std::vector<CasinoRequest>{{std::nullopt, CASINO, 1, 900, 0}}));
         EXPECT_EQ(g.slot_machine_requests, (std::vector<CasinoRequest>{{std::nullopt, CASINO, 1, 75, 0}}));
       }},
      {"ShowLoveTesterMenuParams 7\nset ActorsResult to MenuMode 1074", 1, {},
       [](Game& g) { EXPECT_EQ(g.special_points, (SpecialPointsRequest{1, 7})); }},
      {"PlayBink \"intro.bik\" 1\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // ASSERT leaves the lambda when the list is empty, so the next line does not index past
         // its end.
         ASSERT_EQ(g.video_requests.size(), 1u);
         EXPECT_EQ(g.video_requests[0].path, "video\\intro.bik");
       }},
      {"PlayBink \"..\\..\\x.bik\"\nset ActorsResult to 1", 1, {}, {}, "..\\..\\x.bik names no file under Data"},
      {"set ActorsResult to MenuMode", 0},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
