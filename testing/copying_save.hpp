#pragma once
// Saves and world builds that leave the game or the saved world whole, for
// tests that go on playing, save twice, or compare the world before and
// after: the programs move the reference states instead (a converted save
// is never played on).

#include "ziz/base/result.hpp"
#include "ziz/game/state/snapshot.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {
struct Game;
}

namespace ziz::testing {

// The world's saved form with its reference states copied out.
sim::SimState snapshot_world(const sim::World& w);
// A world built from a copy of the saved world.
Result<sim::World> build_world(const snap::SimData& sim, const snap::WorldData& world, const sim::SimState& state);

// The game's saved state, unchecked, with the world's reference states copied.
game::GameSnapshot snapshot_game(const game::Game& game);
// The same refused and validated as the programs' save.
Result<game::GameSnapshot> save_game(const game::Game& game);

}  // namespace ziz::testing
