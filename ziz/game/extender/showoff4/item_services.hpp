#pragma once
// Reads that several command modules share: the biped slots of an item, the
// distance between two references in one place, an item's value after its
// condition, faction membership, and a reference's place as a line of text.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A weapon takes the weapon slot; an armor its biped flags (low 20 bits).
std::uint32_t item_biped_flags(const Game& game, FormId form);
// None unless both references are in the same interior or worldspace.
std::optional<double> ref_position_check(const Game& game, FormId a, FormId b);
// The value on the game's worn-item curve; without `force`, an item without
// condition keeps its value.
double item_condition_value(const Game& game, double value, bool has_condition, float condition, bool force);
// The actor's own rank when it has one, else (when asked) the full lookup.
bool actor_in_faction(const Game& game, FormId actor, FormId faction, bool consult_base);
// "<place hex> <x> <y> <z + 1>", the place an interior or a worldspace;
// empty when the reference has no such place.
std::string ref_location_text(Game& game, FormId reference);

}  // namespace ziz::game
