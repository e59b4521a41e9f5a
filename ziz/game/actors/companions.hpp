#pragma once
// The player's teammates, the Mister Sandman and Cannibal acts, the crime
// flags, what the last hit did, whom an actor targets, and the explosives
// planted on actors, as scripts read and change them.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

FunctionFamily companion_functions();

}  // namespace ziz::game
