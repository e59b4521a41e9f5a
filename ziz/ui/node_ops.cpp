/*
 * Turns the parsed nodes inside a trait element into either one plain value or a list of operator
 * steps, and compares node lists for equality. The program compiler uses the plain-value reader
 * for its leading text and for simple operands, and calls itself for operands that contain
 * elements. Values known to the host are resolved during this work, and an optional HostReads
 * collects the names that were looked up. Equality runs as a pair of functions that call each
 * other, one for lists and one for single nodes.
 */
#include "ziz/ui/node_ops.hpp"

#include <array>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/ui/programs.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {

namespace {

constexpr std::array<std::string_view, 8> TILE_TYPES = {"nif",   "rect",   "menu",   "text",
                                                        "image", "radial", "window", "hotrect"};

// Only text nodes can be blank; an entity counts as content even if its host value turns out
// empty.
bool blank_text(const XmlNode& n) {
  const auto* t = n.text();
  return t != nullptr && trim_white_space(t->text).empty();
}

// Text that is no number is stored trimmed: " 3.5 " becomes the number 3.5 and " hi " the text
// "hi".
TraitValue number_or_text(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (auto n = parse_number(t)) return *n;
  return std::string(t);
}

const XmlAttribute* first_attribute(const XmlElement& e, std::string_view name) {
  for (const auto& a : e.attributes)
    if (iequals(a.name, name)) return &a;
  return nullptr;
}

// The kinds are compared first, so the reads from b below cannot meet a null pointer. Names and
// attributes must agree exactly, including letter case and attribute order. Skipping of blanks
// ends at the first element that is no tile type, since blanks inside a trait may be part of its
// value.
bool node_equal(const XmlNode& a, const XmlNode& b, bool ignore_blank) {
  if (a.node.index() != b.node.index()) return false;
  if (const auto* ea = a.element()) {
    const auto* eb = b.element();
    return ea->name == eb->name && ea->attributes == eb->attributes &&
           nodes_equal(ea->children, eb->children, ignore_blank && is_tile_type(ea->name));
  }
  if (const auto* ta = a.text()) return ta->text == b.text()->text;
  return a.entity()->name == b.entity()->name;
}

}  // namespace

bool is_tile_type(std::string_view name) {
  for (auto t : TILE_TYPES)
    if (iequals(name, t)) return true;
  return false;
}

TraitValue content_value(std::span<const XmlNode> nodes, UiHost& host, HostReads* reads) {
  const XmlNode* only = nullptr;
  std::size_t significant = 0;
  for (const auto& n : nodes) {
    if (blank_text(n)) continue;
    ++significant;
    only = &n;
  }
  // A lone entity, with or without blanks around it, can stay an entity when the host gives no
  // value for it. One written with '-' cannot, and takes the text route below.
  if (significant == 1 && only->entity() != nullptr && !only->entity()->name.starts_with('-')) {
    const std::string& name = only->entity()->name;
    if (auto v = host_value_unless_builtin(host, name, reads)) return number_or_text(*v);
    return Entity{ascii_lowercase(name)};
  }
  // In mixed content the blanks between nodes are kept and only the ends are trimmed. An
  // unresolved entity is written back as it was spelled, so 10 followed by an unknown entity stays
  // text.
  std::string text;
  for (const auto& n : nodes) {
    if (const auto* t = n.text()) {
      text += t->text;
    } else if (const auto* e = n.entity()) {
      if (e->name.starts_with('-')) {
        // A name asked for with '-' is noted found or not.
        if (auto v = host_value(host, std::string_view(e->name).substr(1), true, reads)) text += *v;
      } else if (auto v = host_value_unless_builtin(host, e->name, reads)) {
        text += *v;
      } else {
        text += fmt::format("&{};", e->name);
      }
    }
  }
  return number_or_text(text);
}

std::vector<TraitStep> compile_trait_program(std::span<const XmlNode> nodes, UiHost& host,
                                             std::vector<std::string>& diagnostics, HostReads* reads) {
  std::vector<TraitStep> steps;
  std::size_t first_element = 0;
  while (first_element < nodes.size() && nodes[first_element].element() == nullptr) ++first_element;
  // What stands before the first element becomes a single Copy step at the front: 5 followed by an
  // add of 3 gives Copy 5, then add 3. Text after the first element is not used.
  const auto leading = nodes.first(first_element);
  for (const auto& n : leading) {
    if (blank_text(n)) continue;
    // This call reads the whole leading run at once, so the loop stops after the first node that
    // is not blank.
    steps.push_back(TraitStep{content_value(leading, host, reads), TraitOp::Copy});
    break;
  }
  for (const auto& n : nodes.subspan(first_element)) {
    const XmlElement* e = n.element();
    if (e == nullptr) continue;
    const std::uint8_t code = operator_code(e->name);
    if (code == NOT_AN_OPERATOR) {
      diagnostics.push_back(fmt::format("line {}: <{}> is no operator; ignored", e->line, e->name));
      continue;
    }
    TraitStep step;
    step.op = static_cast<TraitOp>(code);
    // A src attribute wins over the children, which are then neither compiled nor looked up in the
    // host.
    if (const XmlAttribute* src = first_attribute(*e, "src")) {
      const XmlAttribute* trait = first_attribute(*e, "trait");
      step.operand = SourceOperand{parse_source(src->value), trait ? trait->value : std::string()};
    } else if (std::ranges::any_of(e->children, [](const XmlNode& c) { return c.element() != nullptr; })) {
      // One child element is enough to make the operand a program of its own; any text before that
      // element becomes its leading Copy.
      step.operand = NestedOperand{compile_trait_program(e->children, host, diagnostics, reads)};
    } else if (std::ranges::any_of(e->children, [](const XmlNode& c) { return !blank_text(c); })) {
      // With no content at all the operand keeps its default, as for an empty neg.
      step.operand = content_value(e->children, host, reads);
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

bool nodes_equal(std::span<const XmlNode> a, std::span<const XmlNode> b, bool ignore_blank) {
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    // Blanks are passed over before the end test, so trailing blanks on one side do not count as
    // an extra node.
    if (ignore_blank) {
      while (i < a.size() && blank_text(a[i])) ++i;
      while (j < b.size() && blank_text(b[j])) ++j;
    }
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (!node_equal(a[i], b[j], ignore_blank)) return false;
    ++i;
    ++j;
  }
}

}  // namespace ziz::ui
