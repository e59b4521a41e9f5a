/*
 * Script commands that read and change messages, creature stats and models, and the destruction
 * stages of forms. A call enters by name, is matched against the command table, and its handler
 * reads the arguments by position. Edits are kept in the game state (record fields, the
 * disabled-message set, model overrides, destruction edits), and the getters read through to them.
 * Bad arguments don't raise an error: they give a neutral answer such as 0, -1, empty text or an
 * empty array. Destruction commands find a stage by its position, and inserting or erasing one
 * must be followed by renumbering.
 */
#include "ziz/game/extender/nvse_jip6/nvse_jip6.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/jip_record_edits.hpp"
#include "ziz/game/extender/jip_shared/body_parts.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::text, answers::reference;

using readers::number_arg, readers::integer_arg, readers::nonzero;
// Null means missing or not text, which callers tell apart from empty text. The pointer refers
// into the argument itself, so it must not outlive the call.
const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}

// An id that the resolver has no answer for is used as it stands.
FormId resolved(const Game& game, FormId form) { return resolve_form_id(game, form).value_or(form); }

// The creature argument, else the receiver, as a base.
std::optional<FormId> creature_arg(const Game& game, Args args, std::size_t i, std::optional<FormId> receiver) {
  // The receiver counts only when the argument holds no form. Both go through the same resolving,
  // and with neither the result is null.
  std::optional<FormId> form = arg_form_id(args, i);
  if (!form) form = receiver;
  if (!form) return std::nullopt;
  return resolved(game, *form);
}
// The type is tested after resolving. An argument that resolves to something other than a creature
// gives null; the receiver is not tried instead.
std::optional<FormId> creature_of_type(const Game& game, Args args, std::size_t i, std::optional<FormId> receiver) {
  const std::optional<FormId> c = creature_arg(game, args, i, receiver);
  if (!c || !form_has_type(c, game.data, "CREA").is) return std::nullopt;
  return c;
}

// 0 stands for an absent field and also for a value that is not a reference.
FormId field_ref(const Game& game, FormId form, std::string_view tag, std::string_view path = "") {
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  return v && v->as_ref() != nullptr ? v->as_ref()->id : 0;
}

// ---- messages ----

CommandResult set_message_field(Game& game, Args args, std::string_view tag, double high) {
  const FormTest message = form_has_type(arg_form_id(args, 0), game.data, "MESG");
  const std::optional<double> v = number_arg(args, 1);
  // NaN has to be refused here, because both comparisons of the range check below are false for
  // it.
  if (!message.is || !v || std::isnan(*v)) return number(0);
  // The fraction goes before the range check, so with a limit of 3 the value 3.9 is stored as 3,
  // while 4 is refused and the old value stays. The answer is 0 in either case.
  const double whole = std::trunc(*v);
  if (whole < 0 || whole > high) return number(0);
  set_form_field_text(game, message.id, tag, "", ScriptValue::num(whole));
  return number(0);
}

// Takes one message or a form list of them.
void set_message_disabled(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return;
  const bool disable = nonzero(args, 1);
  // A single form is treated as a list of one, so the loop below serves both cases.
  const std::optional<std::vector<FormId>> members = form_has_type(form, game.data, "FLST").is
                                                          ? paid_form_list_members(game, *form)
                                                          : std::vector<FormId>{*form};
  // Without a member list nothing is changed, not even in part.
  if (!members) return;
  for (const FormId m : *members) {
    // Members that are not messages are passed over and don't stop the rest.
    if (!form_has_type(m, game.data, "MESG").is) continue;
    if (disable) game.disabled_messages.insert(m);
    else game.disabled_messages.erase(m);
  }
}

// ---- creature models ----

CommandResult toggle_creature_model(Game& game, Args args, std::optional<FormId> receiver) {
  // Answers 1 only when the creature's model list really changed. The path comes first, then the
  // on/off value, then the optional creature.
  const std::string* path = text_arg(args, 0);
  const std::optional<FormId> creature = creature_of_type(game, args, 2, receiver);
  if (path == nullptr || !creature) return number(0);
  const bool enable = nonzero(args, 1);
  // Works on a copy of the full list and stores all of it at the end, because an override holds
  // the complete list and not just the difference. The early returns therefore leave the game
  // untouched.
  std::vector<CreatureModel> list = creature_model_list(game, *creature);
  // Paths match without regard to case, so "A.nif" switches an existing "a.nif" and adds no second
  // entry.
  auto it = std::ranges::find_if(list, [&](const CreatureModel& m) { return iequals(m.path, *path); });
  if (it == list.end()) {
    // Only switching on can add a path. Switching off an unknown one, or giving an empty path, has
    // nothing to do.
    if (!enable || path->empty()) return number(0);
    list.push_back({*path, true});
  } else {
    if (it->enabled == enable) return number(0);
    // A model switched off stays in the list with its mark cleared; readers must check the mark,
    // as get_creature_models does.
    it->enabled = enable;
  }
  game.creature_model_overrides.insert_or_assign(*creature, std::move(list));
  return number(1);
}

