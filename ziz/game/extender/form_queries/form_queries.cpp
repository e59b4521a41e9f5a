/*
 * Answers script queries about ownership, races, perks, factions, packages, spells, weapon mods,
 * dialogue and keys. A handler typically takes its form from an argument or the receiver, looks it
 * up in record data, script edits or live state, and wraps the result as a number, text, reference
 * or new array. Queries on base records pass through subject, which resolves a reference to its
 * base, while those on a live actor keep the id from plain_subject. Missing data mostly gives a
 * neutral answer such as 0 or an empty array instead of a failure. The table near the end ties
 * names to handlers and also yields the packed name list.
 */
#include "ziz/game/extender/form_queries/form_queries.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/input/key_state.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/worn_enchantments.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::reference;

using script::CommandResult;
using Args = std::span<const ScriptValue>;

using answers::number, answers::text;

CommandResult refs(Game& game, const std::vector<FormId>& ids) {
  std::vector<ScriptValue> values;
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(values))};
}
CommandResult numbers(Game& game, const std::vector<double>& xs) {
  std::vector<ScriptValue> values;
  for (double x : xs) values.push_back(ScriptValue::num(x));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

// The form argument, else the receiver, else 0.
FormId plain_subject(Args args, std::size_t i, std::optional<FormId> receiver) {
  return arg_form_id(args, i).value_or(receiver.value_or(0));
}
// The same taken to its base form.
FormId subject(const Game& game, Args args, std::size_t i, std::optional<FormId> receiver) {
  const FormId s = plain_subject(args, i, receiver);
  // Zero means no form here, so it skips the resolver. Any other id that cannot be resolved is
  // passed on unchanged.
  if (s == 0) return 0;
  return resolve_form_id(game, s).value_or(s);
}

// Null when the form has no actor base data. The pointer refers into game.data, so the caller does
// not own it.
const snap::ActorBaseData* npc_base(const Game& game, FormId form) {
  auto it = game.data.actor_bases.find(form);
  if (it == game.data.actor_bases.end()) return nullptr;
  return &it->second;
}

// A record list edit of the kind for the form, when scripts wrote one.
const std::vector<FormId>* list_edit(const Game& game, std::uint32_t kind, FormId form) {
  const ExtenderModuleState* state = module_state_if(game);
  if (state == nullptr) return nullptr;
  auto it = state->record_list_edits.find({kind, form});
  // Null and empty differ: null sends the caller back to the record, while a pointer to an empty
  // vector is an edit that leaves the list with nothing in it.
  return it == state->record_list_edits.end() ? nullptr : &it->second;
}

// Collects ids from an array field whose elements are strings with a hex id after "0x". For
// "Eye:0x1F" the parser is handed "1F". Elements that are not strings, lack the "0x" or do not
// parse are skipped, so the result can be shorter than the field.
std::vector<FormId> record_id_list(const Game& game, FormId form, std::string_view tag) {
  std::vector<FormId> out;
  const esm::Value* value = record_value(game.data, form, tag, "");
  if (value == nullptr || !value->is_array()) return out;
  for (const esm::Value& element : *value) {
    if (!element.is_string()) continue;
    const std::string& t = element.get_ref<const std::string&>();
    const std::size_t at = t.find("0x");
    if (at == std::string::npos) continue;
    if (const std::optional<std::uint32_t> id = parse_hex_u32(std::string_view(t).substr(at + 2))) out.push_back(*id);
  }
  return out;
}

// Shared by two commands that swap the roles: IsOwned takes the receiver as the reference and the
// argument as the candidate, and HasOwnership does the reverse. A missing form on either side, or
// a reference without an owner, answers 0.
CommandResult ownership(Game& game, FormId reference, std::optional<FormId> candidate) {
  if (!candidate || reference == 0) return number(0);
  const std::optional<Ownership> owner = reference_ownership(game, reference);
  if (!owner) return number(0);
  return number(counts_as_owner(game, *candidate, *owner) ? 1 : 0);
}

// The id is first tried as an actor, without being resolved, so a race found there takes
// precedence over the one in the base record. No race, or a race without a full name, gives empty
// text.
CommandResult race_name(Game& game, Args args, std::optional<FormId> receiver) {
  const FormId id = plain_subject(args, 0, receiver);
  std::optional<FormId> race = actor_race(game, id);
  if (!race)
    if (const std::optional<FormId> base = resolve_form_id(game, id))
      if (const snap::ActorBaseData* npc = npc_base(game, *base)) race = npc->race;
  if (!race) return text("");
  return text(form_full_name(game, *race).value_or(""));
}

// Edit kind 1 holds eyes and kind 0 holds hairs. An edit replaces the record's list as a whole;
// the two are not merged. Only the argument can name the race, since the receiver is not
// consulted.
CommandResult race_list(Game& game, Args args, bool eyes) {
  const FormId race = arg_form_id(args, 0).value_or(0);
  if (const std::vector<FormId>* edit = list_edit(game, eyes ? 1 : 0, race)) return refs(game, *edit);
  return refs(game, record_id_list(game, race, eyes ? "ENAM" : "HNAM"));
}

// Lists factions in the reverse of their stored order. Ids and ranks are gathered in the same
// pass, so entry i of the rank array belongs to entry i of the faction array, and a change to the
// order must apply to both. The template lookup decides which form's faction data counts.
CommandResult base_factions(Game& game, FormId s, bool ranks) {
  const snap::ActorBaseData* npc = npc_base(game, template_base(game.data, s, TemplateAspect::Factions));
  std::vector<FormId> ids;
  std::vector<double> values;
  if (npc != nullptr)
    for (auto it = npc->factions.rbegin(); it != npc->factions.rend(); ++it) {
      ids.push_back(it->faction);
      // The rank is read as a signed byte, so 255 comes out as -1.
      values.push_back(static_cast<std::int8_t>(it->rank));
    }
  return ranks ? numbers(game, values) : refs(game, ids);
}

// Ranks are looked up from the already reversed ids, which keeps the two arrays aligned as in
// base_factions. A rank of -5 is reported as -1.
CommandResult active_factions(Game& game, FormId actor, bool ranks) {
  std::vector<FormId> ids = actor_factions(game, actor);
  std::reverse(ids.begin(), ids.end());
  if (!ranks) return refs(game, ids);
  std::vector<double> values;
  // Any negative rank is no membership.
  for (FormId f : ids) values.push_back(std::max(faction_rank_of(game, actor, f), -1));
  return numbers(game, values);
}

CommandResult base_packages(Game& game, FormId s) {
  std::vector<FormId> packages;
  if (const snap::ActorBaseData* npc = npc_base(game, template_base(game.data, s, TemplateAspect::AiPackages)))
    packages = npc->packages;
  // The override is looked up under the form itself, not its template, and replaces the packages
  // even when it is empty.
  if (auto it = game.package_list_overrides.find(s); it != game.package_list_overrides.end()) packages = it->second;
  return refs(game, packages);
}

CommandResult base_spells(Game& game, FormId s) {
  // An edit is looked up under the form itself before any template is followed, so it hides the
  // effects the template would supply.
  if (const std::vector<FormId>* edit = list_edit(game, 6, s)) return refs(game, *edit);
  const snap::ActorBaseData* npc = npc_base(game, template_base(game.data, s, TemplateAspect::ActorEffects));
  return refs(game, npc != nullptr ? npc->actor_effects : std::vector<FormId>{});
}

CommandResult first_ref_for_item(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!item) return reference(0);
  auto held = held_item_ref(game, receiver.value_or(0), *item);
  // There are two ways to have no result: an error, whose message is passed on as a failure, and a
  // success without a reference, which answers 0 below.
  if (!held) return CommandResult{CommandResult::Failed{held.error().message}};
  return reference(held->value_or(0));
}

