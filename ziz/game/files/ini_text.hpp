#pragma once
// INI files as the mod-file commands see them: whole texts of lines read one
// byte a character, looked up and changed in place, never parsed into a
// model that would lose their layout.
//
//   [Section]          a header; its name lower-cased, trailing ']' dropped
//   key = value ; note a setting; the value stops at the first ';'
//   ; comment          no setting
//
// Lines above the first header belong to the section with the empty name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/game/state/ini_values.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The lines between line feeds, a carriage return before a line feed left
// out, and no line after a final line feed.
std::vector<std::string> split_lines(std::string_view text);

// The value of the first setting of the section (given lower-case) whose key
// equals `key` without ASCII case.
std::optional<std::string> ini_get_value(std::string_view text, std::string_view section, std::string_view key);

// The text with the setting replaced in place ("key=value", the key as the
// file spells it), else added after the section's last line, else added in a
// new section at the end. Every line of the result ends in CR LF.
std::string ini_set_value(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value, std::string_view section_label, std::string_view key_label);

// One `ini_set_value` of a series; with `unless_equal` a setting whose
// value already reads so is left as it is. The texts are the caller's.
struct IniEdit {
  std::string_view section, key;  // lower case, for matching
  std::string_view value;
  std::string_view section_label, key_label;  // as a new line writes them
  bool unless_equal = false;
};
// The edits one after another, as many `ini_set_value` calls would make
// them, at a cost near what they change: the text's lines outside the
// sections they name are copied, not looked at again. No edit leaves the
// text. Nothing when the result would pass `max_file_bytes` bytes as the
// file keeps them (one byte a character up to U+00FF), found before it is
// made, or when line breaks in the edits make the text be rebuilt past a
// bound.
std::optional<std::string> ini_set_values(std::string_view text, std::span<const IniEdit> edits,
                                          std::size_t max_file_bytes);

// The text without every setting of the section whose key equals `key`
// without ASCII case, in all of the section's blocks; nothing when none was
// there. Every line of the result ends in CR LF.
std::optional<std::string> ini_remove_key(std::string_view text, std::string_view section, std::string_view key);
// The text without each block of the section, headers included; nothing
// when no header names it. Lines above the first header go only when some
// "[]" names the empty section.
std::optional<std::string> ini_remove_section(std::string_view text, std::string_view section);

// The (key, value) settings of a section (given lower-case) in text order,
// comment lines skipped.
std::vector<std::pair<std::string, std::string>> ini_section_pairs(std::string_view text, std::string_view section);
// The names of all headers in text order, case kept, repeats kept.
std::vector<std::string> ini_section_names(std::string_view text);

// "Section:Key" (or '/', '\') as the lower-cased section and key.
std::optional<std::pair<std::string, std::string>> split_section_key(std::string_view text);

std::optional<std::string> non_blank_text(std::optional<std::string> text);
// Nothing when a third argument is the number 0.
std::optional<std::string> keep_unless_third_zero(std::optional<std::string> text,
                                                  std::span<const script::ScriptValue> args, std::size_t count);
// The text, else the third argument as text.
std::optional<std::string> text_or_third_arg(std::optional<std::string> text, std::span<const script::ScriptValue> args,
                                             std::size_t count);

// A setting's value as a number: decimal only ("0x10" is 0), the words inf,
// infinity and nan; 0 for anything else. Not the script interpreter's
// reading, which takes hexadecimal and the longest prefix.
double text_to_number(std::optional<std::string_view> text);
// The same, nothing for a text that is no number.
std::optional<double> parse_decimal_number(std::string_view text);
// The default for no text; an unreadable text still gives 0.
double text_to_number_or(std::optional<std::string_view> text, double fallback);

// The INI file a command names, below "Config" and after the calling mod by
// default; a path that would leave the Data folder comes out in a form that
// every read and write refuses.
std::string ini_file_path(const Game& game, std::optional<std::string_view> name);

// The game-root text file the first argument names, without a leading
// byte-order mark.
std::optional<std::string> read_script_text_file(const Game& game, std::span<const script::ScriptValue> args);

// The most sections and settings together that one file's cache holds: a
// mod's INI file may be 64 MiB of short lines, and each cached entry costs
// far more than its line.
inline constexpr std::size_t INI_CACHE_ENTRY_LIMIT = 1000000;

// Filled once unless forced; the last of repeated settings wins. A file past
// the cache's limit loads nothing and leaves no entry.
void load_ini_values(Game& game, std::string_view path, bool force);
// A text's settings as the cache holds them, the last of repeated settings
// winning; none once the text holds more than `entry_limit` sections and
// settings together: the parse stops there.
std::optional<IniValues> ini_values_within(std::string_view text, std::size_t entry_limit);

}  // namespace ziz::game
