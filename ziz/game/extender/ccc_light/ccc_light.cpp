#include "ziz/game/extender/ccc_light/ccc_light.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/anim/overrides.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/actor_detail/actor_detail.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/command_services.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_shared/actor_lookups.hpp"
#include "ziz/game/extender/jip_shared/body_parts.hpp"
#include "ziz/game/extender/jip_shared/location_names.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"
#include "ziz/game/actors/nif_edits.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/showoff4/item_services.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference, answers::text;

const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}
// On for a finite number other than 0.
using readers::finite_nonzero;
float offset_arg(Args args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? static_cast<float>(std::clamp(n->value, -3.4e38, 3.4e38)) : 0.0f;
}

// ---- lights on model nodes ----

std::pair<FormId, std::string> light_key(FormId ref, const std::string& node) { return {ref, ascii_lowercase(node)}; }

void remove_light_block(Game& game, FormId ref, const std::string& block) {
  const std::vector<ScriptValue> args{ScriptValue::str(block)};
  (void)call_function_by_name(game, CommandContext{}, "removenifblock", true, ref, args);
}

CommandResult attach_light(Game& game, std::optional<FormId> receiver, Args args) {
  const std::string* node = text_arg(args, 0);
  const std::optional<FormId> light = arg_form_id(args, 1);
  if (!receiver || node == nullptr || !light || record_type(game.data, *light) != "LIGH") return number(0);
  const std::array<float, 3> offset{offset_arg(args, 2), offset_arg(args, 3), offset_arg(args, 4)};
  auto& lights = jip_state(game).attached_lights;
  const auto key = light_key(*receiver, *node);
  if (auto it = lights.find(key); it != lights.end()) {
    const std::string old = it->second;
    lights.erase(it);
    remove_light_block(game, *receiver, old);
  }
  std::string block = fmt::format("PtLight 0x{:X}", *light);
  if (!attach_nif_light(game.nif_blocks, *receiver, *node, *light, block, offset)) return number(0);
  jip_state(game).attached_lights.insert_or_assign(key, std::move(block));
  return number(1);
}

CommandResult remove_light(Game& game, std::optional<FormId> receiver, Args args) {
  const std::string* node = text_arg(args, 0);
  if (!receiver || node == nullptr) return number(0);
  auto& lights = jip_state(game).attached_lights;
  if (auto it = lights.find(light_key(*receiver, *node)); it != lights.end()) {
    const std::string block = it->second;
    lights.erase(it);
    remove_light_block(game, *receiver, block);
  }
  return number(0);
}

// ---- positions ----

CommandResult move_to_pos_str(Game& game, std::optional<FormId> receiver, Args args) {
  const std::string* given = text_arg(args, 0);
  if (!receiver || given == nullptr) return number(0);
  const std::optional<PositionText> at = parse_pos_text(game, *given);
  if (!at) return number(0);
  const std::optional<Placement> now = ref_placement(game, *receiver);
  const std::array<float, 3> rot = now ? now->rot : std::array<float, 3>{};
  // A worldspace stands for its exterior cell that holds the position.
  const FormId cell =
      sim::exterior_cell_in_worldspace(*game.sim.world_data, at->place, at->pos[0], at->pos[1]).value_or(at->place);
  return number(set_ref_placement(game, *receiver, cell, at->pos, rot) ? 1 : 0);
}

// 88 or 120 ('X', 'x') is x, 89 or 121 y, anything else z.
std::size_t axis_arg(Args args) {
  if (args.empty()) return 2;
  if (const ScriptValue::Num* n = args[0].as_num()) {
    const auto code = saturate_cast<std::int64_t>(n->value);
    if (code == 88 || code == 120) return 0;
    if (code == 89 || code == 121) return 1;
    return 2;
  }
  if (const ScriptValue::Str* s = args[0].as_str()) {
    const std::string t = ascii_lowercase(trim_white_space(s->text));
    if (t == "x") return 0;
    if (t == "y") return 1;
  }
  return 2;
}

// The reputation of the first faction, in the record's order, of the base
// that gives the actor its factions; a script's change of a faction's
// reputation is not read.
std::optional<FormId> faction_reputation_of(const Game& game, FormId actor) {
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return std::nullopt;
  const snap::ActorBaseData* record = template_source(game, *base, actor, TemplateAspect::Factions).record;
  if (record == nullptr) return std::nullopt;
  const auto& reputations = game.data.faction_reputations;  // faction -> reputation
  for (const snap::FactionRank& f : record->factions)
    if (auto it = reputations.find(f.faction); it != reputations.end()) return it->second;
  return std::nullopt;
}

CommandResult ccc_get_distance(Game& game, FormId ref, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  if (!target) return number(0);
  const std::optional<Placement> a = ref_placement(game, ref);
  const std::optional<Placement> b = ref_placement(game, *target);
  if (!a || !b) return number(0);
  const ScriptValue::Num* mode = args.size() > 1 ? args[1].as_num() : nullptr;
  if (mode != nullptr && std::isfinite(mode->value) && saturate_cast<std::int64_t>(mode->value) == 4)
    return number(std::fabs(b->pos[2] - a->pos[2]));
  const float dx = b->pos[0] - a->pos[0], dy = b->pos[1] - a->pos[1];
  return number(std::hypot(dx, dy));
}

