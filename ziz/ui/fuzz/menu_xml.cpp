// Arbitrary bytes as a menu file: decoded, parsed, and every node's depth
// checked against the nesting limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/xml.hpp"

namespace {

void check_depth(const std::vector<ziz::ui::XmlNode>& nodes, std::size_t depth) {
  if (depth > ziz::ui::MAX_XML_NESTING) std::abort();
  for (const auto& n : nodes)
    if (const auto* e = n.element()) check_depth(e->children, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = ziz::ui::decode_menu_text(std::span(data, size));
  const ziz::ui::ParsedXml parsed = ziz::ui::parse_menu_xml(text);
  check_depth(parsed.nodes, 1);
  return 0;
}
