/*
 * Writes clicks into a tile's traits; a recorded click goes through the same write first, then
 * joins the per-tile list and the log.
 */
#include "ziz/ui/input.hpp"

#include "ziz/ui/ops.hpp"

namespace ziz::ui {

void click_tile(Ui& ui, UiInputState& /*input*/, TileId id, bool shift) {
  set_trait(ui, id, "clicked", 1.0);
  if (shift) set_trait(ui, id, "shiftclicked", 1.0);
}

ClickRecord record_click(UiInputState& input, Ui& ui, TileId id) {
  click_tile(ui, input, id, false);
  input.clicked_tiles.push_back(id);
  ClickRecord record{id, trait_number(ui, id, "id"), input.click_stamp};
  input.click_log.push_back(record);
  return record;
}

// The stored id can outlast its tile, so it is handed out only while that tile is loaded.
std::optional<TileId> active_tile_if_loaded(const UiInputState& input, const Ui& ui) {
  if (input.active_tile && tile_is_loaded(ui, *input.active_tile)) return input.active_tile;
  return std::nullopt;
}

}  // namespace ziz::ui
