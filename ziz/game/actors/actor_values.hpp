#pragma once
// Actor values as the game keeps them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A S.P.E.C.I.A.L. attribute (codes 5 to 11) as the world keeps it for the
// actor: its base with the permanent modifier; 0 when the world has none
// or the code is no attribute.
double attribute_value(const Game& game, FormId actor, std::uint16_t code);

// The display names of the actor values by code.
extern const std::array<std::string_view, 77> ACTOR_VALUE_NAMES;

// A code from a decimal number (an optional "+", at most 65535) or from a
// name: the game data's "actor_value" names, the aliases, then the display
// names, compared without white space, "_" or case.
Result<std::uint16_t> parse_actor_value(const Game& game, std::string_view text);

// Without white space and "_", in Unicode lower case.
std::string normalize_value_name(std::string_view text);

// The base of an actor value: a S.P.E.C.I.A.L. attribute the world stores
// less its permanent modifier, else the actor entry's stored base. Values
// the game derives from records and settings are not worked out here; they
// fail with "{code} of {label} has no stored base".
Result<double> base_actor_value(const Game& game, FormId ref, std::uint16_t code);

// The base with the permanent and temporary modifiers, less the damage;
// the player's experience (24) is the player's own field.
Result<double> actor_value(const Game& game, FormId ref, std::uint16_t code);

// The base, the permanent modifier and the damage; absent parts count 0.
struct ActorValueParts {
  double base = 0;
  double modifier = 0;
  double damage = 0;
};
Result<ActorValueParts> base_actor_value_opt(const Game& game, FormId ref, std::uint16_t code);

}  // namespace ziz::game
