#pragma once
// The scale of references, the heading toward another reference, lock
// levels, whether a reference is loaded, and the container of an item's
// script.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The live scale, else the actor entry's, else the placed record's, else 1.
double reference_scale(const Game& game, FormId reference);

// ModScale: the scale changes by the amount, kept within 0.5..2.
CallResult mod_scale(Game& game, const ScriptCall& call, CallArgs args);

FunctionFamily object_query_functions();

}  // namespace ziz::game
