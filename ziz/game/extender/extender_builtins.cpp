/*
 * Implements a module of script commands over three parts of the game state: the lists of runtime
 * nodes kept per form, the active effects, and the records and equipment that decide how fast a
 * weapon wears. A call enters through extender_builtin_call, which looks it up in the COMMANDS
 * table; a thin adapter unpacks the DispatchCall and passes its parts to the function that does
 * the work. Missing or mistyped arguments mostly turn into defaults or an answer of 0, not into
 * failures. Node records carry a source name, and clearing goes by that name. Two functions also
 * run other commands by name, "removenifblock" and "getcontrol".
 */
#include "ziz/game/extender/extender_builtins.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "ziz/base/hash.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/actors/nif_models.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/equipped_ammo.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::ArrayKey;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;

using Args = std::span<const ScriptValue>;

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }

// A number truncated and saturated; a value of another kind is absent.
std::optional<std::int64_t> whole_arg(const Args& args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  if (const auto* n = args[i].as_num()) return saturate_cast<std::int64_t>(n->value);
  return std::nullopt;
}

// A missing argument and one that is not a string both give the empty text, so callers cannot tell
// either from an empty string that was passed.
std::string text_arg(const Args& args, std::size_t i) {
  if (i >= args.size()) return {};
  if (const auto* s = args[i].as_str()) return s->text;
  return {};
}

// Empty when the calling source has no name. Copying and clearing nodes answer 0 in that case.
std::string calling_source(const Game& game) { return game.calling_source.name.value_or(std::string()); }

// A clone TempCloneForm made has the record type of the form it was made from.
bool has_record_type(const Game& game, FormId form, std::string_view type) {
  return form_has_type_resolved(game, form, type).is;
}

// ---- runtime nodes ----

// The most records a form's list of runtime nodes may hold: attached models
// and inserted blocks are a few for any model the game loads.
constexpr std::size_t RUNTIME_NODES_CAP = 4096;

// Returned in place of growing a list past the cap. Both callers return it before they change the
// stored records, so the list keeps its contents.
CommandResult too_many_nodes(FormId form) {
  return CommandResult{
      CommandResult::Failed{fmt::format("0x{:08X} would hold more than {} runtime nodes", form, RUNTIME_NODES_CAP)}};
}

// What makes two records the same record: the kind, the text and the source.
std::string node_identity(const RuntimeNode& node) {
  // The length of the source goes in front of it because source and text may both hold a '|'.
  // Source "a|b" with text "c" and source "a" with text "|bc" would otherwise both read "a|bc";
  // the lengths 3 and 1 keep them apart.
  return fmt::format("{}|{}|{}", node.kind, node.source.size(), node.source) + node.text;
}

CommandResult clamp_to_ground(const Game& game, std::string_view name, bool explicit_receiver, FormId receiver) {
  if (explicit_receiver) {
    // A placed reference resolves to a base form with another id. A base form resolves to itself
    // and so fails like a call with no receiver, as does an id that does not resolve.
    const std::optional<FormId> base = resolve_form_id(game, receiver);
    if (base && *base != receiver) return number(0);
  }
  return CommandResult{CommandResult::Failed{script::VmError::no_reference(std::string(name)).display()}};
}

// Mode 1 compares the whole text of inserted nodes (kind 0) and mode 2 that of attached models
// (kind 1). Any other mode looks for the name as a piece of the block name, with case: "Bip" is
// found in "Bip01|^^Inserted", but "Inserted" is not.
CommandResult has_runtime_node(const Game& game, const Args& args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return number(0);
  const std::string name = text_arg(args, 1);
  const std::int64_t mode = whole_arg(args, 2).value_or(0);
  auto it = game.runtime_nodes.find(*form);
  if (it == game.runtime_nodes.end()) return number(0);
  const auto found = std::ranges::any_of(it->second, [&](const RuntimeNode& node) {
    if (mode == 1) return node.kind == 0 && node.text == name;
    if (mode == 2) return node.kind == 1 && node.text == name;
    // An empty name is a piece of every text, so without this line it would match any record.
    if (name.empty()) return false;
    const std::string_view block = std::string_view(node.text).substr(0, node.text.find('|'));
    return block.find(name) != std::string_view::npos;
  });
  return number(found ? 1 : 0);
}

