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

// DOOR gets no TERM record in these tests. As a base it is no terminal, and as a reference it has
// no record lock to fall back on, so only the state a test puts into the game shows through.
constexpr FormId TERM = 0xD001, NOTE = 0xD002, OTHER_NOTE = 0xD003, DOOR = 0xD010, MENU_TERM = 0xD020;
// Terminals TempCloneForm made of MENU_TERM (and of that clone), and
// references placed of the original and of each clone.
constexpr FormId CLONE = 0xFF000801, CLONE_OF_CLONE = 0xFF000802;
constexpr FormId MENU_TERM_REF = 0xD030, CLONE_REF = 0xD031, CLONE_OF_CLONE_REF = 0xD032;

// TERM has a lock level and a password note but no items; MENU_TERM has items but keeps the
// default lock. The second item carries a note and the third a submenu, so each optional field is
// seen on a different item.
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

// Level 4 and the note are set on MENU_TERM alone. The clones get no record of their own, so what
// a test reads through them must have come up the parent chain.
testing::DataGame cloned_terminals() {
  testing::DataParts p = terminal_parts();
  p.data.terminals.at(MENU_TERM).byte_a = 4;
  p.data.terminals.at(MENU_TERM).number = NOTE;
  p.place(MENU_TERM_REF, MENU_TERM, "REFR", testing::sample::INTERIOR);
  p.place(CLONE_REF, CLONE, "REFR", testing::sample::INTERIOR);
  p.place(CLONE_OF_CLONE_REF, CLONE_OF_CLONE, "REFR", testing::sample::INTERIOR);
  testing::DataGame g{p};
  g.game.instance_parents.insert_or_assign(CLONE, MENU_TERM);
  // This parent is itself a clone, so reaching MENU_TERM's record takes two steps: CLONE_OF_CLONE
  // to CLONE, then CLONE to MENU_TERM.
  g.game.instance_parents.insert_or_assign(CLONE_OF_CLONE, CLONE);
  return g;
}

TEST(TerminalLocks, LockStatesComeFirst) {
  testing::DataGame g{terminal_parts()};
  struct Case {
    std::optional<TerminalLock> lock;
    bool locked_out;
    std::uint32_t level;
    std::uint8_t state;
  };
  // Level 5 reads as state 2 and level 4 as 1. A script's unlock beats the game's LockedOut and
  // still reports its level 4, while LockedOut without a script lock gives state 2 at level 0.
  const Case cases[] = {
      {TerminalLock{true, 5}, false, 5, 2}, {TerminalLock{true, 4}, false, 4, 1}, {TerminalLock{false, 4}, true, 4, 0},
      {std::nullopt, true, 0, 2},           {std::nullopt, false, 0, 0},
  };
  for (const Case& c : cases) {
    // One game serves all the cases, so both maps are emptied first; otherwise the lock of an
    // earlier case would decide a later one.
    g.game.terminal_locks.clear();
    g.game.terminals.clear();
    if (c.lock) g.game.terminal_locks[DOOR] = *c.lock;
    if (c.locked_out) g.game.terminals[DOOR] = TerminalState::LockedOut;
    EXPECT_EQ(form_u32_lookup(g.game, DOOR), c.level);
    EXPECT_EQ(form_flag_lookup(g.game, DOOR), c.state);
  }
}

TEST(TerminalLocks, LockedOutBySetLockedOutOrByTheSavedState) {
  testing::DataGame g{terminal_parts()};
  // The record's lock: locked, level 3.
  g.game.terminals.insert_or_assign(DOOR, TerminalState::Hacked);
  EXPECT_EQ(form_flag_lookup(g.game, DOOR), 0);
  g.game.terminal_lockouts[DOOR] = 1;  // what SetLockedOut stores
  EXPECT_EQ(form_flag_lookup(g.game, DOOR), 2);
  // A script lock of level 1 would read as state 1 by itself, but the recorded lockout still makes
  // it 2.
  g.game.terminal_locks[DOOR] = TerminalLock{true, 1};
  EXPECT_EQ(form_flag_lookup(g.game, DOOR), 2);
  g.game.terminal_lockouts[DOOR] = 0;  // a zero byte is no lockout
  EXPECT_EQ(form_flag_lookup(g.game, DOOR), 1);
}

// A terminal that TempCloneForm made reads the record of the terminal it
// was cloned from, through any chain of clones, while what scripts changed
// of the clone stays the clone's own.
TEST(TerminalLocks, AClonedTerminalReadsItsSourcesRecord) {
  testing::DataGame g = cloned_terminals();
  for (const auto& [terminal, reference] :
       {std::pair{MENU_TERM, MENU_TERM_REF}, std::pair{CLONE, CLONE_REF}, std::pair{CLONE_OF_CLONE, CLONE_OF_CLONE_REF}}) {
    SCOPED_TRACE(terminal);
    EXPECT_EQ(form_u32_lookup(g.game, reference), 4u);
    // Level 4 is below 5, so each terminal is locked but can still be picked.
    EXPECT_EQ(form_flag_lookup(g.game, reference), 1);
    EXPECT_EQ(terminal_item_count(g.game, terminal), 3u);
    ASSERT_TRUE(terminal_menu_item(g.game, terminal, 1));
    EXPECT_EQ(terminal_menu_item(g.game, terminal, 1)->text_a, "Door control");
    EXPECT_EQ(terminal_password_note(g.game, terminal), NOTE);
  }
  // The replacement is stored under the clone's own id, so the source keeps its record's note.
  set_terminal_password_note(g.game, CLONE, OTHER_NOTE);
  EXPECT_EQ(terminal_password_note(g.game, CLONE), OTHER_NOTE);
  EXPECT_EQ(terminal_password_note(g.game, MENU_TERM), NOTE);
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
  // Three items fill positions 0 to 2, so position 3 is the first one past the end and gives
  // nothing.
  EXPECT_FALSE(terminal_menu_item(g.game, MENU_TERM, 3));
  // A terminal without items and a base that is no terminal.
  for (FormId base : {TERM, DOOR}) {
    // TERM has a record with an empty item list and DOOR has no record at all; both read as an
    // empty menu.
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
  // Storing none is a replacement in its own right, not a removal of one: the record's NOTE does
  // not come back.
  set_terminal_password_note(g.game, TERM, std::nullopt);
  EXPECT_EQ(terminal_password_note(g.game, TERM), std::nullopt);
  // The player still holds NOTE, but a terminal without a password note has nothing to match it
  // against.
  EXPECT_FALSE(player_has_password_note(g.game, TERM));
  set_terminal_password_note(g.game, TERM, OTHER_NOTE);
  EXPECT_EQ(terminal_password_note(g.game, TERM), OTHER_NOTE);
  set_terminal_password_note(g.game, DOOR, NOTE);
  // The setter must leave no entry behind for a base that is no terminal.
  EXPECT_FALSE(g.game.terminal_password_notes.contains(DOOR));
}

}  // namespace
}  // namespace ziz::game