// The slot argument (1 to 3) of the weapon item-mod queries.
std::optional<std::int64_t> mod_slot(Args args) {
  const auto* slot_arg = !args.empty() ? args[0].as_num() : nullptr;
  // A missing or non-numeric slot becomes 0, which the range check then refuses along with other
  // values outside 1 to 3.
  const std::int64_t slot = slot_arg != nullptr ? saturate_cast<std::int64_t>(slot_arg->value) : 0;
  if (slot < 1 || slot > 3) return std::nullopt;
  return slot;
}

CommandResult weapon_item_mod(Game& game, const DispatchCall& call) {
  const std::optional<std::int64_t> slot = mod_slot(call.args);
  if (!slot) return reference(0);
  // The slot occupies argument 0, so the weapon is argument 1 or, without one, the receiver.
  const FormId weapon = subject(game, call.args, 1, call.receiver);
  // The slot is part of the field name: slot 2 reads WMI2. A value that is not a reference answers
  // 0.
  const std::optional<ScriptValue> v = get_form_field(game, weapon, fmt::format("WMI{}", *slot), "");
  return reference(v && v->as_ref() != nullptr ? v->as_ref()->id : 0);
}

// One of the weapon's DNAM mod values of the slot.
CommandResult weapon_item_mod_value(Game& game, const DispatchCall& call, std::string_view field) {
  const std::optional<std::int64_t> slot = mod_slot(call.args);
  if (!slot) return number(0);
  const FormId weapon = subject(game, call.args, 1, call.receiver);
  // The prefix and the slot form the subfield name, so "effect_mod" with slot 3 reads effect_mod3.
  const std::optional<ScriptValue> v = get_form_field(game, weapon, "DNAM", fmt::format("{}{}", field, *slot));
  return number(v && v->is_num() ? v->as_num()->value : 0);
}