// Bit 1 of the flags attaches the model; without it the call detaches. The name has the form
// "block|suffix", and the suffix marks the records copied from the model's own node list.
CommandResult attach_form_model(Game& game, const Args& args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  const std::optional<FormId> model = arg_form_id(args, 1);
  if (!target || !model) return number(0);
  const std::int64_t flags = whole_arg(args, 2).value_or(0);
  const std::string name = text_arg(args, 3);
  std::string block = name;
  std::string suffix;
  // "Head|***abcdefghijklmnopqrst**" gives the block "Head" and the suffix "abcdefghijklmno".
  // Without a bar the whole name is the block and the suffix stays empty.
  if (const std::size_t bar = name.find('|'); bar != std::string::npos) {
    block = name.substr(0, bar);
    std::string_view rest = std::string_view(name).substr(bar + 1);
    while (rest.starts_with('*')) rest.remove_prefix(1);
    while (rest.ends_with('*')) rest.remove_suffix(1);
    suffix = utf8_prefix(rest, 15);
  }
  const std::optional<std::string> path = model_path(game, *model);
  if (!path) return number(0);
  const std::string text = fmt::format("{}|{}", block, *path);
  // Built apart and kept only within the budget: a form that takes its own
  // nodes again, under a new suffix each time, would double them each call.
  std::vector<RuntimeNode> list = game.runtime_nodes[*target];
  // Runs for attaching and detaching alike, so attaching the same model to the same block twice
  // leaves one record. The source is not compared: a record made by another source is replaced or
  // removed too.
  std::erase_if(list, [&](const RuntimeNode& node) { return node.kind == 1 && node.text == text; });
  if ((flags & 1) != 0) {
    const std::string source = calling_source(game);
    list.push_back(RuntimeNode{text, source, 1});
    std::vector<RuntimeNode> copied;
    // When a form is attached to itself, the working list is the one to copy, since it already
    // holds the new record and the stored list does not yet.
    if (*model == *target) copied = list;
    else if (auto it = game.runtime_nodes.find(*model); it != game.runtime_nodes.end()) copied = it->second;
    HashSet<std::string> held;
    // Seeded with the records already in the list, so that repeating a call does not add the same
    // copies again.
    for (const RuntimeNode& node : list) held.insert(node_identity(node));
    for (RuntimeNode& node : copied) {
      if (!suffix.empty()) node.text = fmt::format("{}*{}*", node.text, suffix);
      // The copies belong to the caller from here on, so clear_runtime_nodes called from the same
      // source removes them. Text and source must be final before the identity is taken on the
      // next line.
      node.source = source;
      if (!held.insert(node_identity(node)).second) continue;
      // Duplicates were skipped above and do not count. Returning here drops the working list, and
      // the stored one stays untouched.
      if (list.size() >= RUNTIME_NODES_CAP) return too_many_nodes(*target);
      list.push_back(std::move(node));
    }
  }
  game.runtime_nodes[*target] = std::move(list);
  if ((flags & 1) == 0) return number(1);
  // Only flags 3, both low bits set, go on to attach_model_to_block; flags 1 just keeps the
  // record. An empty block name is passed as no block.
  if (flags == 3 && resolve_form_id(game, *target))
    attach_model_to_block(game, *target, block.empty() ? std::nullopt : std::optional<std::string_view>(block),
                          *path);
  return number(1);
}

