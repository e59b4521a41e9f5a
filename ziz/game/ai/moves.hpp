#pragma once
// References the game moved, and the actors in the cells around the player.

#include <optional>
#include <set>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// Files a reference the game just moved into the moved sets, marks an
// actor's current package as relocated, and records the move.
void note_reference_moved(Game& game, FormId ref, std::optional<FormId> cell, const Vec3& position);

// The placed actors of the loaded cells, the placed actors moved at run time
// (scripted or not) and the actors created at run time whose current cell is
// loaded; a reference the world has removed is none of them.
std::set<FormId> loaded_actors(const Game& game);

}  // namespace ziz::game
