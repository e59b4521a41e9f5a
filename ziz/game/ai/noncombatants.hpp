#pragma once
// Actors that take no part in a fight: a creature that never fights, and a
// ghost.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A creature base flagged as never fighting, with creature type and combat
// skill both 0 and no weapon about it.
bool never_fights(const Game& game, FormId actor);

// Whether the base, as it supplies the base flags of the reference, is a
// ghost creature (ACBS bit 29).
bool base_is_ghost(const Game& game, FormId base, FormId reference);

}  // namespace ziz::game
