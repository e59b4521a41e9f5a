#pragma once
// Whether an actor counts as alerted or fighting, as the game derives a
// drawn weapon from it.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// GetIsAlerted's test (the actor's entry, then the alerted set), else the
// combat table's in-combat flag.
bool is_alerted_or_in_combat(const Game& game, FormId reference);

}  // namespace ziz::game
