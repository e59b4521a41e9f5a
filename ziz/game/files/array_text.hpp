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
// The rows of a file's text, lines that read as nothing left out.
std::vector<ValueRow> array_file_rows(std::string_view text, std::span<const std::string> lowercase_plugins);

// Column c of rows [first, end): the c-th value of every row that has one.
std::vector<ValueRow> rows_to_columns(const std::vector<ValueRow>& rows, std::size_t first, std::size_t end);
// Row r of columns [first, end): each column's r-th value, an empty string
// where the column is shorter.
std::vector<ValueRow> columns_to_rows(const std::vector<ValueRow>& columns, std::size_t first, std::size_t end);
// The element values of each array the values name, in order.
std::vector<ValueRow> inner_array_values(std::span<const script::ScriptValue> values, const script::ArrayStore& arrays);
// One line a row, its values' texts parted by tabs.
std::vector<std::string> rows_to_lines(const std::vector<ValueRow>& rows);

}  // namespace ziz::game