CommandResult weapon_item_mod_effect(Game& game, const DispatchCall& call) {
  return weapon_item_mod_value(game, call, "effect_mod");
}
CommandResult weapon_item_mod_value1(Game& game, const DispatchCall& call) {
  return weapon_item_mod_value(game, call, "value_a_mod");
}
CommandResult weapon_item_mod_value2(Game& game, const DispatchCall& call) {
  return weapon_item_mod_value(game, call, "value_b_mod");
}

// A form without the field, or with a value that is not a number, gives a mask of 0.
CommandResult biped_mask(Game& game, FormId s, std::string_view field) {
  const std::optional<ScriptValue> v = get_form_field(game, s, "BMDT", field);
  return number(v && v->is_num() ? v->as_num()->value : 0);
}

// The keys that drive a control: its binding when scripts changed the
// table, else the game's default.
std::vector<std::uint16_t> control_keys(const KeyState& keys, std::size_t control) {
  // A binding yields at most two keys, the main one before the alternate, and none when it has
  // neither.
  const ControlBinding b = control_binding(keys, control);
  std::vector<std::uint16_t> out;
  if (b.has_key()) out.push_back(b.key());
  if (b.has_alt()) out.push_back(b.alt());
  return out;
}

// Joins the keys disabled directly with those of disabled controls. A key shared by two controls
// counts as disabled as soon as one of them is. The set drops duplicates and keeps ascending
// order, which GetDisabledKeys passes on to the script.
std::set<std::uint16_t> disabled_keys(const KeyState& keys) {
  std::set<std::uint16_t> out = keys.disabled_keys;
  // Numbers at or past CONTROL_COUNT are skipped, so only valid control indexes reach the binding
  // lookup.
  for (std::uint8_t c : keys.disabled_controls)
    if (c < CONTROL_COUNT)
      for (std::uint16_t k : control_keys(keys, c)) out.insert(k);
  return out;
}

// The answer is a bit mask: 1 when some control is bound to the key, 2 when the key is in the
// module state's control_keys, and 3 when both hold.
CommandResult is_control(Game& game, Args args) {
  const auto* n = !args.empty() ? args[0].as_num() : nullptr;
  if (n == nullptr) return number(0);
  const std::int64_t k = saturate_cast<std::int64_t>(n->value);
  // This must come before the cast to 16 bits further down; without it 65537 would be looked up as
  // key 1.
  if (k < 0 || k > 0xFFFF) return number(0);
  // Stands in when the core tables are absent, so the controls are still searched using an
  // untouched key state.
  static const KeyState no_keys;
  const CoreCommandTables* core = game.modules.find<CoreCommandTables>();
  const KeyState& keys = core != nullptr ? core->keys : no_keys;
  int bits = 0;
  // One matching control is enough, so the loop stops once bits is set.
  for (std::size_t c = 0; c < CONTROL_COUNT && bits == 0; ++c)
    for (std::uint16_t key : control_keys(keys, c))
      if (key == k) bits = 1;
  const ExtenderModuleState* state = module_state_if(game);
  if (state != nullptr && state->control_keys.contains(static_cast<std::uint16_t>(k))) bits |= 2;
  return number(bits);
}

