// Mutations of a script IR's JSON text for the fuzz programs that run IR:
// byte mutations almost never rewrite a whole name or number and keep the
// JSON form valid, so these rewrite one in place.
#pragma once

#include <cstddef>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ziz::testing {

// The positions just past every occurrence of `needle` in `text`.
inline std::vector<std::size_t> positions_after(std::string_view text, std::string_view needle) {
  std::vector<std::size_t> at;
  for (std::size_t i = text.find(needle); i != std::string_view::npos; i = text.find(needle, i + 1))
    at.push_back(i + needle.size());
  return at;
}

// The name of one call by name, picked at random: where it starts and ends
// between its quotes.
inline std::optional<std::pair<std::size_t, std::size_t>> pick_call_name(std::string_view text, std::minstd_rand& rng) {
  const auto at = positions_after(text, R"("by":"name","id":")");
  if (at.empty()) return std::nullopt;
  const std::size_t start = at[rng() % at.size()];
  const std::size_t end = text.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::pair{start, end};
}

// One number literal, picked at random, becomes one of `values`, in its
// value and in its text alike.
inline bool replace_number_literal(std::string& text, std::minstd_rand& rng, std::span<const char* const> values) {
  const auto at = positions_after(text, R"("x":"num","value":)");
  if (at.empty() || values.empty()) return false;
  const std::size_t start = at[rng() % at.size()];
  const std::size_t comma = text.find(',', start);
  const std::string_view text_key = R"("text":")";
  if (comma == std::string::npos || text.compare(comma + 1, text_key.size(), text_key) != 0) return false;
  const std::size_t quote = text.find('"', comma + 1 + text_key.size());
  if (quote == std::string::npos) return false;
  const std::string value = values[rng() % values.size()];
  text.replace(comma + 1 + text_key.size(), quote - comma - 1 - text_key.size(), value);
  text.replace(start, comma - start, value);
  return true;
}

}  // namespace ziz::testing
