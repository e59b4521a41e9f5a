// Arbitrary bytes as a menu file: decoded and parsed; every node's depth is
// checked against the nesting limit, a copy must equal the original, and the
// trait reading runs over every top-level element.
//
// fuzz limits: -max_len=65536 -- a menu file

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "testing/fuzz_cost.hpp"
#include "ziz/ui/menu_host.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/node_ops.hpp"
#include "ziz/ui/xml.hpp"

namespace {

void check_depth(const std::vector<ziz::ui::XmlNode>& nodes, std::size_t depth) {
  if (depth > ziz::ui::MAX_XML_NESTING) std::abort();
  for (const auto& n : nodes)
    if (const auto* e = n.element()) check_depth(e->children, depth + 1);
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  const std::string text = ziz::ui::decode_menu_text(std::span(data, size));
  const ziz::ui::ParsedXml parsed = ziz::ui::parse_menu_xml(text);
  check_depth(parsed.nodes, 1);

  const std::vector<ziz::ui::XmlNode> copy = parsed.nodes;
  if (!ziz::ui::nodes_equal(parsed.nodes, copy, false) || !ziz::ui::nodes_equal(copy, parsed.nodes, true))
    std::abort();

  ziz::ui::GameUiHost host;
  std::vector<std::string> diagnostics;
  for (const auto& n : parsed.nodes) {
    if (const auto* e = n.element()) {
      ziz::ui::compile_trait_program(e->children, host, diagnostics);
      ziz::ui::content_value(e->children, host);
    }
  }
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
