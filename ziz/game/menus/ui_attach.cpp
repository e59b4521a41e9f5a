#include "ziz/game/menus/ui_attach.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/menu_host.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"
#include "ziz/ui/xml.hpp"

namespace ziz::game {

bool is_single_rect(std::string_view xml) {
  const ui::ParsedXml parsed = ui::parse_menu_xml(xml);
  const ui::XmlElement* only = nullptr;
  for (const ui::XmlNode& node : parsed.nodes)
    if (const auto* e = std::get_if<ui::XmlElement>(&node.node)) {
      if (only) return false;
      only = e;
    }
  return only && iequals(only->name, "rect");
}

std::optional<std::string> read_ui_xml_file(std::span<const script::ScriptValue> args, ui::UiHost& host) {
  std::string path = text_arg(args, 1);
  std::ranges::replace(path, '/', '\\');
  if (path.size() >= 5 && iequals(std::string_view(path).substr(0, 5), "data\\")) path.erase(0, 5);
  const auto bytes = host.read_menu_file(path);
  if (!bytes) return std::nullopt;
  return ui::decode_menu_text(*bytes);
}

bool attach_ui_component(Game& game, std::optional<FormId> receiver, std::string_view key, std::string_view xml) {
  if (!receiver) return false;
  if (!is_single_rect(xml)) return false;
  ui::Ui& ui = *game.ui;
  const auto root = ui::find_menu(ui, "HUDMainMenu");
  if (!root) return false;
  // Sorted, so that each child after the injection is looked up at once.
  std::vector<ui::TileId> before = ui::tile_or_empty(ui, *root).children;
  std::ranges::sort(before);
  MenuUiState& state = menu_ui(game);
  ui::GameUiHost empty;
  if (!ui::inject_text(ui, state.ui_host ? *state.ui_host : empty, ui::tile_path(ui, *root), xml)) return false;
  std::optional<ui::TileId> made;
  for (ui::TileId c : ui::tile_or_empty(ui, *root).children)
    if (!std::ranges::binary_search(before, c)) {
      made = c;
      break;
    }
  if (!made) return false;
  const std::string name = ui::tile_or_empty(ui, *made).name;
  // An entry whose tile is gone could match only a new tile of no name, and
  // would then only be dropped: it is dropped now, so that the components
  // that other commands unloaded do not stay in the registry for good.
  std::erase_if(state.attached_components, [&](const AttachedComponent& a) {
    if (!ui::tile_is_loaded(ui, a.tile)) return true;
    if (a.receiver != *receiver || a.key != key || ui::tile_or_empty(ui, a.tile).name != name) return false;
    ui::unload_tile(ui, a.tile);
    return true;
  });
  ui::set_trait(ui, *made, "visible", 0.0);
  for (std::string_view axis : {"x", "y"}) {
    double v = ui::trait_number(ui, *made, axis).value_or(0.0);
    if (!std::isfinite(v)) v = 0;
    ui::remove_trait(ui, *made, axis);
    ui::set_trait(ui, *made, axis, v);
  }
  state.attached_components.push_back({std::string(key), *receiver, *made});
  return true;
}

}  // namespace ziz::game
