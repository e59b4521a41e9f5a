#pragma once
// Projectile record values as the game sees them, and the number of any
// record field.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The projectile's explosion: a scripted DATA edit first, else its record's.
std::optional<FormId> projectile_explosion(const Game& game, FormId projectile);

// A field's number, edits first: a reference or array counts as its id, a
// text and no value as 0.
double record_number_field(const Game& game, FormId form, std::string_view tag, std::string_view path);

// Gives a fresh clone of an explosion the source's data, links and model as
// field edits; any other source copies nothing.
void copy_explosion_fields(Game& game, FormId source, FormId target);

}  // namespace ziz::game
