/*
 * Answers a module of script commands through one table: nvse_pp_commands looks the called name up
 * in COMMANDS and runs the function listed there. Some functions read the whole call, while others
 * go through with_receiver or with_args, which pass the arguments on and wrap the plain value that
 * comes back. What a script sets, such as call loops, instance handlers, degradation multipliers
 * and the sighting node, is kept in the game's pp_state, where later calls find it. Missing or
 * unfit arguments give a neutral answer (0, an empty string or reference 0) rather than an error.
 */
#include "ziz/game/extender/pp/pp_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "ziz/base/game_bytes.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/inventory_refs/inventory_refs.hpp"
#include "ziz/game/extender/pp/ax_variables.hpp"
#include "ziz/game/extender/pp/form_instances.hpp"
#include "ziz/game/extender/pp/item_mods.hpp"
#include "ziz/game/extender/pp/pp_args.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

constexpr std::string_view DEFAULT_SIGHTING_NODE = "##SightingNode";
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// An id that resolves to nothing passes through unchanged, so callers need no branch for unknown
// forms; getstaticform answers such an id with itself.
FormId resolved(const Game& game, FormId id) { return resolve_form_id(game, id).value_or(id); }

// The reference argument, else the receiver.
std::optional<FormId> target(std::span<const ScriptValue> args, std::size_t i, std::optional<FormId> receiver) {
  // A number in this place does not count as a reference, so the receiver is used then as well.
  if (const std::optional<FormId> r = pp_ref_arg(args, i)) return r;
  return receiver;
}

// A new instance of a form; only "createforminstance" gives it a key.
template <bool Keyed>
CommandResult create_instance(Game& game, const DispatchCall& call) {
  const std::optional<FormId> arg = pp_ref_arg(call.args, 0);
  if (!arg) return CommandResult{ScriptValue::ref(0)};
  const FormId form = resolved(game, *arg);
  // No instance is made from an instance, so a parent is never itself one and static_form needs a
  // single step back.
  if (made_instance(game, form) != nullptr) return CommandResult{ScriptValue::ref(0)};
  // Any kind of form the game data knows may be instanced, not only weapons.
  if (!record_type(game.data, clone_source(game, form))) return CommandResult{ScriptValue::ref(0)};
  // The key is kept in the saved game, which holds only UTF-8.
  std::string key = Keyed ? game_bytes_as_utf8(arg_text_or_empty(call.args, 1)) : std::string{};
  // When no instance can be made, for example because the id counter is used up, the script gets
  // reference 0.
  return CommandResult{ScriptValue::ref(create_form_instance(game, form, std::move(key)).value_or(0))};
}

CommandResult is_instance(Game& game, const DispatchCall& call) {
  const std::optional<FormId> t = target(call.args, 0, call.receiver);
  return CommandResult{ScriptValue::num(t && is_form_instance(game, *t) ? 1 : 0)};
}

// The form an instance was made from; any other form is its own.
CommandResult static_form(Game& game, const DispatchCall& call) {
  const std::optional<FormId> t = target(call.args, 0, call.receiver);
  if (!t) return CommandResult{ScriptValue::ref(0)};
  const FormId form = resolved(game, *t);
  // A temporary clone is not a made instance, so it is answered with its own id and not with the
  // form it was cloned from.
  const FormInstance* instance = made_instance(game, form);
  return CommandResult{ScriptValue::ref(instance != nullptr ? instance->parent : form)};
}

// Gives back the hold call_loop took on a stored loop's arguments. It must run once for an entry,
// and before the entry is erased, because the entry holds the list of what was retained.
void release_all(Game& game, const std::vector<ScriptValue>& values) {
  for (const ScriptValue& v : values) script::release_value(game.arrays, v);
}

// Arguments are the interval, the callable, then whatever the loop passes on. An existing loop of
// the same callable and receiver is removed in every case; an interval of 0 or more then registers
// the new one, so a negative interval is how a script stops a loop. Without a receiver the loop
// belongs to the player.
ScriptValue call_loop(Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  if (args.size() < 2) return ScriptValue::num(0);
  const double interval = pp_num_arg(args, 0).value_or(0);
  const ScriptValue& callable = args[1];
  const FormId on = receiver.value_or(PLAYER_REF);
  HandlerList<CallLoopEntry>& loops = pp_state(game).call_loops;
  // The loop of the same callable and receiver is found by its key, not by
  // a walk of every loop a script has made.
  CallLoopEntry entry{{}, callable, interval, game.time + interval, on};
  // Has to agree with handler_twin for CallLoopEntry, which builds the lookup key from the same
  // two parts. Interval and arguments are no part of the identity, so calling again with other
  // values replaces the loop.
  const auto twin = [&](const CallLoopEntry& e) { return e.receiver == on && same_callable(e.callable, callable); };
  if (const CallLoopEntry* old = loops.find_twin(entry, twin)) {
    // The old entry is still in the list here; once erase_twins has run, the pointer to it must
    // not be used.
    release_all(game, old->arguments);
    loops.erase_twins(entry, twin);
  }
  // A NaN interval fails this comparison and so only removes, like a negative one.
  if (interval >= 0) {
    entry.arguments.assign(args.begin() + 2, args.end());
    // A full list takes no entry, and retaining for it would leave arrays held with nothing to
    // release them. The test comes after the twin was erased, so a replacement still finds room in
    // a list that was full.
    if (!loops.full())
      for (const ScriptValue& v : entry.arguments) script::retain_array(game.arrays, v);
    // Called for a full list too, since the refusal is reported there and not here.
    add_handler(game, loops, std::move(entry), "call loops");
  }
  return ScriptValue::num(0);
}

