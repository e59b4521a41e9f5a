#include "ziz/game/extender/showoff_actor/showoff_actor_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/base/numeric.hpp"

#include "ziz/base/actor_values.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/functions/console/commands.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/nvse_misc/nvse_misc_commands.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/showoff_menu_vats/showoff_rules.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data_lookups.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

enum Name : std::uint8_t {
  GetAvName, GetActorValueName, GetAvDamage, GetActorValueDamage, IsLimbCrippled, GetNumCrippledLimbs,
  GetCrippledLimbsAsBitmask, IsActorAlt, IsBaseForm, IsReferenceCloned, GetItemCanHaveHealth, IsWeaponMelee,
  IsEquippedWeaponMelee, IsEquippedWeaponRanged, GetEquippedWeapon, GetAmmoName, SetAmmoName,
  GetCreatureFootWeight, GetCreatureTurningSpeed, SetCreatureReach, SetCreatureBaseScale, SetCreatureFootWeight,
  SetCreatureTurningSpeed, GetIngestibleConsumeSound, SetIngestibleConsumeSound, GetCellZone,
  GetCellEncounterZone, GetZoneRespawns, ModNumericGameSetting, GetDebugMode, SetDebugMode,
};

constexpr FormId UNARMED = 0x1F4;

using answers::number, answers::reference;

// A code, or a name the game knows; anything else names no actor value.
std::optional<std::uint16_t> arg_actor_value(Game& game, std::span<const ScriptValue> args) {
  if (args.empty()) return std::nullopt;
  if (const ScriptValue::Str* s = args[0].as_str()) {
    const Result<std::uint16_t> code = parse_paid_actor_value(game, s->text);
    return code ? std::optional<std::uint16_t>(*code) : std::nullopt;
  }
  if (const ScriptValue::Num* n = args[0].as_num())
    return saturate_cast<std::uint16_t>(n->value);
  return std::nullopt;
}

// The first argument as a form, else the receiver, taken to what it stands for.
std::optional<FormId> fallback_form(const Game& game, std::span<const ScriptValue> args,
                                    std::optional<FormId> receiver, std::size_t index) {
  std::optional<FormId> form = arg_form_id(args, index);
  if (!form) form = receiver;
  if (!form) return std::nullopt;
  return resolve_form_id(game, *form).value_or(*form);
}

// The form's own record type: a clone is in no form-type map, so it is of no
// type here; the ammunition and consume-sound commands ask the clone's source.
bool has_type(const Game& game, std::optional<FormId> form, std::initializer_list<std::string_view> types) {
  if (!form) return false;
  const std::optional<std::string> type = record_type(game.data, *form);
  return type && std::find(types.begin(), types.end(), *type) != types.end();
}

// A weapon without a numeric animation type counts as melee.
bool weapon_is_melee(const Game& game, FormId weapon) {
  const std::optional<ScriptValue> type = get_form_field(game, weapon, "DNAM", "animation_type");
  const ScriptValue::Num* n = type ? type->as_num() : nullptr;
  return !n || n->value <= 2;
}

CommandResult creature_field(const Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver,
                             std::string_view tag) {
  const std::optional<FormId> creature = fallback_form(game, args, receiver, 0);
  if (!has_type(game, creature, {"CREA"})) return number(-1);
  const std::optional<ScriptValue> v = get_form_field(game, *creature, tag, "");
  const ScriptValue::Num* n = v ? v->as_num() : nullptr;
  return number(n ? n->value : 0);
}

CommandResult set_creature_field(Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver,
                                 std::string_view tag) {
  const ScriptValue::Num* n = args.empty() ? nullptr : args[0].as_num();
  double value = n ? n->value : -1;
  const std::optional<FormId> creature = fallback_form(game, args, receiver, 1);
  if (!has_type(game, creature, {"CREA"}) || !(value >= 0)) return number(0);
  if (tag == "RNAM") value = std::trunc(value);
  set_form_field(game.field_edits, *creature, std::string(tag) + "/", ScriptValue::num(value));
  return number(1);
}

double actor_value_damage(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<std::uint16_t> code = arg_actor_value(game, args);
  if (!code || !receiver) return 0;
  const double damage = damage_of(game, *receiver, *code);
  // The damage never counts for more than the value it takes from.
  const Result<BaseParts> parts = base_actor_value_opt(game, *receiver, *code);
  const double most = parts ? std::max(parts->base + parts->permanent, 0.0) : damage;
  return std::min(damage, most);
}

