#pragma once
// Clicks reach menus as the traits "clicked" and "shiftclicked".

#include <optional>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

struct UiInputState {
  std::optional<TileId> active_tile;  // set by the game
};

void click_tile(Ui& ui, UiInputState& input, TileId id, bool shift);
std::optional<TileId> active_tile_if_loaded(const UiInputState& input, const Ui& ui);

}  // namespace ziz::ui
