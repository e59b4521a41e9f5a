/*
 * Each command is a function that takes the game and one DispatchCall and answers with a
 * CommandResult; a single table pairs these functions with lowercase names, and both the packed
 * name set and the list handed out are made from it. Arguments are read through small helpers that
 * turn a missing or wrongly typed value into a default, so bad input mostly ends in an answer of
 * 0, -1 or no reference. Lasting changes go into tables held by Game, where record edits are keyed
 * by the resolved base form and flags, links and placements by the reference itself. Two commands
 * pass their work on to vanilla commands, and those are the ones that can report a failure.
 */
#include "ziz/game/extender/controller_input/input_queries.hpp"
#include "ziz/game/extender/game_state_ops.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/jip_shared/actor_lookups.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/extender/jip_shared/list_helpers.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"
#include "ziz/game/extender/nvse_ttw/nvse_ttw_commands.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/area_effects.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;
CommandResult failed(const Error& e) { return CommandResult{CommandResult::Failed{e.message}}; }

// Null means either that the argument is absent or that it is not a number; callers cannot tell
// the two apart. Text such as "0" is not converted.
const ScriptValue::Num* num_arg(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }
// A NaN that the script passed comes back as it is, not as the fallback, so callers that cast the
// result deal with it themselves.
double number_or(Args args, std::size_t i, double fallback) {
  const ScriptValue::Num* n = num_arg(args, i);
  return n != nullptr ? n->value : fallback;
}
// The pointer leads into the caller's argument storage and lasts no longer than that does.
const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}
// An id that does not resolve stands for itself, so an edit on it is still kept under that id
// instead of being dropped.
FormId base_of(const Game& game, FormId id) { return resolve_form_id(game, id).value_or(id); }

enum class KeywordCommand { Has, Assign, Remove };

// A movement-state byte as a signed number.
double movement_byte(const Game& game, FormId actor, std::size_t byte) {
  // A find rather than an indexed read, so that asking about an actor adds no entry. The cast to a
  // signed byte makes a stored 0xFF read as -1.
  auto it = game.movement_states.find(actor);
  return it == game.movement_states.end() ? 0 : static_cast<std::int8_t>(it->second[byte]);
}

// The arguments are the entry point, the base value and up to two forms. With no arguments at all
// the answer is 0; with an unusable entry point it is the base value unchanged.
CommandResult perk_modifier(Game& game, FormId actor, Args args) {
  if (args.empty()) return number(0);
  const ScriptValue::Num* ep = num_arg(args, 0);
  // An entry point that is not a number becomes -1 and so falls to the range check below.
  const std::int64_t entry_point = ep != nullptr ? saturate_cast<std::int64_t>(ep->value) : -1;
  const double base = number_or(args, 1, 0);
  // The check has to come before the cast to one byte, which would turn 300 into 44 and ask about
  // a different entry point.
  if (entry_point < 0 || entry_point > 255) return number(base);
  const std::optional<FormId> a = arg_form_id(args, 2), b = arg_form_id(args, 3);
  std::optional<FormId> target;
  // When both forms are actors the second one is the target. Both still go along as subjects,
  // whichever is chosen.
  if (b && is_actor_form(game, *b)) target = b;
  else if (a && is_actor_form(game, *a)) target = a;
  const std::array<std::optional<FormId>, 2> subjects{a, b};
  return number(perk_entry_point_value(game, actor, static_cast<std::uint8_t>(entry_point), subjects, target, base).value);
}

