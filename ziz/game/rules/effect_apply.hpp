#pragma once
// Putting a held value change of an active effect in force on its target.

#include <cstdint>

namespace ziz::game {

struct Game;
struct EffectChange;
using FormId = std::uint32_t;

// The change's amount goes into the target's modifier (the permanent pool
// when the change keeps it there) and is noted as applied. A decrease of a
// S.P.E.C.I.A.L. value or a skill stops at zero: it takes no more than the
// current value (-0 when that cannot be read).
void ref_effect_apply(Game& game, FormId target, EffectChange& change);

}  // namespace ziz::game
