#pragma once
// Clicks reach menus as the traits "clicked" and "shiftclicked".

#include <optional>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

struct UiInput {
  std::optional<TileId> active_tile;  // set by the game
};

void click_tile(Ui& ui, UiInput& input, TileId id, bool shift);
std::optional<TileId> active_tile_if_loaded(const UiInput& input, const Ui& ui);

}  // namespace ziz::ui
