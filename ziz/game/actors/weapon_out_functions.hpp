#pragma once
// IsWeaponOut: whether an actor has its weapon drawn.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily weapon_out_functions();

}  // namespace ziz::game