// Copies records as they are, with their source names and without looking for duplicates, unlike
// attach_form_model. The list is replaced unless the third argument truncates to 1, so a source
// without nodes empties the target.
CommandResult copy_runtime_nodes(Game& game, const Args& args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  const std::optional<FormId> source = arg_form_id(args, 1);
  if (!target || !source) return number(0);
  if (calling_source(game).empty()) return number(0);
  // Keeps ids that name no known form from getting an entry in the map.
  if (!game.data.record_types.contains(*target) && !resolve_form_id(game, *target)) return number(0);
  std::vector<RuntimeNode> copied;
  // Copied before the target's list is touched: source and target may be the same form, and
  // clearing or growing that list would change what is being read.
  if (auto it = game.runtime_nodes.find(*source); it != game.runtime_nodes.end()) copied = it->second;
  std::vector<RuntimeNode>& list = game.runtime_nodes[*target];
  const bool append = whole_arg(args, 2) == 1;
  // Appending a list to itself doubles it.
  if ((append ? list.size() : 0) + copied.size() > RUNTIME_NODES_CAP) return too_many_nodes(*target);
  if (!append) list.clear();
  list.insert(list.end(), std::make_move_iterator(copied.begin()), std::make_move_iterator(copied.end()));
  return number(1);
}

// Removes the records of the calling source, of both kinds, and answers how many there were. Those
// of other sources stay in their order.
CommandResult clear_runtime_nodes(Game& game, const CommandContext& context, const Args& args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  if (!target) return number(0);
  const std::string source = calling_source(game);
  if (source.empty()) return number(0);
  std::vector<RuntimeNode>& list = game.runtime_nodes[*target];
  std::vector<RuntimeNode> removed;
  std::vector<RuntimeNode> kept;
  for (RuntimeNode& node : list) (node.source == source ? removed : kept).push_back(std::move(node));
  // Stored before the commands below run, so they see the list without the removed nodes. The loop
  // walks the local vector and does not depend on what those commands do to the map.
  list = std::move(kept);
  // The blocks these nodes inserted leave the loaded model with them.
  const bool known = resolve_form_id(game, *target).has_value();
  for (const RuntimeNode& node : removed) {
    const std::size_t bar = node.text.find('|');
    // Only inserted nodes name a block to take out: "B|^^b" asks for "b" to be removed. Attached
    // models just lose their record.
    if (node.kind != 0 || bar == std::string::npos || !known) continue;
    std::string_view block = std::string_view(node.text).substr(bar + 1);
    while (block.starts_with('^')) block.remove_prefix(1);
    (void)call_function_by_name(game, context, "removenifblock", true, *target,
                                {ScriptValue::str(std::string(block))});
  }
  return number(static_cast<double>(removed.size()));
}

// ---- controls ----

CommandResult control_code_by_id(Game& game, const CommandContext& context, bool explicit_receiver, FormId receiver,
                                 const Args& args) {
  const std::int64_t type = whole_arg(args, 1).value_or(0);
  // Only types 0 and 1 reach "getcontrol".
  if (type >= 2 || type < 0) return number(-1);
  ScriptValue control = args.empty() ? ScriptValue::num(-1) : args[0];
  CommandResult r = call_function_by_name(game, context, "getcontrol", explicit_receiver, receiver,
                                          {std::move(control), ScriptValue::num(static_cast<double>(type))});
  // A negative answer means no key, which type 0 reports as 255; type 1 passes the negative number
  // on. A failed call holds no value and is returned unchanged.
  if (const auto* v = std::get_if<ScriptValue>(&r.v); type == 0 && v != nullptr)
    if (const auto* n = v->as_num(); n != nullptr && n->value < 0) return number(255);
  return r;
}

// ---- active effects ----