ScriptValue evaluate_string(Game& game, std::span<const ScriptValue> args) {
  const Result<bool> holds = evaluate_text_condition(game, arg_text_or_empty(args, 0), false, 0);
  if (!holds) {
    // A text that does not compile also answers 0, so only this event tells it from a condition
    // that is false.
    record_event(game, event::ScriptFailure{"EvaluateString", holds.error().message});
    return ScriptValue::num(0);
  }
  return ScriptValue::num(*holds ? 1 : 0);
}

ScriptValue topic_prompt(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> info = pp_ref_arg(args, 0);
  if (!info) return ScriptValue::str("");
  // The running game's edit of the info first, as the prompt setters write it.
  const InfoView record = dialogue_info_lookup(game, *info);
  return ScriptValue::str(record && record->prompt ? *record->prompt : std::string{});
}

// Walks the weapon's ammunition list once round, starting after the current entry, and returns the
// first kind the receiver holds. With three entries and the last one current, start is 3 and 3 % 3
// gives index 0. The current kind is tried last, so it comes back when nothing else is held.
ScriptValue find_weapon_ammo(Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  const std::optional<FormId> weapon = pp_ref_arg(args, 0);
  if (!receiver || !weapon) return ScriptValue::ref(0);
  const std::vector<FormId> candidates = weapon_ammo_list(game, resolved(game, *weapon));
  // Besides answering early, this keeps the modulo below from dividing by zero.
  if (candidates.empty()) return ScriptValue::ref(0);
  std::size_t start = 0;
  if (const std::optional<FormId> current = pp_ref_arg(args, 1))
    if (auto it = std::ranges::find(candidates, *current); it != candidates.end())
      start = static_cast<std::size_t>(it - candidates.begin()) + 1;
  auto inv = sim::inventory_mut(game.sim, *receiver);
  if (!inv) return ScriptValue::ref(0);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const FormId ammo = candidates[(start + k) % candidates.size()];
    if (sim::item_units(**inv, ammo) >= 1) return ScriptValue::ref(ammo);
  }
  return ScriptValue::ref(0);
}

// Swaps units of a held item for another item in the same inventory. The receiver must be a
// temporary inventory reference, which yields the holder and the held item; any other receiver
// answers 0.
ScriptValue replace_item(Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  const std::optional<FormId> item = pp_ref_arg(args, 0);
  if (!receiver || !item) return ScriptValue::num(0);
  const std::optional<std::pair<FormId, FormId>> pair = temp_inventory_pair(game, *receiver);
  if (!pair) return ScriptValue::num(0);
  const std::optional<double> keep_arg = pp_num_arg(args, 1);
  const bool keep = keep_arg && *keep_arg != 0;  // NaN keeps too
  // Without a count argument every unit is replaced.
  std::int32_t count = 2147483647;
  // NaN needs its own test because std::max(NaN, 0.0) returns NaN. A count of -3 or NaN becomes 0
  // and moves nothing.
  if (const std::optional<double> n = pp_num_arg(args, 2)) count = saturate_cast<std::int32_t>(std::isnan(*n) ? 0 : std::max(*n, 0.0));
  auto inv = sim::inventory_mut(game.sim, pair->first);
  if (!inv) return ScriptValue::num(0);
  const sim::ItemStacks taken = sim::take_items(**inv, pair->second, count, sim::StackFilter{});
  for (const sim::ItemStack& stack : taken) {
    sim::ItemExtra key;
    if (keep) {
      key = stack.extra;
    } else {
      // The equipped flag is carried over even when the other data is dropped, so replacing a worn
      // item leaves its replacement worn.
      key.equipped = stack.extra.equipped;
    }
    sim::insert_items(**inv, *item, stack.count, key);
  }
  return ScriptValue::num(taken.empty() ? 0 : 1);
}

