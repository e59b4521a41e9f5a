/*
 * Resolves one entry of a terminal's menu in layers. The layout slot picks the authored item or a
 * blank one, and the extender module's overrides then replace single fields. The result is a copy,
 * so the game data stays unedited.
 */
#include "ziz/game/menus/terminal_menu_items.hpp"

#include <variant>
#include <vector>

#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/nvse_jg9/nvse_jg9.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<snap::TerminalMenuItem> terminal_menu_item(const Game& game, FormId terminal, std::uint64_t index) {
  auto record = game.data.terminals.find(terminal);
  if (record == game.data.terminals.end()) return std::nullopt;
  const std::vector<TerminalMenuSlot> slots = terminal_menu_slots_of(game, terminal);
  if (index >= slots.size()) return std::nullopt;
  snap::TerminalMenuItem item;  // an added item: empty texts, no flags, note or submenu
  // A slot whose authored index lies past the record's items also stays blank.
  if (const auto* authored = std::get_if<TerminalAuthored>(&slots[index]);
      authored != nullptr && authored->index < record->second.items.size())
    item = record->second.items[authored->index];
  if (const ExtenderModuleState* state = module_state_if(game)) {
    const auto& overrides = state->jg_live.jg9.terminal_item_overrides;
    // Edits are keyed by the position in the layout, not by the authored item's own index.
    if (auto it = overrides.find({terminal, index}); it != overrides.end()) {
      const TerminalItemOverrides& o = it->second;
      // A field without an override keeps its value; one overridden with an empty text or 0 is
      // still replaced.
      if (o.text1) item.text_a = *o.text1;
      if (o.text2) item.text_b = *o.text2;
      if (o.note) item.note = *o.note;
      if (o.submenu) item.submenu = *o.submenu;
      if (o.flags) item.flags = *o.flags;
    }
  }
  return item;
}

// Counts the same slots that terminal_menu_item indexes, so valid indexes run from 0 to one below
// this.
std::size_t terminal_menu_item_count(const Game& game, FormId terminal) {
  return terminal_menu_slots_of(game, terminal).size();
}

}  // namespace ziz::game
