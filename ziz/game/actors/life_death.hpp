#pragma once
// Life and death of actors as scripts see them: killing, resurrecting, the
// dead counts and times, the essential flags, and the unconscious,
// restrained and ghost states.

#include <cstdint>
#include <optional>

#include "ziz/game/functions/registry.hpp"
#include "ziz/game/rules/deaths.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

FunctionFamily life_death_functions();

}  // namespace ziz::game
