#pragma once
// Registration numbers of the UI cache listed in ranges, the wildcard test
// of file names, and the optional text-measuring service.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/script/vm/arrays.hpp"
#include "ziz/ui/ops.hpp"

namespace ziz::game {

struct Game;

std::vector<std::int64_t> registered_ids(const ui::TileRegistry& registry, std::string_view key);
std::vector<std::int64_t> registered_ids_in_range(const ui::TileRegistry& registry, std::string_view key, double from,
                                                  double to);
namespace menus {
// '?' one character, '*' any run; ASCII letters fold. UTF-8 characters, where
// the folder listings' matcher of the same name takes bytes as they are.
bool wildcard_match(std::string_view pattern, std::string_view text);
}  // namespace menus
std::vector<double> string_dimensions(Game& game, std::span<const script::ScriptValue> args);
std::vector<script::ArrayElement> numbers_to_array_elements(std::span<const double> numbers, double first_key);

}  // namespace ziz::game
