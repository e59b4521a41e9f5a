// Terminal locks and password notes: the game's changes before the TERM
// record's own values.

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace {

constexpr FormId TERM = 0xD001, NOTE = 0xD002, OTHER_NOTE = 0xD003, DOOR = 0xD010;

testing::DataParts terminal_parts() {
  testing::DataParts p;
  snap::TerminalData t;
  t.number = NOTE;
  t.byte_a = 3;
  p.data.terminals.insert_or_assign(TERM, t);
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
