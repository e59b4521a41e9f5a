/*
 * Answers script calls that ask what a reference is. Handlers read the references carried by the
 * ScriptCall and the forms in the arguments, and ZIZ_TRY passes a failed read up as the call's
 * error. The actor and creature tests go through one shared lookup from a reference to its base
 * form's record type. The table near the end ties opcodes to handlers, and the public function
 * hands it out.
 */
#include "ziz/game/actors/reference_functions.hpp"

#include <array>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature NPC_SIGNATURE{'N', 'P', 'C', '_'};
constexpr snap::Signature CREATURE_SIGNATURE{'C', 'R', 'E', 'A'};

// Two lookups, reference to base and base to record type. Either one missing gives nullopt, which
// callers turn into a plain 0 and not an error.
std::optional<snap::Signature> base_signature(const Game& game, FormId reference) {
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return std::nullopt;
  auto it = game.data.record_types.find(*base);
  if (it == game.data.record_types.end()) return std::nullopt;
  return it->second;
}

CallResult get_self(Game&, const ScriptCall& call, CallArgs) { return CallValue::ref(call.self_ref.value_or(0)); }

CallResult get_action_ref(Game&, const ScriptCall& call, CallArgs) {
  return CallValue::ref(call.action_ref.value_or(0));
}

CallResult is_action_ref(Game&, const ScriptCall& call, CallArgs args) {
  if (!call.action_ref || args.empty()) return CallValue::num(0);
  const auto* n = std::get_if<CallArg::Number>(&args[0].v);
  if (n == nullptr) {
    // An argument that isn't a number is noted as a mismatch, yet the call still answers 0.
    note_arg_mismatch(args, 0, "form");
    return CallValue::num(0);
  }
  if (n->is_ref) return CallValue::yes_no(n->form_id != 0 && n->form_id == *call.action_ref);
  const double x = n->value;
  // The x >= 1 test runs first, so zero, negatives and NaN never reach the cast.
  return CallValue::yes_no(x >= 1 && exact_cast<FormId>(x) == *call.action_ref);
}

CallResult get_is_reference(Game&, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId form = ZIZ_TRY(arg_form(args, 0));
  return CallValue::yes_no(receiver == form);
}

CallResult get_is_id(Game& game, const ScriptCall& call, CallArgs args) {
  // A condition naming no form is false, not an error.
  if (call.is_condition && !args.empty())
    if (const auto* n = std::get_if<CallArg::Number>(&args[0].v); n != nullptr && n->is_ref && n->form_id == 0)
      return CallValue::num(0);
  // The condition case above has to come before this read, because a null form then answers 0 even
  // without a calling reference.
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId form = ZIZ_TRY(arg_form(args, 0));
  if (receiver == form) return CallValue::num(1);
  // The reference's own id was compared first; only then is its base tried, so naming either one
  // matches.
  const std::optional<FormId> base = resolve_form_id(game, receiver);
  return CallValue::yes_no(base && *base == form);
}

CallResult is_actor(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::optional<snap::Signature> s = base_signature(game, receiver);
  return CallValue::yes_no(s && (*s == NPC_SIGNATURE || *s == CREATURE_SIGNATURE));
}

CallResult get_is_creature(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // An empty optional is unequal to the signature, so an unresolved base gives 0.
  return CallValue::yes_no(base_signature(game, receiver) == CREATURE_SIGNATURE);
}

CallResult get_disabled(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const sim::SimResult<bool> enabled = sim::ref_enabled(game.sim, receiver);
  // The world's failure becomes the call's error, so a reference it can't answer for doesn't read
  // as enabled.
  if (!enabled) return fail_text(enabled.error().message());
  return CallValue::yes_no(!*enabled);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1023, get_disabled},   FunctionBinding{0x10ce, get_self},
    FunctionBinding{0x1088, get_is_reference}, FunctionBinding{0x1048, get_is_id},
    FunctionBinding{0x1161, is_actor},       FunctionBinding{0x1040, get_is_creature},
    FunctionBinding{0x10cd, get_action_ref}, FunctionBinding{0x1069, is_action_ref},
};

}  // namespace

FunctionFamily reference_identity_functions() { return BINDINGS; }

}  // namespace ziz::game
