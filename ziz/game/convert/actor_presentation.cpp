/*
 * Works out base health in two lookups and one of three formulas. The reference leads to its base
 * form, the base leads through the template lookup to the record that supplies its stats, and the
 * kind of actor picks the formula. Multipliers are read from the game settings on each call, and
 * no result is kept here.
 */
#include "ziz/game/convert/actor_presentation.hpp"

#include <algorithm>
#include <string_view>

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/rules/base_flags.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t ENDURANCE = 7;
constexpr std::uint32_t LEVEL_HEALTH_BIT = 0x10;

double setting(const Game& game, std::string_view name, double fallback) {
  // A setting that is present counts even at 0; the fallback is for one that is absent.
  if (auto v = sim::game_setting_f32(game.sim, name)) return *v;
  return fallback;
}

}  // namespace

double npc_base_health(Game& game, FormId reference) {
  const double level = actor_level(game, reference);
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return 100.0;
  const TemplateAnswer a = template_source(game, *base, reference, TemplateAspect::Stats);
  if (a.record == nullptr) return 100.0;
  const snap::ActorBaseData& r = *a.record;
  const double health = static_cast<double>(r.base_health);
  auto e = base_actor_value(game, reference, ENDURANCE);
  // Without a base Endurance the permanent modifier is not counted either.
  const double endurance = e ? *e + permanent_of(game, reference, ENDURANCE) : 0.0;
  if (reference == PLAYER_REF)
    return health + setting(game, "fAVDHealthEnduranceOffset", 0.0) +
           endurance * setting(game, "fAVDHealthEnduranceMult", 20.0) +
           std::max(level - 1, 0.0) * setting(game, "fAVDHealthLevelMult", 5.0);
  if (r.signature == snap::Signature{'C', 'R', 'E', 'A'}) return std::max(health, 1.0);
  const auto flags = actor_base_flags_override(game, *base);
  const bool by_level = flags ? (*flags & LEVEL_HEALTH_BIT) != 0 : r.npc_flag_4;
  // With the fallback multipliers, a record of 50, Endurance 5 and level 3 give 50 + 4 * 5 + 2 * 5
  // = 80 when the level counts, else 70.
  double out = health + std::max(endurance - 1, 0.0) * setting(game, "fAVDNPCHealthEnduranceMult", 5.0);
  if (by_level) out += std::max(level - 1, 0.0) * setting(game, "fAVDNPCHealthLevelMult", 5.0);
  return std::max(out, 1.0);
}

}  // namespace ziz::game
