#pragma once
// Menu XML fixtures: a compact rendering of parsed nodes for assertions, and
// builders of menu texts.

#include <string>
#include <vector>

#include "ziz/ui/xml.hpp"

namespace ziz::testing {

// Elements as name[attr=value,...](children), texts in double quotes,
// unresolved references as &name;. Lines are left out.
std::string describe(const std::vector<ui::XmlNode>& nodes);
std::string describe(const ui::XmlNode& node);

// `depth` open tags of `name`, then the same number of closing tags.
std::string nested_menu_xml(std::size_t depth, const std::string& name = "rect");

}  // namespace ziz::testing
