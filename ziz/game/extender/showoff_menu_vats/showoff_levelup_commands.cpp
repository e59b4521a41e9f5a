#include "ziz/game/extender/showoff_menu_vats/showoff_levelup_commands.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/actors/equipped.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/menus.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/showoff4/item_services.hpp"
#include "ziz/game/extender/showoff_menu_vats/showoff_rules.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/functions/rest.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/magic_items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

enum Name : std::uint8_t {
  ShowPerkMenu, ShowSkillMenu, ShowSkillsMenu, GetPage, GetCurrentPage, SetPage, SetCurrentPage, GetPoints,
  SetCanExitEarly, ShowPauseMenu, IsLookingAround, IsActivationPromptShown, IsDrinkingPlacedWater,
  GetFastTravelOverride, GetVatsMaxEngageDistance, SetForceDrawHitscan, SetTracerChanceOverride,
  GetExplosionRadius, SetExplosionRadius, GetExplosionSource, SetExplosionSource, GetProjectileIsStuck,
  HighlightAlt, RemoveAllItems, ToAnsiChar, SpawnTracingProjectile, RefillPlayerAmmo, GetApCost,
  GetWeaponAttackApCost, GetItemValue, GetNumCombatActors, KillAllHostiles, ForceHitReaction,
  ForceHitStaggerReaction, GetHitLocationLingering, ForceRecoilAnim, GetVatsTargetable, IsInvisibleToPlayer,
  HasNightVisionActive, PlaceAtReticleAlt, GetPcCanFastTravel, GetSpellUsageNumEx,
};

constexpr FormId UNARMED = 0x1F4;
constexpr FormId GAME_HOUR_GLOBAL = 0x38;
constexpr std::uint16_t BARTER_MENU = 1053;
constexpr std::uint8_t EP_CALCULATE_AP_COST = 40;  // of a weapon attack

struct ApCostSetting {
  std::string_view name;
  float fallback;
};
// By weapon animation type 0 to 13; any other type costs as a rifle.
constexpr std::array<ApCostSetting, 14> AP_COST_SETTINGS{{
    {"fActionPointsAttackUnarmed", 22},      {"fActionPointsAttackOneHandMelee", 15},
    {"fActionPointsAttackTwoHandMelee", 30}, {"fActionPointsAttackPistol", 20},
    {"fActionPointsAttackPistol", 20},       {"fActionPointsAttackRifle", 25},
    {"fActionPointsAttackRifle", 25},        {"fActionPointsAttackRifle", 25},
    {"fActionPointsAttackHandle", 20},       {"fActionPointsAttackLauncher", 40},
    {"fActionPointsAttackGrenade", 35},      {"fActionPointsAttackMine", 10},
    {"fActionPointsAttackMine", 10},         {"fActionPointsAttackGrenade", 35},
}};

CommandResult number(double x) { return CommandResult{ScriptValue::num(x)}; }

// A true number argument: a number other than 0, NaN included.
bool value_truthy_number(const ScriptValue& v) {
  const ScriptValue::Num* n = v.as_num();
  return n && n->value != 0;
}

std::optional<double> field_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  const ScriptValue::Num* n = v ? v->as_num() : nullptr;
  return n ? std::optional<double>(n->value) : std::nullopt;
}

std::optional<std::int64_t> arg_int(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  return n ? std::optional<std::int64_t>(saturate_cast<std::int64_t>(n->value)) : std::nullopt;
}