CommandResult active_effects_info(Game& game, FormId actor, const Args& args) {
  std::optional<FormId> form_filter;
  std::int64_t type_filter = 0;
  if (!args.empty()) {
    // The filter is a reference or a number: above 3 it is a form id, 1 to 3 picks a source type,
    // and 0 means no filter. NaN fails both comparisons below and also leaves no filter.
    if (const auto* r = args[0].as_ref(); r != nullptr && r->id != 0) {
      form_filter = r->id;
    } else if (const auto* n = args[0].as_num()) {
      if (n->value > 3) form_filter = saturate_cast<std::uint32_t>(n->value);
      else if (n->value <= 3) type_filter = saturate_cast<std::int64_t>(n->value);
    }
  }
  // Mode 0 keeps lasting effects, mode 1 the timed ones, and any other value, such as the default
  // 2, keeps both.
  const std::int64_t mode = whole_arg(args, 1).value_or(2);
  static constexpr std::string_view SOURCE_TYPES[] = {"ENCH", "SPEL", "ALCH"};

  std::vector<script::ArrayElement> records;
  for (const ActiveEffect& e : game.effects) {
    if (e.target != actor) continue;
    if (type_filter != 0) {
      // Guards the index into SOURCE_TYPES. A filter of -1 therefore matches no effect.
      if (type_filter < 1 || type_filter > 3) continue;
      if (!has_record_type(game, e.source, SOURCE_TYPES[type_filter - 1])) continue;
    }
    if (form_filter && *form_filter != e.source && *form_filter != e.effect) continue;
    const bool lasting = e.permanent || e.worn.has_value();
    if ((mode == 0 && !lasting) || (mode == 1 && lasting)) continue;
    const double duration = lasting ? 0 : e.duration;
    // The negated comparison turns overrun and NaN times into 0. A duration of 10 with 4 elapsed
    // leaves 6.
    const double left = lasting || !(e.duration - e.elapsed > 0) ? 0 : e.duration - e.elapsed;
    const std::uint32_t record =
        script::new_array(game.arrays, ArrayKind::StringMap,
                          {{ArrayKey("Form"), ScriptValue::ref(e.source)},
                           {ArrayKey("BaseEffect"), ScriptValue::ref(e.effect)},
                           {ArrayKey("Caster"), ScriptValue::ref(e.caster.value_or(0))},
                           {ArrayKey("MetaData"), ScriptValue::num(e.id)},
                           {ArrayKey("Magnitude"), ScriptValue::num(e.magnitude)},
                           {ArrayKey("TimeLeft"), ScriptValue::num(left)},
                           {ArrayKey("Duration"), ScriptValue::num(duration)},
                           {ArrayKey("Flags"), ScriptValue::num(0)}});
    // The key is the count of records so far, so the list runs 0, 1, 2 without gaps even when
    // effects were skipped.
    records.emplace_back(ArrayKey(static_cast<double>(records.size())), ScriptValue::array(record));
  }
  // No match answers array id 0, and no empty list is created in the array store.
  if (records.empty()) return value(ScriptValue::array(0));
  return value(ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, std::move(records))));
}

// A missing key and a value that is not a number both come back absent, which the caller takes as
// "leave this field alone".
std::optional<double> entry_number(const script::ArrayEntry& entry, const char* key) {
  const ScriptValue* v = script::find_element(entry, ArrayKey(key));
  const auto* n = v != nullptr ? v->as_num() : nullptr;
  return n != nullptr ? std::optional<double>(n->value) : std::nullopt;
}

