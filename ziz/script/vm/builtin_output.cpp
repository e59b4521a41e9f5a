// Console output, printing variables, debug mode, message boxes and
// assertions: everything goes to the host.

#include <algorithm>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/builtin_args.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/format.hpp"
#include "ziz/script/vm/format_string.hpp"
#include "ziz/script/vm/quat.hpp"
#include "ziz/script/vm/text.hpp"

namespace ziz::script {

namespace {

// Answers the built-in calls that print, show message boxes, assert, or read and set debug mode,
// by testing the lower-case call name against one group of names after another. Calls that take a
// format expand it with format_string_expand; the rest evaluate their arguments one by one. A
// recognised name yields the number 0, except the debug mode query, which yields 1 or 0, and an
// unrecognised name yields no_answer. A failed evaluation returns at once through ZIZ_TRY, so the
// host action that depended on it does not happen.
std::string no_array(std::uint32_t) { return "(no array)"; }

// The variable printers write a map's number keys as numbers are written.
constexpr NestedTextForm PRINTED{&key_text, &no_array};

}  // namespace

// The caller supplies the stack; the variable printer below starts each array with an empty one.
// If the nested walk fails, the text built so far is dropped.
VmResult<std::string> array_text(ScriptHost& host, std::uint32_t id, std::vector<std::uint32_t>& stack,
                                 VmContext* charged) {
  std::string out;
  ZIZ_TRY(append_nested_text(host, id, stack, PRINTED, out, charged));
  return out;
}

namespace {

Answer zero() { return answer(ScriptValue::num(0)); }

// The empty first argument asks for the mode without changing it; setdebugmode passes a bool there
// instead.
bool debug_on(ScriptHost& host) { return host.debug_mode(std::nullopt, 0, 0); }

// Saturating keeps an out-of-range number defined: 5000000000 becomes 4294967295.
std::uint32_t mod_position(double x) { return saturate_cast<std::uint32_t>(x); }

}  // namespace

Answer output_builtin(const BuiltinCall& b) {
  const std::string_view n = b.name;
  VmContext& ctx = b.ctx;
  ScriptHost& host = ctx.host;
  if (n == "print") {
    ScriptValue v = ZIZ_TRY(b.value(0));
    host.print(value_to_string(host, v));
    return zero();
  }
  if (n == "printc" || n == "printtoconsole") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    host.print(f.text);
    return zero();
  }
  if (n == "printd" || n == "printdebug") {
    // Evaluated even with debug mode off, so the argument's side effects and failures do not
    // depend on the mode.
    ScriptValue v = ZIZ_TRY(b.value(0));
    std::string text = value_to_string(host, v);
    if (debug_on(host)) host.print(text);
    return zero();
  }
  if (n == "debugprint") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    if (debug_on(host)) host.print(f.text);
    return zero();
  }
  if (n == "printv" || n == "printvar" || n == "dprintv" || n == "debugprintvar") {
    // Here the names starting with d return before any argument is evaluated.
    if (n[0] == 'd' && !debug_on(host)) return zero();
    for (const XExpr& e : b.call.args) {
      std::optional<std::string> name;
      // Only a plain variable can have a name; any other expression prints under "?".
      if (const auto* var = std::get_if<XExpr::Var>(&e.v)) name = host.local_var_name(var->var);
      ScriptValue v = ZIZ_TRY(eval_expr(ctx, e));
      std::string text;
      if (const auto* a = v.as_array()) {
        std::vector<std::uint32_t> stack;
        text = ZIZ_TRY(array_text(host, a->id, stack, &ctx));
      } else {
        text = value_to_string(host, v);
      }
      // Printed inside the loop, so a failure in a later argument leaves the earlier lines
      // printed.
      host.print(fmt::format("{}: {}", name ? *name : std::string("?"), text));
    }
    return zero();
  }
  if (n == "messageex") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    host.host_show_message_box(f.text, {});
    return zero();
  }
  if (n == "messageboxex") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    std::vector<std::string> pieces = split_at_char_owned(f.text, '|', 11);
    // "Sure?|Yes|No" gives the message "Sure?" and the buttons Yes and No; without a bar the only
    // button is Ok.
    std::string message = std::move(pieces.front());
    std::vector<std::string> buttons(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
    if (buttons.empty()) buttons.emplace_back("Ok");
    host.host_show_message_box(message, std::move(buttons));
    return zero();
  }
  if (n == "getdebugmode" || n == "getdbmode") {
    auto index = ZIZ_TRY(b.optional_number(0));
    bool on = index ? host.debug_mode(std::nullopt, 1, mod_position(*index)) : host.debug_mode(std::nullopt, 0, 0);
    return answer(ScriptValue::num(on ? 1 : 0));
  }
  if (n == "setdebugmode") {
    ScriptValue v = ZIZ_TRY(b.value(0));
    bool on = value_truth(v);
    // Both arguments are evaluated before the host is touched, so a failing index leaves the mode
    // unchanged.
    auto index = ZIZ_TRY(b.optional_number(1));
    if (index) host.debug_mode(on, 1, mod_position(*index));
    else host.debug_mode(on, 0, 0);
    return zero();
  }
  if (n == "assert") {
    ScriptValue v = ZIZ_TRY(b.value(0));
    // A false value is reported to the host, but the call itself still answers 0.
    if (!value_truth(v)) host.script_error("Assert failed");
    return zero();
  }
  return no_answer();
}

}  // namespace ziz::script