double attack_ap_cost(Game& game, std::span<const ScriptValue> args) {
  FormId weapon = UNARMED;
  if (const std::optional<FormId> given = arg_form_id(args, 1)) weapon = *given;
  else if (const std::optional<FormId> equipped = has_equipped_weapon(game, PLAYER_REF)) weapon = *equipped;
  const std::optional<double> type_field = field_number(game, weapon, "DNAM", "animation_type");
  const std::int64_t type = type_field ? saturate_cast<std::int64_t>(*type_field) : 0;
  const std::optional<std::int64_t> kind = arg_int(args, 0);
  double base = 0;
  if (kind == 2) return 0;
  if (kind == 1) {
    if (type != 1 && type != 2) return 0;
    const std::optional<double> vats = field_number(game, weapon, "VATS", "ap");
    base = vats && *vats > 0 ? *vats : 0;
  } else {
    const std::optional<double> flags2 = field_number(game, weapon, "DNAM", "flags2");
    const std::optional<double> override_ap = field_number(game, weapon, "DNAM", "override_action_points");
    if (weapon != UNARMED && flags2 && (flags_u64(*flags2) & 8) != 0 && override_ap) {
      base = *override_ap;
    } else {
      const ApCostSetting& row = type >= 0 && type < 14 ? AP_COST_SETTINGS[static_cast<std::size_t>(type)]
                                                        : AP_COST_SETTINGS[5];
      base = sim::game_setting_f32(game.sim, row.name).value_or(row.fallback);
    }
  }
  if (!(base > 0)) return 0;
  const std::optional<FormId> filter[] = {weapon};
  const double cost = perk_entry_point_value(game, PLAYER_REF, EP_CALCULATE_AP_COST, filter, std::nullopt, base).value;
  return std::isnan(cost) ? 0 : std::max(cost, 0.0);
}

// Placed items keep their condition and mods; an item in an inventory (its
// temporary reference) may also be bought or sold at the barter price.
double item_value(Game& game, FormId receiver, std::span<const ScriptValue> args) {
  FormId item = 0;
  std::optional<StackCondition> stack;
  std::optional<std::uint8_t> barter_side;
  const std::size_t slot = receiver - TEMP_INVENTORY_REF_FIRST;
  if (receiver >= TEMP_INVENTORY_REF_FIRST && receiver < 0xFE7E0000u && slot < game.temp_inventory_refs.size()) {
    const auto [owner, base] = game.temp_inventory_refs[slot];
    item = base;
    if (const sim::RefState* live = game.sim.live_ref(owner)) stack = inventory_stack_condition(item, *live);
    barter_side = owner == PLAYER_REF ? 1 : 0;
  } else {
    const std::optional<FormId> base = resolve_form_id(game, receiver);
    if (!base) return -1;
    item = *base;
    if (const sim::RefState* live = game.sim.live_ref(receiver))
      stack = StackCondition{live->extra.condition.has_value(), live->extra.condition.value_or(0), live->extra.mods};
    else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(receiver))
      stack = StackCondition{placed->extras->health.has_value(), placed->extras->health.value_or(0), 0};
  }
  const snap::BaseItem* data = sim::base_data(game.sim, item);
  if (!data) return -1;
  double value = 0;
  if (auto it = game.forms.item_values.find(item); it != game.forms.item_values.end()) value = it->second;
  else if (data->value) value = *data->value;
  else return -1;
  const StackCondition held = stack.value_or(StackCondition{});
  const bool force = data->health.value_or(0) >= 1;
  value = item_condition_value(game, value, held.has_health, held.health, force);
  value += sim::weapon_mods_value(*game.sim.sim, clone_source(game, item), held.mods);
  if (barter_side && !args.empty() && value_truthy_number(args[0]) && menu_mode(game, BARTER_MENU))
    value *= barter_price_factor(game, *barter_side);
  return std::round(value);
}

bool hit_reaction(Game& game, FormId actor, std::span<const ScriptValue> args) {
  const ActorEntry* entry = actor_entry(game, actor);
  if (!entry || !entry->last_hit || entry->last_hit->location < 0) return false;
  if (!args.empty() && value_truthy_number(args[0]))
    if (const Result<std::uint16_t> code = parse_actor_value(game, "IgnoreCrippledLimbs"))
      if (actor_value_positive(game, actor, *code)) return false;
  return true;
}

// KillActor on every enabled hostile near the player, the killer named
// when given; the first failure stops the walk.
CommandResult kill_all_hostiles(Game& game, std::span<const ScriptValue> args) {
  std::vector<std::string> kill_args;
  if (const std::optional<FormId> killer = arg_form_id(args, 0)) kill_args = form_id_text_args(*killer);
  for (FormId actor : loaded_actors(game)) {
    if (actor == PLAYER_REF) continue;
    if (const ActorEntry* entry = actor_entry(game, actor); entry && entry->teammate) continue;
    if (!ref_is_enabled(game, actor) || !is_hostile_to_player(game, actor)) continue;
    const auto killed = run_vanilla_command_by_name(game, actor, "KillActor", kill_args, "KillAllHostiles");
    if (!killed) return CommandResult{CommandResult::Failed{killed.error().message}};
  }
  return number(0);
}

