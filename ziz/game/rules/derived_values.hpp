#pragma once
// Actor values without a stored base of their own, derived from the actor's
// SPECIAL values, its base record and game settings.

#include <cstdint>
#include <optional>

#include "ziz/base/result.hpp"
#include "ziz/game/rules/base_flags.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The derived base value of an actor value. Derived so far: the SPECIAL
// values (5 to 11), Carry Weight (13), Health (16), the limb conditions
// (25 to 31) and the skills (32 to 45); any other code is refused.
Result<double> derived_actor_value(Game& game, FormId ref, std::uint16_t code);

// A skill from its governing attribute and Luck.
double skill_bonus(Game& game, FormId ref, std::uint16_t skill);

// The game's override of a base's ACBS flag word, which sex tests read.
inline std::optional<std::uint32_t> actor_sex(const Game& game, FormId base) { return actor_base_flags_override(game, base); }

}  // namespace ziz::game