CommandResult limbs(Game& game, std::size_t which, std::optional<FormId> receiver,
                    std::span<const ScriptValue> args) {
  if (!receiver) return number(0);
  const std::size_t threshold_at = which == IsLimbCrippled ? 1 : 0;
  const ScriptValue::Num* t = threshold_at < args.size() ? args[threshold_at].as_num() : nullptr;
  const std::array<bool, 7> crippled = crippled_limbs(game, *receiver, t ? t->value : 0);
  const bool any = std::ranges::find(crippled, true) != crippled.end();
  if (which == GetNumCrippledLimbs) return number(static_cast<double>(std::ranges::count(crippled, true)));
  if (which == GetCrippledLimbsAsBitmask) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < crippled.size(); ++i) mask |= (crippled[i] ? 1u : 0u) << i;
    return number(mask);
  }
  if (args.empty()) return number(any ? 1 : 0);
  const ScriptValue::Num* n = args[0].as_num();
  const std::int64_t limb = n ? saturate_cast<std::int64_t>(n->value) : -1;
  if (limb == -1) return number(any ? 1 : 0);
  return number(limb >= 0 && limb < 7 && crippled[static_cast<std::size_t>(limb)] ? 1 : 0);
}

// A base form as scripts mean it: no placed or inventory reference, and a
// form made at run time only when it is a clone.
bool is_base_form(const Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> given = arg_form_id(args, 0);
  if (!given) return false;
  const FormId id = *given;
  if (game.sim.world_data->placed_ref(id)) return false;
  if (temp_inventory_pair(game, id)) return false;
  const FormId source = clone_source(game, id);
  if (id >= 0xFF000000u && source == id) return false;
  const std::optional<std::string> type = record_type(game.data, source);
  if (!type) return false;
  for (std::string_view ref_type : {"ACHR", "ACRE", "PGRE", "PMIS", "REFR"})
    if (*type == ref_type) return false;
  return true;
}

std::string_view ammo_name_tag(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  const std::int64_t kind = n ? saturate_cast<std::int64_t>(n->value) : 0;
  return kind == 1 ? "ONAM" : kind == 2 ? "QNAM" : "FULL";
}

std::optional<FormId> ammo_of(const Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver,
                              std::size_t i) {
  std::optional<FormId> form = arg_form_id(args, i);
  if (!form) form = receiver;
  if (!form) return std::nullopt;
  // A clone is ammunition as its source is, and keeps its names apart: its
  // own edit first, then its source's.
  const FormId ammo = resolve_form_id(game, *form).value_or(*form);
  return has_type(game, clone_source(game, ammo), {"AMMO"}) ? std::optional<FormId>(ammo) : std::nullopt;
}

std::string ammo_name(const Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  const std::string_view tag = ammo_name_tag(args, 0);
  const std::optional<FormId> ammo = ammo_of(game, args, receiver, 1);
  if (!ammo) return "";
  const std::optional<ScriptValue> v = get_form_field(game, *ammo, tag, "");
  if (const ScriptValue::Str* text = v ? v->as_str() : nullptr) return text->text;
  if (tag == "FULL")
    if (std::string name = form_display_name(game, *ammo); !name.empty()) return name;
  return "<no name>";
}

CommandResult consume_sound(const Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  const std::optional<FormId> ingestible = fallback_form(game, args, receiver, 0);
  if (!ingestible) return reference(0);
  const std::optional<snap::IngestibleData> data = ingestible_data(game, *ingestible);
  return reference(data && data->sound_consume ? *data->sound_consume : 0);
}

CommandResult set_consume_sound(Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  const std::optional<FormId> sound = arg_form_id(args, 0);
  const std::optional<FormId> ingestible = fallback_form(game, args, receiver, 1);
  if (!sound || !ingestible || !has_type(game, clone_source(game, *ingestible), {"ALCH"}) ||
      !has_type(game, clone_source(game, *sound), {"SOUN"}))
    return number(0);
  set_form_field(game.field_edits, *ingestible, "ENIT/sound_consume", ScriptValue::ref(*sound));
  return number(1);
}

// Adds the amount through the console's SetGameSetting, so the setting keeps
// its own kind.
bool mod_numeric_game_setting(Game& game, std::span<const ScriptValue> args) {
  const std::string name = setting_name_arg(game, args);
  const std::optional<float> current = sim::game_setting_f32(game.sim, name);
  if (!current) return false;
  const ScriptValue::Num* amount = args.size() >= 2 ? args[1].as_num() : nullptr;
  const double value = static_cast<double>(*current) + (amount ? amount->value : 0);
  const std::optional<ConsoleHandler> set = console_command_by_name("SetGameSetting");
  if (!set) return false;
  const std::array<std::string, 2> words{name, shortest_text(value)};
  return (*set)(game, ConsoleCall{}, words).has_value();
}

}  // namespace

