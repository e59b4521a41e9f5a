/*
 * Runs close_menu on small prepared games and checks the state, the event log and the script
 * handlers it reaches. The fixture cooks two script functions, and fresh gives each case its own
 * game with those functions registered for menuclose and menuopen, so a dispatched event shows up
 * as a number in a script global. One test goes through the menus that may follow a close; the
 * other covers a waiting message box and the race menu's leftovers.
 */
#include "ziz/game/extender/menu_close.hpp"

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;

constexpr FormId FN_CLOSED = 0x4801, FN_OPENED = 0x4802;
constexpr FormId BOX_ONE = 0x7101, BOX_TWO = 0x7102;
constexpr std::uint16_t PIPBOY = 1002;

// "menuclose" handlers leave the code in RunsA, "menuopen" ones in RunsB.
class CloseMenu : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      {FN_CLOSED, "FnClosed", "scn FnClosed\nfloat m\nBegin Function {m}\n  set RunsA to m\nEnd\n"},
      {FN_OPENED, "FnOpened", "scn FnOpened\nfloat m\nBegin Function {m}\n  set RunsB to m\nEnd\n"},
  });

  // Handlers are registered on the game itself, so they are added anew for each game made here. A
  // failed registration is reported but does not stop the case.
  Game fresh() {
    Game g = cooked->new_game();
    for (auto [event, fn] : {std::pair{"menuclose", FN_CLOSED}, std::pair{"menuopen", FN_OPENED}})
      EXPECT_TRUE(event_command(g,
                                script::EventRequest{script::EventRequest::JipHandler{
                                    true, ScriptValue::ref(fn), event, {}}},
                                "Test", nullptr));
    return g;
  }
};

// value() throws when there is no value to give, so a broken fixture fails the test instead of
// reading as 0.
float global(Game& g, FormId id) { return sim::global_value(g.sim, id).value(); }

// The menus of the logged MenuClosed (44) or MenuOpened (43) events.
std::vector<std::uint16_t> logged(const Game& g, std::uint32_t code) {
  std::vector<std::uint16_t> menus;
  for (const LoggedEvent& e : g.event_log) {
    // The code picks the kind of event; at most one of the two payload checks below then matches,
    // so one loop serves both kinds.
    if (e.event.code() != code) continue;
    if (const auto* c = e.event.as<event::MenuClosed>()) menus.push_back(c->menu);
    if (const auto* o = e.event.as<event::MenuOpened>()) menus.push_back(o->menu);
  }
  return menus;
}

