/*
 * Turns script values and call arguments into the plain types that commands work with, and builds
 * the keys under which named variables are stored. The argument readers evaluate an expression and
 * pass the value to a converter; an error goes back to the caller through ZIZ_TRY, except where an
 * optional owner turns a message into "none". Converters treat a form, a number and an array id as
 * interchangeable ids, and refuse text. In the key part, a public name is stored bare and a
 * private one is joined to the key of its mod, so two mods can use the same private name.
 */
#include "ziz/game/extender/jip/args.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/text.hpp"

namespace ziz::game::jip {

using script::VmError;

// The number is turned into an id here and not when the value is read, so a caller can still tell
// which of the two the script passed.
FormId FormOrNumber::form_id() const { return form ? id : script::form_id_of_number(number); }

// An array counts as a number, namely its id. Text is the one kind named here that fails, with the
// message for a string where a number belongs.
VmResult<FormOrNumber> expect_form_or_number(const ScriptValue& v) {
  if (const auto* r = v.as_ref()) return FormOrNumber{true, r->id, 0};
  if (const auto* n = v.as_num()) return FormOrNumber{false, 0, n->value};
  if (const auto* a = v.as_array()) return FormOrNumber{false, 0, static_cast<double>(a->id)};
  return script::vm_fail(VmError::message(script::STRING_FOR_NUMBER));
}

VmResult<FormId> form_id_of_value(const ScriptValue& v) { return ZIZ_TRY(expect_form_or_number(v)).form_id(); }

// An id the host cannot resolve is returned as it is, so the result may be a form that is already
// a base or one that does not exist.
VmResult<FormId> base_form_of_value(VmContext& ctx, const ScriptValue& v) {
  const FormId id = ZIZ_TRY(form_id_of_value(v));
  return ctx.host.resolve_form(id).value_or(id);
}

// A value that is no text gives an empty string and no error, so the caller cannot tell it from an
// empty text.
std::string text_of(const ScriptValue& v) {
  if (const auto* s = v.as_str()) return s->text;
  return {};
}

std::int64_t whole_i64(double x) { return saturate_cast<std::int64_t>(x); }
std::int32_t whole_i32(double x) { return saturate_cast<std::int32_t>(x); }
std::uint32_t whole_u32(double x) { return saturate_cast<std::uint32_t>(x); }

// Keys are 0, 1, 2 and so on, in the order of the values. An empty vector still makes a new, empty
// list; without an array store the call fails.
VmResult<ScriptValue> array_from_values(VmContext& ctx, std::vector<ScriptValue> values) {
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  std::vector<script::ArrayElement> elements;
  elements.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    elements.emplace_back(script::ArrayKey(static_cast<double>(i)), std::move(values[i]));
  return ScriptValue::array(script::new_array(*store, script::ArrayKind::List, std::move(elements)));
}

// ---- the auxiliary-variable family's readers ----------------------------------------

VmResult<std::int64_t> eval_index_arg(VmContext& ctx, const XCall& call, std::size_t pos, std::int64_t fallback) {
  // The fallback is for an absent argument. One that is present but no number is an error and does
  // not fall back.
  std::optional<ScriptValue> v = ZIZ_TRY(optional_call_arg(ctx, call, pos));
  if (!v) return fallback;
  return whole_i64(ZIZ_TRY(expect_number(*v)));
}

namespace {

// The owner a value names, none for a value that names no form; a text fails.
VmResult<std::optional<FormId>> owner_of(const ScriptValue& v) {
  // Id 0 names nobody in any of the three kinds. It gives an empty result and not an error, so
  // that the caller can try its next source.
  if (const auto* r = v.as_ref()) return r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
  if (const auto* n = v.as_num()) {
    const FormId id = script::form_id_of_number(n->value);
    return id != 0 ? std::optional<FormId>(id) : std::nullopt;
  }
  if (const auto* a = v.as_array()) return a->id != 0 ? std::optional<FormId>(a->id) : std::nullopt;
  return script::vm_fail(VmError::message(script::STRING_FOR_NUMBER));
}

}  // namespace

// Tries the argument, then the receiver, then the script's own reference, and takes the first that
// is not 0. Later sources are not evaluated once one is found. A text in the argument or receiver
// fails at once instead of moving on.
VmResult<FormId> resolve_owner_arg(VmContext& ctx, const XCall& call, std::string_view name, std::size_t pos) {
  if (pos < call.args.size()) {
    const ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, call.args[pos]));
    if (auto owner = ZIZ_TRY(owner_of(v))) return *owner;
  }
  if (call.on) {
    const ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, **call.on));
    if (auto owner = ZIZ_TRY(owner_of(v))) return *owner;
  }
  if (auto self = ctx.host.self_ref(); self && *self != 0) return *self;
  return script::vm_fail(VmError::message(fmt::format("{} without a reference or a form", name)));
}

// Errors of the message kind, including a text given as owner, become "none"; other kinds still
// stop the script. The empty command name is harmless because that message is dropped.
VmResult<std::optional<FormId>> optional_owner_arg(VmContext& ctx, const XCall& call, std::size_t pos) {
  auto owner = resolve_owner_arg(ctx, call, "", pos);
  if (owner) return std::optional<FormId>(*owner);
  if (owner.error().kind == script::VmErrorKind::Message) return std::optional<FormId>();
  return std::unexpected(std::move(owner.error()));
}

