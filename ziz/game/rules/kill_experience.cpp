#include "ziz/game/rules/kill_experience.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/data/templates.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/rules/base_flags.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t PC_LEVEL_MULT_BIT = 1u << 7;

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
  const TemplateAnswer a = template_source(game, *base, actor, TemplateAspect::Stats);
  if (a.record == nullptr) return 1;
  const snap::ActorBaseData& r = *a.record;
  const auto flags = actor_base_flags_override(game, a.base);
  const bool follows_player = flags ? (*flags & PC_LEVEL_MULT_BIT) != 0 : r.pc_level_mult;
  if (!follows_player) return std::max<double>(static_cast<double>(r.level), 1);
  double level = std::round(static_cast<double>(r.level) * player_level(game) / 1000.0);
  level = std::max(level, static_cast<double>(r.calc_min_level));
  if (r.calc_max_level >= 1) level = std::min(level, static_cast<double>(r.calc_max_level));
  return std::max(level, 1.0);
}

}  // namespace ziz::game
