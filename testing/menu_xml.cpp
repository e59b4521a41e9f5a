/*
 * Turns parsed nodes into one line of text through two functions that call each other: one renders
 * a single node, the other joins a list with spaces and serves for an element's children.
 */
#include "testing/menu_xml.hpp"

#include <fmt/format.h>

namespace ziz::testing {

std::string describe(const ui::XmlNode& node) {
  if (const auto* e = node.element()) {
    std::string out = e->name;
    // Empty brackets and parentheses are left out: a rect with name=a and the text hi gives
    // rect[name=a]("hi"), a bare one just rect.
    if (!e->attributes.empty()) {
      out += '[';
      for (std::size_t i = 0; i < e->attributes.size(); ++i) {
        if (i > 0) out += ',';
        out += e->attributes[i].name + '=' + e->attributes[i].value;
      }
      out += ']';
    }
    if (!e->children.empty()) out += '(' + describe(e->children) + ')';
    return out;
  }
  if (const auto* t = node.text()) return '"' + t->text + '"';
  // Neither element nor text, so the node has to hold an entity here.
  return '&' + node.entity()->name + ';';
}

std::string describe(const std::vector<ui::XmlNode>& nodes) {
  std::string out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) out += ' ';
    out += describe(nodes[i]);
  }
  return out;
}

// Depth 2 gives <rect><rect></rect></rect>, and depth 0 an empty string.
std::string nested_menu_xml(std::size_t depth, const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += fmt::format("<{}>", name);
  for (std::size_t i = 0; i < depth; ++i) out += fmt::format("</{}>", name);
  return out;
}

}  // namespace ziz::testing
