#pragma once
// Parsed menu XML: what the lenient parser hands to the tile builder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ziz::ui {

struct XmlNode;

struct XmlAttribute {
  std::string name;
  std::string value;  // taken literally: no reference in a value is decoded
  bool operator==(const XmlAttribute&) const = default;
};

struct XmlElement {
  std::string name;  // as written
  std::vector<XmlAttribute> attributes;  // document order, duplicates kept
  std::vector<XmlNode> children;
  std::uint32_t line = 0;  // 1-based line of the opening '<'
};

// Character data with references already replaced; may be blank.
struct TextNode {
  std::string text;
};

// A reference that is neither predefined nor a character reference, named
// without '&' and ';' in the case written.
struct EntityNode {
  std::string name;
};

struct XmlNode {
  std::variant<XmlElement, TextNode, EntityNode> node;

  const XmlElement* element() const { return std::get_if<XmlElement>(&node); }
  XmlElement* element() { return std::get_if<XmlElement>(&node); }
  const TextNode* text() const { return std::get_if<TextNode>(&node); }
  const EntityNode* entity() const { return std::get_if<EntityNode>(&node); }
};

struct ParsedXml {
  std::vector<XmlNode> nodes;
  std::vector<std::string> diagnostics;  // each already formatted, in order raised
};

// Never fails: every defect is repaired and reported as one diagnostic.
ParsedXml parse_menu_xml(std::string_view text);

// Element names that make tiles, plus "template"; ASCII case ignored.
bool is_tile_or_template_kind(std::string_view name);

}  // namespace ziz::ui