// ---- destruction stages ----

const snap::DestructionStage* stage_at(const Game& game, Args args) {
  // Read access to the stage named by arguments 0 and 1, or null if the form, its data or the
  // position is missing. The pointer leads into the stage vector, so don't keep it across an
  // insert or erase.
  const std::optional<FormId> form = arg_form_id(args, 0);
  const std::optional<std::int64_t> index = integer_arg(args, 1);
  if (!form || !index) return nullptr;
  const snap::DestructionData* data = destruction_data(game, resolved(game, *form));
  if (data == nullptr || *index < 0 || static_cast<std::uint64_t>(*index) >= data->stages.size()) return nullptr;
  return &data->stages[static_cast<std::size_t>(*index)];
}
// As stage_at, but for writing. The position is checked against the readable data first, so a bad
// one returns before editable data is asked for. The last line relies on editable data being there
// whenever readable data is.
snap::DestructionStage* stage_mut(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  const std::optional<std::int64_t> index = integer_arg(args, 1);
  if (!form || !index || *index < 0) return nullptr;
  const FormId id = resolved(game, *form);
  const snap::DestructionData* current = destruction_data(game, id);
  if (current == nullptr || static_cast<std::uint64_t>(*index) >= current->stages.size()) return nullptr;
  return &destruction_data_mut(game, id)->stages[static_cast<std::size_t>(*index)];
}

// Positions 0 to 255 are exactly what a byte can tell apart.
constexpr std::size_t MOST_DESTRUCTION_STAGES = 256;

// Each stage's index is its position, as far as a byte holds it.
void renumber(snap::DestructionData& data) {
  // Must run after each insert or erase, since both shift the stages behind the changed place. In
  // a list longer than 256, the positions past 255 would share the index 255.
  for (std::size_t i = 0; i < data.stages.size(); ++i)
    data.stages[i].index = static_cast<std::uint8_t>(std::min<std::size_t>(i, 255));
}

// Inserts a stage and answers its position, or -1 if it was refused.
CommandResult add_stage(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return number(-1);
  // A missing position becomes -1 and is refused further down, while missing health or damage just
  // counts as 0.
  const double index = number_arg(args, 1).value_or(-1);
  const double health = number_arg(args, 2).value_or(0);
  const double damage = number_arg(args, 3).value_or(0);
  // A position between -1 and 0 needs its own test: -0.5 truncates to -0, which is not less than 0
  // and would pass as the front of the list.
  if (!std::isfinite(health) || !std::isfinite(damage) || !std::isfinite(index) || (index > -1 && index < 0))
    return number(-1);
  const FormId id = resolved(game, *form);
  snap::DestructionData* data = destruction_data_mut(game, id);
  // A form without destruction data gets an empty entry, so the bound below has a list to measure;
  // for such a form only position 0 fits.
  if (data == nullptr) data = &game.destruction_edits.insert_or_assign(id, snap::DestructionData{}).first->second;
  const double at = std::trunc(index);
  // A position equal to the size is allowed and appends. With 3 stages, 0 to 3 are valid and 3.7
  // counts as 3.
  if (at < 0 || at > static_cast<double>(data->stages.size())) return number(-1);
  // A stage's index is a byte: past 256 stages the later ones could not be
  // told apart by it, and each insert would move and renumber a list that
  // only ever grows.
  if (data->stages.size() >= MOST_DESTRUCTION_STAGES) return number(-1);
  snap::DestructionStage stage;
  // Too large a health is held at 100: 150 gives 100, and 300 is first limited to 255, then to
  // 100. set_stage_trait treats the same number differently.
  stage.health_percent = std::min(saturate_cast<std::uint8_t>(health), std::uint8_t{100});
  stage.damage_stage = saturate_cast<std::uint8_t>(damage);
  data->stages.insert(data->stages.begin() + saturate_cast<std::ptrdiff_t>(at), stage);
  renumber(*data);
  return number(at);
}

