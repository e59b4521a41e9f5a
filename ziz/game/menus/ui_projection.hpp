#pragma once
// ProjectUITile's table: named projections of a reference onto a menu
// tile, with the coordinates and pixel size a drawing host would use.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/ui/tree.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

struct UiProjection {
  std::string path;  // as the script gave it
  double x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  std::uint64_t id = 0;
  ui::TileId tile;
  friend bool operator==(const UiProjection&, const UiProjection&) = default;
};

inline constexpr std::size_t MAX_UI_PROJECTIONS = 16;
inline constexpr std::uint64_t MAX_UI_PROJECTION_PIXELS = 0x800000;

struct UiProjections {
  bool bound = false;
  ui::TileId screen;  // the tree's screen tile at the last synchronisation
  std::uint64_t last_id = 0;
  std::map<std::pair<FormId, std::string>, UiProjection> entries;  // (reference, lower-cased name)
};

// Forgets every entry when the tree is another one, then those whose tile
// has gone or whose path names another tile.
void sync_ui_projections(UiProjections& table, const ui::Ui& ui);
void project_ui_tile(UiProjections& table, const ui::Ui& ui, FormId reference, std::string_view path,
                     std::string_view name, double x, double y, double width, double height);

}  // namespace ziz::game
