#pragma once
// The menus of terminals as scripts edited them: a terminal's layout of
// TERM items and items added at run time, and the edits of single items.
// Not saved.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A slot of a terminal's menu: the TERM record's item k, or an item made at
// run time (empty texts, no flags, no note, no submenu).
struct TerminalAuthored {
  std::uint64_t index = 0;
  friend bool operator==(const TerminalAuthored&, const TerminalAuthored&) = default;
};
struct TerminalAdded {
  friend bool operator==(const TerminalAdded&, const TerminalAdded&) = default;
};
using TerminalMenuSlot = std::variant<TerminalAuthored, TerminalAdded>;

// Edits of one item of a terminal's menu; absent fields keep the item's.
struct TerminalItemOverrides {
  std::optional<std::string> text1;
  std::optional<std::string> text2;
  std::optional<std::optional<FormId>> note;
  std::optional<std::optional<FormId>> submenu;
  std::optional<std::uint8_t> flags;
  friend bool operator==(const TerminalItemOverrides&, const TerminalItemOverrides&) = default;
};

struct TerminalMenuEdits {
  std::map<FormId, std::vector<TerminalMenuSlot>> terminal_menu_layouts;
  std::map<std::pair<FormId, std::uint64_t>, TerminalItemOverrides> terminal_item_overrides;
};

// The edits in a game, made on first use; a game where no command touched
// them reads as none.
TerminalMenuEdits& terminal_menu_edits(Game& game);
const TerminalMenuEdits& terminal_menu_edits(const Game& game);

// A terminal's menu as it stands: its edited layout, else its TERM items in
// order, else nothing.
std::vector<TerminalMenuSlot> terminal_menu_slots_of(const Game& game, FormId terminal);

}  // namespace ziz::game
