#pragma once
// One moment of a UI typewriter: the alpha of each of its characters at a
// reading of the session clock.

#include <string>
#include <utility>
#include <vector>

#include "ziz/game/extender/module_state.hpp"

namespace ziz::game {

// Pushes ("{path}_TA{i}", alpha 0 to 255) for each character in order, and
// answers whether the entry still runs (the time since its start is below
// its duration plus its fade).
bool typewriter_step(double now, const TypewriterEntry& entry, std::vector<std::pair<std::string, double>>& out);

}  // namespace ziz::game
