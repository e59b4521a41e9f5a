#pragma once
// The effective lock of a terminal reference: what scripts set (Lock and
// Unlock) and the lockouts the game and SetLockedOut recorded come before the terminal
// record's own lock.

#include <cstdint>
#include <optional>
#include <vector>

#include "ziz/snap/gamedata/messages.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The TERM record of a terminal base, a clone's being its source's; null
// for a base that is no terminal.
const snap::TerminalData* terminal_record(const Game& game, FormId terminal);
// The record's data bytes: the lock (hacking) level, then the flags.
inline std::uint8_t terminal_lock_level(const snap::TerminalData& t) { return t.byte_a; }
inline bool terminal_starts_unlocked(const snap::TerminalData& t) { return (t.byte_b & 0x02) != 0; }

// The lock level: the one scripts set, else the terminal record's, else 0.
// An unlocked terminal's level of -1 reads as 0.
std::uint32_t form_u32_lookup(const Game& game, FormId reference);

// The lock state: 0 unlocked, 1 locked, 2 locked beyond picking (level 5 or
// more) or locked out.
std::uint8_t form_flag_lookup(const Game& game, FormId reference);

// A terminal base's password note: the script's replacement first (which may
// be none), else the record's. None for a base that is no terminal.
std::optional<FormId> terminal_password_note(const Game& game, FormId terminal);
// Does nothing for a base that is no terminal.
void set_terminal_password_note(Game& game, FormId terminal, std::optional<FormId> note);
// The note is among the player's notes, or in the player's inventory.
bool player_has_password_note(Game& game, FormId terminal);

// The terminal's menu as it is shown: the layout scripts gave it (TERM
// items and items added at run time), else the TERM record's items in
// record order, with the scripts' per-item edits applied. An added item
// has empty texts and no flags, note or submenu.
std::uint64_t terminal_item_count(const Game& game, FormId terminal);
std::optional<snap::TerminalMenuItem> terminal_menu_item(const Game& game, FormId terminal, std::uint64_t position);

}  // namespace ziz::game
