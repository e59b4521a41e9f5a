#pragma once
// The function families: each exports the (opcode, handler) bindings of the
// built-in functions it carries out, and the registry's index is built from
// the list below. A family of another folder is reached through that
// folder's own list (the actors folder's `actor_function_families`).

#include <span>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

// Every family of the game library, this folder's and the other folders'.
std::span<const FunctionFamily> function_families();

}  // namespace ziz::game
