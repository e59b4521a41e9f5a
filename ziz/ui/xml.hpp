#pragma once
// Menu XML as the game's menu files write it: a lenient parser that repairs
// every defect by a fixed rule and reports it as one diagnostic line.

#include <cstddef>

#include "ziz/ui/xml_node.hpp"

namespace ziz::ui {

// Open elements allowed above the root; a deeper element is left out with
// everything in it.
inline constexpr std::size_t MAX_XML_NESTING = 256;

// parse_menu_xml (declared with the node types) never fails; its text is
// already decoded (decode_menu_text).

}  // namespace ziz::ui
