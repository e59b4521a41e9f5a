#include "ziz/script/library_helpers.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz::script {

namespace {

// One character of UTF-8 text: a whole sequence, or one stray byte.
std::string_view char_at(std::string_view text, std::size_t pos) {
  std::size_t next = pos;
  next_utf8(text, next);
  return text.substr(pos, next - pos);
}

}  // namespace

std::vector<std::string> split_on_any(std::string_view text, std::string_view delimiters) {
  // Sorted, so that a long set costs a search per character, not a walk.
  std::vector<std::string_view> set;
  for (std::size_t pos = 0; pos < delimiters.size();) {
    auto c = char_at(delimiters, pos);
    set.push_back(c);
    pos += c.size();
  }
  std::ranges::sort(set);
  std::vector<std::string> out;
  std::size_t from = 0;
  std::size_t pos = 0;
  auto cut = [&](std::size_t end) {
    if (end > from) out.emplace_back(text.substr(from, end - from));
  };
  while (pos < text.size()) {
    auto c = char_at(text, pos);
    if (std::ranges::binary_search(set, c)) {
      cut(pos);
      from = pos + c.size();
    }
    pos += c.size();
  }
  cut(text.size());
  return out;
}

std::vector<std::string> split_on_text(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> out;
  if (delimiter.empty()) {
    if (!text.empty()) out.emplace_back(text);
    return out;
  }
  // One walk of the text (Knuth, Morris, Pratt): a search from each place
  // would compare a delimiter that nearly matches everywhere at every place.
  std::vector<std::size_t> border(delimiter.size(), 0);
  for (std::size_t k = 1, b = 0; k < delimiter.size(); ++k) {
    while (b > 0 && delimiter[k] != delimiter[b]) b = border[b - 1];
    if (delimiter[k] == delimiter[b]) ++b;
    border[k] = b;
  }
  std::size_t from = 0;
  std::size_t matched = 0;
  for (std::size_t p = 0; p < text.size(); ++p) {
    while (matched > 0 && text[p] != delimiter[matched]) matched = border[matched - 1];
    if (text[p] == delimiter[matched]) ++matched;
    if (matched == delimiter.size()) {
      const std::size_t at = p + 1 - delimiter.size();
      if (at > from) out.emplace_back(text.substr(from, at - from));
      from = p + 1;
      matched = 0;  // matches do not overlap: the next begins behind this one
    }
  }
  if (from < text.size()) out.emplace_back(text.substr(from));
  return out;
}

std::optional<std::uint16_t> opcode_by_name(const ScriptLibrary& library, std::string_view name) {
  auto it = library.opcodes_by_name.find(ascii_lowercase(name));
  if (it == library.opcodes_by_name.end()) return std::nullopt;
  return it->second;
}

const NamedSignature* extender_command(const ScriptLibrary& library, std::string_view name) {
  auto it = library.named_signatures.find(ascii_lowercase(name));
  return it == library.named_signatures.end() ? nullptr : &it->second;
}

void push_u16_le(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace ziz::script
