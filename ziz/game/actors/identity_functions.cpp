/*
 * Answers script questions about what an actor is and makes a few changes to it. A call arrives
 * with its receiver in the ScriptCall and its values in the CallArgs; a handler reads what it
 * needs, asks the data helpers and returns a CallValue, which is 1 or 0 for the yes-or-no
 * questions. ZIZ_TRY ends a handler early and passes the failure on, while a fallback value is
 * used where a missing piece has a meaning of its own. BINDINGS ties the handlers to their
 * function codes, and identity_functions hands out that table.
 */
#include "ziz/game/actors/identity_functions.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "ziz/base/numeric.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/record_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {


// Only 1 means female; 0, 7 and every other code ask for male and raise no error.
bool female_code(std::uint16_t code) { return code == 1; }

// For the commands that may be called without a receiver. The questions about a receiver use
// required_calling_ref and fail instead.
FormId receiver_or_player(const ScriptCall& call) { return calling_ref(call).value_or(PLAYER_REF); }

CallResult get_is_sex(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  return CallValue::yes_no(female_code(code) == actor_is_female(game, receiver));
}

CallResult get_pc_is_sex(Game& game, const ScriptCall&, CallArgs args) {
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  return CallValue::yes_no(female_code(code) == actor_is_female(game, PLAYER_REF));
}

CallResult same_sex(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::optional<FormId> other = arg_optional_form(args, 0);
  // A missing form is answered with 0 and not with an error, so 5 + SameSex 0 still comes to 5.
  if (!other) return CallValue::num(0);
  return CallValue::yes_no(actor_is_female(game, receiver) == actor_is_female(game, *other));
}

CallResult same_sex_as_pc(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(actor_is_female(game, receiver) == actor_is_female(game, PLAYER_REF));
}

CallResult sex_change(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = receiver_or_player(call);
  const Result<std::uint16_t> code = arg_code(args, 0);
  // A code that cannot be read is not passed on as a failure: it becomes 2, which turns a female
  // actor male and a male one female.
  const std::uint8_t sex = !code ? 2 : female_code(*code) ? 1 : 0;  // 2: the other sex than now
  const Result<double> flag = arg_number(args, 1);
  // An absent second argument counts as 0, and a huge number is clamped to the 32-bit range before
  // the test.
  const bool queue = flag && saturate_cast<std::int32_t>(*flag) != 0;
  set_actor_sex(game, actor, sex, queue ? 1 : 0);
  return CallValue::num(0);
}

// The lookup is a template argument, so each instantiation has the plain handler signature that
// the table needs. An actor for which the lookup finds nothing answers no.
template <std::optional<FormId> (*Lookup)(const Game&, FormId)>
CallResult is_form_of(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId form = ZIZ_TRY(arg_form(args, 0));
  const std::optional<FormId> own = Lookup(game, receiver);
  return CallValue::yes_no(own && *own == form);
}

CallResult age_race(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = receiver_or_player(call);
  const double steps = ZIZ_TRY(arg_number(args, 0));
  // Checked before the walk, so that an actor without a race gives an error that names it and not
  // a silent 0.
  if (!actor_race(game, actor)) return fail("{} has no race", form_label(game.data, actor));
  // Positive steps lead to older races and negative ones to younger, and 0 leaves the race as it
  // is.
  aged_race(game, actor, saturate_cast<std::int32_t>(steps));
  return CallValue::num(0);
}

CallResult is_child(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(actor_is_child(game, receiver));
}

CallResult get_is_voice_type(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId form = ZIZ_TRY(arg_form(args, 0));
  const std::optional<FormId> voice = actor_voice_type(game, receiver);
  if (!voice) return CallValue::num(0);
  // The form may be a voice type or a list of them. Equality settles the first case, and the list
  // is searched only when that fails.
  return CallValue::yes_no(*voice == form || paid_form_list_contains(game, form, *voice));
}

CallResult get_is_creature_type(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  const std::optional<FormId> base = resolve_form_id(game, receiver);
  if (!base) return CallValue::num(0);
  // The type is read from the record that supplies the actor's stats, which a template can make a
  // different one from its own base. No record or no creature type answers no, even when the code
  // is 0.
  const TemplateAnswer stats = template_source(game, *base, receiver, TemplateAspect::Stats);
  return CallValue::yes_no(stats.record != nullptr && stats.record->creature_type &&
                           *stats.record->creature_type == code);
}

CallResult get_is_object_type(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  // A receiver that does not resolve to a base stands for itself, where get_is_creature_type would
  // answer 0.
  const FormId base = resolve_form_id(game, receiver).value_or(receiver);
  const std::optional<snap::Signature> s = sim::form_signature(*game.sim.sim, base);
  if (!s) return CallValue::num(0);
  const std::optional<std::uint16_t> type = form_type_number(*s);
  return CallValue::yes_no(type && *type == code);
}

CallResult get_weapon_anim_type(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(static_cast<double>(weapon_anim_type(game, receiver)));
}

CallResult set_actor_full_name(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId name = ZIZ_TRY(arg_form(args, 0));
  const FormId base = resolve_form_id(game, receiver).value_or(receiver);
  // The name is kept for the base, so all references that resolve to it share the change. A saved
  // name for that base is dropped first, so it cannot stand beside the new entry.
  game.forms.saved_names.erase(base);
  game.forms.names.insert_or_assign(base, name);
  return CallValue::num(0);
}

// The handlers have no linkage outside this file, so a new one can be reached only once it has a
// row here.
constexpr std::array BINDINGS{
    FunctionBinding{0x1046, get_is_sex},
    FunctionBinding{0x1083, get_pc_is_sex},
    FunctionBinding{0x102c, same_sex},
    FunctionBinding{0x1087, same_sex_as_pc},
    FunctionBinding{0x11e7, sex_change},
    FunctionBinding{0x1045, is_form_of<actor_race>},
    FunctionBinding{0x11e4, age_race},
    FunctionBinding{0x116d, is_child},
    FunctionBinding{0x1044, is_form_of<actor_class>},
    FunctionBinding{0x11ab, get_is_voice_type},
    FunctionBinding{0x11b6, get_is_creature_type},
    FunctionBinding{0x11b1, get_is_object_type},
    FunctionBinding{0x106c, get_weapon_anim_type},
    FunctionBinding{0x111c, set_actor_full_name},
};

}  // namespace

FunctionFamily identity_functions() { return BINDINGS; }

}  // namespace ziz::game
