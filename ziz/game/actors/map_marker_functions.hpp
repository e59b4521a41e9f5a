#pragma once
// The player's map: markers shown one by one or all at once, whether a
// marker is visible or a fast-travel target, and fast travel switched.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily map_marker_functions();

}  // namespace ziz::game
