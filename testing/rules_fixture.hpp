#pragma once
// A game for the rules and dialogue tests: the sample game's data, changed
// by the test, written as a "game.snap" and read back, with a fake run
// machinery installed so that the test sees what the rules ask of scripts.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "testing/game_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::testing {

struct RulesGame {
  std::unique_ptr<CookedGame> cooked;
  std::optional<game::Game> game;
  FakeRuns* runs = nullptr;

  game::Game& operator*() { return *game; }
  game::Game* operator->() { return &*game; }

  // Every event of the log from `mark` on, in order.
  std::vector<game::GameEvent> events(std::size_t mark = 0) const {
    std::vector<game::GameEvent> out;
    for (std::size_t i = mark; i < game->event_log.size(); ++i) out.push_back(game->event_log[i].event);
    return out;
  }
  template <class E>
  std::vector<E> events_of() const {
    std::vector<E> out;
    for (const auto& e : game->event_log)
      if (const E* x = e.event.as<E>()) out.push_back(*x);
    return out;
  }
};

struct RulesSetup {
  std::function<void(snap::GameData&)> data;
  std::function<void(snap::SimData&)> sim;
  std::function<void(snap::WorldData&)> world;
  std::vector<StoredRecord> records;
  game::GameConfig config = game::GameConfig::conversion();
};

inline RulesGame rules_game(const RulesSetup& setup = {}) {
  snap::GameData data = sample_game_data();
  snap::SimData sim = sample_game_sim_data();
  snap::WorldData world = sample_game_world_data();
  if (setup.data) setup.data(data);
  if (setup.sim) setup.sim(sim);
  if (setup.world) setup.world(world);
  std::vector<StoredRecord> records = sample_records(1);
  records.insert(records.end(), setup.records.begin(), setup.records.end());
  RulesGame g;
  g.cooked = written_cooked_game(sim, world, data, records);
  g.game.emplace(g.cooked->new_game(setup.config));
  g.runs = &install_fake_runs(*g.game);
  return g;
}

}  // namespace ziz::testing
