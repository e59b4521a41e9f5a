#pragma once
// Actor values: where an actor's numbers live (the world's SPECIAL values,
// the four maps of its entry) and the operations that read and change them.

#include <cstdint>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The base value: a SPECIAL value the world keeps (less the permanent
// modifier), else the entry's own base, else the derived value.
Result<double> base_actor_value(Game& game, FormId ref, std::uint16_t code);
// Base plus permanent and temporary modifiers less damage; the player's
// experience for the player's code 24.
Result<double> actor_value(Game& game, FormId ref, std::uint16_t code);
// Permanent modifier += delta, a SPECIAL value also in the world.
Result<void> force_actor_value(Game& game, FormId ref, std::uint16_t code, double delta);
// Temporary modifier += delta.
void set_actor_value_player_aware(Game& game, FormId ref, std::uint16_t code, double delta);
// The world's carry-weight bonus after Strength (5) or Carry Weight (13)
// changed; any other code changes nothing.
void refresh_encumbrance(Game& game, FormId ref, std::uint16_t code);

}  // namespace ziz::game
