#pragma once
// What the game keeps for its menus beside the tile tree: the installed menu
// host, the pending HUD input, the input state and the keys scripts tapped.
// Not saved with the game.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ziz/game/menus/hud_input.hpp"
#include "ziz/ui/input.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct Game;

struct MenuUiState {
  std::unique_ptr<ui::UiHost> ui_host;  // installed by an embedding application
  std::optional<PendingHud> pending_hud;
  ui::UiInputState input;
  bool ui_used = false;  // a command touched the HUD
  std::vector<std::uint32_t> tapped_menu_keys;
};

MenuUiState& menu_ui(Game& game);

}  // namespace ziz::game
