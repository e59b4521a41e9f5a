/*
 * Computes base Health with one formula for the player, another for NPCs and the bare record value
 * for creatures, taking the record from the template that supplies the stats.
 */
#include "ziz/game/rules/base_health.hpp"

#include <algorithm>

#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t ENDURANCE = 7;
constexpr std::uint32_t LEVEL_FOLLOWS_HEALTH = 0x10;

double setting(const Game& game, const char* name, double fallback) {
  auto v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

}  // namespace

double npc_base_health(Game& game, FormId ref) {
  const double level = actor_level(game, ref);
  const std::optional<FormId> base = resolve_form_id(game, ref);
  if (!base) return 100.0;
  const TemplateAnswer stats = template_source(game, *base, ref, TemplateAspect::Stats);
  if (stats.record == nullptr) return 100.0;

  const double endurance = actor_value_current_or_stored(game, ref, ENDURANCE);
  const double health = static_cast<double>(stats.record->base_health);
  const double levels_up = std::max(level - 1, 0.0);
  // The player's Endurance counts in full and no minimum applies: with the fallbacks, health 100,
  // Endurance 5 and level 3 give 100 + 0 + 100 + 10 = 210.
  if (ref == PLAYER_REF)
    return health + setting(game, "fAVDHealthEnduranceOffset", 0.0) +
           endurance * setting(game, "fAVDHealthEnduranceMult", 20.0) + levels_up * setting(game, "fAVDHealthLevelMult", 5.0);
  if (stats.record->signature == snap::CREA_SIGNATURE) return std::max(health, 1.0);
  // Looked up under the base that supplied the stats; an override replaces the record's own
  // setting even when its bit is clear.
  const std::optional<std::uint32_t> flags = base_flags_override(game, stats.base);
  const bool by_level = flags ? (*flags & LEVEL_FOLLOWS_HEALTH) != 0 : stats.record->auto_calc_stats;
  // With the fallbacks, health 50, Endurance 5 and level 3 give 50 + 20 + 10 = 80, or 70 when
  // Health does not follow the level.
  const double result = health + std::max(endurance - 1, 0.0) * setting(game, "fAVDNPCHealthEnduranceMult", 5.0) +
                        (by_level ? levels_up * setting(game, "fAVDNPCHealthLevelMult", 5.0) : 0.0);
  return std::max(result, 1.0);
}

}  // namespace ziz::game
