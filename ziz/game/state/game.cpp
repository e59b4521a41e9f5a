/*
 * Builds a game around borrowed data and a world it takes over.
 */
#include "ziz/game/state/game.hpp"

#include <limits>

#include "ziz/game/state/coop_rewards.hpp"
#include "ziz/game/state/faction_caches.hpp"
#include "ziz/game/state/lazy_tables.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::game {

Game::Game(const snap::GameData& game_data, sim::World world, const GameConfig& run_config)
    : data(game_data), config(run_config) {
  // `sim` is a base's member, so the initializer list cannot name it.
  sim = std::move(world);
  ui = std::make_unique<ui::Ui>();
  // Traits 1 and 2 start unset; `getcursortrait` answers their fallbacks then.
  constexpr double UNSET = std::numeric_limits<double>::quiet_NaN();
  const std::array<double, 6> start{255, UNSET, UNSET, 255, 255, 255};
  for (std::size_t i = 0; i < start.size(); ++i) cursor_traits[i].value = start[i];
}

// Defaulted here because the header only declares `ui::Ui` and other types held by `unique_ptr`,
// whose deletion needs complete types.
Game::Game(Game&&) noexcept = default;
Game::~Game() = default;

}  // namespace ziz::game