// Builds a four-element array: a leading 0, then the three angles of the player's reference in
// degrees, so the angles sit at indexes 1 to 3. Without a placement they are 0.
ScriptValue camera_rotation(Game& game) {
  const std::optional<Placement> p = ref_placement(game, PLAYER_REF);
  const std::array<float, 3> rot = p ? p->rot : std::array<float, 3>{};
  std::vector<ScriptValue> values{ScriptValue::num(0)};
  for (float r : rot) values.push_back(ScriptValue::num(static_cast<double>(r) * DEGREES_PER_RADIAN));
  return new_array_from_values(game, std::move(values));
}

// Takes the weapon and the number in either order: the first reference among the arguments is the
// weapon, the first number is the value, and the receiver stands in for a missing weapon.
template <bool Set>
ScriptValue degradation(Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  std::optional<FormId> weapon;
  std::optional<double> value;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!weapon) weapon = pp_ref_arg(args, i);
    if (!value) value = pp_num_arg(args, i);
  }
  if (!weapon) weapon = receiver;
  if (!weapon) return ScriptValue::num(0);
  // An instance or a clone shares the multiplier of the form it stands for.
  const FormId authored = clone_source(game, resolved(game, *weapon));
  // The setter called without a number falls through and answers the current multiplier.
  if (Set && value) {
    pp_state(game).degradation_overrides.insert_or_assign(authored, *value);
    return ScriptValue::num(0);
  }
  return ScriptValue::num(weapon_degradation_mult(game, authored));
}

template <InstanceEvent Kind>
ScriptValue instance_handler(Game& game, std::span<const ScriptValue> args) {
  if (args.size() < 2) return ScriptValue::num(0);
  constexpr InstanceEvent kind = Kind;
  InstanceHandler h{std::nullopt, args[1], priority_arg(args, 0), kind};
  // The filter is lowercased so that "WEAP" and "weap" make the same registration; an empty text
  // means no filter.
  if (std::string filter = unicode_lowercase(arg_text_or_empty(args, 2)); !filter.empty()) h.filter = std::move(filter);
  HandlerList<InstanceHandler>& handlers = pp_state(game).instance_handlers;
  // Priority is left out of the match, so registering again with another priority replaces the old
  // entry. The compared parts must stay the ones handler_twin writes for InstanceHandler.
  handlers.erase_twins(h, [&](const InstanceHandler& o) {
    return o.kind == kind && same_callable(o.callable, h.callable) && o.filter == h.filter;
  });
  add_handler(game, handlers, std::move(h), "instance handlers");
  return ScriptValue::num(0);
}

CommandResult set_sighting_node(Game& game, const DispatchCall& call) {
  SightingNodeOverride& o = pp_state(game).sighting_node_override;
  // A name in force for the weapon in hand is not overwritten. The call to current_sighting_node
  // also drops an outdated override, after which the new one is stored with the present
  // has_equipped_weapon result.
  if (!o.name || current_sighting_node(game) == DEFAULT_SIGHTING_NODE)
    o = SightingNodeOverride{has_equipped_weapon(game, PLAYER_REF), arg_text_or_empty(call.args, 0)};
  return CommandResult{ScriptValue::num(0)};
}

// The commands whose answer stays as their first arguments and the
// receiver make it.
template <auto F>
CommandResult with_receiver(Game& game, const DispatchCall& call) {
  return CommandResult{F(game, call.args, call.receiver)};
}
// The receiver is not passed on, so it has no influence on these commands.
template <auto F>
CommandResult with_args(Game& game, const DispatchCall& call) {
  return CommandResult{F(game, call.args)};
}

CommandResult get_current_sighting_node(Game& game, const DispatchCall&) {
  return CommandResult{ScriptValue::str(current_sighting_node(game))};
}
CommandResult get_player_camera_rotation(Game& game, const DispatchCall&) {
  return CommandResult{camera_rotation(game)};
}

// Akimbo weapons and form traits are not kept: none is ever set.
CommandResult no_trait(Game&, const DispatchCall&) { return CommandResult{ScriptValue::num(0)}; }
CommandResult no_trait_type(Game&, const DispatchCall&) { return CommandResult{ScriptValue::num(-1)}; }
CommandResult no_akimbo_weapons(Game& game, const DispatchCall&) {
  return CommandResult{new_array_from_values(game, {ScriptValue::num(0), ScriptValue::ref(0), ScriptValue::ref(0)})};
}
CommandResult is_third_person(Game& game, const DispatchCall&) {
  return CommandResult{ScriptValue::num(game.first_person ? 0 : 1)};
}

