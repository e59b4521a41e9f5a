#pragma once
// Array text files: one value a field, fields parted by tabs, one row a line.
//
//   1<TAB>$a text<TAB>@FalloutNV.esm:1F4<TAB>; the rest of the line is a note
//
// A '$' field is a string, an '@' field a reference by plugin name and id,
// any other a decimal number; a field that reads as nothing leaves no gap.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using ValueRow = std::vector<script::ScriptValue>;

// The plugin names lowered in A to Z, as the reader compares them.
std::vector<std::string> lowercase_names(std::span<const std::string> names);

// One field's value; nothing for a field that is skipped.
std::optional<script::ScriptValue> parse_array_field(std::string_view field, std::span<const std::string> lowercase_plugins);
// The rows of a file's text, lines that read as nothing left out. Nothing
// once there are more than `max_values` rows or a row has more values: no
// array made of them, by rows or by columns, could hold them all.
std::optional<std::vector<ValueRow>> array_file_rows(std::string_view text, std::span<const std::string> lowercase_plugins,
                                                     std::size_t max_values = script::ARRAY_ELEMENT_CAP);

// Column c: the c-th value of every row that has one, in row order; as
// many columns as the longest row has values.
std::vector<ValueRow> rows_to_columns(std::vector<ValueRow> rows);

// A file's text made bit by bit and counted as the file keeps it (one byte
// a character up to U+00FF); a text that would take it past its limit is
// refused, and so is everything after it.
class LimitedText {
 public:
  explicit LimitedText(std::size_t max_bytes) : left_(max_bytes) {}
  bool append(std::string_view text);
  // The text, or nothing when an append was refused.
  std::optional<std::string> take() &&;

 private:
  std::string text_;
  std::size_t left_;
  bool over_ = false;
};

// An array file's text for the values of an array. The values that name
// arrays of the store are its inner arrays; without any, one line of all the
// values; with `rows`, one line an inner array; else line i holds the i-th
// value of every inner array, the empty text where one is shorter. Fields
// are parted by tabs, lines by line feeds. Nothing when the text would pass
// `max_bytes`: it is never made whole first.
std::optional<std::string> array_file_text(std::span<const script::ScriptValue> values, const script::ArrayStore& arrays,
                                           bool rows, std::size_t max_bytes);

}  // namespace ziz::game
