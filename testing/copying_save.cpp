/*
 * Calls the sim and game functions that leave out or take over the reference states, and gives
 * them copies of those states, so the caller's const world, game or saved state stays whole.
 */
#include "testing/copying_save.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/state_taking.hpp"

namespace ziz::testing {

sim::SimState snapshot_world(const sim::World& w) {
  sim::SimState s = sim::snapshot_world_but_refs(w);
  // The size is the most that can be put: references that kept_in_save turns down are skipped.
  s.refs.fill(w.live_refs.size(), [&w](auto&& put) {
    for (const auto& [id, r] : w.live_refs)
      if (sim::kept_in_save(id, r)) put(id, r);
  });
  return s;
}

Result<sim::World> build_world(const snap::SimData& sim, const snap::WorldData& world, const sim::SimState& state) {
  sim::SimState copy = state;
  return sim::build_world_taking_refs(sim, world, copy);
}

game::GameSnapshot snapshot_game(const game::Game& game) {
  return game::snapshot_game_with(game, [&game] { return snapshot_world(game.sim); });
}

Result<game::GameSnapshot> save_game(const game::Game& game) { return game::checked_save(game, snapshot_game(game)); }

}  // namespace ziz::testing
