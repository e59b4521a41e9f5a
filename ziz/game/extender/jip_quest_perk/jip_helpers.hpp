#pragma once
// A record field read as a number, by the two rules the command modules
// read one by.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A number field, or a reference field as its id.
std::optional<double> form_field_number(const Game& game, FormId form, std::string_view tag, std::string_view path);

// A number field only: a reference, a text or no value is no number, as the
// readers of weapon, armour, ammunition and item data take their fields.
std::optional<double> form_field_plain_number(const Game& game, FormId form, std::string_view tag,
                                              std::string_view path);

}  // namespace ziz::game