// Slots 3 to 5 of the motion record hold the velocity. With {3, 4, 12} there, axis code 88 answers
// 3, the text "Y" answers 4, and a call without a usable axis gets the speed, sqrt(9 + 16 + 144) =
// 13.
CommandResult actor_velocity(Game& game, FormId actor, Args args) {
  const std::array<float, 6>& motion = motion_record(game, actor);
  const float x = motion[3], y = motion[4], z = motion[5];
  std::optional<std::size_t> axis;
  if (const ScriptValue::Num* n = num_arg(args, 0)) {
    const auto code = saturate_cast<std::int64_t>(n->value);
    // 88 to 90 are the character codes of 'X' to 'Z', so 89 gives axis 1 and reads slot 4. Other
    // numbers leave the axis unset.
    if (code >= 88 && code <= 90) axis = static_cast<std::size_t>(code - 88);
  } else if (const std::string* t = text_arg(args, 0); t != nullptr && t->size() == 1) {
    // Only a one-letter text gets here, so "xy" does not pass for "x"; lowering the letter lets
    // either case name the axis.
    const char c = ascii_lower((*t)[0]);
    if (c >= 'x' && c <= 'z') axis = static_cast<std::size_t>(c - 'x');
  }
  if (axis) return number(motion[3 + *axis]);
  return number(std::sqrt(x * x + y * y + z * z));
}

// A form list's members, paid from the running script's steps, else the
// form's base; none when the run cannot pay.
std::optional<std::vector<FormId>> keyword_forms(Game& game, FormId f) {
  // A list stands for its members and is not itself among the targets.
  if (is_form_list_form(f, game).is) return paid_form_list_members(game, f);
  return std::vector<FormId>{base_of(game, f)};
}

// The three keyword commands share this reading of the arguments. Assigning and removing answer 0
// whether or not anything changed, so a script has to ask with the Has form to find out.
CommandResult keyword(Game& game, KeywordCommand c, bool explicit_receiver, FormId explicit_ref, Args args) {
  // Inside an animation-override condition one text alone is the keyword
  // of the reference the condition names.
  if (c == KeywordCommand::Has && game.anim_overrides.in_condition && args.size() == 1 && args[0].as_str() != nullptr) {
    // Without a receiver the condition has no reference to ask about, and the script's own is not
    // used in its place.
    if (!explicit_receiver) return number(0);
    const std::string& given = args[0].as_str()->text;
    // The cost is taken before the lookup, and a run that cannot pay gets the same 0 as a form
    // without the keyword.
    if (!charge_work(game, given.size())) return number(0);
    return number(form_has_keyword(game, explicit_ref, given) ? 1 : 0);
  }
  const std::optional<FormId> f = arg_form_id(args, 0);
  if (!f) return number(0);
  const std::string* given = text_arg(args, 1);
  // The keyword is read a character at a time, at the run's cost.
  if (given != nullptr && !charge_work(game, given->size())) return number(0);
  // Words are stored in lowercase, so "Heavy" and "HEAVY" are one entry and either spelling
  // removes it.
  const std::string word = given != nullptr ? ascii_lowercase(*given) : std::string();
  // The question is put to the form itself, before lists are opened: a list whose members were
  // given "Loot" does not have that keyword.
  if (c == KeywordCommand::Has) return number(form_has_keyword(game, *f, word) ? 1 : 0);
  const std::optional<std::vector<FormId>> targets = keyword_forms(game, *f);
  // Leaving before the first edit means a list the run cannot pay for is not changed in part.
  if (!targets) return number(0);
  for (FormId target : *targets) {
    if (c == KeywordCommand::Assign) {
      // Indexing creates the set for a form that had none; the removal below uses a find so that
      // it creates nothing.
      game.form_keywords[target].insert(word);
    } else if (auto it = game.form_keywords.find(target); it != game.form_keywords.end()) {
      // The set stays in the table even when its last word goes.
      it->second.erase(word);
    }
  }
  return number(0);
}

