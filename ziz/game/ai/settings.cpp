/*
 * Turns a named game setting into a double for numeric callers, giving none for an unknown name or
 * a text value.
 */
#include "ziz/game/ai/settings.hpp"

#include <cstdint>
#include <variant>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

std::optional<double> numeric_setting(const Game& game, std::string_view name) {
  const snap::Setting* s = sim::game_setting(game.sim, name);
  if (s == nullptr) return std::nullopt;
  if (const auto* f = std::get_if<float>(s)) return static_cast<double>(*f);
  // The step through float rounds large integers: 16777217 comes out as 16777216.
  if (const auto* i = std::get_if<std::int32_t>(s)) return static_cast<double>(static_cast<float>(*i));
  return std::nullopt;
}

}  // namespace ziz::game
