#pragma once
// The function families of the actor, reference, item and quest functions:
// the registry's index takes their bindings from this list.

#include <span>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

std::span<const FunctionFamily> actor_function_families();

}  // namespace ziz::game