// The field can hold a reference or, after an edit, hexadecimal text: "0x7A11" and "7A11" both
// give form 0x7A11. Anything else answers no reference.
CommandResult voice_type(const Game& game, FormId target) {
  const std::optional<ScriptValue> v = get_form_field(game, base_of(game, target), "VTCK", "");
  if (!v) return reference(std::nullopt);
  if (const ScriptValue::Ref* r = v->as_ref()) return reference(r->id);
  if (const ScriptValue::Str* s = v->as_str()) {
    std::string_view digits = s->text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    // Tested after the prefix is taken off, so "0x+7" is turned down as well as "+7".
    if (digits.starts_with('+')) return reference(std::nullopt);
    return reference(parse_hex_u32(digits));
  }
  return reference(std::nullopt);
}

// Position and cell come from the reference's record in the world data, and the rotation depends
// on the first argument. The answer is 1 only when the new placement was accepted.
CommandResult move_to_editor_position(Game& game, FormId ref, Args args) {
  // The player and ids from 0xFF000000 upward are turned away before the world data is consulted.
  if (ref == PLAYER_REF || ref >= 0xFF000000) return number(0);
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref);
  if (placed == nullptr) return number(0);
  std::array<float, 3> rot = placed->rot;
  // Only a non-zero number brings back the recorded rotation. Otherwise the reference keeps the
  // way it faces now, or the recorded rotation if it has no current placement.
  if (!(num_arg(args, 0) != nullptr && num_arg(args, 0)->value != 0))
    if (const std::optional<Placement> now = ref_placement(game, ref)) rot = now->rot;
  const std::optional<FormId> cell = placed->cell();
  return number(set_ref_placement(game, ref, cell, placed->pos, rot) ? 1 : 0);
}

// A perk or stage argument: a reference other than 0, or a whole number of
// at least 1.
std::optional<FormId> whole_form(Args args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  if (const ScriptValue::Ref* r = args[i].as_ref()) return r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
  const ScriptValue::Num* n = args[i].as_num();
  // 2.5, 0 and infinity are all refused here instead of being rounded to some nearby form.
  if (n == nullptr || !std::isfinite(n->value) || n->value < 1 || n->value != std::trunc(n->value)) return std::nullopt;
  // A whole number beyond the id range ends at the largest id rather than wrapping round to a
  // small one.
  return saturate_cast<FormId>(n->value);
}

// Value 1 of an entry point whose function keeps one (functions 0 and 1).
snap::PerkEntryPoint* value_entry(snap::PerkData& perk, std::size_t index) {
  // The index is not checked here, so it must already be a valid position in the entries. The
  // pointer leads into the perk passed in, which is why a write needs the editable record.
  auto* point = std::get_if<snap::PerkEntryPoint>(&perk.entries[index].effect);
  return point != nullptr && point->entry_function <= 1 ? point : nullptr;
}

// Getting and setting share their checks. -1 means that the perk or the entry number was not
// usable, while a get on an existing entry that keeps no value answers 0. A set answers 0 even
// when that entry has nothing to change.
CommandResult perk_entry_value(Game& game, Args args, bool set) {
  const std::optional<FormId> perk = whole_form(args, 0);
  const ScriptValue::Num* n = num_arg(args, 1);
  if (!perk || n == nullptr || saturate_cast<std::int64_t>(n->value) < 0) return number(-1);
  const snap::PerkData* record = perk_record(game, *perk);
  if (record == nullptr) return number(-1);
  // Scripts count entries in rank order, not stored order. If rank 1's entry is stored first and
  // rank 0's second, entry 0 turns into position 1.
  const std::optional<std::size_t> index = perk_rank_index(*record, n->value);
  if (!index) return number(-1);
  if (!set) {
    // A get stays on the read-only record; only a set asks for the editable one, which leaves the
    // loaded game data as it was.
    const auto* point = std::get_if<snap::PerkEntryPoint>(&record->entries[*index].effect);
    return number(point != nullptr && point->entry_function <= 1 && point->value ? *point->value : 0);
  }
  // The position was found in the read-only record, so the editable one must list its entries in
  // the same order.
  snap::PerkData* edited = perk_record_mut(game, *perk);
  if (edited != nullptr)
    if (snap::PerkEntryPoint* point = value_entry(*edited, *index))
      if (const std::optional<float> v = sim::storable_f32(std::clamp(number_or(args, 2, 0), -3.4e38, 3.4e38)))
        point->value = *v;
  return number(0);
}

}  // namespace

