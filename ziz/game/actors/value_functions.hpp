#pragma once
// The script functions that read and change actor values.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily actor_value_functions();

}  // namespace ziz::game
