#pragma once
// Enabling and disabling references, with the fade-out a fading Disable
// starts, the OnEnable and OnDisable events and the enable-parent rule.

#include <cstdint>

#include "ziz/base/result.hpp"
#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

Result<void> enable_reference(Game& game, FormId reference, bool fade);
Result<void> disable_reference(Game& game, FormId reference, bool fade);
// True for a reference whose enabled state its enable parent decides.
bool follows_enable_parent(const Game& game, FormId reference);

// Enable and Disable.
FunctionFamily enable_functions();

}  // namespace ziz::game
