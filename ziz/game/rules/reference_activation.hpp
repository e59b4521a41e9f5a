#pragma once
// Using a reference: what Activate does. The extender's pre-activation
// handlers may forbid it, the "OnActivate" event is raised, a destroyed
// target refuses, the target's own OnActivate blocks may take over, and
// otherwise the default activation applies what the world makes of the use:
// experience, the player's travel, picked-up items, toggled activators and
// the events that record it.

#include <cstdint>

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

enum class ActivateMode : std::uint8_t {
  Default = 1,    // the target's OnActivate blocks do not run
  RunBlocks = 2,  // they run when the target's script has any
};

// The outcome object ("result" and the outcome's keys), or the error text
// of the default activation.
Result<JsonValue> activate_reference(Game& game, FormId actor, FormId target, ActivateMode mode);

// A destroyed activator, terminal, talking activator or door.
bool target_destroyed(const Game& game, FormId target);

// What using the target does when no script takes the use over.
Result<JsonValue> default_activation(Game& game, FormId actor, FormId target);

}  // namespace ziz::game
