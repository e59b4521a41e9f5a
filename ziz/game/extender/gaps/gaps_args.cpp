/*
 * Turns loosely typed script arguments into checked C++ values and wraps results as command
 * answers. The readers test the position before the value's type, so a short or mistyped argument
 * list gives a fallback or an empty optional. The field helpers write to and read through the
 * game's field edits, and a missing or wrongly typed field is answered as an empty text or the
 * null reference.
 */
#include "ziz/game/extender/gaps/gaps_args.hpp"

#include <cmath>
#include <utility>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game::gaps {

using script::CommandResult;
using script::ScriptValue;

CommandResult answer(ScriptValue v) { return CommandResult{std::move(v)}; }

double num_arg(Args args, std::size_t i, double fallback) {
  if (i < args.size())
    if (const auto* n = args[i].as_num()) return n->value;
  return fallback;
}

float float_arg(Args args, std::size_t i) { return sim::narrow_to_f32(num_arg(args, i, 0)); }

// The view borrows the argument's text, so it must not be kept after the arguments are gone.
std::string_view text_arg(Args args, std::size_t i) {
  if (i < args.size())
    if (const auto* s = args[i].as_str()) return s->text;
  return {};
}

std::optional<std::size_t> index_arg(Args args, std::size_t i, std::size_t count, bool nan_is_zero) {
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  if (n == nullptr) return std::nullopt;
  double x = n->value;
  if (std::isnan(x)) {
    if (!nan_is_zero) return std::nullopt;
    x = 0;
  }
  // Truncation comes before the range test, so -0.5 becomes index 0 and, with a count of 3, 2.9
  // becomes 2 while 3.0 is refused. A count of 0 refuses every number.
  x = std::trunc(x);
  if (x < 0 || x >= static_cast<double>(count)) return std::nullopt;
  return saturate_cast<std::size_t>(x);
}

std::optional<std::uint32_t> bit_arg(Args args, std::size_t i, std::uint32_t low, std::uint32_t high, bool whole) {
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  // NaN needs its own test because both comparisons are false for it. The range is checked before
  // the fraction is dropped, so with low 0 a value of -0.5 is refused, and with high 32 a value of
  // 31.9 gives 31 unless whole is set.
  if (n == nullptr || std::isnan(n->value) || n->value < low || n->value >= high) return std::nullopt;
  if (whole && std::trunc(n->value) != n->value) return std::nullopt;
  return saturate_cast<std::uint32_t>(n->value);
}

std::optional<FormId> form_or_receiver(Args args, std::size_t i, std::optional<FormId> receiver) {
  if (const std::optional<FormId> form = arg_form_id(args, i)) return form;
  return receiver;
}

FormId base_of(const Game& game, FormId form) { return resolve_form_id(game, form).value_or(form); }

bool source_is(const Game& game, FormId form, std::string_view type) {
  return has_record_type(game.data, clone_source(game, form), type);
}

void write_field(Game& game, FormId form, std::string key, ScriptValue value) {
  (void)set_form_field(game.field_edits, form, key, std::move(value));
}

CommandResult field_text(const Game& game, std::optional<FormId> form, std::string_view tag) {
  if (!form) return answer(ScriptValue::str(""));
  std::optional<ScriptValue> v = get_form_field(game, *form, tag, "");
  if (v && v->as_str()) return answer(std::move(*v));
  return answer(ScriptValue::str(""));
}

CommandResult field_ref(const Game& game, std::optional<FormId> form, std::string_view tag, std::string_view path) {
  if (!form) return answers::reference(std::nullopt);
  const std::optional<ScriptValue> v = get_form_field(game, *form, tag, path);
  if (v && v->as_ref()) return answer(*v);
  return answers::reference(std::nullopt);
}

CommandResult answer_zero(Game&, const DispatchCall&) { return answers::number(0); }
CommandResult answer_one(Game&, const DispatchCall&) { return answers::number(1); }
CommandResult answer_no_reference(Game&, const DispatchCall&) { return answers::reference(std::nullopt); }

}  // namespace ziz::game::gaps
