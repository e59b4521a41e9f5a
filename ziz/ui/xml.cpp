/*
 * Turns menu text into a tree in one pass over its decoded code points. The cursor stands at
 * markup or at text on every step; open elements wait on a stack whose bottom entry is an unnamed
 * root, and an element joins its parent's children only when it is closed. Missing or mismatched
 * closing tags are repaired while the stack is popped, which may move trailing children of a
 * closed element up beside it. Elements past the nesting limit are not stored but counted, so that
 * their closing tags can be paired off. The end of the text closes whatever is still open, after
 * which the root's children are the result.
 */
#include "ziz/ui/xml.hpp"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/ui/programs.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {

namespace {

bool tile_tag(std::string_view name) { return is_tile_or_template_kind(name); }
bool operator_name(std::string_view name) { return operator_code(name) != NOT_AN_OPERATOR; }
bool is_white_space_only(std::string_view text) { return trim_white_space(text).empty(); }

bool include_name(std::string_view name) { return iequals(name, "include"); }

// Names are restricted to ASCII, which is what lets the readers below narrow a code point to char
// without loss.
constexpr bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
// Narrower than name_char: a '<' before a digit is text, so "1 < 2 <3" holds no tag, yet a digit
// may begin an attribute name.
constexpr bool name_start(char32_t c) { return ascii_letter(c) || c == '_'; }
constexpr bool name_char(char32_t c) {
  return ascii_letter(c) || ascii_digit(c) || c == '+' || c == '-' || c == '.' || c == ':' ||
         c == '_';
}
// The '#' admits numeric references such as "&#65;".
constexpr bool reference_char(char32_t c) { return name_char(c) || c == '#'; }

// "rect" and "hotrect" close each other when a closing tag looks for its target.
bool closes(std::string_view open, std::string_view closing) {
  if (iequals(open, closing)) return true;
  const bool a = iequals(open, "rect") || iequals(open, "hotrect");
  const bool b = iequals(closing, "rect") || iequals(closing, "hotrect");
  return a && b;
}

// An element or an entity counts as content even when it is empty itself; text counts only if it
// is not blank.
bool has_content(const XmlElement& e) {
  for (const auto& c : e.children) {
    if (const auto* t = c.text()) {
      if (!is_white_space_only(t->text)) return true;
    } else {
      return true;
    }
  }
  return false;
}

// Extends a text node that is already last, so "a<!-- c -->b" yields one node "ab". Empty text
// adds no node.
void append_text(XmlElement& to, std::string_view text) {
  if (text.empty()) return;
  if (!to.children.empty()) {
    if (auto* t = std::get_if<TextNode>(&to.children.back().node)) {
      t->text += text;
      return;
    }
  }
  to.children.push_back(XmlNode{TextNode{std::string(text)}});
}

// Cuts the trailing elements off an element whose closing tag was forgotten:
// the elements of the trailing run (blank texts and non-operator elements)
// belong to its parent, unless nothing but blank text stands before them.
std::vector<XmlNode> split_off(XmlElement& e) {
  // With children "5", y, " ", z the backward scan stops at "5", so the run starts at 1 and the
  // cut is 1. The result is y and z; the blank between them is dropped and "5" stays.
  auto& kids = e.children;
  std::size_t start = kids.size();
  while (start > 0) {
    const auto& c = kids[start - 1];
    if (const auto* t = c.text()) {
      if (!is_white_space_only(t->text)) break;
    } else if (const auto* el = c.element()) {
      if (operator_name(el->name)) break;
    } else {
      break;
    }
    --start;
  }
  // Blank text ahead of the first element of the run stays with the element being cut.
  std::size_t cut = start;
  while (cut < kids.size() && kids[cut].element() == nullptr) ++cut;
  if (cut == kids.size()) return {};
  // When only blanks precede the cut, the element is taken as a container and keeps its children:
  // "<x> <y/>" is left whole, "<x>5<y/>" is not.
  bool container = true;
  for (std::size_t i = 0; i < cut; ++i) {
    const auto* t = kids[i].text();
    if (t == nullptr || !is_white_space_only(t->text)) {
      container = false;
      break;
    }
  }
  if (container) return {};
  std::vector<XmlNode> out;
  for (std::size_t i = cut; i < kids.size(); ++i)
    if (kids[i].element() != nullptr) out.push_back(std::move(kids[i]));
  kids.resize(cut);
  return out;
}

class Parser {
 public:
  explicit Parser(std::string_view text) {
    // A code point takes at least one byte, so the byte count is large enough to avoid regrowth.
    // Malformed UTF-8 becomes U+FFFD instead of stopping the parse.
    chars_.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) chars_.push_back(next_utf8(text, pos).value_or(U'\uFFFD'));
    stack_.emplace_back();  // the unnamed root
  }