bool is_actor_form(const Game& game, FormId form) {
  // The player is answered for first and needs no record to be found.
  if (form == PLAYER_REF) return true;
  const std::optional<FormId> base = resolve_form_id(game, form);
  if (!base) return false;
  // Clones are followed to their source first, since both the template and the record type are
  // looked up by that id.
  const FormId final_id = clone_source(game, *base);
  if (template_source(game, final_id, form, TemplateAspect::Traits).base != 0) return true;
  const std::optional<std::string> type = record_type(game.data, final_id);
  // A form with no known record type compares unequal to both names and is therefore no actor.
  return type == "NPC_" || type == "CREA";
}

namespace {

// The queries answer for the reference the script wrote before the
// command, never for the script's own.
std::optional<FormId> explicit_of(const DispatchCall& call) {
  // The optional leaves the choice to each command: some fall back to the player, some to form 0,
  // and others do nothing without a receiver.
  return call.explicit_receiver ? std::optional<FormId>(call.explicit_ref) : std::nullopt;
}
FormId or_player(const DispatchCall& call) { return explicit_of(call).value_or(PLAYER_REF); }

// The factor is not limited to 0 to 1: 10, 20 and 0.25 give 12.5, and a factor of 2 gives 30.
// Missing arguments count as 0.
CommandResult lerp(Game&, const DispatchCall& call) {
  const Args args = call.args;
  const double a = number_or(args, 0, 0), b = number_or(args, 1, 0), t = number_or(args, 2, 0);
  return number(a + (b - a) * t);
}

// The answer is the stored byte itself, so an actor in the air may give -1 rather than 1.
CommandResult is_in_air(Game& game, const DispatchCall& call) {
  return number(movement_byte(game, or_player(call), GameActors::MOVE_IN_AIR));
}

// Two names in the table lead here, isinwater and getwaterimmersionperc, so a change alters both.
CommandResult is_in_water(Game& game, const DispatchCall& call) {
  return number(movement_byte(game, or_player(call), GameActors::MOVE_SWIM));
}

// There is no fall back to the player: without a receiver, or for an actor with no entry, the
// answer is no reference.
CommandResult get_killer(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = explicit_of(call);
  const ActorEntry* e = receiver ? actor_entry(game, *receiver) : nullptr;
  return reference(e != nullptr ? e->killer : std::nullopt);
}

// Both an actor entry and a named idle are needed; a call that names no idle gets 0 whatever the
// actor is doing.
CommandResult is_idle_playing_ex(Game& game, const DispatchCall& call) {
  const ActorEntry* e = actor_entry(game, explicit_of(call).value_or(0));
  const std::optional<FormId> idle = arg_form_id(call.args, 0);
  return number(e != nullptr && idle && e->playing_idle == idle ? 1 : 0);
}

CommandResult get_perk_modifier(Game& game, const DispatchCall& call) {
  return perk_modifier(game, or_player(call), call.args);
}

CommandResult is_in_char_gen(Game& game, const DispatchCall&) { return number(menu_mode_input_flags(game) ? 1 : 0); }

CommandResult get_pipboy_mode(Game& game, const DispatchCall&) { return number(menu_mode(game, 1) ? 3 : 0); }

// An override hides the shown weather for as long as it is set.
CommandResult get_current_weather(Game& game, const DispatchCall&) {
  if (game.weather_override) return reference(game.weather_override->weather);
  return reference(game.weather_shown);
}

// -1 marks a missing name or an unknown stat, which keeps 0 free as a real count. The key function
// lets "Caps Found" find "caps found".
CommandResult get_extra_misc_stat(Game& game, const DispatchCall& call) {
  const std::string* name = text_arg(call.args, 0);
  if (name == nullptr) return number(-1);
  auto it = game.extra_misc_stats.find(extra_misc_stat_key(*name));
  return number(it == game.extra_misc_stats.end() ? -1 : it->second);
}

CommandResult get_actor_velocity(Game& game, const DispatchCall& call) {
  return actor_velocity(game, or_player(call), call.args);
}

// The kind is a template argument so that each instance has the plain signature the table needs.
template <KeywordCommand C>
CommandResult keyword_command(Game& game, const DispatchCall& call) {
  return keyword(game, C, call.explicit_receiver, call.explicit_ref, call.args);
}

// The name comes first and the target second, and a target given as an argument wins over the
// receiver. The edit is stored on the base, so references that share the base share the name.
CommandResult ln_set_name(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  std::optional<FormId> target = arg_form_id(args, 1);
  if (!target) target = explicit_of(call);
  if (!target) return number(0);
  const std::string* name = text_arg(args, 0);
  game.name_edits.insert_or_assign(base_of(game, *target), name != nullptr ? *name : std::string());
  return number(0);
}

// The target is the argument, else the receiver, else form 0. A value written by set_base_karma is
// seen here, as both go through the same base and field.
CommandResult get_base_karma(Game& game, const DispatchCall& call) {
  const FormId target = arg_form_id(call.args, 0).value_or(explicit_of(call).value_or(0));
  const std::optional<ScriptValue> v = get_form_field(game, base_of(game, target), "ACBS", "karma");
  const ScriptValue::Num* n = v ? v->as_num() : nullptr;
  return number(n != nullptr ? n->value : 0);
}

CommandResult set_base_karma(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> receiver = explicit_of(call);
  std::optional<FormId> target = arg_form_id(args, 1);
  // The receiver counts only if the world data places it; a form named as the second argument is
  // taken without that test.
  if (!target && receiver && game.sim.world_data->placed_ref(*receiver) != nullptr) target = receiver;
  if (!target) return number(0);
  (void)set_form_field(game.field_edits, base_of(game, *target), "ACBS/karma", ScriptValue::num(number_or(args, 0, 0)));
  return number(0);
}

CommandResult get_actor_voice_type(Game& game, const DispatchCall& call) {
  return voice_type(game, arg_form_id(call.args, 0).value_or(explicit_of(call).value_or(0)));
}

// The voice is written as a reference, the first of the two kinds voice_type reads. Without a
// voice argument nothing is edited, so this cannot clear the field.
CommandResult set_actor_voice_type(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> voice = arg_form_id(args, 0);
  if (!voice) return number(0);
  const FormId target = arg_form_id(args, 1).value_or(explicit_of(call).value_or(0));
  (void)set_form_field(game.field_edits, base_of(game, target), "VTCK/", ScriptValue::ref(*voice));
  return number(0);
}

CommandResult get_reference_flag(Game& game, const DispatchCall& call) {
  // Going through a 64-bit integer keeps the low 32 bits of a negative number, so -1 becomes a
  // mask with every bit set.
  const auto mask = static_cast<std::uint32_t>(saturate_cast<std::int64_t>(number_or(call.args, 0, 0)));
  // One shared bit is enough: flags 0x1 against mask 0x3 answer 1.
  return number((form_flags(game, explicit_of(call).value_or(0)) & mask) != 0 ? 1 : 0);
}

CommandResult set_reference_flag(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormId ref = explicit_of(call).value_or(0);
  const auto mask = static_cast<std::uint32_t>(saturate_cast<std::int64_t>(number_or(args, 0, 0)));
  const std::uint32_t flags = form_flags(game, ref);
  const ScriptValue::Num* on = num_arg(args, 1);
  // The whole flag word is stored, not just the change, so the other bits must be carried over:
  // 0x401 with mask 0x400 switched off leaves 0x1. A missing second argument switches off.
  game.form_flag_overrides.insert_or_assign(ref, on != nullptr && on->value != 0 ? flags | mask : flags & ~mask);
  return number(0);
}

CommandResult set_linked_reference(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> receiver = explicit_of(call)) {
    // A call without a form removes the override instead of storing an empty one.
    if (const std::optional<FormId> linked = arg_form_id(call.args, 0))
      game.linked_ref_overrides.insert_or_assign(*receiver, *linked);
    else game.linked_ref_overrides.erase(*receiver);
  }
  return number(0);
}

