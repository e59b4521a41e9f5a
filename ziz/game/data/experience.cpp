#include "ziz/game/data/experience.hpp"

#include <cmath>

#include "ziz/game/rules/perks.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {
constexpr std::uint8_t ENTRY_POINT_EXPERIENCE = 9;
}

double award_experience(Game& game, std::uint8_t /*source_kind*/, double amount) {
  if (!(amount > 0)) return 0;
  const double adjusted =
      perk_entry_point_value(game, PLAYER_REF, ENTRY_POINT_EXPERIENCE, {}, std::nullopt, amount).value;
  const double added = std::round(std::fmax(adjusted, 0.0) * 1000.0) / 1000.0;
  game.player.xp += added;
  return added;
}

}  // namespace ziz::game