  // Good for one call, since it moves the results out. finish() has to come first: until it has
  // run, open elements are still on the stack and not below the root.
  ParsedXml run() {
    while (pos_ < chars_.size()) step();
    finish();
    ParsedXml out;
    out.nodes = std::move(stack_.front().children);
    out.diagnostics = std::move(diagnostics_);
    return out;
  }

 private:
  std::u32string chars_;
  std::size_t pos_ = 0;
  std::uint32_t line_ = 1;
  // Number of open elements inside the part being left out, counting the refused one; 0 means that
  // nodes are being stored.
  std::uint32_t skip_ = 0;
  // The root at index 0 is never popped, so back() is valid throughout and size() - 1 is the
  // nesting depth.
  std::vector<XmlElement> stack_;
  std::vector<std::string> diagnostics_;

  // Gives 0 past the end. A NUL in the text gives 0 too, so callers for which that matters ask
  // at_end() as well.
  char32_t at(std::size_t i) const { return i < chars_.size() ? chars_[i] : 0; }
  bool at_end() const { return pos_ >= chars_.size(); }

  bool looking_at(std::u32string_view s) const {
    return std::u32string_view(chars_).substr(pos_).starts_with(s);
  }

  // Every cursor move counts the line feeds it passes.
  void move_to(std::size_t to) {
    to = std::min(to, chars_.size());
    for (; pos_ < to; ++pos_)
      if (chars_[pos_] == U'\n') ++line_;
  }

  // Returns the text's length when nothing is found. A real match lies before that, so callers can
  // compare with chars_.size() to detect a missing terminator.
  std::size_t find(std::u32string_view s, std::size_t from) const {
    auto i = std::u32string_view(chars_).find(s, from);
    return i == std::u32string_view::npos ? chars_.size() : i;
  }

  bool markup_at(std::size_t i) const {
    if (at(i) != U'<' || i + 1 >= chars_.size()) return false;
    const char32_t c = chars_[i + 1];
    return name_start(c) || c == U'!' || c == U'/' || c == U'?';
  }

  void raise(std::uint32_t line, std::string_view what) {
    diagnostics_.push_back(fmt::format("line {}: {}", line, what));
  }

  std::string read_name() {
    // Advances the cursor without move_to because a name character is never a line feed.
    std::string name;
    while (!at_end() && name_char(chars_[pos_])) name.push_back(static_cast<char>(chars_[pos_++]));
    return name;
  }

  void skip_white_space() {
    while (!at_end() && is_white_space(chars_[pos_])) move_to(pos_ + 1);
  }

  std::string slice(std::size_t from, std::size_t to) const {
    std::string out;
    for (std::size_t i = from; i < to; ++i) append_utf8(out, chars_[i]);
    return out;
  }

