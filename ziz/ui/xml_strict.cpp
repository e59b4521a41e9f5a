// A strict reader of menu XML: elements, double-quoted attributes, text, the
// predefined references and comments; an element left open at the end of the
// text is closed with a diagnostic. The lenient menu XML reader replaces it.

#include <string>

#include "ziz/ui/values.hpp"
#include "ziz/ui/xml_node.hpp"

namespace ziz::ui {
namespace {
constexpr std::size_t MAX_OPEN = 256;
}  // namespace

// Elements under construction live by value on the stack and move into their parent when closed.
// The root is kept apart from the stack, so no closing tag can remove it.
ParsedXml parse_menu_xml(std::string_view text) {
  ParsedXml out;
  XmlElement root;
  std::vector<XmlElement> stack;
  std::uint32_t line = 1;
  std::size_t pos = 0;
  // The reference holds only until the stack next changes, so it is fetched anew for each use.
  auto top = [&]() -> XmlElement& { return stack.empty() ? root : stack.back(); };
  auto add_text = [&](std::string_view t) {
    auto& ch = top().children;
    // Joins adjacent text, so that "&lt;" next to plain characters does not split the run into
    // several nodes.
    if (!ch.empty() && ch.back().text())
      std::get<TextNode>(ch.back().node).text += t;
    else
      ch.push_back(XmlNode{TextNode{std::string(t)}});
  };
  while (pos < text.size()) {
    if (text.compare(pos, 4, "<!--") == 0) {
      std::size_t end = text.find("-->", pos);
      pos = end == std::string_view::npos ? text.size() : end + 3;
    } else if (text.compare(pos, 2, "<?") == 0 || text.compare(pos, 2, "<!") == 0) {
      const std::size_t end = text.find('>', pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
    } else if (text.compare(pos, 2, "</") == 0) {
      std::size_t end = text.find('>', pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
      // A closing tag with nothing open is dropped.
      if (stack.empty()) continue;
      XmlElement done = std::move(stack.back());
      stack.pop_back();
      // top() is called after the pop and therefore yields the parent.
      top().children.push_back(XmlNode{std::move(done)});
    } else if (text[pos] == '<') {
      std::size_t end = text.find('>', pos);
      if (end == std::string_view::npos) {
        out.diagnostics.push_back("line " + std::to_string(line) + ": tag not closed at the end of the file");
        // Leaves the rest of the text unread; elements already open are still closed after the
        // loop.
        break;
      }
      std::string_view tag = text.substr(pos + 1, end - pos - 1);
      const bool self = tag.ends_with("/");
      if (self) tag.remove_suffix(1);
      XmlElement e;
      e.line = line;
      // Without white space k is npos: the whole tag is the name and the attribute loop does not
      // run.
      std::size_t k = tag.find_first_of(" \t\n");
      e.name = std::string(tag.substr(0, k));
      // For the tag a x="1" y="2", k starts at 1, '=' is found at 3 and the quotes at 4 and 6, so
      // x gets 1 and k moves to 7 for y. A missing '=' or quote ends the list, keeping the
      // attributes read so far.
      while (k != std::string_view::npos && k < tag.size()) {
        std::size_t eq = tag.find('=', k);
        if (eq == std::string_view::npos) break;
        std::string name(trim_white(tag.substr(k, eq - k)));
        const std::size_t q1 = tag.find('"', eq);
        if (q1 == std::string_view::npos) break;
        const std::size_t q2 = tag.find('"', q1 + 1);
        if (q2 == std::string_view::npos) break;
        e.attributes.push_back({name, std::string(tag.substr(q1 + 1, q2 - q1 - 1))});
        k = q2 + 1;
      }
      // Counted after e.line is set, so an element spread over several lines keeps the line of its
      // '<'.
      for (char c : tag) line += c == '\n';
      pos = end + 1;
      if (!self && stack.size() >= MAX_OPEN) {
        out.diagnostics.push_back("line " + std::to_string(e.line) + ": <" + e.name + "> is nested more than " +
                                  std::to_string(MAX_OPEN) + " deep; left out with what is in it");
        continue;
      }
      if (self)
        top().children.push_back(XmlNode{std::move(e)});
      else
        stack.push_back(std::move(e));
    } else if (text[pos] == '&') {
      // The next delimiter must be a semicolon with a name before it. In "fish & chips" it is the
      // space, so the '&' is literal and reading goes on one character later.
      const std::size_t semi = text.find_first_of(";<& \t\n", pos + 1);
      if (semi == std::string_view::npos || text[semi] != ';' || semi == pos + 1) {
        add_text("&");
        pos += 1;
        continue;
      }
      std::string name(text.substr(pos + 1, semi - pos - 1));
      pos = semi + 1;
      if (name == "lt") add_text("<");
      else if (name == "gt") add_text(">");
      else if (name == "amp") add_text("&");
      else top().children.push_back(XmlNode{EntityNode{name}});
    } else {
      // Never empty, because '<' and '&' are handled by the branches above; this keeps the loop
      // advancing.
      std::size_t end = text.find_first_of("<&", pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view run = text.substr(pos, end - pos);
      for (char c : run) line += c == '\n';
      add_text(run);
      pos = end;
    }
  }
  // Closes from the innermost element outward, so each one is complete before it moves into its
  // parent.
  while (!stack.empty()) {
    XmlElement done = std::move(stack.back());
    stack.pop_back();
    out.diagnostics.push_back("line " + std::to_string(done.line) + ": <" + done.name +
                              "> not closed at the end of the file");
    top().children.push_back(XmlNode{std::move(done)});
  }
  out.nodes = std::move(root.children);
  return out;
}

}  // namespace ziz::ui
