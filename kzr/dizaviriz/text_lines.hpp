#pragma once
// The grammar of the port's own small text files (the cooked weapon files,
// "save.txt", "info.txt"): UTF-8, one item a line ended by a line feed, each
// line a key and a rest split at the first space. Readers ignore keys they do
// not know and let a later line override an earlier one.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kzr::dizaviriz {

// The lines of a text: split at line feeds, a carriage return right before a
// line feed dropped with it. A last line without a line feed still counts;
// the empty rest after a final line feed does not.
std::vector<std::string_view> text_lines(std::string_view text);

struct KeyLine {
  std::string_view key;
  std::string_view rest;  // empty when the line has no space
};
// Split at the first U+0020; neither part is trimmed.
KeyLine split_key(std::string_view line);

// The runs of text between runs of Unicode White_Space; no empty tokens.
std::vector<std::string_view> white_space_tokens(std::string_view text);

// `value` raised to `floor` when smaller; a value that is not a number also
// becomes `floor`.
inline float at_least(float value, float floor) { return value >= floor ? value : floor; }

}  // namespace kzr::dizaviriz