std::string av_script_name(std::uint16_t code) {
  for (const ActorValueAlias& a : ACTOR_VALUE_ALIASES)
    if (a.code == code) return std::string(a.name);
  std::string name(actor_value_name(code));
  std::erase(name, ' ');
  return name;
}

CommandResult showoff_actor_data_commands(Game& game, const CommandContext&, std::string_view name, bool,
                                          FormId, std::optional<FormId> receiver,
                                          std::span<const ScriptValue> args) {
  if (name.size() < 9 || name.size() > 25) return CommandResult{CommandResult::NotMine{}};
  const std::optional<std::size_t> which = SHOWOFF_ACTOR_NAMES.find(name);
  if (!which) return CommandResult{CommandResult::NotMine{}};
  switch (*which) {
    case GetAvName:
    case GetActorValueName: {
      const std::optional<std::uint16_t> code = arg_actor_value(game, args);
      return CommandResult{ScriptValue::str(code ? av_script_name(*code) : "")};
    }
    case GetAvDamage:
    case GetActorValueDamage: return number(actor_value_damage(game, receiver, args));
    case IsLimbCrippled:
    case GetNumCrippledLimbs:
    case GetCrippledLimbsAsBitmask: return limbs(game, *which, receiver, args);
    case IsWeaponMelee: {
      const std::optional<FormId> weapon = fallback_form(game, args, receiver, 0);
      if (!has_type(game, weapon, {"WEAP"})) return number(0);
      const std::optional<double> type = weapon_animation_type(game, *weapon);
      return number(type && *type <= 2 ? 1 : 0);
    }
    case IsBaseForm: return number(is_base_form(game, args) ? 1 : 0);
    case GetAmmoName: return CommandResult{ScriptValue::str(ammo_name(game, args, receiver))};
    case SetAmmoName: {
      if (const std::optional<FormId> ammo = ammo_of(game, args, receiver, 2)) {
        const ScriptValue::Str* text = args.empty() ? nullptr : args[0].as_str();
        set_form_field(game.field_edits, *ammo, std::string(ammo_name_tag(args, 1)) + "/",
                       ScriptValue::str(text ? text->text : ""));
      }
      return number(0);
    }
    case GetIngestibleConsumeSound: return consume_sound(game, args, receiver);
    case SetIngestibleConsumeSound: return set_consume_sound(game, args, receiver);
    case ModNumericGameSetting: return number(mod_numeric_game_setting(game, args) ? 1 : 0);
    case IsActorAlt: return number(has_type(game, fallback_form(game, args, receiver, 0), {"NPC_", "CREA"}) ? 1 : 0);
    case IsReferenceCloned: return number(receiver && *receiver >= 0xFF000000u ? 1 : 0);
    case GetItemCanHaveHealth:
      return number(has_type(game, fallback_form(game, args, receiver, 0), {"WEAP", "ARMO"}) ? 1 : 0);
    case IsEquippedWeaponMelee:
    case IsEquippedWeaponRanged: {
      const FormId weapon = receiver ? has_equipped_weapon(game, *receiver).value_or(UNARMED) : UNARMED;
      const bool melee = weapon_is_melee(game, weapon);
      return number(melee == (*which == IsEquippedWeaponMelee) ? 1 : 0);
    }
    case GetEquippedWeapon:
      return reference(receiver ? has_equipped_weapon(game, *receiver).value_or(UNARMED) : UNARMED);
    case GetCreatureFootWeight: return creature_field(game, args, receiver, "WNAM");
    case GetCreatureTurningSpeed: return creature_field(game, args, receiver, "TNAM");
    case SetCreatureReach: return set_creature_field(game, args, receiver, "RNAM");
    case SetCreatureBaseScale: return set_creature_field(game, args, receiver, "BNAM");
    case SetCreatureFootWeight: return set_creature_field(game, args, receiver, "WNAM");
    case SetCreatureTurningSpeed: return set_creature_field(game, args, receiver, "TNAM");
    case GetCellZone:
    case GetCellEncounterZone: {
      const std::optional<FormId> cell = arg_form_id(args, 0);
      return reference(cell ? sim::zone_of(game.sim, *cell).value_or(0) : 0);
    }
    case GetZoneRespawns: {
      const std::optional<FormId> zone = arg_form_id(args, 0);
      const std::optional<snap::EncounterZone> record = zone ? encounter_zone_record(game, *zone) : std::nullopt;
      return number(record && !record->never_resets ? 1 : 0);
    }
    case GetDebugMode: return number(static_cast<std::int8_t>(game.showoff_debug_mode));
    case SetDebugMode: {
      const ScriptValue::Num* n = args.empty() ? nullptr : args[0].as_num();
      game.showoff_debug_mode = n && n->value != 0 ? 1 : 0;
      return number(0);
    }
  }
  return number(0);
}

}  // namespace ziz::game
