// Terminal locks and password notes: the game's changes before the TERM
// record's own values.

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/data/terminal_menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId TERM = 0xD001, NOTE = 0xD002, OTHER_NOTE = 0xD003, DOOR = 0xD010, MENU_TERM = 0xD020;

testing::DataParts terminal_parts() {
  testing::DataParts p;
  snap::TerminalData t;
  t.number = NOTE;
  t.byte_a = 3;
  p.data.terminals.insert_or_assign(TERM, t);
  snap::TerminalData menu;
  for (const char* text : {"Logs", "Door control", "Turrets"})
    menu.items.push_back(snap::TerminalMenuItem{.text_a = text, .text_b = std::string(text) + " result"});
  menu.items[1].note = NOTE;
  menu.items[2].submenu = TERM;
  p.data.terminals.insert_or_assign(MENU_TERM, menu);
  return p;
}

TEST(TerminalLocks, LockStatesComeFirst) {
  testing::DataGame g{terminal_parts()};
  struct Case {
    std::optional<TerminalLock> lock;
    bool locked_out;
    std::uint32_t level;
    std::uint8_t state;
  };
  const Case cases[] = {
      {TerminalLock{true, 5}, false, 5, 2}, {TerminalLock{true, 4}, false, 4, 1}, {TerminalLock{false, 4}, true, 4, 0},
      {std::nullopt, true, 0, 2},           {std::nullopt, false, 0, 0},
  };
  for (const Case& c : cases) {
    g.game.terminal_locks.clear();
    g.game.terminals.clear();
    if (c.lock) g.game.terminal_locks[DOOR] = *c.lock;
    if (c.locked_out) g.game.terminals[DOOR] = TerminalState::LockedOut;
    EXPECT_EQ(form_u32_lookup(g.game, DOOR), c.level);
    EXPECT_EQ(form_flag_lookup(g.game, DOOR), c.state);
  }
}

TEST(TerminalMenus, RecordItemsInRecordOrder) {
  testing::DataGame g{terminal_parts()};
  EXPECT_EQ(terminal_item_count(g.game, MENU_TERM), 3u);
  EXPECT_EQ(terminal_menu_slots_of(g.game, MENU_TERM),
            (std::vector<TerminalMenuSlot>{TerminalAuthored{0}, TerminalAuthored{1}, TerminalAuthored{2}}));
  const std::optional<snap::TerminalMenuItem> second = terminal_menu_item(g.game, MENU_TERM, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text_a, "Door control");
  EXPECT_EQ(second->note, NOTE);
  EXPECT_EQ(terminal_menu_item(g.game, MENU_TERM, 2)->submenu, TERM);
  EXPECT_FALSE(terminal_menu_item(g.game, MENU_TERM, 3));
  // A terminal without items and a base that is no terminal.
  for (FormId base : {TERM, DOOR}) {
    EXPECT_EQ(terminal_item_count(g.game, base), 0u);
    EXPECT_TRUE(terminal_menu_slots_of(g.game, base).empty());
    EXPECT_FALSE(terminal_menu_item(g.game, base, 0));
  }
}

TEST(TerminalPasswordNotes, ReplacementThenRecordThenWhatThePlayerHolds) {
  testing::DataGame g{terminal_parts()};
  EXPECT_EQ(terminal_password_note(g.game, TERM), NOTE);
  EXPECT_EQ(terminal_password_note(g.game, DOOR), std::nullopt);
  EXPECT_FALSE(player_has_password_note(g.game, TERM));
  g.game.player.notes.insert(NOTE);
  EXPECT_TRUE(player_has_password_note(g.game, TERM));  // among the notes, not in the inventory
  set_terminal_password_note(g.game, TERM, std::nullopt);
  EXPECT_EQ(terminal_password_note(g.game, TERM), std::nullopt);
  EXPECT_FALSE(player_has_password_note(g.game, TERM));
  set_terminal_password_note(g.game, TERM, OTHER_NOTE);
  EXPECT_EQ(terminal_password_note(g.game, TERM), OTHER_NOTE);
  set_terminal_password_note(g.game, DOOR, NOTE);
  EXPECT_FALSE(g.game.terminal_password_notes.contains(DOOR));
}

}  // namespace
}  // namespace ziz::game