// Answers the removed position, or -1. Removing the last stage leaves the form with an empty list;
// its data is not dropped.
CommandResult remove_stage(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  const std::optional<std::int64_t> index = integer_arg(args, 1);
  if (!form || !index || *index < 0) return number(-1);
  const FormId id = resolved(game, *form);
  const snap::DestructionData* current = destruction_data(game, id);
  if (current == nullptr || static_cast<std::uint64_t>(*index) >= current->stages.size()) return number(-1);
  snap::DestructionData* data = destruction_data_mut(game, id);
  data->stages.erase(data->stages.begin() + static_cast<std::ptrdiff_t>(*index));
  renumber(*data);
  return number(static_cast<double>(*index));
}

// Codes 0 to 4 here must agree with those in set_stage_trait. An unknown code reads as 0, which
// can't be told from a stored 0.
double stage_trait(const snap::DestructionStage& s, std::int64_t code) {
  switch (code) {
    case 0: return s.health_percent;
    case 1: return s.self_damage_per_second;
    case 2: return s.damage_stage;
    case 3: return s.flags;
    case 4: return s.debris_count;
    default: return 0;
  }
}

// Writes one trait by code. Values out of range leave the stage as it was, whereas health and
// damage stage wrap by remainder once the value is accepted.
void set_stage_trait(snap::DestructionStage& s, std::int64_t code, double v) {
  if (!std::isfinite(v)) return;
  if (code == 3) {
    // Only the low three bits are kept: 13 is binary 1101 and is stored as 5. 256 is ignored, not
    // cut down to a byte.
    if (v >= 0 && v <= 255) s.flags = static_cast<std::uint8_t>(saturate_cast<std::int64_t>(v) & 7);
    return;
  }
  // Checked before the cast, because the saturating cast would turn an oversized number into the
  // limit instead of ignoring it.
  if (v < -2147483648.0 || v > 2147483647.0) return;
  const auto whole = saturate_cast<std::int32_t>(v);
  // Seen as unsigned, a negative number still gives a remainder in range: -1 is 4294967295, which
  // leaves 67 when divided by 101 and 3 when divided by 9.
  const auto as_unsigned = static_cast<std::uint32_t>(whole);
  switch (code) {
    // The remainder keeps health within 0 to 100: 100 stays, 101 becomes 0 and 150 becomes 49.
    case 0: s.health_percent = static_cast<std::uint8_t>(as_unsigned % 101); break;
    case 1: s.self_damage_per_second = whole; break;
    // Keeps 0 to 8, so 9 becomes 0.
    case 2: s.damage_stage = static_cast<std::uint8_t>(as_unsigned % 9); break;
    case 4: s.debris_count = whole; break;
    default: break;
  }
}

CommandResult get_message_flags(Game& game, const DispatchCall& call) {
  const FormTest message = form_has_type(arg_form_id(call.args, 0), game.data, "MESG");
  return number(message.is ? message_flags(game, message.id) : 0);
}

CommandResult set_message_flags(Game& game, const DispatchCall& call) {
  return set_message_field(game, call.args, "DNAM", 3);
}

CommandResult set_message_display_time(Game& game, const DispatchCall& call) {
  // The limit is the largest unsigned 32-bit number.
  return set_message_field(game, call.args, "TNAM", 4294967295.0);
}

CommandResult get_message_disabled(Game& game, const DispatchCall& call) {
  const std::optional<FormId> message = arg_form_id(call.args, 0);
  // Just a lookup in the set, with no type test; set_message_disabled puts only messages into it.
  return number(message && game.disabled_messages.contains(*message) ? 1 : 0);
}

CommandResult set_message_disabled_command(Game& game, const DispatchCall& call) {
  set_message_disabled(game, call.args);
  return number(0);
}

// Answers whether the messages were on before this call, so a script can put the old state back.
CommandResult toggle_crafting_messages(Game& game, const DispatchCall& call) {
  bool& disabled = jip_record_edits(game).crafting_messages_disabled;
  // Must be read before the assignment below, as disabled refers to the stored flag itself.
  const bool enabled_before = !disabled;
  const std::optional<double> v = number_arg(call.args, 0);
  // Only a number equal to 0 switches them off; a missing or non-numeric argument switches them
  // on.
  disabled = v && *v == 0;
  return number(enabled_before ? 1 : 0);
}