// Takes a list of records shaped like those of active_effects_info, but reads only four keys:
// "MetaData" finds the effect, and "Magnitude", "Duration" and "TimeLeft" change it. Unusable
// records are skipped, and the answer is 0 in every case.
CommandResult set_active_effects_info(Game& game, FormId actor, const Args& args) {
  const auto* list = args.empty() ? nullptr : args[0].as_array();
  if (list == nullptr) return number(0);
  std::vector<ScriptValue> values;
  if (const script::ArrayEntry* entry = script::array_get(game.arrays, list->id))
    for (const script::ArrayElement& element : entry->entries) values.push_back(element.second);
  for (const ScriptValue& v : values) {
    const auto* a = v.as_array();
    const script::ArrayEntry* record = a != nullptr ? script::array_get(game.arrays, a->id) : nullptr;
    if (record == nullptr) continue;
    const std::optional<double> id = entry_number(*record, "MetaData");
    const std::optional<double> magnitude = entry_number(*record, "Magnitude");
    const std::optional<double> left = entry_number(*record, "TimeLeft");
    std::optional<double> duration = entry_number(*record, "Duration");
    // Not-a-number is not above 0 either, so no effect is left with a NaN duration.
    if (duration && !(*duration > 0)) duration = 0;
    // The saved game holds only finite times: an endless duration is the
    // longest one, and the time left is then held within it.
    if (duration) duration = std::min(*duration, std::numeric_limits<double>::max());
    if (!id) continue;
    // Compared as doubles, so an id of 7.5 matches nothing instead of being cut to 7. The actor
    // must match as well: another actor's effect is out of reach.
    auto effect = std::ranges::find_if(
        game.effects, [&](const ActiveEffect& e) { return e.target == actor && static_cast<double>(e.id) == *id; });
    if (effect == game.effects.end()) continue;
    if (magnitude) {
      const std::uint32_t now = saturate_cast<std::uint32_t>(std::round(*magnitude));
      // The per-second amount scales with the magnitude: an amount of 10 at magnitude 5, set to
      // 2.5 and rounded to 3, becomes 10 * 3 / 5 = 6. This needs the old magnitude, so it comes
      // before the assignment below, and an old magnitude of 0 cannot be divided by.
      if (effect->change && effect->change->kind == EffectChangeKind::PerSecond && effect->magnitude != 0)
        effect->change->amount = effect->change->amount * now / effect->magnitude;
      effect->magnitude = now;
    }
    if (!effect->permanent) {
      if (duration) effect->duration = *duration;
      // Uses the duration just set, so the order matters. With a duration of 20, 50 left is held
      // to 20 and gives 0 elapsed; with 30, a time left of -3 counts as 0 and gives 30 elapsed.
      if (left) effect->elapsed = effect->duration - std::fmin(std::fmax(*left, 0.0), effect->duration);
    }
  }
  return number(0);
}

// ---- weapons ----

CommandResult weapon_degradation(Game& game, FormId actor, const Args& args) {
  const std::optional<FormId> given = arg_form_id(args, 0);
  std::optional<FormId> weapon;
  if (given) {
    const FormId base = resolve_form_id(game, *given).value_or(*given);
    if (has_record_type(game, base, "WEAP")) weapon = base;
  }
  // Reached when no form was given or the given one is not a weapon. Despite its name,
  // has_equipped_weapon returns the weapon's form.
  if (!weapon) weapon = has_equipped_weapon(game, actor);
  if (!weapon) return number(0);

  std::optional<FormId> ammo = arg_form_id(args, 1);
  // Ammunition is taken from the argument first, then from what the actor has equipped, then from
  // the weapon's "NAM0". The equipped kind is skipped once a first argument was given, since it
  // belongs to the carried weapon.
  if (!ammo && !given)
    if (const std::optional<EquippedAmmo> used = equipped_ammo_count(game, actor)) ammo = used->ammo;
  if (!ammo)
    if (const std::optional<ScriptValue> named = get_form_field(game, *weapon, "NAM0", ""))
      if (const auto* r = named->as_ref(); r != nullptr && r->id != 0) ammo = r->id;

  double x = 0;
  const std::optional<ScriptValue> flags2 = get_form_field(game, *weapon, "DNAM", "flags2");
  const auto* flags = flags2 ? flags2->as_num() : nullptr;
  // Bit 0x80 of "flags2" selects the weapon's own multiplier over the game setting; 129, which is
  // 0x81, has it set. If the multiplier is then missing, x stays 0.
  if (flags != nullptr && (saturate_cast<std::uint64_t>(flags->value) & 0x80) != 0) {
    const std::optional<ScriptValue> mult = get_form_field(game, *weapon, "DNAM", "override_damage_to_weapon_mult");
    if (const auto* n = mult ? mult->as_num() : nullptr) x = n->value;
  } else {
    x = sim::game_setting_f32(game.sim, "fDamageToWeaponValue").value_or(0.0f);
  }
  // The ammunition's weapon condition mods.
  if (ammo) x = apply_ammo_effects(game, *ammo, 4, x);
  // Ammunition can push the result below zero: 0.75 with a modifier of -10 ends as 0. NaN fails
  // the comparison and becomes 0 too.
  if (!(x > 0)) x = 0;
  return number(canonical_float(x));
}

}  // namespace

