/*
 * Checks menu state, message boxes and notes on a plain data game, setting the game's fields
 * directly and reading them back after the calls. No scripts are involved. The menu test is a
 * table in which each row sets the whole menu state and asks about one code.
 */
#include "ziz/game/runs/menus.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

// The comparison adds 1 for a logged menu opening and 0 for other events.
std::size_t menu_events(const Game& g) {
  std::size_t n = 0;
  for (const LoggedEvent& e : g.event_log) n += e.event.as<event::MenuOpened>() != nullptr;
  return n;
}

TEST(Menus, MenuModeByTheOpenPendingAndStandingMenus) {
  DataGame d{DataParts{}};
  Game& g = d.game;
  // `pending` goes into menu_under and `paused` into menu_mode_4; the other columns set the field
  // their name suggests.
  struct Case {
    const char* what;
    std::optional<std::uint16_t> open, pending, base;
    bool loading, vats, paused, talking;
    std::uint16_t code;
    bool answer;
  };
  const std::optional<std::uint16_t> none;
  const Case cases[] = {
      {"Pip-Boy menu open", 1002, none, none, false, false, false, false, 1, true},
      {"another menu open", 1004, none, none, false, false, false, false, 1, false},
      {"the open menu itself", 1004, none, none, false, false, false, false, 1004, true},
      {"the pending menu", 1004, 1023, none, false, false, false, false, 1, true},
      {"a conversation without a menu", none, none, none, false, false, false, true, DIALOG_MENU, true},
      {"no conversation", none, none, none, false, false, false, false, DIALOG_MENU, false},
      {"loading stands in 1007", none, none, 1013, true, false, false, false, LOADING_MENU, true},
      {"loading hides the base menu", none, none, 1013, true, false, false, false, 1013, false},
      {"the base menu", none, none, 1003, false, false, false, false, 1003, true},
      {"a Pip-Boy base menu", none, none, 1003, false, false, false, false, 1, true},
      {"VATS stands in 1056", none, none, 1003, false, true, false, false, VATS_MENU, true},
      {"VATS hides the base menu", none, none, 1003, false, true, false, false, 1, false},
      {"paused under the start menu", none, none, START_MENU, false, false, true, false, 4, true},
      {"not paused", none, none, START_MENU, false, false, false, false, 4, false},
  };
  // One game serves all rows, so every field is written each time, and the conversation is reset
  // when a row has none. Otherwise a row would inherit the state of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.menu = c.open;
    g.menu_under = c.pending;
    g.base_menu = c.base;
    g.loading = c.loading;
    g.vats_menu = c.vats;
    g.menu_mode_4 = c.paused;
    if (c.talking) g.dialogue.emplace();
    else g.dialogue.reset();
    EXPECT_EQ(menu_mode(g, c.code), c.answer);
  }
}

TEST(Menus, OpeningAMenuRestartsTheMenuClockOnce) {
  DataGame d{DataParts{}};
  Game& g = d.game;
  // Values other than the fresh ones, so that the checks below show the clock and the flag being
  // reset.
  g.menu_seconds = 7;
  g.menu_flag = true;
  const std::size_t before = menu_events(g);
  open_menu(g, 1002);
  open_menu(g, 1002);  // already open: no event
  EXPECT_EQ(menu_events(g), before + 1);
  EXPECT_EQ(g.menu_counter, 1u);
  EXPECT_EQ(g.menu_seconds, 0);
  EXPECT_FALSE(g.menu_flag);
  // A different code replaces the open menu and counts as a second opening.
  open_menu(g, MESSAGE_MENU);  // one menu is held as open
  EXPECT_EQ(g.menu, std::optional<std::uint16_t>(MESSAGE_MENU));
  EXPECT_EQ(g.menu_counter, 2u);
}

TEST(Menus, MessageBoxesQueueOnlyWithTheSettingOn) {
  {
    game::GameConfig off = game::GameConfig::conversion();
    off.message_boxes = false;
    DataGame d{DataParts{}, off};
    push_message_box(d.game, 0x77);
    EXPECT_TRUE(d.game.boxes.empty());
    EXPECT_FALSE(d.game.menu);
  }
  DataGame d{DataParts{}};
  Game& g = d.game;
  // `queued` is still empty, so the lengths differ (0 against 1) and the older box first gets a
  // placeholder with an unknown button count.
  g.boxes = {0x70};  // a box the list does not know yet
  push_message_box(g, 0x77);
  EXPECT_EQ(g.boxes, (std::vector<std::uint32_t>{0x70, 0x77}));
  // The placeholder takes serial 1 and the new box serial 2. Message 0x77 has no record here,
  // which gives 0 buttons instead of an unknown count.
  EXPECT_EQ(g.queued, (std::vector<QueuedMessageBox>{{std::nullopt, 1}, {0, 2}}));
  EXPECT_EQ(g.menu, std::optional<std::uint16_t>(MESSAGE_MENU));
}

TEST(Menus, ANoteIsAddedOnce) {
  DataGame d{DataParts{}};
  Game& g = d.game;
  EXPECT_TRUE(add_note(g, 0x90));
  EXPECT_TRUE(add_note(g, 0x80));
  EXPECT_FALSE(add_note(g, 0x90));
  // The list keeps the order of adding, and the refused second 0x90 leaves no trace in it.
  EXPECT_EQ(g.notes_added, (std::vector<FormId>{0x90, 0x80}));
  EXPECT_EQ(g.player.notes, (FormSet{0x80, 0x90}));
}

}  // namespace
}  // namespace ziz::game
