#pragma once
// Reading a trait element's content: its plain value, its operator program;
// and the operations over parsed nodes that the tile builder needs.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/ui/tree.hpp"
#include "ziz/ui/xml_node.hpp"

namespace ziz::ui {

// nif, rect, menu, text, image, radial, window, hotrect; ASCII case ignored.
bool is_tile_type(std::string_view name);

// The value of a trait element's plain content, host values resolved.
TraitValue content_value(std::span<const XmlNode> nodes, UiHost& host, HostReads* reads = nullptr);

// The operator program of a trait element's children; elements that are no
// operator are reported and left out.
std::vector<TraitStep> compile_trait_program(std::span<const XmlNode> nodes, UiHost& host,
                                             std::vector<std::string>& diagnostics, HostReads* reads = nullptr);

// Node-for-node equality; with `ignore_blank`, blank text nodes are passed
// over, and below elements only inside tiles.
bool nodes_equal(std::span<const XmlNode> a, std::span<const XmlNode> b, bool ignore_blank);

}  // namespace ziz::ui