// Pressed and held keys are merged into one set, so a key in both is listed once and the array is
// in ascending order. Disabled keys are left out unless the first argument is 2. Without the core
// tables the answer is an empty array.
CommandResult pressed_keys(Game& game, Args args) {
  const CoreCommandTables* state = game.modules.find<CoreCommandTables>();
  std::vector<double> out;
  if (state != nullptr) {
    const KeyState& keys = state->keys;
    const auto* n = !args.empty() ? args[0].as_num() : nullptr;
    const bool keep_disabled = n != nullptr && saturate_cast<std::int64_t>(n->value) == 2;
    const std::set<std::uint16_t> off = disabled_keys(keys);
    std::set<std::uint16_t> down = keys.pressed_keys;
    down.insert(keys.held_keys.begin(), keys.held_keys.end());
    for (std::uint16_t k : down)
      if (keep_disabled || !off.contains(k)) out.push_back(k);
  }
  return numbers(game, out);
}

CommandResult is_owned(Game& game, const DispatchCall& call) {
  return ownership(game, call.receiver.value_or(0), arg_form_id(call.args, 0));
}
CommandResult has_ownership(Game& game, const DispatchCall& call) {
  return ownership(game, arg_form_id(call.args, 0).value_or(0), call.receiver);
}
CommandResult get_race_name(Game& game, const DispatchCall& call) { return race_name(game, call.args, call.receiver); }
CommandResult get_race_eyes(Game& game, const DispatchCall& call) { return race_list(game, call.args, true); }
CommandResult get_race_hairs(Game& game, const DispatchCall& call) { return race_list(game, call.args, false); }

// A call that names no perk gives -1, which keeps it apart from the 0 for a perk the player does
// not have.
CommandResult get_perk_rank(Game& game, const DispatchCall& call) {
  const std::optional<FormId> perk = arg_form_id(call.args, 0);
  if (!perk) return number(-1);
  auto it = game.player.perks.find(*perk);
  return number(it == game.player.perks.end() ? 0 : it->second);
}
// This tests membership only, so a perk that is present answers 1 and carries no rank.
CommandResult get_alt_perk_rank(Game& game, const DispatchCall& call) {
  const std::optional<FormId> perk = arg_form_id(call.args, 0);
  if (!perk) return number(-1);
  return number(game.player.teammate_perks.contains(*perk) ? 1 : 0);
}

// The flag is a template parameter so that each instantiation has the plain handler signature the
// command table stores.
template <bool Ranks>
CommandResult get_base_factions(Game& game, const DispatchCall& call) {
  return base_factions(game, subject(game, call.args, 0, call.receiver), Ranks);
}
template <bool Ranks>
CommandResult get_active_factions(Game& game, const DispatchCall& call) {
  // The actor's id is kept unresolved, unlike in get_base_factions, because live membership
  // belongs to the actor and not to its base form.
  return active_factions(game, plain_subject(call.args, 0, call.receiver), Ranks);
}

