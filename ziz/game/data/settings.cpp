/*
 * Reads a float from the sim's settings and widens it to double, passing a missing value on as
 * none.
 */
#include "ziz/game/data/settings.hpp"

#include <cstdint>
#include <variant>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

std::optional<double> numeric_setting(const Game& game, std::string_view name) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? std::optional<double>(*v) : std::nullopt;
}

}  // namespace ziz::game
