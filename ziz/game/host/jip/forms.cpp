// Forms and text back and forth, plugin and load-order questions, display
// names, body parts, objective texts, string settings, actor-value codes,
// the plugin versions scripts test, and the local gravity.

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/helpers.hpp"

namespace ziz::game::jip {

namespace {

// The form of a plugin's load-order slot and an id within it, when a form
// of that id exists.
ScriptValue form_from_plugin_and_hex(VmContext& ctx, std::string_view plugin, std::string_view hex) {
  // An unknown plugin, unreadable hex digits and an id without a form all answer the null
  // reference, not an error.
  const std::optional<std::uint32_t> index = ctx.host.mod_index(trim_white_space(plugin));
  if (!index) return ScriptValue::ref(0);
  const std::optional<std::uint32_t> low = parse_hex_u32(trim_white_space(hex));
  if (!low) return ScriptValue::ref(0);
  // The slot fills the top byte and the text supplies only the lower 24 bits. Slot 0x0A with
  // "01002345" gives 0x0A002345, so a load-order byte written in the text is ignored.
  const FormId id = (*index << 24) | (*low & 0x00FFFFFFu);
  return ctx.host.form_type(id) ? ScriptValue::ref(id) : ScriptValue::ref(0);
}

// Returns an owned string. Callers keep it in a local because the views they trim and cut point
// into it.
VmResult<std::string> text_arg(VmContext& ctx, std::string_view name, const XCall& call, std::size_t pos) {
  return text_of(ZIZ_TRY(call_arg(ctx, name, call, pos)));
}

// Takes either "plugin:hex", split at the first colon, or a bare hex id.
VmResult<ScriptValue> string_to_ref(VmContext& ctx, std::string_view name, const XCall& call) {
  const std::string text = ZIZ_TRY(text_arg(ctx, name, call, 0));
  if (const std::size_t colon = text.find(':'); colon != std::string::npos)
    return form_from_plugin_and_hex(ctx, std::string_view(text).substr(0, colon),
                                    std::string_view(text).substr(colon + 1));
  // Without a plugin the number is the complete form id, and its top byte counts as written.
  const std::optional<std::uint32_t> id = parse_hex_u32(trim_white_space(text));
  if (!id || !ctx.host.form_type(*id)) return ScriptValue::ref(0);
  return ScriptValue::ref(*id);
}

VmResult<ScriptValue> form_from_mod(VmContext& ctx, std::string_view name, const XCall& call) {
  const std::string plugin = ZIZ_TRY(text_arg(ctx, name, call, 0));
  const std::string hex_text = ZIZ_TRY(text_arg(ctx, name, call, 1));
  std::string_view hex = trim_white_space(hex_text);
  // The prefix goes after trimming, since leading spaces would hide it. Only the lower-case form
  // is removed here.
  if (hex.starts_with("0x")) hex.remove_prefix(2);
  return form_from_plugin_and_hex(ctx, plugin, hex);
}

// The first argument wins over the receiver, and only the argument goes through resolve_form,
// keeping its own id when that finds nothing. With neither, the id stays 0 and the answer is empty
// text.
VmResult<ScriptValue> ref_to_string(VmContext& ctx, const XCall& call) {
  FormId id = 0;
  if (!call.args.empty()) {
    id = ZIZ_TRY(eval_form_or_number(ctx, call.args[0])).form_id();
    if (id != 0) id = ctx.host.resolve_form(id).value_or(id);
  } else if (call.on) {
    id = ZIZ_TRY(eval_form_or_number(ctx, **call.on)).form_id();
  }
  if (id == 0) return ScriptValue::str("");
  const std::string plugin = ctx.host.mod_name(id >> 24).value_or("");
  // The id is written without padding: 0x0A002345 becomes the plugin's name, a colon and "2345".
  // string_to_ref reads this form back. For an unknown slot the name is empty and the text begins
  // with the colon.
  return ScriptValue::str(fmt::format("{}:{:X}", plugin, id & 0x00FFFFFFu));
}

VmResult<ScriptValue> mod_name(VmContext& ctx, std::string_view name, const XCall& call) {
  const double x = ZIZ_TRY(number_call_arg(ctx, name, call, 0));
  // Read before the index is judged, so an error in the second argument surfaces even when the
  // index is negative.
  const std::optional<ScriptValue> keep = ZIZ_TRY(optional_call_arg(ctx, call, 1));
  // Negative numbers are turned away before the conversion to an unsigned index.
  if (x < 0) return ScriptValue::str("");
  std::optional<std::string> plugin = ctx.host.mod_name(whole_u32(x));
  if (!plugin) return ScriptValue::str("");
  return ScriptValue::str(script::strip_extension(*plugin, keep && value_is_true(*keep)));
}

// Answers the index itself, without its fraction, when a plugin has that slot: 3.7 gives 3 if slot
// 3 is taken, otherwise -1.
VmResult<ScriptValue> validate_mod_index(VmContext& ctx, std::string_view name, const XCall& call) {
  const double x = ZIZ_TRY(number_call_arg(ctx, name, call, 0));
  if (x < 0 || !ctx.host.mod_name(whole_u32(x))) return ScriptValue::num(-1);
  return ScriptValue::num(std::trunc(x));
}

// The subject is the first argument, else the receiver, else the script's own reference. A later
// one is used only when the earlier is absent, not when it evaluates to 0.
VmResult<ScriptValue> ln_get_name(VmContext& ctx, const XCall& call) {
  FormId id = 0;
  if (!call.args.empty()) id = ZIZ_TRY(eval_form_or_number(ctx, call.args[0])).form_id();
  else if (call.on) id = ZIZ_TRY(eval_form_or_number(ctx, **call.on)).form_id();
  else id = ctx.host.self_ref().value_or(0);
  if (id == 0) return ScriptValue::str("");
  return ScriptValue::str(ctx.host.form_name(id).value_or(""));
}

// Gravity acts along Z alone, so X, Y and any other letter give 0. No argument, a value that is
// not text and empty text all count as Z.
VmResult<ScriptValue> local_gravity(VmContext& ctx, const XCall& call) {
  constexpr double GRAVITY = -98.1;
  if (call.args.empty()) return ScriptValue::num(GRAVITY);
  char32_t axis = U'Z';
  // An axis literal is read from the expression itself, without evaluating it.
  if (const auto* a = std::get_if<script::XExpr::Axis>(&call.args[0].v)) {
    axis = a->c;
  } else {
    const ScriptValue v = ZIZ_TRY(script::eval_expr(ctx, call.args[0]));
    const auto* s = v.as_str();
    if (s == nullptr) return ScriptValue::num(GRAVITY);
    if (!s->text.empty()) {
      // The cast keeps a byte above 127 from being sign-extended into a huge character code.
      // Lower-case letters are then raised, so "z" works like "Z".
      axis = static_cast<unsigned char>(s->text[0]);
      if (axis >= U'a' && axis <= U'z') axis -= U'a' - U'A';
    }
  }
  return ScriptValue::num(axis == U'Z' ? GRAVITY : 0.0);
}

}  // namespace

// Names arrive in lower case and are compared exactly. Whatever matches none of the tests ends in
// local_gravity, so a new function must be tested for above that line.
VmResult<ScriptValue> form_function(VmContext& ctx, std::string_view name, const XCall& call) {
  if (name == "stringtoref") return string_to_ref(ctx, name, call);
  if (name == "getformfrommod" || name == "gffm") return form_from_mod(ctx, name, call);
  if (name == "reftostring") return ref_to_string(ctx, call);
  if (name == "getmodname") return mod_name(ctx, name, call);
  if (name == "validatemodindex") return validate_mod_index(ctx, name, call);
  if (name == "lngetname") return ln_get_name(ctx, call);
  if (name == "getbodypartname") {
    const FormId form = ZIZ_TRY(form_call_arg(ctx, name, call, 0)).form_id();
    const std::int64_t part = whole_i64(ZIZ_TRY(number_call_arg(ctx, name, call, 1)));
    return ScriptValue::str(ctx.host.body_part_name(form, part).value_or(""));
  }
  if (name == "getobjectivetext") {
    const FormId quest = ZIZ_TRY(form_call_arg(ctx, name, call, 0)).form_id();
    const std::int32_t index = whole_i32(ZIZ_TRY(number_call_arg(ctx, name, call, 1)));
    return ScriptValue::str(ctx.host.indexed_text(quest, index).value_or(""));
  }
  if (name == "getstringsetting") {
    const std::string setting = ZIZ_TRY(text_arg(ctx, name, call, 0));
    std::optional<ScriptValue> v = ctx.host.host_game_setting(setting);
    // A setting that exists but holds a number answers empty text, just like a missing one.
    if (v && v->is_str()) return std::move(*v);
    return ScriptValue::str("");
  }
  if (name == "stringtoactorvalue") {
    const std::string text = ZIZ_TRY(text_arg(ctx, name, call, 0));
    const std::optional<std::uint16_t> code = ctx.host.actor_value_code(text);
    // Codes are unsigned, so -1 cannot be mistaken for one.
    return ScriptValue::num(code ? static_cast<double>(*code) : -1.0);
  }
  if (name == "getlnversion" || name == "getjiplnversion") return ScriptValue::num(57.3);
  if (name == "getnvseversionfull") return ScriptValue::num(6.49);
  return local_gravity(ctx, call);
}

}  // namespace ziz::game::jip
