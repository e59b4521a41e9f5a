#include "ziz/game/actors/actor_values.hpp"

#include <cmath>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/derived_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/weight.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t XP = 24, CARRY_WEIGHT = 13;

bool is_special(std::uint16_t code) { return code >= 5 && code <= 11; }

double entry_value(const Game& game, FormId ref, const ActorValueMap ActorEntry::*map, std::uint16_t code) {
  auto e = game.extra.find(ref);
  if (e == game.extra.end()) return 0.0;
  const ActorValueMap& m = e->second.*map;
  auto it = m.find(code);
  return it == m.end() ? 0.0 : it->second;
}

}  // namespace

Result<double> base_actor_value(Game& game, FormId ref, std::uint16_t code) {
  if (is_special(code)) {
    if (const sim::RefState* s = game.sim.live_ref(ref)) {
      if (auto it = s->actor_values.find(std::string(sim::SPECIAL_NAMES[code - 5])); it != s->actor_values.end())
        return static_cast<double>(it->second) - entry_value(game, ref, &ActorEntry::av_permanent, code);
    }
  }
  if (auto e = game.extra.find(ref); e != game.extra.end()) {
    if (auto it = e->second.actor_values.find(code); it != e->second.actor_values.end()) return it->second;
  }
  return derived_actor_value(game, ref, code);
}

Result<double> actor_value(Game& game, FormId ref, std::uint16_t code) {
  if (ref == PLAYER_REF && code == XP) return game.player.xp;
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  return base + entry_value(game, ref, &ActorEntry::av_permanent, code) +
         entry_value(game, ref, &ActorEntry::av_temporary, code) - entry_value(game, ref, &ActorEntry::av_damage, code);
}

Result<void> force_actor_value(Game& game, FormId ref, std::uint16_t code, double delta) {
  const double base = ZIZ_TRY(base_actor_value(game, ref, code));
  const double old = entry_value(game, ref, &ActorEntry::av_permanent, code);
  ActorEntry& e = actor_entry_mut(game, ref);
  const double now = old + delta;
  if (now == 0.0) e.av_permanent.erase(code);
  else e.av_permanent.insert_or_assign(code, now);
  if (is_special(code))
    (void)sim::set_special_value(game.sim, ref, sim::SPECIAL_NAMES[code - 5], static_cast<float>(base + now));
  refresh_encumbrance(game, ref, code);
  return {};
}

void set_actor_value_player_aware(Game& game, FormId ref, std::uint16_t code, double delta) {
  ActorEntry& e = actor_entry_mut(game, ref);
  auto it = e.av_temporary.find(code);
  const double t = (it == e.av_temporary.end() ? 0.0 : it->second) + delta;
  if (std::fabs(t) <= 1e-9) e.av_temporary.erase(code);
  else e.av_temporary.insert_or_assign(code, t);
  refresh_encumbrance(game, ref, code);
}

void refresh_encumbrance(Game& game, FormId ref, std::uint16_t code) {
  if ((code & ~std::uint16_t{8}) != 5) return;
  auto base = sim::carry_weight(game.sim, ref);
  if (!base) return;
  auto carry = actor_value(game, ref, CARRY_WEIGHT);
  if (!carry) return;
  sim::set_carry_bonus(game.sim, ref, *carry - static_cast<double>(*base));
}

}  // namespace ziz::game
