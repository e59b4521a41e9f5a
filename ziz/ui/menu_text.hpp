#pragma once
// Rules the tile tree shares with the menu XML reader: menu file text,
// prefab include paths, path parts, built-in entities, and the reading of a
// trait element's content as a value or an operator program.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/ui/tree.hpp"
#include "ziz/ui/xml_node.hpp"

namespace ziz::ui {

// UTF-8 (a byte-order mark skipped) when valid, else windows-1252.
std::string decode_menu_text(std::span<const std::uint8_t> bytes);

// "menus\prefabs\{}" with the src, separators and dot segments folded.
std::string include_path(std::string_view src);

// Parts between '\' and '/', trimmed, empty ones dropped.
std::vector<std::string_view> split_tile_path(std::string_view path);

struct ChildIndex {
  std::string_view name;
  std::optional<std::uint64_t> index;
};
// "name:N" with N an unsigned decimal fitting 64 bits; else the whole part.
ChildIndex split_child_index(std::string_view part);

// A lower-cased entity name's number when built in.
std::optional<double> is_builtin_entity(std::string_view name);

// "&name;" written as text: the lower-cased name.
std::optional<std::string> parse_entity_name(std::string_view text);

// nif, rect, menu, text, image, radial, window, hotrect; ASCII case ignored.
bool is_tile_type(std::string_view name);

// The value of a trait element's plain content, host values resolved.
TraitValue content_value(std::span<const XmlNode> nodes, UiHost& host);

// The operator program of a trait element's children.
std::vector<TraitStep> compile_trait_program(std::span<const XmlNode> nodes, UiHost& host,
                                             std::vector<std::string>& diagnostics);

// Node-for-node equality; with `ignore_blank`, blank text nodes are passed over.
bool nodes_equal(std::span<const XmlNode> a, std::span<const XmlNode> b, bool ignore_blank);

}  // namespace ziz::ui
