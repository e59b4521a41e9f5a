/*
 * Cuts text into lines, a line into key and rest, and text into tokens, handing back views into
 * the caller's text instead of copies, so that text must outlive the results. The token splitter
 * steps by whole UTF-8 characters, so a multi-byte space such as U+3000 separates tokens just as a
 * blank does.
 */
#include "kzr/dizaviriz/text_lines.hpp"

#include <algorithm>
#include <string>

#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"

namespace kzr::dizaviriz {

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    std::string_view line = text.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(feed + 1);
  }
  return lines;
}

KeyLine split_key(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return {line, {}};
  return {line.substr(0, space), line.substr(space + 1)};
}

namespace {

// The length of the white-space character at `pos`, or 0 when the character
// there is not white space (an invalid byte never is).
std::size_t white_space_at(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  const auto cp = ziz::next_utf8(text, end);
  return cp && ziz::is_white_space(*cp) ? end - pos : 0;
}

std::size_t next_character(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  (void)ziz::next_utf8(text, end);
  return end;
}

}  // namespace

std::vector<std::string_view> white_space_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const std::size_t n = white_space_at(text, pos)) {
      pos += n;
      continue;
    }
    // The character here is not white space, so the loop below takes at least one character and no
    // token is empty. An invalid byte is stepped over as part of the token: "a\xFF b" gives
    // "a\xFF" and "b".
    const std::size_t start = pos;
    while (pos < text.size() && white_space_at(text, pos) == 0) pos = next_character(text, pos);
    tokens.push_back(text.substr(start, pos - start));
  }
  return tokens;
}

}  // namespace kzr::dizaviriz