CommandResult move_to_cell(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> receiver = explicit_of(call);
  const std::optional<FormId> cell = arg_form_id(args, 0);
  if (!receiver || !cell) return number(0);
  // NaN stays NaN through the clamp, and the placement refuses it.
  const auto f32 = [&](std::size_t i) {
    // The limits lie just inside the range of a float, so a huge coordinate does not become
    // infinity when narrowed.
    return sim::narrow_to_f32(std::clamp(number_or(args, i, 0), -3.4e38, 3.4e38));
  };
  const std::optional<Placement> now = ref_placement(game, *receiver);
  // The reference keeps the way it faces; one with no current placement gets a rotation of zero.
  const std::array<float, 3> rot = now ? now->rot : std::array<float, 3>{};
  return number(set_ref_placement(game, *receiver, *cell, {f32(1), f32(2), f32(3)}, rot) ? 1 : 0);
}

CommandResult move_to_editor_position_command(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = explicit_of(call);
  return receiver ? move_to_editor_position(game, *receiver, call.args) : number(0);
}

CommandResult cast_immediate(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> receiver = explicit_of(call);
  const std::optional<FormId> spell = arg_form_id(args, 0);
  if (!receiver || !spell) return number(0);
  // Without a target the caster is its own target. The area effect is then applied at the same
  // target, and the outcome of neither step reaches the script, which gets 0.
  const FormId target = arg_form_id(args, 1).value_or(*receiver);
  (void)cast_magic_item(game, {.item = *spell, .caster = *receiver, .target = target});
  (void)apply_area_effect(game, target, *spell, *receiver);
  return number(0);
}

