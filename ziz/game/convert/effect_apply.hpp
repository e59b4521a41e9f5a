#pragma once
// Putting a held value change of an active effect in force on its target.

#include <cstdint>

namespace ziz::game {

struct Game;
struct EffectChange;
using FormId = std::uint32_t;

// The change's amount goes into the target's modifier (the permanent pool
// when the change keeps it there) and is noted as applied.
void ref_effect_apply(Game& game, FormId target, EffectChange& change);

}  // namespace ziz::game
