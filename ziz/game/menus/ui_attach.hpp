#pragma once
// XML components attached to "HUDMainMenu" per calling reference and key:
// attaching again under the same pair replaces the earlier copy.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/script/vm/value.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct AttachedComponent {
  std::string key;
  std::uint32_t receiver = 0;
  ui::TileId tile;
  friend bool operator==(const AttachedComponent&, const AttachedComponent&) = default;
};

// Exactly one top-level element, named "rect" in any letter case.
bool is_single_rect(std::string_view xml);
// Argument 1 names a menu file; "data\" in front is dropped.
std::optional<std::string> read_ui_xml_file(std::span<const script::ScriptValue> args, ui::UiHost& host);
bool attach_ui_component(Game& game, std::optional<FormId> receiver, std::string_view key, std::string_view xml);

}  // namespace ziz::game