// ---- actors ----

// The last hit is the one the actor's entry keeps, which a loaded game
// carries too.
CommandResult hit_node(Game& game, FormId ref) {
  const std::optional<std::pair<FormId, std::int32_t>> hit = actor_last_hit_part(game, ref);
  if (!hit) return text("NULL");
  const std::optional<std::string> name = hit_part_node_name(game, ref, hit->second);
  return text(name ? *name : "NULL");
}

enum Command : std::size_t {
  CCC_SMS, CCC_SAY_TO, CCC_ON_LOAD, CCC_SET_NCCS, CCC_SET_FLOAT, CCC_SET_TRAIT, CCC_LOAD_NCCS, CCC_SET_STRING,
  CCC_SET_EQUIPPED, CCC_SET_FOLLOW_STATE, CCC_RUN_RESULT_SCRIPTS, MOVE_AWAY_FROM_PLAYER, LOCK_EQUIPMENT,
  TOGGLE_DETECTION_FIX, TOGGLE_IGNORE_LOCKED_DOORS, DISABLE_SCRIPTED_ACTIVATE, CCC_SAVED_FORM,
  GET_TEAMMATE_USING_AMMO, SET_TEAMMATE_USING_AMMO, GET_CONDITION_DAMAGE_PENALTY, GET_HIT_NODE, ATTACH_LIGHT,
  REMOVE_LIGHT, REF_TO_POS_STR, MOVE_TO_POS_STR, GET_CENTER_POS, CCC_IN_FACTION, KILL_ACTOR_ALT,
  CCC_GET_DISTANCE, REFRESH_ANIM_DATA, CCC_LOCATION_NAME, CCC_GET_REPUTATION, LIST_TO_ARRAY,
};

}  // namespace

CommandResult ccc_light_commands(Game& game, const CommandContext& context, std::string_view name, bool, FormId,
                                 std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<std::size_t> found = CCC_LIGHT_NAMES.find(name);
  if (!found) return CommandResult{CommandResult::NotMine{}};
  const auto c = static_cast<Command>(*found);
  if (c < CCC_SAVED_FORM) return number(0);
  switch (c) {
    case CCC_SAVED_FORM: return reference(std::nullopt);
    case GET_CONDITION_DAMAGE_PENALTY: return number(condition_damage_penalty(game));
    case LIST_TO_ARRAY: {
      const std::optional<FormId> list = arg_form_id(args, 0);
      if (!list || !value_is_form_list(1, *list, game.data)) return CommandResult{ScriptValue::array(0)};
      if (!charge_work(game, form_list_work(game, *list))) return CommandResult{ScriptValue::array(0)};
      std::vector<ScriptValue> members;
      for (FormId m : form_list_members(game, *list)) members.push_back(ScriptValue::ref(m));
      return CommandResult{new_array_from_values(game, std::move(members))};
    }
    case REFRESH_ANIM_DATA:
      if (const std::optional<FormId> who = receiver ? receiver : context.self_ref) {
        mark_anim_refresh(game, *who);
        apply_anim_overrides(game, *who);
      }
      return number(0);
    default: break;
  }
  switch (c) {
    case GET_TEAMMATE_USING_AMMO:
      if (!receiver) return number(0);
      return number(jip_state(game).teammates_without_ammo.contains(*receiver) ? 0 : 1);
    case SET_TEAMMATE_USING_AMMO:
      if (receiver) {
        auto& off = jip_state(game).teammates_without_ammo;
        if (finite_nonzero(args, 0)) off.erase(*receiver);
        else off.insert(*receiver);
      }
      return number(0);
    case GET_HIT_NODE: return receiver ? hit_node(game, *receiver) : text("NULL");
    case ATTACH_LIGHT: return attach_light(game, receiver, args);
    case REMOVE_LIGHT: return remove_light(game, receiver, args);
    case REF_TO_POS_STR: return text(receiver ? ref_location_text(game, *receiver) : std::string());
    case MOVE_TO_POS_STR: return move_to_pos_str(game, receiver, args);
    case GET_CENTER_POS: {
      const std::optional<std::array<float, 3>> centre = receiver ? reference_center(game, *receiver) : std::nullopt;
      return number(centre ? (*centre)[axis_arg(args)] : 0);
    }
    case CCC_IN_FACTION: {
      const std::optional<FormId> faction = arg_form_id(args, 0);
      if (!receiver || !faction) return number(0);
      return number(actor_in_faction(game, *receiver, *faction, finite_nonzero(args, 1)) ? 1 : 0);
    }
    case KILL_ACTOR_ALT:
      if (receiver) (void)kill_actor(game, *receiver, arg_form_id(args, 0));
      return number(0);
    case CCC_GET_DISTANCE: return receiver ? ccc_get_distance(game, *receiver, args) : number(0);
    case CCC_LOCATION_NAME: return text(receiver ? location_name(game, *receiver) : std::string());
    case CCC_GET_REPUTATION: return reference(receiver ? faction_reputation_of(game, *receiver) : std::nullopt);
    default: return number(0);
  }
}

}  // namespace ziz::game
