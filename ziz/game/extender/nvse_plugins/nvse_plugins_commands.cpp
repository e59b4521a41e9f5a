#include "ziz/game/extender/nvse_plugins/nvse_plugins_commands.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/equipped.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/field_edits.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/easing.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/jip_shared/record_types.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

constexpr FormId PLAYER = 0x14;
constexpr double DEFAULT_MESSAGE_SECONDS = 2.0;

constexpr std::string_view LOADED_PLUGINS[] = {
    "mcm", "knvse", "jip_nvse", "nvse_1_4", "showoffnvse", "johnnyguitar", "nvse_steam_loader",
};

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

struct PluginCall {
  Game& game;
  std::optional<FormId> receiver;
  std::span<const ScriptValue> args;

  const ScriptValue* arg(std::size_t i) const { return i < args.size() ? &args[i] : nullptr; }
  std::optional<FormId> form(std::size_t i) const { return arg_form_id(args, i); }
  std::optional<double> number(std::size_t i) const {
    const ScriptValue* a = arg(i);
    if (a == nullptr || !a->is_num()) return std::nullopt;
    return a->as_num()->value;
  }
  std::optional<std::int64_t> whole(std::size_t i) const {
    const std::optional<double> x = number(i);
    if (!x) return std::nullopt;
    return saturate_cast<std::int64_t>(*x);
  }
  std::string text(std::size_t i) const {
    const ScriptValue* a = arg(i);
    return a != nullptr && a->is_str() ? a->as_str()->text : std::string();
  }
  FormId resolved(FormId id) const { return resolve_form_id(game, id).value_or(id); }
};

// A reference stored in a record field, else the null reference.
CommandResult field_ref(const Game& game, std::optional<FormId> form, std::string_view tag) {
  if (!form) return ref(0);
  const std::optional<ScriptValue> v = get_form_field(game, *form, tag, "");
  return ref(v && v->is_ref() ? v->as_ref()->id : 0);
}

void set_field(Game& game, FormId form, std::string_view tag, ScriptValue value) {
  set_form_field(game.field_edits, form, fmt::format("{}/", tag), std::move(value));
}

// The first-person model slot's tag: WNAM, then WNM1 to WNM7.
std::optional<std::string> model_slot_tag(std::optional<std::int64_t> index) {
  if (!index || *index < 0 || *index > 7) return std::nullopt;
  return *index == 0 ? std::string("WNAM") : fmt::format("WNM{}", *index);
}

double npc_height(const Game& game, std::optional<FormId> target) {
  if (!target) return 1.0;
  const std::optional<ScriptValue> v = get_form_field(game, *target, "NAM6", "");
  const std::optional<double> x = v ? value_as_number(*v) : std::nullopt;
  return x && *x > 0 ? *x : 1.0;
}

const script::ArrayEntry* held_array(const Game& game, const ScriptValue* value) {
  if (value == nullptr || !value->is_array()) return nullptr;
  return script::array_get(game.arrays, value->as_array()->id);
}

CommandResult add_to_list(const PluginCall& call, std::vector<FormId> ids) {
  const std::optional<FormId> list = call.form(0);
  if (!list) return num(0);
  std::vector<FormId> members = form_list_members(call.game, *list);
  std::int64_t index = call.whole(2).value_or(0);
  if (index == -2) index = static_cast<std::int64_t>(members.size());
  if (index < 0 || static_cast<std::uint64_t>(index) > members.size()) return num(0);
  members.insert(members.begin() + index, ids.begin(), ids.end());
  form_list_mut(call.game, *list) = std::move(members);
  return num(1);
}

}  // namespace