namespace {

// The name is passed along for the failure text.
CommandResult clamp_to_ground_command(Game& game, const DispatchCall& call) {
  return clamp_to_ground(game, call.name, call.explicit_receiver, call.explicit_ref);
}

CommandResult has_runtime_node_command(Game& game, const DispatchCall& call) {
  return has_runtime_node(game, call.args);
}

CommandResult attach_form_model_command(Game& game, const DispatchCall& call) {
  return attach_form_model(game, call.args);
}

CommandResult copy_runtime_nodes_command(Game& game, const DispatchCall& call) {
  return copy_runtime_nodes(game, call.args);
}

CommandResult clear_runtime_nodes_command(Game& game, const DispatchCall& call) {
  return clear_runtime_nodes(game, call.context, call.args);
}

CommandResult get_control_code_by_id(Game& game, const DispatchCall& call) {
  return control_code_by_id(game, call.context, call.explicit_receiver, call.explicit_ref, call.args);
}

// Without an explicit receiver the command is about the player; the two other actor commands below
// do the same.
CommandResult get_active_effects_info(Game& game, const DispatchCall& call) {
  const FormId actor = call.explicit_receiver ? call.explicit_ref : PLAYER_REF;
  return active_effects_info(game, actor, call.args);
}

CommandResult set_active_effects_info_command(Game& game, const DispatchCall& call) {
  const FormId actor = call.explicit_receiver ? call.explicit_ref : PLAYER_REF;
  return set_active_effects_info(game, actor, call.args);
}

// Changes no state; the command is accepted and answers 0.
CommandResult refresh_inventory_weight(Game&, const DispatchCall&) { return number(0); }

CommandResult get_calculated_weapon_degradation(Game& game, const DispatchCall& call) {
  const FormId actor = call.explicit_receiver ? call.explicit_ref : PLAYER_REF;
  return weapon_degradation(game, actor, call.args);
}

// The single list of the module's commands: dispatch, the public call list and the packed names
// all derive from it, so a new command needs only its function and a row here. Names are in lower
// case.
constexpr ModuleCommand COMMANDS[] = {
    {"clamptoground", clamp_to_ground_command},
    {"hasruntimenode", has_runtime_node_command},
    {"attachformmodel", attach_form_model_command},
    {"copyruntimenodes", copy_runtime_nodes_command},
    {"clearruntimenodes", clear_runtime_nodes_command},
    {"getcontrolcodebyid", get_control_code_by_id},
    {"getactiveeffectsinfo", get_active_effects_info},
    {"setactiveeffectsinfo", set_active_effects_info_command},
    {"refreshinventoryweight", refresh_inventory_weight},
    {"getcalculatedweapondegradation", get_calculated_weapon_degradation},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject any initialiser that would have to run at start-up, so the
// names are ready before dynamic initialisation in other units.
constinit const CommandNames EXTENDER_BUILTIN_NAMES = PACKED.names();

std::span<const ModuleCommand> extender_builtin_call_list() { return COMMANDS; }

CommandResult extender_builtin_call(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
