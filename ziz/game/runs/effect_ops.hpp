#pragma once
// Effect operations of the extender's runs that the core calls.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Raises "OnApplyIMOD" for the modifier, applies it (the oldest instance of
// it goes when 64 are applied) and records the event.
void fire_on_apply_imod(Game& game, FormId modifier);

}  // namespace ziz::game

namespace ziz::game {

// While an instance of the modifier is applied, raises "OnRemoveIMOD" for
// it and removes the first such instance.
void fire_on_remove_imod(Game& game, FormId modifier);

}  // namespace ziz::game
