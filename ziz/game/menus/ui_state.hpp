#pragma once
// What the game keeps for its menus beside the tile tree: the installed menu
// host, the pending HUD input, the input state, the keys scripts tapped and
// the mods' HUD bars.
// Not saved with the game.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

#include "ziz/game/menus/hud_bar.hpp"
#include "ziz/game/menus/hud_bar_extra_state.hpp"
#include "ziz/game/menus/ui_attach.hpp"
#include "ziz/game/menus/hud_input.hpp"
#include "ziz/game/menus/ui_gradient.hpp"
#include "ziz/game/menus/ui_projection.hpp"
#include "ziz/ui/input.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct Game;

// Tiles registered and number queues kept by a mod, under ("mod:{}", n) with
// the calling mod, or ("key:{}", n) with a script's own lower-cased key.
using UiCacheKey = std::pair<std::string, std::int64_t>;
struct UiCache {
  ui::TileRegistry tiles;
  std::map<UiCacheKey, std::vector<double>> queues;
};

struct MenuUiState {
  std::unique_ptr<ui::UiHost> ui_host;  // installed by an embedding application
  std::optional<PendingHud> pending_hud;
  ui::UiInputState input;
  bool ui_used = false;  // a command touched the HUD
  std::vector<std::uint32_t> tapped_menu_keys;
  std::vector<HudBar> hud_bars;
  std::uint32_t last_hud_bar_id = 0;  // ids are never reused
  UiCache ui_cache;
  UiGradients ui_gradients;
  std::vector<AttachedComponent> attached_components;
  UiProjections ui_projections;
  HudBarExtras hud_bar_extras;
  // (number, text, number) -> numbers; installed by an embedding application.
  std::function<std::vector<double>(double, const std::string&, double)> measure_text;
};

MenuUiState& menu_ui(Game& game);

}  // namespace ziz::game
