#pragma once
// Which references count as persistent, and the actors created during play.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The game's override, else the player, else the placed record's flag.
bool is_persistent_ref(const Game& game, FormId reference);

// The live, not deleted created references (0xFF000000 upward) of actor
// bases (NPC_, CREA, LVLN, LVLC), ascending.
std::vector<FormId> created_actor_refs(const Game& game);

}  // namespace ziz::game