CommandResult get_name_of_class(Game& game, const DispatchCall& call) {
  // With neither an argument nor a receiver, the answer is given here, before actor_class would be
  // asked about form 0.
  if (!arg_form_id(call.args, 0) && !call.receiver) return text("");
  const std::optional<FormId> c = actor_class(game, plain_subject(call.args, 0, call.receiver));
  return text(c ? form_full_name(game, *c).value_or("") : "");
}
CommandResult get_base_packages(Game& game, const DispatchCall& call) {
  return base_packages(game, subject(game, call.args, 0, call.receiver));
}
CommandResult get_object_effect(Game& game, const DispatchCall& call) {
  return reference(object_effect_of(game, subject(game, call.args, 0, call.receiver)).value_or(0));
}
CommandResult get_base_spell_list_spells(Game& game, const DispatchCall& call) {
  return base_spells(game, subject(game, call.args, 0, call.receiver));
}
// Only the lowest bit of the swim entry counts, and a player without a recorded movement state is
// taken as not swimming.
CommandResult is_player_swimming(Game& game, const DispatchCall&) {
  auto it = game.movement_states.find(PLAYER_REF);
  return number(it != game.movement_states.end() && (it->second[Game::MOVE_SWIM] & 1) != 0 ? 1 : 0);
}
// The target, subject and speaker commands share this handler, so they give the same actor, or 0
// when no dialogue is open.
CommandResult get_dialogue_actor(Game& game, const DispatchCall&) {
  return reference(game.dialogue ? game.dialogue->actor : 0);
}
CommandResult get_first_ref_for_item(Game& game, const DispatchCall& call) {
  return first_ref_for_item(game, call.args, call.receiver);
}
CommandResult get_next_ref_for_item(Game&, const DispatchCall&) { return reference(0); }
CommandResult get_equipment_slots_mask(Game& game, const DispatchCall& call) {
  return biped_mask(game, subject(game, call.args, 0, call.receiver), "biped_flags");
}
CommandResult get_equipment_biped_mask(Game& game, const DispatchCall& call) {
  return biped_mask(game, subject(game, call.args, 0, call.receiver), "general_flags");
}
CommandResult is_control_command(Game& game, const DispatchCall& call) { return is_control(game, call.args); }
CommandResult get_pressed_keys(Game& game, const DispatchCall& call) { return pressed_keys(game, call.args); }
CommandResult get_disabled_keys(Game& game, const DispatchCall&) {
  std::vector<double> out;
  if (const CoreCommandTables* state = game.modules.find<CoreCommandTables>())
    for (std::uint16_t k : disabled_keys(state->keys)) out.push_back(k);
  return numbers(game, out);
}

constexpr ModuleCommand COMMANDS[] = {
    {"isowned", is_owned},
    {"hasownership", has_ownership},
    {"getracename", get_race_name},
    {"getraceeyes", get_race_eyes},
    {"getracehairs", get_race_hairs},
    {"getperkrank", get_perk_rank},
    {"getaltperkrank", get_alt_perk_rank},
    {"getbasefactions", get_base_factions<false>},
    {"getbaseranks", get_base_factions<true>},
    {"getactivefactions", get_active_factions<false>},
    {"getactiveranks", get_active_factions<true>},
    {"getnameofclass", get_name_of_class},
    {"getbasepackages", get_base_packages},
    {"getobjecteffect", get_object_effect},
    {"getbasespelllistspells", get_base_spell_list_spells},
    {"isplayerswimming", is_player_swimming},
    {"getdialoguetarget", get_dialogue_actor},
    {"getdialoguesubject", get_dialogue_actor},
    {"getdialoguespeaker", get_dialogue_actor},
    {"getfirstrefforitem", get_first_ref_for_item},
    {"getnextrefforitem", get_next_ref_for_item},
    {"getweaponitemmod", weapon_item_mod},
    {"getweaponitemmodeffect", weapon_item_mod_effect},
    {"getweaponitemmodvalue1", weapon_item_mod_value1},
    {"getweaponitemmodvalue2", weapon_item_mod_value2},
    {"getequipmentslotsmask", get_equipment_slots_mask},
    {"getequipmentbipedmask", get_equipment_biped_mask},
    {"iscontrol", is_control_command},
    {"getpressedkeys", get_pressed_keys},
    {"getdisabledkeys", get_disabled_keys},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// The count has to be changed along with the table; the build stops if the two disagree or the
// packed names are not well formed.
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 30);

}  // namespace

// constinit requires the names to be built at compile time, so they are ready before any dynamic
// initializer in another source file could read them.
constinit const CommandNames FORM_QUERY_NAMES = PACKED.names();

std::span<const ModuleCommand> form_query_command_list() { return COMMANDS; }

CommandResult form_query_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
