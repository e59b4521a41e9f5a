/*
 * Turns tab-separated text into rows of script values and script arrays back into such text.
 * Reading splits lines, then fields, and drops what has no value; writing sends each piece through
 * one LimitedText, so a text that grows too long is given up early. Both directions return
 * nothing, not a shortened result, when a limit is passed.
 */
#include "ziz/game/files/array_text.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/file_writes.hpp"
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

// The marker must come first after trimming. Blanks behind a '$' are kept, so " $ a " gives " a".
// An '@' field that cannot be resolved still counts as a value, reference 0, whereas text that is
// no number is skipped.
std::optional<ScriptValue> parse_array_field(std::string_view field, std::span<const std::string> plugins) {
  const std::string_view f = trim_blanks_and_returns(field);
  if (f.empty()) return std::nullopt;
  if (f.front() == '$') return ScriptValue::str(std::string(f.substr(1)));
  if (f.front() == '@') return ScriptValue::ref(reference_text_id(f, plugins).value_or(0));
  if (auto x = parse_decimal_number(f)) return ScriptValue::num(*x);
  return std::nullopt;
}

std::optional<std::vector<ValueRow>> array_file_rows(std::string_view text, std::span<const std::string> plugins,
                                                     std::size_t max_values) {
  std::vector<ValueRow> rows;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // The text moves on before the line is parsed, so leaving the field loop early cannot read a
    // line twice.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ValueRow row;
    while (true) {
      const std::size_t tab = line.find('\t');
      const std::string_view field = line.substr(0, tab);
      const std::string_view blank_trimmed = trim_white_space(field);
      // A note ends the whole line, tabs included, but the values before it stay: "1", "; x", "2"
      // gives just 1.
      if (blank_trimmed.starts_with(';')) break;
      if (!blank_trimmed.empty())
        if (auto v = parse_array_field(field, plugins)) {
          // Tested only once a further value has been read, so skipped fields and notes after the
          // last allowed value do no harm.
          if (row.size() == max_values) return std::nullopt;
          row.push_back(std::move(*v));
        }
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    if (row.empty()) continue;
    if (rows.size() == max_values) return std::nullopt;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Short rows leave no gap: {1}, {2, 3} becomes {1, 2}, {3}, so a place in a column need not be the
// row's number.
std::vector<ValueRow> rows_to_columns(std::vector<ValueRow> rows) {
  std::size_t longest = 0;
  for (const ValueRow& row : rows) longest = std::max(longest, row.size());
  std::vector<ValueRow> columns(longest);
  for (ValueRow& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) columns[c].push_back(std::move(row[c]));
  return columns;
}

// A refusal is final: the text so far is dropped and later appends fail, even ones that would have
// fitted. Comparing before subtracting keeps the unsigned `left_` from wrapping.
bool LimitedText::append(std::string_view text) {
  if (over_) return false;
  const std::size_t bytes = latin1_size(text);
  if (bytes > left_) {
    over_ = true;
    text_ = std::string();
    return false;
  }
  left_ -= bytes;
  text_.append(text);
  return true;
}

std::optional<std::string> LimitedText::take() && {
  if (over_) return std::nullopt;
  return std::move(text_);
}

std::optional<std::string> array_file_text(std::span<const ScriptValue> values, const script::ArrayStore& arrays,
                                           bool rows, std::size_t max_bytes) {
  // The inner arrays are read where they are: one array named many times is
  // not copied once for each name.
  std::vector<const std::vector<script::ArrayElement>*> inner;
  // These pointers lead into the store, which must stay unchanged until the text is done. Ids the
  // store does not hold are passed over.
  for (const ScriptValue& v : values)
    if (const auto* id = v.as_array())
      if (const script::ArrayEntry* entry = script::array_get(arrays, id->id)) inner.push_back(&entry->entries);
  LimitedText text(max_bytes);
  auto field = [&](bool first, const ScriptValue* value) {
    if (!first && !text.append("\t")) return false;
    return value == nullptr || text.append(value_text(*value));
  };
  // Only without inner arrays do the plain values get written; beside even one inner array they
  // are left out.
  if (inner.empty()) {
    for (std::size_t i = 0; i < values.size(); ++i)
      if (!field(i == 0, &values[i])) return std::nullopt;
    return std::move(text).take();
  }
  if (rows) {
    for (std::size_t r = 0; r < inner.size(); ++r) {
      if (r > 0 && !text.append("\n")) return std::nullopt;
      for (std::size_t i = 0; i < inner[r]->size(); ++i)
        if (!field(i == 0, &(*inner[r])[i].second)) return std::nullopt;
    }
    return std::move(text).take();
  }
  std::size_t longest = 0;
  for (const auto* column : inner) longest = std::max(longest, column->size());
  // For {1, 2} and {3} the lines are "1<TAB>3" and "2<TAB>": the null value still writes its tab,
  // which keeps later columns in place.
  for (std::size_t line = 0; line < longest; ++line) {
    if (line > 0 && !text.append("\n")) return std::nullopt;
    for (std::size_t c = 0; c < inner.size(); ++c)
      if (!field(c == 0, line < inner[c]->size() ? &(*inner[c])[line].second : nullptr)) return std::nullopt;
  }
  return std::move(text).take();
}

}  // namespace ziz::game