CommandResult unequip_item_alt(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> receiver = explicit_of(call);
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!receiver || !item) return number(0);
  // Vanilla commands take their arguments as text. A missing number becomes "0", and 2.9 becomes
  // "2".
  const auto int_text = [&](std::size_t i) {
    const ScriptValue::Num* n = num_arg(args, i);
    return fmt::format("{}", n != nullptr ? saturate_cast<std::int64_t>(n->value) : 0);
  };
  // The item goes over as its base in eight hex digits, for example 00007A11, even when the script
  // named a placed reference.
  const Result<CommandOutcome> run = run_vanilla_command_by_name(
      game, receiver, "UnequipItem", {fmt::format("{:08X}", base_of(game, *item)), int_text(1), int_text(2)},
      "UnequipItemAlt");
  return run ? number(0) : failed(run.error());
}

CommandResult set_speed_mult(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // No argument leaves the speed alone, whereas an argument that is not a number sets 100.
  if (args.empty()) return number(0);
  const Result<CommandOutcome> run = run_vanilla_command_by_name(
      game, explicit_of(call).value_or(0), "SetActorValue", {"SpeedMult", fmt::format("{}", number_or(args, 0, 100))},
      "SetSpeedMult");
  return run ? number(0) : failed(run.error());
}

template <bool Set>
CommandResult nth_perk_entry_value(Game& game, const DispatchCall& call) {
  return perk_entry_value(game, call.args, Set);
}

CommandResult toggle_hardcore_tracking(Game& game, const DispatchCall& call) {
  const ScriptValue::Num* n = num_arg(call.args, 0);
  // The flag is kept the other way round: only the number 0 switches tracking off. A missing
  // argument, or the text "0", switches it on again.
  jip_state(game).hardcore_tracking_off = n != nullptr && n->value == 0;
  return number(0);
}

