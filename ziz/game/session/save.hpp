#pragma once
// Saving a game: the live game turned into its saved state.

#include <functional>

#include "ziz/base/result.hpp"
#include "ziz/game/state/snapshot.hpp"

namespace ziz::game {

struct Game;

// The game copied field by field around the world's saved state that
// `world_state` makes, once the doors' live open states are read: drops the
// temporary reference copies and records where their clone bases come
// from, and chooses the format.
GameSnapshot snapshot_game_with(const Game& game, const std::function<sim::SimState()>& world_state);
// The snapshot refused while it holds a reference of a temporary cloned
// base, then validated. Warns when edits that last only as long as the game
// are lost.
Result<GameSnapshot> checked_save(const Game& game, GameSnapshot s);

// The save of a game nobody plays on afterwards: the reference states are
// moved into the snapshot, so that they are not held twice. The game's
// states keep their ids, bases, places and flags, not their contents.
Result<GameSnapshot> save_game_taking_refs(Game& game);

}  // namespace ziz::game
