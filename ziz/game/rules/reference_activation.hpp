#pragma once
// Using a reference: what Activate does. The extender's pre-activation
// handlers may forbid it, the "OnActivate" event is raised, a destroyed
// target refuses, the target's own OnActivate blocks may take over, and
// otherwise the default activation applies what the world makes of the use:
// experience, the player's travel, picked-up items, toggled activators,
// drinking from a water source, the activate children it queues and the
// events that record it.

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

// For each activate child of `reference`, in placed order: the
// activate-child event, then the child queued at the game clock plus its
// delay (a negative delay counts as none).
void queue_activate_children(Game& game, FormId reference);

// The drinker drinks from a placed water source: the player's drink time
// is noted, and the water's actor effect is applied with the radiation the
// drinker's perks (entry point 26) let through. A reference that is no
// water source does nothing.
void drink_water(Game& game, FormId drinker, FormId source);

}  // namespace ziz::game
