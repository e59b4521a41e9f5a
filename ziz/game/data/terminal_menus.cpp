/*
 * Keeps the script edits of terminal menus in the game's modules and works out a menu's slots from
 * them, else from the TERM record.
 */
#include "ziz/game/data/terminal_menus.hpp"

#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

TerminalMenuEdits& terminal_menu_edits(Game& game) { return game.modules.get<TerminalMenuEdits>(); }

const TerminalMenuEdits& terminal_menu_edits(const Game& game) {
  return game.modules.get_or_empty<TerminalMenuEdits>();
}

std::vector<TerminalMenuSlot> terminal_menu_slots_of(const Game& game, FormId terminal) {
  const auto& layouts = terminal_menu_edits(game).terminal_menu_layouts;
  // An edited layout wins even when it is empty, so the record's items do not come back.
  if (auto it = layouts.find(terminal); it != layouts.end()) return it->second;
  std::vector<TerminalMenuSlot> slots;
  if (const snap::TerminalData* record = terminal_record(game, terminal))
    for (std::uint64_t k = 0; k < record->items.size(); ++k) slots.emplace_back(TerminalAuthored{k});
  return slots;
}

}  // namespace ziz::game
