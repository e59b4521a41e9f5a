#pragma once
// The open text-input menu follows the script's request: its title or
// prompt, its input text and its four numbers.

#include <optional>
#include <string>

#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct Game;

struct TextEditRequest {
  std::string title;
  std::string text;
  float user0 = 0, user1 = 0, user2 = 0, user3 = 0;
};

// The first menu root whose "class" is the entity of TextEditMenu.
std::optional<ui::TileId> text_edit_menu_root(const ui::Ui& ui);
std::optional<ui::TileId> text_input_tile(const ui::Ui& ui, ui::TileId menu);
// True when any existing trait was set.
bool fill_text_edit_menu(ui::Ui& ui, ui::TileId menu, const TextEditRequest& request);
// Both need TextEditMenu open; the request is the one the game keeps for it.
bool refresh_text_edit_menu(Game& game, const std::optional<TextEditRequest>& request);
bool set_text_input_string(Game& game, const std::optional<TextEditRequest>& request, std::string_view text);

}  // namespace ziz::game
