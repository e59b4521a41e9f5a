#pragma once
// Actor values that have no stored base of their own: derived from the
// actor's S.P.E.C.I.A.L., its base record and the fAVD game settings.

#include <cstdint>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The base of `code` for the reference; only an attribute the world cannot
// look up fails, with the world's text.
Result<double> derived_actor_value(Game& game, FormId reference, std::uint16_t code);

// A skill's value from its governing attribute and Luck.
double skill_bonus(Game& game, FormId reference, std::uint16_t skill);

// The permanent ability effects on the reference that change `code`, summed.
double effect_damage_resistance(const Game& game, FormId reference, std::uint16_t code);

}  // namespace ziz::game
