#pragma once
// The saved world's text as the game-state file holds it under "sim", for
// the tests that compare two saved worlds or look for a member's text.

#include <string>

#include "ziz/sim/world/state.hpp"

namespace ziz::testing {

std::string sim_state_text(const sim::SimState& state);

}  // namespace ziz::testing
