/*
 * Answers questions about a terminal's lock, password note and menu by reading what the running
 * game changed before the terminal's record. The lock lookups take a placed reference and resolve
 * it to its base, while the note and menu functions take the terminal form itself. Records are
 * found through the clone's source, but notes and item overrides are keyed by the form given, so a
 * clone can differ from its source.
 */
#include "ziz/game/data/terminal_locks.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/terminal_menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::int32_t UNPICKABLE_LEVEL = 5;

const snap::TerminalData* reference_terminal(const Game& game, FormId reference) {
  const std::optional<FormId> base = resolve_form_id(game, reference);
  return base ? terminal_record(game, *base) : nullptr;
}

// SetLockedOut's lock-out, or the one the saved game recorded.
bool locked_out(const Game& game, FormId reference) {
  // A lock-out entry of 0 does not settle the matter; the recorded terminal state is still asked.
  if (auto it = game.terminal_lockouts.find(reference); it != game.terminal_lockouts.end() && it->second != 0)
    return true;
  auto it = game.terminals.find(reference);
  return it != game.terminals.end() && it->second == TerminalState::LockedOut;
}

}  // namespace

const snap::TerminalData* terminal_record(const Game& game, FormId terminal) {
  auto it = game.data.terminals.find(clone_source(game, terminal));
  return it == game.data.terminals.end() ? nullptr : &it->second;
}

std::uint32_t form_u32_lookup(const Game& game, FormId reference) {
  // Levels are stored signed, and without the floor of 0 a level of -1 would be returned as
  // 4294967295.
  if (auto it = game.terminal_locks.find(reference); it != game.terminal_locks.end())
    return static_cast<std::uint32_t>(std::max(it->second.level, 0));
  const snap::TerminalData* record = reference_terminal(game, reference);
  return record != nullptr ? terminal_lock_level(*record) : 0;
}

// Gives 0 for open, 1 for locked and 2 for locked out or beyond picking.
std::uint8_t form_flag_lookup(const Game& game, FormId reference) {
  const bool out = locked_out(game, reference);
  if (auto it = game.terminal_locks.find(reference); it != game.terminal_locks.end()) {
    const TerminalLock& lock = it->second;
    // An entry that says unlocked wins even over a lock-out. Otherwise level 4 gives 1 and level 5
    // gives 2, or 2 at either level during a lock-out.
    if (!lock.locked) return 0;
    return out || lock.level >= UNPICKABLE_LEVEL ? 2 : 1;
  }
  if (out) return 2;
  const snap::TerminalData* record = reference_terminal(game, reference);
  return record != nullptr && !terminal_starts_unlocked(*record) ? 1 : 0;
}

std::optional<FormId> terminal_password_note(const Game& game, FormId terminal) {
  const snap::TerminalData* record = terminal_record(game, terminal);
  if (record == nullptr) return std::nullopt;
  // The stored value is itself optional: an entry holding none means the terminal has no note, and
  // must not fall through to the record's.
  if (auto it = game.terminal_password_notes.find(terminal); it != game.terminal_password_notes.end())
    return it->second;
  return record->number;
}

void set_terminal_password_note(Game& game, FormId terminal, std::optional<FormId> note) {
  if (terminal_record(game, terminal) != nullptr) game.terminal_password_notes.insert_or_assign(terminal, note);
}

bool player_has_password_note(Game& game, FormId terminal) {
  const std::optional<FormId> note = terminal_password_note(game, terminal);
  if (!note) return false;
  if (game.player.notes.contains(*note)) return true;
  // A failed count is treated as not having the note.
  const sim::SimResult<std::int32_t> count = sim::item_count(game.sim, PLAYER_REF, *note);
  return count && *count > 0;
}

std::uint64_t terminal_item_count(const Game& game, FormId terminal) {
  return terminal_menu_slots_of(game, terminal).size();
}

std::optional<snap::TerminalMenuItem> terminal_menu_item(const Game& game, FormId terminal, std::uint64_t position) {
  const snap::TerminalData* record = terminal_record(game, terminal);
  if (record == nullptr) return std::nullopt;
  const std::vector<TerminalMenuSlot> slots = terminal_menu_slots_of(game, terminal);
  // The position counts slots of the current menu, which may hold added items, so it is not an
  // index into the record's items.
  if (position >= slots.size()) return std::nullopt;
  snap::TerminalMenuItem item;  // an added item: empty texts, no flags, note or submenu
  if (const auto* authored = std::get_if<TerminalAuthored>(&slots[position]);
      authored != nullptr && authored->index < record->items.size())
    item = record->items[authored->index];
  const auto& overrides = terminal_menu_edits(game).terminal_item_overrides;
  // Overrides are keyed by menu position and applied last, over authored and added items alike; a
  // field left unset keeps the item's value.
  if (auto it = overrides.find({terminal, position}); it != overrides.end()) {
    const TerminalItemOverrides& o = it->second;
    if (o.text1) item.text_a = *o.text1;
    if (o.text2) item.text_b = *o.text2;
    if (o.note) item.note = *o.note;
    if (o.submenu) item.submenu = *o.submenu;
    if (o.flags) item.flags = *o.flags;
  }
  return item;
}

}  // namespace ziz::game
