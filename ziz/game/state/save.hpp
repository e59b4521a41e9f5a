#pragma once
// Saving a game: the live game turned into its saved state.

#include "ziz/base/result.hpp"
#include "ziz/game/state/snapshot.hpp"

namespace ziz::game {

struct Game;

// Copies the game field by field, drops the temporary reference copies and
// records where their clone bases come from, and chooses the format.
GameSnapshot snapshot_game(const Game& game);

// The snapshot, refused while it holds a reference of a temporary cloned
// base, then validated. Warns when edits that last only as long as the game
// are lost.
Result<GameSnapshot> save_game(const Game& game);
// The same for a game nobody plays on afterwards: the reference states are
// moved into the snapshot, so that they are not held twice. The game's
// states keep their ids, bases, places and flags, not their contents.
Result<GameSnapshot> save_game_taking_refs(Game& game);

}  // namespace ziz::game