CommandResult get_hardcore_stage_threshold(Game& game, const DispatchCall& call) {
  const std::optional<FormId> stage = whole_form(call.args, 0);
  if (!stage) return number(0);
  auto it = game.stage_threshold_overrides.find(*stage);
  // A threshold set by a script goes in first; without one the stage's value from the game data
  // answers.
  const std::optional<std::uint32_t> set =
      it != game.stage_threshold_overrides.end() ? std::optional(it->second) : std::nullopt;
  return number(triple_list_partner(set, *stage, game.data).value);
}

CommandResult set_hardcore_stage_threshold(Game& game, const DispatchCall& call) {
  const std::optional<FormId> stage = whole_form(call.args, 0);
  // The write below dereferences the stage, so this check has to turn away an empty one as well as
  // a stage no need lists.
  if (!listed_in_game_data_lists(stage, game)) return number(0);
  // -3 is stored as 0 and 250.9 as 250. NaN is handled apart because it would pass through the
  // clamp unchanged.
  const double v = number_or(call.args, 1, 0);
  // The needs rules read the same table when they place the player in a stage.
  game.stage_threshold_overrides.insert_or_assign(
      *stage, std::isnan(v) ? 0u : saturate_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0)));
  return number(0);
}

// Takes the name and answers 0, leaving the game and its arguments untouched.
CommandResult set_camera_shake_no_hud_shudder(Game&, const DispatchCall&) { return number(0); }

constexpr ModuleCommand COMMANDS[] = {
    {"lerp", lerp},
    {"isinair", is_in_air},
    {"isinwater", is_in_water},
    {"getwaterimmersionperc", is_in_water},
    {"getkiller", get_killer},
    {"isidleplayingex", is_idle_playing_ex},
    {"getperkmodifier", get_perk_modifier},
    {"isinchargen", is_in_char_gen},
    {"getpipboymode", get_pipboy_mode},
    {"getcurrentweather", get_current_weather},
    {"getextramiscstat", get_extra_misc_stat},
    {"getactorvelocity", get_actor_velocity},
    {"haskeyword", keyword_command<KeywordCommand::Has>},
    {"assignkeyword", keyword_command<KeywordCommand::Assign>},
    {"removekeyword", keyword_command<KeywordCommand::Remove>},
    {"lnsetname", ln_set_name},
    {"getbasekarma", get_base_karma},
    {"setbasekarma", set_base_karma},
    {"getactorvoicetype", get_actor_voice_type},
    {"setactorvoicetype", set_actor_voice_type},
    {"getreferenceflag", get_reference_flag},
    {"setreferenceflag", set_reference_flag},
    {"setlinkedreference", set_linked_reference},
    {"movetocell", move_to_cell},
    {"movetoeditorposition", move_to_editor_position_command},
    {"castimmediate", cast_immediate},
    {"unequipitemalt", unequip_item_alt},
    {"setspeedmult", set_speed_mult},
    {"getnthperkentryvalue1", nth_perk_entry_value<false>},
    {"setnthperkentryvalue1", nth_perk_entry_value<true>},
    {"togglehardcoretracking", toggle_hardcore_tracking},
    {"gethardcorestagethreshold", get_hardcore_stage_threshold},
    {"sethardcorestagethreshold", set_hardcore_stage_threshold},
    {"setcamerashakenohudshudder", set_camera_shake_no_hud_shudder},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// Adding or removing a row stops the build here until the count is changed with it; the test file
// checks the same count.
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 34);

}  // namespace

// constinit makes the names ready before any code runs at start-up, so other static objects may
// use them.
constinit const CommandNames INPUT_QUERY_NAMES = PACKED.names();

std::span<const ModuleCommand> input_query_command_list() { return COMMANDS; }

}  // namespace ziz::game
