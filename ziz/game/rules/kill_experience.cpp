#include "ziz/game/rules/kill_experience.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/data/templates.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/rules/derived_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

double player_level(const Game& game) {
  return game.player.level ? static_cast<double>(*game.player.level) : static_cast<double>(game.sim.player_level());
}

}  // namespace

double actor_level(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return player_level(game);
  if (auto e = game.extra.find(actor); e != game.extra.end() && e->second.level) return *e->second.level;
  auto base = resolve_form_id(game, actor);
  if (!base) return 1.0;
  const TemplateAnswer t = template_source(game, *base, actor, TemplateAspect::Stats);
  if (t.record == nullptr) return 1.0;
  const snap::ActorBaseData& r = *t.record;
  bool mult = r.pc_level_mult;
  if (auto flags = actor_base_flags_override(game, t.base)) mult = (*flags & 0x80) != 0;
  if (!mult) return std::max(static_cast<double>(r.level), 1.0);
  double level = std::round(static_cast<double>(r.level) * player_level(game) / 1000.0);
  level = std::max(level, static_cast<double>(r.calc_min_level));
  if (r.calc_max_level >= 1) level = std::min(level, static_cast<double>(r.calc_max_level));
  return std::max(level, 1.0);
}

}  // namespace ziz::game
