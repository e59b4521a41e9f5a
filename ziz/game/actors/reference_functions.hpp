#pragma once
// The script functions that tell what a reference is: the calling script's
// own and action references, identity against forms, actor and creature
// tests, and whether a reference is disabled.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily reference_identity_functions();

}  // namespace ziz::game