CommandResult nvse_plugins_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                    std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!NVSE_PLUGINS_NAMES.find(name)) return CommandResult{CommandResult::NotMine{}};
  const PluginCall call{game, receiver, args};
  const std::string_view n = name;

  if (n == "isdllloaded") {
    const std::string plugin = ascii_lowercase(call.text(0));
    return num(std::find(std::begin(LOADED_PLUGINS), std::end(LOADED_PLUGINS), plugin) != std::end(LOADED_PLUGINS));
  }
  if (n == "isitemunique") {
    const std::optional<FormId> item = call.form(0);
    return num(item && is_item_unique(game, *item) ? 1 : 0);
  }
  if (n == "toggleitemunique") {
    const std::optional<FormId> form = call.form(0);
    if (!form) return num(0);
    const bool on = call.number(1).value_or(0) != 0;
    const FormId resolved = call.resolved(*form);
    std::vector<FormId> candidates;
    if (record_type(game.data, resolved) == "FLST") {
      for (const FormId member : form_list_members(game, resolved)) candidates.push_back(call.resolved(member));
    } else {
      candidates.push_back(resolved);
    }
    for (const FormId c : candidates) {
      const std::optional<std::string> type = record_type(game.data, clone_source(game, c));
      if (type != "WEAP" && type != "ARMO") continue;
      if (on) game.unique_items.insert(c);
      else game.unique_items.erase(c);
    }
    return num(0);
  }
  if (n == "getquestfailed") {
    const std::optional<FormId> quest = call.form(0);
    return num(quest && quest_failed(game, *quest) ? 1 : 0);
  }
  if (n == "getnthperkentryvalue2" || n == "setnthperkentryvalue2") return num(-1);

  if (n == "remap") {
    const double x = call.number(0).value_or(0), a = call.number(1).value_or(0), b = call.number(2).value_or(1),
                 c = call.number(3).value_or(0), d = call.number(4).value_or(1);
    if (b == a) return num(c);
    return num((d - c) * (x - a) / (b - a) + c);
  }
  if (n == "getvector3ddistance") {
    const std::vector<double> v = numeric_args(args, 0, 6);
    const double dx = v[3] - v[0], dy = v[4] - v[1], dz = v[5] - v[2];
    return num(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  if (n == "applyeasing") {
    const double t = std::clamp(call.number(0).value_or(0), 0.0, 1.0);
    const std::string curve = call.text(1);
    if (curve.empty()) return num(-1);
    return num(apply_easing(t, curve, call.whole(2).value_or(0)));
  }

  if (n == "getbipedmodellist") return field_ref(game, call.form(0), "BIPL");
  if (n == "setbipedmodellist") {
    const FormTest armor = is_armor_form(call.form(0), game);
    if (!armor.is) return num(0);
    if (args.size() < 2) {
      set_field(game, armor.id, "BIPL", ScriptValue::ref(0));
    } else if (const FormTest list = is_form_list_form(call.form(1), game); list.is) {
      set_field(game, armor.id, "BIPL", ScriptValue::ref(list.id));
    }
    return num(0);
  }
  if (n == "getactivatorsoundactivate") return field_ref(game, call.form(0), "VNAM");
  if (n == "getactivatorsoundlooping") return field_ref(game, call.form(0), "SNAM");
  if (n == "getactivatorwatertype") return field_ref(game, call.form(0), "WNAM");
  if (n == "setactivatorwatertype") {
    const std::optional<FormId> activator = call.form(0), water = call.form(1);
    if (activator && water) set_field(game, *activator, "WNAM", ScriptValue::ref(*water));
    return num(0);
  }
  if (n == "getweapon1stpersonmodel") {
    if (args.size() < 2) return ref(0);
    const std::optional<std::string> tag = model_slot_tag(call.whole(1));
    if (!tag) return ref(0);
    return field_ref(game, call.form(0).value_or(0), *tag);
  }
  if (n == "setweapon1stpersonmodel") {
    const FormTest weapon = is_weapon_form(call.form(0), game);
    const std::optional<std::string> tag = model_slot_tag(call.whole(1));
    if (!weapon.is || !tag) return num(0);
    if (args.size() == 2) {
      set_field(game, weapon.id, *tag, ScriptValue::ref(0));
    } else if (const FormTest model = is_static_form(call.form(2), game); model.is) {
      set_field(game, weapon.id, *tag, ScriptValue::ref(model.id));
    }
    return num(0);
  }
  if (n == "setrepairlist") {
    const std::optional<FormId> list = call.form(0);
    std::optional<FormId> item = call.form(1);
    if (!item && receiver) item = resolve_form_id(game, *receiver);
    if (list && item) set_field(game, *item, "REPL", ScriptValue::ref(*list));
    return num(0);
  }
  if (n == "getnpcheight" || n == "setnpcheight") {
    const bool set = n == "setnpcheight";
    std::optional<FormId> target = call.form(set ? 1 : 0);
    if (!target) target = receiver;
    if (target) target = call.resolved(*target);
    const double before = npc_height(game, target);
    if (set && target) set_field(game, *target, "NAM6", ScriptValue::num(call.number(0).value_or(1.0)));
    return num(before);
  }
  if (n == "cleararmoralttexture") {
    const std::optional<double> slot = call.number(1);
    const bool valid = call.form(0) && slot && *slot >= 1 && *slot <= 4 && call.number(2) == -1.0;
    return num(valid ? 1 : 0);
  }
  if (n == "setequipmentslotsmask" || n == "setequipmentbipedmask") {
    std::optional<FormId> target = call.form(1);
    if (!target && receiver) target = resolve_form_id(game, *receiver);
    if (!target) return num(0);
    const std::optional<double> x = call.number(0);
    const std::uint32_t mask = x ? saturate_cast<std::uint32_t>(std::max(*x, 0.0)) : 0;
    const bool biped = n == "setequipmentbipedmask";
    if (record_type(game.data, *target) == "ARMO") {
      if (biped) set_armor_general_flags(game, *target, mask);
      else set_armor_biped_flags(game, *target, mask);
    } else {
      set_form_field(game.field_edits, *target, biped ? "BMDT/general_flags" : "BMDT/biped_flags",
                     ScriptValue::num(mask));
    }
    return num(0);
  }
  if (n == "getraceflag") {
    const std::optional<ScriptValue> v = get_form_field(game, call.form(0).value_or(0), "DATA", "flags");
    const std::optional<double> x = v ? value_as_number(*v) : std::nullopt;
    const std::uint64_t flags = x ? flags_u64(*x) : 0;
    const std::optional<double> bit = call.number(1);
    if (!bit || !(*bit >= 0 && *bit < 32)) return num(0);
    return num(static_cast<double>(flags & (std::uint64_t{1} << static_cast<unsigned>(*bit))));
  }
  if (n == "getdefaultmessagetime") return num(game.default_message_time.value_or(DEFAULT_MESSAGE_SECONDS));
  if (n == "getequippedweapontype") {
    const std::optional<FormId> weapon = has_equipped_weapon(game, receiver.value_or(PLAYER));
    if (!weapon) return num(0);
    const std::optional<ScriptValue> v = get_form_field(game, *weapon, "DNAM", "animation_type");
    const std::optional<double> x = v ? value_as_number(*v) : std::nullopt;
    return num(x.value_or(0));
  }

  if (n == "listaddarray") {
    std::vector<FormId> ids;
    if (const script::ArrayEntry* array = held_array(game, call.arg(1))) ids = array_form_ids(array->entries);
    return add_to_list(call, std::move(ids));
  }
  if (n == "listaddlist") {
    const std::optional<FormId> source = call.form(1);
    return add_to_list(call, source ? form_list_members(game, *source) : std::vector<FormId>{});
  }
  if (n == "removeformfromformlist") {
    const std::optional<FormId> list = call.form(0), form = call.form(1);
    if (!list || !form) return num(-1);
    std::vector<FormId> members = form_list_members(game, *list);
    const auto at = std::find(members.begin(), members.end(), *form);
    if (at == members.end()) return num(-1);
    const auto position = at - members.begin();
    members.erase(at);
    if (auto added = game.form_lists.find(*list); added != game.form_lists.end())
      std::erase(added->second, *form);
    form_list_mut(game, *list) = std::move(members);
    return num(static_cast<double>(position));
  }
  if (n == "sortformsbytype") {
    const ScriptValue* forms = call.arg(0);
    const ScriptValue* types = call.arg(1);
    if (forms == nullptr || types == nullptr || !forms->is_array() || !types->is_array()) return num(0);
    std::vector<FormId> ids;
    if (const script::ArrayEntry* a = held_array(game, forms)) ids = array_form_ids(a->entries);
    std::vector<std::int32_t> wanted;
    if (const script::ArrayEntry* a = held_array(game, types)) wanted = array_int_values(a->entries);
    std::vector<ScriptValue> out;
    for (const std::int32_t type : wanted) collect_forms_of_type(game, ids, type, out);
    collect_forms_of_other_types(game, ids, wanted, out);
    return CommandResult{new_array_from_values(game, std::move(out))};
  }
  return CommandResult{CommandResult::NotMine{}};
}

}  // namespace ziz::game