// Each row gives the state before the close and the state expected after it. With the tutorial
// over the Pip-Boy and a box queued, the Pip-Boy comes back, the pending menu is used up and the
// box stays.
TEST_F(CloseMenu, EachMenuAndItsFollowUp) {
  struct Case {
    const char* what;
    std::optional<std::uint16_t> open, under;
    std::vector<FormId> boxes;
    std::optional<std::uint16_t> closed;  // the answer
    std::optional<std::uint16_t> open_after, under_after;
    std::vector<FormId> boxes_after;
  };
  const Case cases[] = {
      {"nothing open", std::nullopt, std::nullopt, {BOX_ONE}, std::nullopt, std::nullopt, std::nullopt, {BOX_ONE}},
      {"message menu with two boxes", MESSAGE_MENU, std::nullopt, {BOX_ONE, BOX_TWO}, MESSAGE_MENU, MESSAGE_MENU,
       std::nullopt, {BOX_TWO}},
      {"message menu with the last box", MESSAGE_MENU, std::nullopt, {BOX_ONE}, MESSAGE_MENU, std::nullopt,
       std::nullopt, {}},
      {"message menu with no box", MESSAGE_MENU, std::nullopt, {}, MESSAGE_MENU, std::nullopt, std::nullopt, {}},
      {"tutorial over the Pip-Boy with a box queued", TUTORIAL_MENU_CODE, PIPBOY, {BOX_ONE}, TUTORIAL_MENU_CODE,
       PIPBOY, std::nullopt, {BOX_ONE}},
      {"tutorial alone with a box queued", TUTORIAL_MENU_CODE, std::nullopt, {BOX_ONE}, TUTORIAL_MENU_CODE,
       MESSAGE_MENU, std::nullopt, {BOX_ONE}},
      {"another menu keeps the pending one", PIPBOY, 1004, {}, PIPBOY, std::nullopt, 1004, {}},
      {"another menu with a box queued", PIPBOY, std::nullopt, {BOX_ONE}, PIPBOY, MESSAGE_MENU, std::nullopt,
       {BOX_ONE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g = fresh();
    g.menu = c.open;
    g.menu_under = c.under;
    g.boxes = c.boxes;
    g.queued.clear();
    // The snapshot fits queued to the boxes set above, which the size check after the close relies
    // on.
    message_queue_snapshot(g);
    g.tutorial = {0x7200};
    const std::uint64_t counter = g.menu_counter;
    g.menu_seconds = 3;

    EXPECT_EQ(close_menu(g), c.closed);
    EXPECT_EQ(g.menu, c.open_after);
    EXPECT_EQ(g.menu_under, c.under_after);
    EXPECT_EQ(g.boxes, c.boxes_after);
    EXPECT_EQ(g.queued.size(), g.boxes.size());
    // With no menu open the call must leave no trace: no event, no handler run, no step of the
    // counter, and the tutorial list kept.
    if (!c.closed) {
      EXPECT_TRUE(logged(g, 44).empty());
      EXPECT_EQ(global(g, RUNS_A), 0);
      EXPECT_EQ(g.menu_counter, counter);
      EXPECT_EQ(g.tutorial.size(), 1u);
      continue;
    }
    EXPECT_EQ(logged(g, 44), std::vector<std::uint16_t>{*c.closed});
    EXPECT_EQ(global(g, RUNS_A), *c.closed);
    EXPECT_EQ(g.menu_counter, counter + (c.open_after ? 2 : 1));  // the close, then the opening that follows
    EXPECT_EQ(g.tutorial.empty(), *c.closed == TUTORIAL_MENU_CODE);
    if (c.open_after) {
      EXPECT_EQ(logged(g, 43), std::vector<std::uint16_t>{*c.open_after});
      EXPECT_EQ(global(g, RUNS_B), *c.open_after);
    } else {
      EXPECT_TRUE(logged(g, 43).empty());
    }
  }
}

// The waiting script gets button 0 just when the closed box is the one it waits on and no button
// is stored yet. BOX_ONE is in front in each case, so waiting on BOX_TWO stays unanswered, and a
// stored 2 is not overwritten.
TEST_F(CloseMenu, AnswersAWaitingButtonAndForgetsRaceMenuParameters) {
  struct Case {
    const char* what;
    std::uint16_t menu;
    FormId waiting_on;
    std::optional<std::int32_t> pressed_before, pressed_after;
  };
  const Case cases[] = {
      {"the box closed", MESSAGE_MENU, BOX_ONE, std::nullopt, 0},
      {"another box", MESSAGE_MENU, BOX_TWO, std::nullopt, std::nullopt},
      {"already answered", MESSAGE_MENU, BOX_ONE, 2, 2},
      {"not the message menu", PIPBOY, BOX_ONE, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g = fresh();
    g.menu = c.menu;
    g.boxes = {BOX_ONE, BOX_TWO};
    message_queue_snapshot(g);
    g.message_box = MessageBoxState{c.waiting_on, 2, c.pressed_before, "Unit", {}};
    close_menu(g);
    ASSERT_TRUE(g.message_box);
    EXPECT_EQ(g.message_box->pressed, c.pressed_after);
  }

  Game g = fresh();
  g.menu = RACE_SEX_MENU_CODE;
  // Both fields get a value other than the one expected at the end, so the checks below show a
  // real reset.
  g.race_menu_mode = 2;
  g.gene_projector = true;
  EXPECT_EQ(close_menu(g), RACE_SEX_MENU_CODE);
  EXPECT_EQ(g.race_menu_mode, 0);
  EXPECT_FALSE(g.gene_projector);
}

}  // namespace
}  // namespace ziz::game
