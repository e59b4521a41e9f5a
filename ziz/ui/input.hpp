#pragma once
// Clicks reach menus as the traits "clicked" and "shiftclicked"; the clicks
// scripts make are also logged with the dialogue stamp current at the time.

#include <cstdint>
#include <optional>
#include <vector>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

struct ClickRecord {
  TileId tile;
  std::optional<double> id;  // the tile's "id" trait, when it has one
  std::uint64_t stamp = 0;
  bool operator==(const ClickRecord&) const = default;
};

struct UiInputState {
  std::optional<TileId> active_tile;  // set by the game
  std::vector<ClickRecord> click_log;
  std::vector<TileId> clicked_tiles;  // per click, in order
  std::uint64_t click_stamp = 0;      // 0 outside dialogue
};

void click_tile(Ui& ui, UiInputState& input, TileId id, bool shift);
// A plain click: "clicked" = 1, noted in the per-tile list and the log.
ClickRecord record_click(UiInputState& input, Ui& ui, TileId id);
std::optional<TileId> active_tile_if_loaded(const UiInputState& input, const Ui& ui);

}  // namespace ziz::ui