  void step() {
    if (!markup_at(pos_)) return text_run();
    // Taken before the cursor moves, so that a diagnostic names the line where the construct
    // starts.
    const std::uint32_t line = line_;
    if (looking_at(U"<!--")) {
      // The search begins after the opening four characters so that their dashes cannot serve as
      // the end: "<!-->" is still open.
      const std::size_t end = find(U"-->", pos_ + 4);
      if (end == chars_.size()) {
        raise(line, "comment not closed");
        move_to(end);
      } else {
        move_to(end + 3);
      }
    } else if (looking_at(U"<![CDATA[")) {
      const std::size_t from = pos_ + 9;
      const std::size_t end = find(U"]]>", from);
      if (end == chars_.size()) raise(line, "CDATA not closed");
      // CDATA goes in undecoded, so "&amp;" inside it remains five characters.
      if (skip_ == 0) append_text(stack_.back(), slice(from, end));
      move_to(end == chars_.size() ? end : end + 3);
    } else if (at(pos_ + 1) == U'!' || at(pos_ + 1) == U'?') {
      const std::size_t end = find(U">", pos_ + 2);
      move_to(end == chars_.size() ? end : end + 1);
    } else if (at(pos_ + 1) == U'/') {
      closing_tag();
    } else {
      opening_tag();
    }
  }

  void text_run() {
    // Starts one past the cursor, so a '<' that begins no markup is consumed as text and the main
    // loop always advances.
    std::size_t end = pos_ + 1;
    while (end < chars_.size() && !markup_at(end)) ++end;
    const std::size_t from = pos_;
    move_to(end);
    if (skip_ > 0) return;
    XmlElement& top = stack_.back();
    std::string literal;
    std::size_t i = from;
    while (i < end) {
      if (chars_[i] != U'&') {
        append_utf8(literal, chars_[i++]);
        continue;
      }
      std::size_t j = i + 1;
      while (j < end && reference_char(chars_[j])) ++j;
      // Without a name or a closing semicolon only the '&' is taken as literal and scanning
      // resumes right behind it. In "&a&b;" this gives the text "&a" and then the entity b.
      if (j == i + 1 || j >= end || chars_[j] != U';') {
        literal.push_back('&');
        ++i;
        continue;
      }
      std::string name;
      for (std::size_t k = i + 1; k < j; ++k) name.push_back(static_cast<char>(chars_[k]));
      i = j + 1;
      if (auto c = replace_reference(name)) {
        // The decoded character joins the literal and is not scanned again, so "&lt;b>" cannot
        // open a tag.
        append_utf8(literal, *c);
      } else {
        // Text gathered so far must go in before the entity to keep document order: "x&foo;y"
        // becomes three nodes.
        append_text(top, literal);
        literal.clear();
        top.children.push_back(XmlNode{EntityNode{std::move(name)}});
      }
    }
    append_text(top, literal);
  }

