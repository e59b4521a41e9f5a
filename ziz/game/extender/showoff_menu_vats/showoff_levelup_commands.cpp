#include "ziz/game/extender/showoff_menu_vats/showoff_levelup_commands.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

enum Name : std::uint8_t {
  ShowPerkMenu, ShowSkillMenu, ShowSkillsMenu, GetPage, GetCurrentPage, SetPage, SetCurrentPage, GetPoints,
  SetCanExitEarly, ShowPauseMenu, IsLookingAround, IsActivationPromptShown, IsDrinkingPlacedWater,
  GetFastTravelOverride, GetVatsMaxEngageDistance, SetForceDrawHitscan, SetTracerChanceOverride,
  GetExplosionRadius, SetExplosionRadius, GetExplosionSource, SetExplosionSource, GetProjectileIsStuck,
  HighlightAlt, RemoveAllItems, ToAnsiChar, SpawnTracingProjectile, RefillPlayerAmmo,
};

CommandResult number(double x) { return CommandResult{ScriptValue::num(x)}; }

}  // namespace

CommandResult showoff_levelup_commands(Game& game, const CommandContext& context, std::string_view name, bool,
                                       FormId, std::optional<FormId>, std::span<const ScriptValue> args) {
  if (name.size() < 10 || name.size() > 34) return CommandResult{CommandResult::NotMine{}};
  const std::optional<std::size_t> which = SHOWOFF_LEVELUP_NAMES.find(name);
  if (!which) return CommandResult{CommandResult::NotMine{}};
  switch (*which) {
    case GetVatsMaxEngageDistance:
      return number(sim::game_setting_f32(game.sim, "fVATSMaxEngageDistance").value_or(5000.0f));
    case ToAnsiChar: return CommandResult{ScriptValue::str("")};
    case SpawnTracingProjectile: return CommandResult{ScriptValue::ref(0)};
    case RefillPlayerAmmo: return call_function_by_name(game, context, "refillammo", true, PLAYER_REF, args);
    default: break;
  }
  // Not built yet: left to the modules after this one, as before.
  return CommandResult{CommandResult::NotMine{}};
}

}  // namespace ziz::game