// Several names may share one function, as "getstaticform" and "getweaponbase" do. A row added or
// removed also changes the count asserted below.
constexpr ModuleCommand COMMANDS[] = {
    {"ax_set", ax_set},
    {"ax_get", ax_get},
    {"ax_gettype", ax_get_type},
    {"ax_erase", ax_erase},
    {"ax_exists", ax_exists},
    {"ax_size", ax_size},
    {"ax_find", ax_find},
    {"ax_null", ax_null},
    {"ax_dump", ax_dump},
    {"createforminstance", create_instance<true>},
    {"newweaponinstance", create_instance<false>},
    {"isforminstance", is_instance},
    {"isweaponinstance", is_instance},
    {"getstaticform", static_form},
    {"getweaponbase", static_form},
    {"isakimboform", no_trait},
    {"hasakimboset", no_trait},
    {"getformtrait", no_trait},
    {"hasformtrait", no_trait},
    {"getformtraitsize", no_trait},
    {"getformtraittype", no_trait_type},
    {"getakimboweaponsalt", no_akimbo_weapons},
    {"isthirdperson", is_third_person},
    {"attachmod", attach_mod_command},
    {"getattachedmod", get_attached_mod},
    {"getallattachedweaponmods", get_attached_mod},
    {"getallattachedmods", get_all_attached_mods},
    {"getallslotmods", get_all_slot_mods},
    {"getallmodsinslot", get_all_slot_mods},
    {"hasextendedmods", has_extended_mods},
    {"onattachitemmod", on_attach_item_mod},
    {"ondetachitemmod", on_detach_item_mod},
    {"callloop", with_receiver<call_loop>},
    {"evaluatestring", with_args<evaluate_string>},
    {"gettopicprompt", with_args<topic_prompt>},
    {"findweaponammo", with_receiver<find_weapon_ammo>},
    {"replaceitemininventory", with_receiver<replace_item>},
    {"setsightingnode", set_sighting_node},
    {"getcurrentsightingnode", get_current_sighting_node},
    {"getplayercamerarotation", get_player_camera_rotation},
    {"getweapondegradationmult", with_receiver<degradation<false>>},
    {"setweapondegradationmult", with_receiver<degradation<true>>},
    {"setoninstancedeconstruct", with_args<instance_handler<InstanceEvent::Deconstruct>>},
    {"setoninstancereconstruct", with_args<instance_handler<InstanceEvent::Reconstruct>>},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 44);

}  // namespace

// Builds the key find_twin and erase_twins look an entry up by: callable and receiver, the same
// parts the predicate in call_loop compares.
void handler_twin(const CallLoopEntry& e, HandlerIdentity& id) {
  id.value(e.callable);
  id.form(e.receiver);
}

void handler_twin(const InstanceHandler& h, HandlerIdentity& id) {
  id.number(static_cast<std::uint8_t>(h.kind));
  id.value(h.callable);
  // The 1 or 0 goes in before the text, so the key itself says whether a filter follows.
  id.number(h.filter ? 1 : 0);
  if (h.filter) id.text(*h.filter);
}

// Reading can change state: when has_equipped_weapon no longer gives the stored result, the name
// is cleared for good, and taking the first weapon up again does not bring it back.
std::string current_sighting_node(Game& game) {
  SightingNodeOverride& o = pp_state(game).sighting_node_override;
  if (!o.name) return std::string(DEFAULT_SIGHTING_NODE);
  if (has_equipped_weapon(game, PLAYER_REF) == o.weapon) return *o.name;
  o.name.reset();
  return std::string(DEFAULT_SIGHTING_NODE);
}

// Expects the id of the authored form, since degradation stores overrides under clone_source's
// answer; an instance's own id would miss them.
double weapon_degradation_mult(Game& game, FormId weapon) {
  const std::map<FormId, double>& overrides = pp_state(game).degradation_overrides;
  if (auto it = overrides.find(weapon); it != overrides.end()) return it->second;
  const std::optional<ScriptValue> flags = get_form_field(game, weapon, "DNAM", "flags2");
  // flags2 of 129 is 0x81 and has the bit set, so the record's number is used. With the bit set
  // but no numeric field, the search goes on to the game setting.
  if (flags && flags->is_num() && (flags_u64(flags->as_num()->value) & 0x80) != 0)
    if (const std::optional<ScriptValue> own = get_form_field(game, weapon, "DNAM", "override_damage_to_weapon_mult");
        own && own->is_num())
      return own->as_num()->value;
  if (const std::optional<double> v = sim::game_setting_value(game.sim, "fDamageToWeaponValue")) return *v;
  return 0.2;
}

// constinit has the names ready before any dynamic initialiser runs, so start-up code elsewhere
// may read them.
constinit const CommandNames NVSE_PP_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_pp_command_list() { return COMMANDS; }

// Names must match in full: "ax_sets" is answered NotMine, not taken for "ax_set".
CommandResult nvse_pp_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