// The creature's damage, else its reach.
template <bool Damage>
CommandResult get_creature_damage_or_reach(Game& game, const DispatchCall& call) {
  // The creature is argument 0 here; in the setter it is argument 1, after the value.
  const std::optional<FormId> creature = creature_of_type(game, call.args, 0, call.receiver);
  if (!creature) return number(0);
  return number(Damage ? form_field_as_number(game, *creature, "DATA", "damage")
                                             : form_field_as_number(game, *creature, "RNAM", ""));
}

CommandResult set_creature_damage(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<double> damage = number_arg(args, 0);
  const std::optional<FormId> creature = creature_of_type(game, args, 1, call.receiver);
  // NaN is refused up front, since clamping would not remove it. Infinity does pass and ends as
  // 65535.
  if (!damage || !creature || std::isnan(*damage)) return number(0);
  // Damage is held to the unsigned 16-bit range: 70000 becomes 65535, -5 becomes 0 and 12.9
  // becomes 12.
  set_form_field_text(game, *creature, "DATA", "damage",
                      ScriptValue::num(std::clamp(std::trunc(*damage), 0.0, 65535.0)));
  return number(0);
}

CommandResult get_creature_weapon_list(Game& game, const DispatchCall& call) {
  const std::optional<FormId> creature = creature_of_type(game, call.args, 0, call.receiver);
  return reference(creature ? field_ref(game, *creature, "LNAM") : 0);
}

// Needs its form argument: the receiver is not used, unlike in the weapon list command.
CommandResult get_creature_sounds_template(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const FormId creature = form ? resolved(game, *form) : 0;
  return reference(form && form_has_type(creature, game.data, "CREA").is ? field_ref(game, creature, "CSCR") : 0);
}

CommandResult set_creature_sounds_template(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> form = arg_form_id(args, 0);
  const FormId creature = form ? resolved(game, *form) : 0;
  if (!form || !form_has_type(creature, game.data, "CREA").is) return number(0);
  const FormTest source = form_has_type(arg_form_id(args, 1), game.data, "CREA");
  // A missing source, or one that is not a creature, writes a null reference and so clears the
  // template.
  set_form_field_text(game, creature, "CSCR", "", ScriptValue::ref(source.is ? source.id : 0));
  return number(0);
}

// Gives the enabled models in list order. With no valid creature the script still gets an array,
// an empty one.
CommandResult get_creature_models(Game& game, const DispatchCall& call) {
  std::vector<ScriptValue> paths;
  if (const std::optional<FormId> creature = creature_of_type(game, call.args, 0, call.receiver))
    for (const CreatureModel& m : creature_model_list(game, *creature))
      if (m.enabled) paths.push_back(ScriptValue::str(m.path));
  return CommandResult{new_array_from_values(game, std::move(paths))};
}

CommandResult creature_has_model_command(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::string* path = text_arg(args, 0);
  const std::optional<FormId> creature = creature_of_type(game, args, 1, call.receiver);
  return number(path != nullptr && creature && creature_has_model(game, *path, *creature) ? 1 : 0);
}

CommandResult toggle_creature_model_command(Game& game, const DispatchCall& call) {
  return toggle_creature_model(game, call.args, call.receiver);
}

CommandResult get_destruction_data_targetable(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const snap::DestructionData* data = form ? destruction_data(game, resolved(game, *form)) : nullptr;
  return number(data != nullptr && data->targetable ? 1 : 0);
}

CommandResult set_destruction_data_targetable(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> form = arg_form_id(args, 0);
  // A form without destruction data is left alone; adding a stage is what creates the data.
  if (snap::DestructionData* data = form ? destruction_data_mut(game, resolved(game, *form)) : nullptr)
    data->targetable = nonzero(args, 1);
  return number(0);
}

CommandResult add_destruction_stage(Game& game, const DispatchCall& call) {
  return add_stage(game, call.args);
}

CommandResult remove_destruction_stage(Game& game, const DispatchCall& call) {
  return remove_stage(game, call.args);
}

CommandResult get_nth_destruction_stage_trait(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const snap::DestructionStage* s = stage_at(game, args);
  const std::optional<std::int64_t> code = integer_arg(args, 2);
  // A bad stage, a missing code and an unknown code all answer 0.
  return number(s != nullptr && code ? stage_trait(*s, *code) : 0);
}