// Letter 'f' asks for a number and 'r' for a form; other letters mean text, into which a value of
// another kind is converted.
VmResult<ScriptValue> convert_by_letter(VmContext& ctx, ScriptValue v, char letter) {
  if (letter == 'f') {
    if (v.is_num()) return v;
    return ScriptValue::num(ZIZ_TRY(expect_number(v)));
  }
  if (letter == 'r') {
    if (v.is_ref()) return v;
    if (const auto* n = v.as_num()) return ScriptValue::ref(script::form_id_of_number(n->value));
    if (const auto* a = v.as_array()) return ScriptValue::ref(a->id);
    return script::vm_fail(VmError::message(script::STRING_FOR_NUMBER));
  }
  if (v.is_str()) return v;
  return ScriptValue::str(ZIZ_TRY(script::value_text(ctx, v)));
}

// The value is the second argument, after the variable's name. The count is checked first, so
// nothing is evaluated for a call that lacks it.
VmResult<ScriptValue> eval_aux_value_arg(VmContext& ctx, const XCall& call, std::string_view name, char letter) {
  if (call.args.size() < 2) return script::vm_fail(VmError::malformed(fmt::format("{} without a value", name)));
  ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, call.args[1]));
  return convert_by_letter(ctx, std::move(v), letter);
}

// For reading back: a missing value or one of another kind becomes 0, form 0 or an empty text, and
// is not converted as in `convert_by_letter`. A stored 5 read with 'r' gives form 0.
ScriptValue coerce_script_value(const std::optional<ScriptValue>& stored, char letter) {
  if (letter == 'f') return stored && stored->is_num() ? *stored : ScriptValue::num(0);
  if (letter == 'r') return stored && stored->is_ref() ? *stored : ScriptValue::ref(0);
  return stored && stored->is_str() ? *stored : ScriptValue::str("");
}

// The codes are 1, 2 and 4 with no 3. An array answers 0, the same as no value.
double value_kind_code(const std::optional<ScriptValue>& v) {
  if (!v) return 0;
  if (v->is_num()) return 1;
  if (v->is_ref()) return 2;
  if (v->is_str()) return 4;
  return 0;
}

// A missing first argument and one that is no text give the same message. The text is moved out,
// which is fine as `v` is a local.
VmResult<std::string> name_arg(VmContext& ctx, const XCall& call, std::string_view name) {
  auto fail_name = [&] { return script::vm_fail(VmError::message(fmt::format("{} without a name", name))); };
  if (call.args.empty()) return fail_name();
  ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, call.args[0]));
  auto* s = std::get_if<ScriptValue::Str>(&v.v);
  if (s == nullptr) return fail_name();
  return std::move(s->text);
}

namespace {

constexpr std::size_t NAME_CHARS = 79;
// Separates the name from the mod key, so a stored key can be split again at the first mark.
constexpr char KEY_MARK = '\x01';

// Leading stars are skipped before looking for the underscore: "*_x" is public, "*x" is private,
// and an empty name or one of stars alone is private too.
bool is_public(std::string_view name) {
  const std::size_t first = name.find_first_not_of('*');
  return first != std::string_view::npos && name[first] == '_';
}

}  // namespace

// The name is cut before the mod key is added, so a long name never shortens the key. "Count" with
// the key "a.esp" becomes "count", the mark, "a.esp". Without a mod key a private name is stored
// bare.
std::string qualified_name(std::string_view name, const std::optional<std::string>& mod_key) {
  std::string lower = unicode_lowercase(name);
  lower.resize(utf8_prefix(lower, NAME_CHARS).size());
  if (is_public(lower) || !mod_key) return lower;
  lower += KEY_MARK;
  lower += *mod_key;
  return lower;
}

std::string qualified_name(VmContext& ctx, std::string_view name) {
  // The host is asked only for a private name, as a public one needs no key.
  std::string lower = unicode_lowercase(name);
  lower.resize(utf8_prefix(lower, NAME_CHARS).size());
  if (is_public(lower)) return lower;
  return qualified_name(lower, ctx.host.unit_mod_key());
}

// Without a mark `find` returns npos and the whole key comes back, so a public key is its own
// display name.
std::string_view display_name(std::string_view key) { return key.substr(0, key.find(KEY_MARK)); }

// Picks keys in one of three ways. Without a mod key it takes those that have no mark. With one,
// `public_names` takes the public names, and otherwise the private names whose part after the mark
// equals that mod key.
bool selected(std::string_view key, const std::optional<std::string>& mod_key, bool public_names) {
  const std::size_t mark = key.find(KEY_MARK);
  if (!mod_key) return mark == std::string_view::npos;
  if (public_names) return is_public(display_name(key));
  return !is_public(display_name(key)) && mark != std::string_view::npos && key.substr(mark + 1) == *mod_key;
}

VmResult<double> eval_number(VmContext& ctx, const script::XExpr& e) {
  const ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, e));
  return expect_number(v);
}

VmResult<FormOrNumber> eval_form_or_number(VmContext& ctx, const script::XExpr& e) {
  const ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, e));
  return expect_form_or_number(v);
}

// Unlike `eval_number`, this takes a position in the call and passes the command's name along to
// `call_arg`.
VmResult<double> number_call_arg(VmContext& ctx, std::string_view name, const XCall& call, std::size_t pos) {
  const ScriptValue v = ZIZ_TRY(call_arg(ctx, name, call, pos));
  return expect_number(v);
}

VmResult<FormOrNumber> form_call_arg(VmContext& ctx, std::string_view name, const XCall& call, std::size_t pos) {
  const ScriptValue v = ZIZ_TRY(call_arg(ctx, name, call, pos));
  return expect_form_or_number(v);
}

}  // namespace ziz::game::jip
