#include "ziz/game/files/array_text.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/files/file_access.hpp"
#include "ziz/game/files/ini_text.hpp"
#include "ziz/game/files/json_documents.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

using script::ScriptValue;

namespace {

std::string_view trim_blanks_and_returns(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string> lowercase_names(std::span<const std::string> names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& n : names) out.push_back(ascii_lowercase(n));
  return out;
}

std::optional<ScriptValue> parse_array_field(std::string_view field, std::span<const std::string> plugins) {
  const std::string_view f = trim_blanks_and_returns(field);
  if (f.empty()) return std::nullopt;
  if (f.front() == '$') return ScriptValue::str(std::string(f.substr(1)));
  if (f.front() == '@') return ScriptValue::ref(reference_text_id(f, plugins).value_or(0));
  if (auto x = parse_decimal_number(f)) return ScriptValue::num(*x);
  return std::nullopt;
}

std::vector<ValueRow> array_file_rows(std::string_view text, std::span<const std::string> plugins) {
  std::vector<ValueRow> rows;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ValueRow row;
    while (true) {
      const std::size_t tab = line.find('\t');
      const std::string_view field = line.substr(0, tab);
      const std::string_view blank_trimmed = trim_white_space(field);
      if (blank_trimmed.starts_with(';')) break;
      if (!blank_trimmed.empty())
        if (auto v = parse_array_field(field, plugins)) row.push_back(std::move(*v));
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ValueRow> rows_to_columns(const std::vector<ValueRow>& rows, std::size_t first, std::size_t end) {
  std::vector<ValueRow> columns;
  for (std::size_t c = first; c < end; ++c) {
    ValueRow column;
    for (const ValueRow& row : rows)
      if (row.size() > c) column.push_back(row[c]);
    columns.push_back(std::move(column));
  }
  return columns;
}

std::vector<ValueRow> columns_to_rows(const std::vector<ValueRow>& columns, std::size_t first, std::size_t end) {
  std::vector<ValueRow> rows;
  for (std::size_t r = first; r < end; ++r) {
    ValueRow row;
    row.reserve(columns.size());
    for (const ValueRow& column : columns) row.push_back(r < column.size() ? column[r] : ScriptValue::str(""));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ValueRow> inner_array_values(std::span<const ScriptValue> values, const script::ArrayStore& arrays) {
  std::vector<ValueRow> rows;
  for (const ScriptValue& v : values) {
    const auto* id = v.as_array();
    if (id == nullptr) continue;
    const script::ArrayEntry* entry = script::array_get(arrays, id->id);
    if (entry == nullptr) continue;
    ValueRow row;
    row.reserve(entry->entries.size());
    for (const script::ArrayElement& e : entry->entries) row.push_back(e.second);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> rows_to_lines(const std::vector<ValueRow>& rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const ValueRow& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line.push_back('\t');
      line += value_text(row[i]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace ziz::game