CommandResult set_nth_destruction_stage_trait(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::int64_t> code = integer_arg(args, 2);
  // The code is checked before stage_mut, so an unknown one never asks for editable data. A
  // missing value counts as 0 and is written as such.
  if (!code || *code < 0 || *code > 4) return number(0);
  if (snap::DestructionStage* s = stage_mut(game, args)) set_stage_trait(*s, *code, number_arg(args, 3).value_or(0));
  return number(0);
}

// The stage's explosion, else its debris.
template <bool Explosion>
CommandResult get_nth_destruction_stage_explosion_or_debris(Game& game, const DispatchCall& call) {
  // The two variants differ only in the field they read; no stage and no form set both give the
  // null reference.
  const snap::DestructionStage* s = stage_at(game, call.args);
  if (s == nullptr) return reference(0);
  return reference((Explosion ? s->explosion : s->debris).value_or(0));
}

template <bool Explosion>
CommandResult set_nth_destruction_stage_explosion_or_debris(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  constexpr bool explosion = Explosion;
  // The type required depends on the variant. A missing form or one of the wrong type clears the
  // field; it does not keep the old form.
  const FormTest form = form_has_type_resolved(game, arg_form_id(args, 2), explosion ? "EXPL" : "DEBR");
  if (snap::DestructionStage* s = stage_mut(game, args))
    (explosion ? s->explosion : s->debris) = form.is ? std::optional<FormId>(form.id) : std::nullopt;
  return number(0);
}

CommandResult get_nth_destruction_stage_replacement(Game& game, const DispatchCall& call) {
  const snap::DestructionStage* s = stage_at(game, call.args);
  return text(s != nullptr ? s->replacement_model.value_or("") : "");
}

// Answers 1 whenever the stage exists, even if the path was only cleared; the other stage setters
// answer 0 throughout.
CommandResult set_nth_destruction_stage_replacement(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  snap::DestructionStage* s = stage_mut(game, args);
  if (s == nullptr) return number(0);
  const std::string* path = text_arg(args, 2);
  // Empty or missing text is stored as no model, which the getter reports as empty text.
  s->replacement_model = path != nullptr && !path->empty() ? std::optional<std::string>(*path) : std::nullopt;
  return number(1);
}

// The name list, the command list and the dispatch are all drawn from this table, so a new command
// needs only its handler and a row here.
constexpr ModuleCommand COMMANDS[] = {
    {"getmessageflags", get_message_flags},
    {"setmessageflags", set_message_flags},
    {"setmessagedisplaytime", set_message_display_time},
    {"getmessagedisabled", get_message_disabled},
    {"setmessagedisabled", set_message_disabled_command},
    {"togglecraftingmessages", toggle_crafting_messages},
    {"getcreaturedamage", get_creature_damage_or_reach<true>},
    {"setcreaturedamage", set_creature_damage},
    {"getcreaturereach", get_creature_damage_or_reach<false>},
    {"getcreatureweaponlist", get_creature_weapon_list},
    {"getcreaturesoundstemplate", get_creature_sounds_template},
    {"setcreaturesoundstemplate", set_creature_sounds_template},
    {"getcreaturemodels", get_creature_models},
    {"creaturehasmodel", creature_has_model_command},
    {"togglecreaturemodel", toggle_creature_model_command},
    {"getdestructiondatatargetable", get_destruction_data_targetable},
    {"setdestructiondatatargetable", set_destruction_data_targetable},
    {"adddestructionstage", add_destruction_stage},
    {"removedestructionstage", remove_destruction_stage},
    {"getnthdestructionstagetrait", get_nth_destruction_stage_trait},
    {"setnthdestructionstagetrait", set_nth_destruction_stage_trait},
    {"getnthdestructionstageexplosion", get_nth_destruction_stage_explosion_or_debris<true>},
    {"setnthdestructionstageexplosion", set_nth_destruction_stage_explosion_or_debris<true>},
    {"getnthdestructionstagedebris", get_nth_destruction_stage_explosion_or_debris<false>},
    {"setnthdestructionstagedebris", set_nth_destruction_stage_explosion_or_debris<false>},
    {"getnthdestructionstagereplacement", get_nth_destruction_stage_replacement},
    {"setnthdestructionstagereplacement", set_nth_destruction_stage_replacement},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);


}  // namespace

// constinit makes the compiler reject this unless it is set up before any run-time initialisation,
// so other static objects can use it whatever their order.
constinit const CommandNames NVSE_JIP6_NAMES = PACKED.names();

// The span views the static table and stays valid for the whole run.
std::span<const ModuleCommand> nvse_jip6_command_list() { return COMMANDS; }

CommandResult nvse_jip6_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