  // Returns none for a name it does not decode, which the caller then keeps as an entity node. The
  // five names match in lower case only.
  static std::optional<char32_t> replace_reference(std::string_view name) {
    if (name == "lt") return U'<';
    if (name == "gt") return U'>';
    if (name == "amp") return U'&';
    if (name == "quot") return U'"';
    if (name == "apos") return U'\'';
    if (!name.starts_with('#')) return std::nullopt;
    std::string_view digits = name.substr(1);
    unsigned base = 10;
    if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
      base = 16;
      digits.remove_prefix(1);
    }
    const std::optional<std::uint32_t> code = parse_unsigned<std::uint32_t>(digits, base);
    if (!code) return std::nullopt;
    const std::uint32_t value = *code;
    // Values beyond Unicode and surrogates are not characters, so "&#xD800;" survives as an
    // entity. Zero is accepted.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
  }

  void opening_tag() {
    const std::uint32_t line = line_;
    move_to(pos_ + 1);
    XmlElement e;
    e.name = read_name();
    e.line = line;
    // Stays false if the text ends inside the tag; the element is then stored as complete and gets
    // no second diagnostic from finish().
    bool open = false;
    for (;;) {
      skip_white_space();
      if (at_end()) {
        raise(line, "tag not closed at the end of the file");
        break;
      }
      const char32_t c = chars_[pos_];
      if (c == U'/' && at(pos_ + 1) == U'>') {
        move_to(pos_ + 2);
        break;
      }
      if (c == U'>') {
        move_to(pos_ + 1);
        open = true;
        break;
      }
      if (c == U'<') {
        raise(line, "tag cut short by the next one");
        // The '<' is left for the next step. "<a</a>" must open a, or its own closing tag would
        // find nothing to close; before any other markup the element is stored as complete.
        open = at(pos_ + 1) == U'/' && iequals(closing_name_at(pos_ + 2), e.name);
        break;
      }
      if (name_char(c)) {
        e.attributes.push_back(read_attribute(line));
        continue;
      }
      // Skipping one character keeps the loop moving on a lone '/', '=' or quote.
      move_to(pos_ + 1);  // stray character inside a tag
    }
    place(std::move(e), open);
  }

  std::string closing_name_at(std::size_t i) const {
    std::string name;
    while (i < chars_.size() && name_char(chars_[i])) name.push_back(static_cast<char>(chars_[i++]));
    return name;
  }

  XmlAttribute read_attribute(std::uint32_t line) {
    XmlAttribute a;
    a.name = read_name();
    skip_white_space();
    // An attribute without '=' is kept with an empty value.
    if (at_end() || chars_[pos_] != U'=') return a;
    move_to(pos_ + 1);
    skip_white_space();
    const char32_t q = at(pos_);
    if (!at_end() && (q == U'"' || q == U'\'')) {
      const std::size_t from = pos_ + 1;
      std::size_t end = from;
      while (end < chars_.size() && chars_[end] != q) ++end;
      a.value = slice(from, end);
      move_to(end == chars_.size() ? end : end + 1);
      return a;
    }
    const std::size_t from = pos_;
    std::size_t end = from;
    // Stopping at '/' lets "<image x=1/>" close itself. In "x=a/b" the value is therefore "a", and
    // b becomes an attribute of its own.
    while (end < chars_.size() && !is_white_space(chars_[end]) && chars_[end] != U'>' &&
           chars_[end] != U'/')
      ++end;
    std::size_t lo = from;
    std::size_t hi = end;
    auto quote = [](char32_t c) { return c == U'"' || c == U'\''; };
    while (lo < hi && quote(chars_[lo])) ++lo;
    while (hi > lo && quote(chars_[hi - 1])) --hi;
    a.value = slice(lo, hi);
    move_to(end);
    raise(line, fmt::format("attribute {} not quoted", a.name));
    return a;
  }

  void place(XmlElement e, bool open) {
    if (skip_ > 0) {
      // Self-closed elements are not counted because no closing tag will come for them.
      if (open) ++skip_;
      return;
    }
    if (!open) {
      stack_.back().children.push_back(XmlNode{std::move(e)});
      return;
    }
    // Tested before the nesting limit because a reopening tag closes elements and adds none, so it
    // is still honoured at full depth.
    if (e.attributes.empty() && !tile_tag(e.name) && !include_name(e.name) &&
        !operator_name(e.name) && reopen(e))
      return;
    if (stack_.size() - 1 >= MAX_XML_NESTING) {
      raise(e.line, fmt::format("<{}> is nested more than {} deep; left out with what is in it",
                                e.name, MAX_XML_NESTING));
      skip_ = 1;
      return;
    }
    stack_.push_back(std::move(e));
  }

  // An opening tag written where the closing tag of the same trait element was
  // meant closes that element.
  bool reopen(const XmlElement& e) {
    std::size_t found = 0;
    for (std::size_t i = stack_.size() - 1; i >= 1; --i) {
      if (iequals(stack_[i].name, e.name)) {
        found = i;
        break;
      }
      // The search goes down through open operators only. Any other element in between, or
      // reaching the outermost open element without a match, means this is a new element.
      if (!operator_name(stack_[i].name) || i == 1) return false;
    }
    if (found == 0) return false;
    // The element to close must stand at the top level or directly in a tile or template; inside
    // another trait element the same name is taken as nesting.
    if (found != 1 && !tile_tag(stack_[found - 1].name)) return false;
    // A blank first element keeps its place as the parent: "<x> <x>7" nests.
    if (!has_content(stack_[found])) return false;
    // Pops through index found, so operators left open are attached inside the element before it
    // is attached to its own parent. The new tag itself leaves no element behind.
    while (stack_.size() > found) {
      XmlElement top = std::move(stack_.back());
      stack_.pop_back();
      if (stack_.size() == found)
        diagnostics_.push_back(fmt::format("line {}: <{}> closes open <{}> (line {}); missing '/'",
                                           e.line, e.name, top.name, top.line));
      else
        diagnostics_.push_back(
            fmt::format("line {}: <{}> (line {}) closed by <{}>", e.line, top.name, top.line, e.name));
      stack_.back().children.push_back(XmlNode{std::move(top)});
    }
    return true;
  }

  void closing_tag() {
    const std::uint32_t line = line_;
    move_to(pos_ + 2);
    const std::string name = read_name();
    const std::size_t gt = find(U">", pos_);
    move_to(gt == chars_.size() ? gt : gt + 1);
    if (skip_ > 0) {
      // Names are not compared here; closing tags are only counted off against the opening ones.
      --skip_;
      return;
    }
    if (stack_.size() == 1) {
      diagnostics_.push_back(fmt::format("line {}: </{}> closes nothing open; dropped", line, name));
      return;
    }
    // A name that matches nothing open closes the innermost element, so "<a><c></b>" closes c.
    std::size_t target = stack_.size() - 1;
    for (std::size_t i = stack_.size() - 1; i >= 1; --i) {
      if (closes(stack_[i].name, name)) {
        target = i;
        break;
      }
    }
    const bool target_is_tile = tile_tag(stack_[target].name);
    while (stack_.size() > target) {
      // Has to be read before the pop, since it depends on the stack's size.
      const bool above_target = stack_.size() - 1 > target;
      XmlElement top = std::move(stack_.back());
      stack_.pop_back();
      if (!iequals(top.name, name))
        diagnostics_.push_back(fmt::format("line {}: <{}> (line {}) closed by </{}>", line, top.name,
                                           top.line, name));
      std::vector<XmlNode> hoisted;
      // Elements hoisted from one level land in the next and can be hoisted again. For
      // "<rect><x>5<z>6<y/></rect>", y leaves z for x, then z and y leave x for rect, giving x, z
      // and y side by side.
      if (above_target && target_is_tile && !tile_tag(top.name) && !include_name(top.name))
        hoisted = split_off(top);
      attach(std::move(top), std::move(hoisted));
    }
  }

  // Expects the element to be off the stack already, so that back() is its parent. Hoisted nodes
  // follow it as siblings.
  void attach(XmlElement e, std::vector<XmlNode> hoisted) {
    auto& kids = stack_.back().children;
    kids.push_back(XmlNode{std::move(e)});
    for (auto& h : hoisted) kids.push_back(std::move(h));
  }

  // Works from the innermost element outward, which is also the order of its diagnostics. Unlike
  // closing_tag() it splits without asking whether the parent is a tile.
  void finish() {
    while (stack_.size() > 1) {
      XmlElement top = std::move(stack_.back());
      stack_.pop_back();
      diagnostics_.push_back(
          fmt::format("line {}: <{}> not closed at the end of the file", top.line, top.name));
      std::vector<XmlNode> hoisted;
      if (!tile_tag(top.name) && !include_name(top.name)) hoisted = split_off(top);
      attach(std::move(top), std::move(hoisted));
    }
  }
};

}  // namespace

ParsedXml parse_menu_xml(std::string_view text) { return Parser(text).run(); }

}  // namespace ziz::ui