bool night_vision_active(Game& game, const CommandContext& context) {
  const CommandResult scope = call_function_by_name(game, context, "getpcusingscope", false, 0, {});
  const ScriptValue* v = std::get_if<ScriptValue>(&scope.v);
  if (!v || !value_truthy_number(*v)) return false;
  const std::optional<FormId> weapon = has_equipped_weapon(game, PLAYER_REF);
  if (!weapon || !scope_has_night_vision(game, *weapon)) return false;
  const auto hour = sim::global_value(game.sim, GAME_HOUR_GLOBAL);
  const double h = hour ? *hour : 12;
  return h >= 20 || h < 6;
}

double spell_usage(const Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> spell = arg_form_id(args, 0);
  if (!spell || !receiver) return 0;
  for (const ActiveEffect& e : game.effects)
    if (e.target == *receiver && e.source == *spell && e.effect == USAGE_BASE_EFFECT) return e.usage;
  return 0;
}

bool recoil_anim(Game& game, FormId actor) {
  if (actor != PLAYER_REF) {
    const snap::PlacedRef* placed = game.sim.world_data->placed_ref(actor);
    if (!placed || !placed->is_actor()) return false;
  }
  if (const ActorEntry* entry = actor_entry(game, actor); entry && entry->teammate) return false;
  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  if (!weapon) return true;
  const std::optional<double> type = field_number(game, *weapon, "DNAM", "animation_type");
  return !(type && *type > 2);
}

}  // namespace

CommandResult showoff_levelup_commands(Game& game, const CommandContext& context, std::string_view name, bool,
                                       FormId, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (name.size() < 10 || name.size() > 34) return CommandResult{CommandResult::NotMine{}};
  const std::optional<std::size_t> which = SHOWOFF_LEVELUP_NAMES.find(name);
  if (!which) return CommandResult{CommandResult::NotMine{}};
  switch (*which) {
    case GetVatsMaxEngageDistance:
      return number(sim::game_setting_f32(game.sim, "fVATSMaxEngageDistance").value_or(5000.0f));
    case GetApCost:
    case GetWeaponAttackApCost: return number(attack_ap_cost(game, args));
    case GetItemValue: return number(receiver ? item_value(game, *receiver, args) : -1);
    case ForceHitReaction:
    case ForceHitStaggerReaction: return number(receiver && hit_reaction(game, *receiver, args) ? 1 : 0);
    case GetHitLocationLingering: {
      const ActorEntry* entry = receiver ? actor_entry(game, *receiver) : nullptr;
      return number(entry && entry->last_hit ? entry->last_hit->location : -1);
    }
    case ForceRecoilAnim: return number(receiver && recoil_anim(game, *receiver) ? 1 : 0);
    case IsInvisibleToPlayer: return number(receiver && is_invisible_to_player(game, *receiver) ? 1 : 0);
    case GetFastTravelOverride: return number(game.player.fast_travel.travel_disabled ? 1 : 0);
    case GetPcCanFastTravel: return number(can_fast_travel(game, context) ? 1 : 0);
    case KillAllHostiles: return kill_all_hostiles(game, args);
    case HasNightVisionActive: return number(night_vision_active(game, context) ? 1 : 0);
    case GetSpellUsageNumEx: return number(spell_usage(game, receiver, args));
    case ToAnsiChar: return CommandResult{ScriptValue::str("")};
    case SpawnTracingProjectile: return CommandResult{ScriptValue::ref(0)};
    case RefillPlayerAmmo: return call_function_by_name(game, context, "refillammo", true, PLAYER_REF, args);
    default: break;
  }
  // Not built yet: left to the modules after this one, as before.
  return CommandResult{CommandResult::NotMine{}};
}

}  // namespace ziz::game
