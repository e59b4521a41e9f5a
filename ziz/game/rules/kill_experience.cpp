#include "ziz/game/rules/kill_experience.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/data/templates.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t PC_LEVEL_MULT = 0x80;

double player_level(const Game& game) {
  if (game.player.level) return *game.player.level;
  return game.sim.player_level();
}

}  // namespace

double actor_level(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return player_level(game);
  if (auto it = game.extra.find(actor); it != game.extra.end() && it->second.level) return *it->second.level;
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return 1;
  const TemplateAnswer stats = template_source(game, *base, actor, TemplateAspect::Stats);
  if (stats.record == nullptr) return 1;
  const std::optional<std::uint32_t> flags = base_flags_override(game, stats.base);
  const bool follows = flags ? (*flags & PC_LEVEL_MULT) != 0 : stats.record->pc_level_mult;
  const double raw = static_cast<double>(stats.record->level);
  if (!follows) return std::max(raw, 1.0);
  double level = std::round(raw * player_level(game) / 1000.0);
  level = std::max(level, static_cast<double>(stats.record->calc_min_level));
  if (stats.record->calc_max_level >= 1) level = std::min(level, static_cast<double>(stats.record->calc_max_level));
  return std::max(level, 1.0);
}

}  // namespace ziz::game
