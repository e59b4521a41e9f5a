#pragma once
// Menu XML as the game's menu files write it: a lenient parser that repairs
// every defect by a fixed rule and reports it as one diagnostic line.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ziz::ui {

struct XmlNode;

struct XmlAttribute {
  std::string name;
  std::string value;  // literal: references in values are not decoded
  bool operator==(const XmlAttribute&) const = default;
};

struct XmlElement {
  std::string name;  // as written
  std::vector<XmlAttribute> attributes;  // duplicates kept, in document order
  std::vector<XmlNode> children;
  std::uint32_t line = 0;  // 1-based line of the opening '<'
};

// Character data with references already replaced.
struct TextNode {
  std::string text;
};

// A reference the parser could not replace, name without '&' and ';'.
struct EntityNode {
  std::string name;
};

struct XmlNode {
  std::variant<XmlElement, TextNode, EntityNode> value;

  const XmlElement* element() const { return std::get_if<XmlElement>(&value); }
  XmlElement* element() { return std::get_if<XmlElement>(&value); }
  const TextNode* text() const { return std::get_if<TextNode>(&value); }
  const EntityNode* entity() const { return std::get_if<EntityNode>(&value); }
};

struct ParsedXml {
  std::vector<XmlNode> nodes;
  std::vector<std::string> diagnostics;  // in the order raised
};

// Open elements allowed above the root; a deeper element is left out with
// everything in it.
inline constexpr std::size_t MAX_XML_NESTING = 256;

// Never fails. The text is already decoded (decode_menu_text).
ParsedXml parse_menu_xml(std::string_view text);

// Unicode White_Space at both ends removed.
std::string_view trim_white_space(std::string_view text);
bool is_white_space_only(std::string_view text);

}  // namespace ziz::ui
