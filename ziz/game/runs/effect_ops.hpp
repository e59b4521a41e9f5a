#pragma once
// Image-space modifiers applied and removed, with the extender's
// "OnApplyIMOD" and "OnRemoveIMOD" events.

#include <cstddef>
#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// At most this many instances of one modifier are active; a further one
// drops the oldest.
inline constexpr std::size_t IMOD_INSTANCES = 64;

// Raises "OnApplyIMOD" for the modifier, applies one more instance of it
// and records the event.
void fire_on_apply_imod(Game& game, FormId modifier);

// Removes every active instance of the modifier, each with its own
// "OnRemoveIMOD"; false when none was active.
bool fire_on_remove_imod(Game& game, FormId modifier);

}  // namespace ziz::game
