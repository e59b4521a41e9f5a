#pragma once
// A record field read as a number, as the JIP LN command modules read one.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A number field, or a reference field as its id.
std::optional<double> form_field_number(const Game& game, FormId form, std::string_view tag, std::string_view path);

}  // namespace ziz::game
