/*
 * Carries out the function calls of a running script, turning each call expression into a host
 * call or into the result of a built-in function. A call by opcode converts its arguments to the
 * types of the library's function table, while a call by name goes through a fixed search in which
 * the first step that answers ends it. Most steps return an Answer with three outcomes, an error,
 * a value or no answer, and the last of these lets the search go on. The name travels in two
 * forms, lower case for matching and for the host, and as written for messages. Evaluating an
 * argument can itself run calls, so the order of receiver, arguments and checks is part of each
 * command's behaviour.
 */
#include "ziz/script/vm/calls.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/vm/array_functions.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/format_string.hpp"
#include "ziz/script/vm/own_commands.hpp"
#include "ziz/script/vm/plugin_builtins.hpp"
#include "ziz/script/vm/text.hpp"
#include "ziz/script/vm/vars.hpp"
#include "ziz/script/vm/vector_commands.hpp"

namespace ziz::script {

// A call without any receiver is not null and gives false. A number is judged by the form id it
// converts to, so a value such as 0.5 counts as null although it is not zero.
bool receiver_is_null(const CallReceiver& receiver) {
  if (const auto* r = std::get_if<CallReceiver::Ref>(&receiver.v)) return r->id == 0;
  if (const auto* n = std::get_if<CallReceiver::Num>(&receiver.v)) return form_id_of_number(n->value) == 0;
  return false;
}

// An absent receiver gives the default CallReceiver, which callers tell apart from a null one.
// Callers must evaluate this once per call, as the receiver expression can have effects.
VmResult<CallReceiver> eval_receiver(VmContext& ctx, const XCall& call) {
  if (!call.on) return CallReceiver{};
  ScriptValue v = ZIZ_TRY(eval_expr(ctx, **call.on));
  if (const auto* r = v.as_ref()) return CallReceiver{CallReceiver::Ref{r->id}};
  if (const auto* n = v.as_num()) return CallReceiver{CallReceiver::Num{n->value}};
  // An array has no receiver form of its own, so its id is passed as a number. Text is what
  // remains after these three cases, and it fails.
  if (const auto* a = v.as_array()) return CallReceiver{CallReceiver::Num{static_cast<double>(a->id)}};
  return vm_fail(VmError::message(STRING_FOR_NUMBER));
}

namespace {

// The code of a name in a code table, compared without ASCII case; the first
// match in the byte order of the names.
std::optional<std::uint16_t> code_named(const ScriptLibrary& library, const std::string& table, std::string_view name) {
  auto t = library.script_var_names.find(table);
  if (t == library.script_var_names.end()) return std::nullopt;
  // Points into the library's map, which is not changed during the search.
  const std::string* best = nullptr;
  std::uint16_t code = 0;
  for (const auto& [c, n] : t->second) {
    if (!iequals(n, name)) continue;
    // Keeping the smallest name makes the result independent of the order of the codes. If a table
    // held both "Foo" and "foo", a script's "FOO" would match both and get the code of "Foo",
    // since capitals sort first in ASCII.
    if (best == nullptr || n < *best) {
      best = &n;
      code = c;
    }
  }
  if (best == nullptr) return std::nullopt;
  return code;
}

// Decides what a text means for the parameter at this position. An enum parameter looks it up as a
// name, an axis parameter wants one of three letters, and a parameter that takes a plain operand
// rejects it.
VmResult<CallArg> text_arg(const ScriptLibrary& library, const FunctionEntry& fn, std::size_t pos, std::string text) {
  // A call can have more arguments than the table has parameters. The null pointer stands for such
  // an argument, and it is rejected like a text given for a number.
  const ParamEnc::V* enc = pos < fn.param_encodings.size() ? &fn.param_encodings[pos].v : nullptr;
  if (enc == nullptr || std::holds_alternative<ParamEnc::Operand>(*enc)) return vm_fail(VmError::message(STRING_FOR_NUMBER));
  if (const auto* e = std::get_if<ParamEnc::Enum>(enc)) {
    if (auto code = code_named(library, e->name, text)) return CallArg{CallArg::Code{*code}};
    return vm_fail(VmError::message(fmt::format("no {} named {}", e->name, text)));
  }
  if (std::holds_alternative<ParamEnc::Axis>(*enc)) {
    std::string up = ascii_uppercase(text);
    // The comparison is made on the upper-case form, so "y" is accepted and passed on as 'Y'.
    if (up == "X" || up == "Y" || up == "Z") return CallArg{CallArg::Axis{static_cast<char32_t>(up[0])}};
    return vm_fail(VmError::message(fmt::format("no axis named {}", text)));
  }
  return CallArg{CallArg::Text{std::move(text)}};
}

}  // namespace

// The call's function must hold an opcode, otherwise std::get throws. Receiver and arguments are
// evaluated in that order before the host is called.
VmResult<ScriptValue> call_by_opcode(VmContext& ctx, const XCall& call) {
  // The step is taken before the lookup, so a call to an unknown opcode also counts against the
  // limit.
  ZIZ_TRY(take_step(ctx));
  std::uint16_t opcode = std::get<FuncId::Opcode>(call.func.v).value;
  const FunctionEntry* fn = ctx.library.function(opcode);
  if (fn == nullptr) {
    VmError e = VmError::opcode_not_in_table(opcode);
    // In strict mode an unknown opcode ends the run. Otherwise it is counted, reported to the host
    // and gives 0, and neither the receiver nor the arguments are evaluated.
    if (ctx.strict) return vm_fail(std::move(e));
    ++ctx.warnings;
    ctx.host.warn(e);
    return ScriptValue::num(0);
  }
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  std::vector<CallArg> args;
  args.reserve(call.args.size());
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const XExpr& a = call.args[i];
    // Enum and axis literals already carry their code or letter, so they are copied from the
    // expression without being evaluated.
    if (const auto* e = std::get_if<XExpr::Enum>(&a.v)) {
      args.push_back(CallArg{CallArg::Code{e->code}});
      continue;
    }
    if (const auto* x = std::get_if<XExpr::Axis>(&a.v)) {
      args.push_back(CallArg{CallArg::Axis{x->c}});
      continue;
    }
    ScriptValue v = ZIZ_TRY(eval_expr(ctx, a));
    // The three fields are the reference flag, the reference id and the number, and the part that
    // does not apply is 0. An array goes in as the number of its id, and a text is converted by
    // the encoding of its parameter.
    if (const auto* r = v.as_ref()) args.push_back(CallArg{CallArg::Number{true, r->id, 0}});
    else if (const auto* n = v.as_num()) args.push_back(CallArg{CallArg::Number{false, 0, n->value}});
    else if (const auto* ar = v.as_array()) args.push_back(CallArg{CallArg::Number{false, 0, static_cast<double>(ar->id)}});
    else args.push_back(ZIZ_TRY(text_arg(ctx.library, *fn, i, std::move(std::get<ScriptValue::Str>(v.v).text))));
  }
  auto result = ctx.host.call_vanilla(opcode, receiver, args);
  if (!result) return vm_fail(VmError::host(std::move(result.error())));
  return std::move(*result);
}

// For callers with a single spelling of the name, which then also appears in the error message.
VmResult<ScriptValue> call_command_with_outputs(VmContext& ctx, std::string_view name, const XCall& call,
                                                std::span<const std::size_t> outputs) {
  return call_command_with_outputs(ctx, name, name, call, outputs);
}

// The host returns all results in one array: element 0 is the value of the call, and element i + 1
// belongs to the output argument at outputs[i]. The name goes to the host, while the written form
// is used in messages.
VmResult<ScriptValue> call_command_with_outputs(VmContext& ctx, std::string_view name, std::string_view written,
                                                const XCall& call, std::span<const std::size_t> outputs) {
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  std::vector<ScriptValue> args;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    // Output arguments are neither evaluated nor sent, so the rest close up. With outputs {1, 2}
    // and four arguments, the host receives arguments 0 and 3 as its first and second.
    if (std::find(outputs.begin(), outputs.end(), i) != outputs.end()) continue;
    args.push_back(ZIZ_TRY(eval_expr(ctx, call.args[i])));
  }
  CommandResult answer = ctx.host.call_command(name, receiver, std::move(args));
  // A failed or declined answer returns from the function here, so no variable has been assigned
  // in either case.
  ScriptValue value = ZIZ_TRY(std::visit(
      Overloaded{
          [&](ScriptValue& v) -> VmResult<ScriptValue> { return std::move(v); },
          [&](CommandResult::Failed& f) -> VmResult<ScriptValue> { return vm_fail(VmError::host(std::move(f.text))); },
          [&](const CommandResult::NotMine&) -> VmResult<ScriptValue> {
            return vm_fail(VmError::not_built(fmt::format("the extender function {}", written)));
          },
      },
      answer.v));
  const auto* a = value.as_array();
  // An answer that is not an array is the value of the call itself, and the output variables keep
  // what they held.
  if (a == nullptr) return value;
  ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
  std::vector<ArrayElement> elements;
  // The entries are copied because element() hands out pointers into them while assign_var runs.
  // If the id is not in the store the copy stays empty, so nothing is assigned and the call gives
  // 0.
  if (const ArrayEntry* e = array_get(*store, a->id)) elements = e->entries;
  auto element = [&](double key) -> const ScriptValue* {
    for (const auto& [k, v] : elements) {
      // Elements are found by numeric key and not by position, so a missing key affects only its
      // own result.
      if (const double* n = k.as_num(); n && *n == key) return &v;
    }
    return nullptr;
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // For outputs {2, 3}, element 1 goes to argument 2 and element 2 to argument 3.
    const ScriptValue* v = element(static_cast<double>(i + 1));
    std::size_t pos = outputs[i];
    // With fewer results or fewer arguments than outputs, the ones without a partner are skipped
    // and their variables stay unchanged.
    if (v == nullptr || pos >= call.args.size()) continue;
    const auto* var = std::get_if<XExpr::Var>(&call.args[pos].v);
    // An output argument that is not a plain variable has nowhere to store the result, so the
    // result is dropped without an error.
    if (var == nullptr) continue;
    ZIZ_TRY(assign_var(ctx.host, var->var, *v));
  }
  const ScriptValue* first = element(0);
  return first ? *first : ScriptValue::num(0);
}


namespace {

// One row of the output table: a command's name in lower case and the zero-based positions of its
// output arguments. The span refers to one of the constant arrays below, which exist for the whole
// run.
struct OutArgs {
  std::string_view name;
  std::span<const std::size_t> positions;
};

// The order inside these arrays matters as well as the positions, because the first entry receives
// element 1 of the host's array, the second entry element 2, and so on.
constexpr std::size_t P012[] = {0, 1, 2};
constexpr std::size_t P01[] = {0, 1};
constexpr std::size_t P0_5[] = {0, 1, 2, 3, 4, 5};
constexpr std::size_t P123[] = {1, 2, 3};
constexpr std::size_t P12[] = {1, 2};
constexpr std::size_t P23[] = {2, 3};
constexpr std::size_t P345[] = {3, 4, 5};
constexpr std::size_t P567[] = {5, 6, 7};
constexpr std::size_t P67[] = {6, 7};
constexpr std::size_t P1_10[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Names must be in lower case, because the lookup compares them exactly. A row also takes its
// command out of the later steps of the search, as step 8 returns whatever the outcome.
constexpr OutArgs OUT_ARGS[] = {
    {"getposex", P012}, {"getangleex", P012}, {"worldtoscreen", P012}, {"getreticleposalt", P012},
    {"getactorvelocityalt", P012}, {"getcameratranslation", P012}, {"gettfcposex", P012},
    {"getplayercamerarotation", P012},
    {"gettfcrotex", P01}, {"gettfcangleex", P01}, {"getmouseposition", P01}, {"getmousemovement", P01},
    {"getcameramovement", P01}, {"getworldmapposmults", P01},
    {"geteditorposition", P0_5},
    {"getpixelfrombmp", P123}, {"getsystemcoloralt", P123}, {"getlinearvelocity", P123},
    {"getlinearvelocityalt", P123}, {"getangularvelocityalt", P123}, {"getcurrentskycolor", P123},
    {"getnifblockrotationalt", P123}, {"getnifblocktranslationalt", P123},
    {"getakimboweaponsalt", P12},
    {"getcalculatedpos", P23}, {"getcalculatedposalt", P23},
    {"hsvtorgb", P345}, {"rgbtohsv", P345}, {"getstringuidimensions", P345},
    {"getpointraycastpos", P567},
    {"getanglesbetweenpoints", P67},
    {"ar_setfloatsfrom", P1_10},
};

// The format-text commands: the position of the format string, and whether
// the command also takes the receiver and the arguments after the values.
struct FormatCommand {
  // In lower case, since it is compared with the lowered name.
  std::string_view name;
  // Counted from 0, so it is also the number of arguments that are evaluated and passed ahead of
  // the text.
  std::size_t position;
  bool receiving;
};

// In showtextinputmenu, for example, arguments 0 to 2 come before the format at position 3, and
// its values start at position 4.
constexpr FormatCommand FORMAT_COMMANDS[] = {
    {"modlogprint", 1, false},        {"messageexalt", 1, false},      {"runscriptsnippet", 1, false},
    {"setformdescription", 1, false}, {"setobjectivetext", 2, false},  {"writestringtofile", 2, false},
    {"setbipedmodelpathalt", 2, false}, {"setuistringex", 1, true},    {"setuistringalt", 1, true},
    {"injectuicomponent", 1, true},   {"attachuicomponent", 1, true},  {"showtextinputmenu", 3, true},
    {"settextinputstring", 0, true},  {"addtilefromtemplate", 0, true},
};

// Commands whose first argument is a format string and which always give 0 unless something fails.
constexpr std::string_view RENAMING_COMMANDS[] = {
    "setnameex", "seticonpathex", "setmodelpathex", "setbipediconpathex", "setbipedmodelpathex",
    "setnthfactionranknameex",
};

// A declined command gives 0 here, so a caller cannot tell it from a command that answered 0.
// command_or_not_built is the variant that reports it as an error.
VmResult<ScriptValue> from_command(CommandResult answer) {
  if (auto* f = std::get_if<CommandResult::Failed>(&answer.v)) return vm_fail(VmError::host(std::move(f->text)));
  if (auto* v = std::get_if<ScriptValue>(&answer.v)) return std::move(*v);
  return ScriptValue::num(0);
}

VmResult<ScriptValue> host_value(HostResult<ScriptValue> r) {
  if (!r) return vm_fail(VmError::host(std::move(r.error())));
  return std::move(*r);
}

// substr cuts the count to the length of the text, so a text shorter than the prefix compares
// unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// An axis literal passes its letter as a one-character text.
VmResult<ScriptValue> command_arg(VmContext& ctx, const XExpr& arg) {
  // Handled before evaluation so that the letter arrives as text. Other arguments are evaluated in
  // the usual way.
  if (const auto* a = std::get_if<XExpr::Axis>(&arg.v)) {
    std::string text;
    append_utf8(text, a->c);
    return ScriptValue::str(std::move(text));
  }
  return eval_expr(ctx, arg);
}

// Evaluates the arguments from "from" up to but not including "to", left to right, and stops at
// the first error. A range that starts past the last argument gives an empty list.
VmResult<std::vector<ScriptValue>> eval_args(VmContext& ctx, const XCall& call, std::size_t from, std::size_t to,
                                             bool axis_as_text) {
  std::vector<ScriptValue> out;
  to = std::min(to, call.args.size());
  // The check is needed because the subtraction is unsigned. For a call without arguments and from
  // = 1, "to" is cut to 0 and to - from would wrap to a huge size.
  if (from < to) out.reserve(to - from);
  for (std::size_t i = from; i < to; ++i)
    out.push_back(axis_as_text ? ZIZ_TRY(command_arg(ctx, call.args[i])) : ZIZ_TRY(eval_expr(ctx, call.args[i])));
  return out;
}

// The shortage has no error kind of its own and is recognised by how its message begins. The
// format expander's message must therefore keep starting with TOO_FEW_VALUES.
bool too_few_values(const VmError& e) {
  return e.kind == VmErrorKind::Message && starts_with(e.text, TOO_FEW_VALUES);
}

// A command with a format string at `n` whose host answer is taken plainly:
// the arguments before it, then the text; nothing after the values.
Answer plain_format_command(VmContext& ctx, std::string_view lower, const XCall& call, std::size_t n,
                            bool too_few_gives_zero) {
  // These arguments run before the format is expanded, so their effects remain even if the values
  // turn out to be too few and the command is not called.
  std::vector<ScriptValue> args = ZIZ_TRY(eval_args(ctx, call, 0, n, false));
  auto expanded = format_string_expand(ctx, call.args, n);
  if (!expanded) {
    // The flag covers the shortage of values alone. Other errors of the expansion are passed on in
    // either case.
    if (too_few_gives_zero && too_few_values(expanded.error())) return answer(ScriptValue::num(0));
    return vm_fail(std::move(expanded.error()));
  }
  args.push_back(ScriptValue::str(std::move(expanded->text)));
  // A receiver written in the script is not evaluated for these commands, and the host gets an
  // empty one.
  return answer(ZIZ_TRY(from_command(ctx.host.call_command(lower, CallReceiver{}, std::move(args)))));
}

// The text comes first, then the arguments its format did not use, and the receiver is evaluated
// last, unlike in the other commands here.
Answer renaming_command(VmContext& ctx, std::string_view lower, const XCall& call) {
  ExpandedFormat expanded = ZIZ_TRY(format_string_expand(ctx, call.args, 0));
  std::vector<ScriptValue> args;
  args.push_back(ScriptValue::str(std::move(expanded.text)));
  // The expansion reports where it stopped. For "%n's" with one reference and a 9, the values end
  // at argument 1 and the loop starts at argument 2, the 9.
  for (std::size_t i = expanded.next; i < call.args.size(); ++i) args.push_back(ZIZ_TRY(eval_expr(ctx, call.args[i])));
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  // Cutting the last two letters turns "setnameex" into "setname". The faction rank command is
  // sent under its full name.
  std::string_view target = lower == "setnthfactionranknameex" ? lower : lower.substr(0, lower.size() - 2);
  CommandResult r = ctx.host.call_command(target, receiver, std::move(args));
  // Only a failure is looked at. Both a returned value and a declined command give 0.
  if (auto* f = std::get_if<CommandResult::Failed>(&r.v)) return vm_fail(VmError::host(std::move(f->text)));
  return answer(ScriptValue::num(0));
}

// "isactordetected" and "setclass": a null receiver is reported and gives 0.
Answer receiver_checked_command(VmContext& ctx, std::string_view lower, std::string_view written, const XCall& call,
                                bool axis_as_text, bool host_failure_ends_run) {
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  // The check comes before the arguments, so none of them is evaluated when the receiver is null.
  if (receiver_is_null(receiver)) {
    ctx.host.trace_call_context(lower, receiver, call);
    return answer(ScriptValue::num(0));
  }
  std::vector<ScriptValue> args = ZIZ_TRY(eval_args(ctx, call, 0, call.args.size(), axis_as_text));
  CommandResult r = ctx.host.call_command(lower, receiver, std::move(args));
  // The flag selects between two error kinds for the same host text: a command error for
  // "setclass" and a host error for "isactordetected".
  if (auto* f = std::get_if<CommandResult::Failed>(&r.v))
    return vm_fail(host_failure_ends_run ? VmError::command(std::move(f->text)) : VmError::host(std::move(f->text)));
  if (auto* v = std::get_if<ScriptValue>(&r.v)) return answer(std::move(*v));
  return vm_fail(VmError::not_built(fmt::format("the extender function {}", written)));
}

// Sends the command without a receiver. Unlike from_command it reports a declined command as an
// error under its written name.
VmResult<ScriptValue> command_or_not_built(VmContext& ctx, std::string_view lower, std::string_view written,
                                           std::vector<ScriptValue> args) {
  CommandResult r = ctx.host.call_command(lower, CallReceiver{}, std::move(args));
  if (auto* f = std::get_if<CommandResult::Failed>(&r.v)) return vm_fail(VmError::host(std::move(f->text)));
  if (auto* v = std::get_if<ScriptValue>(&r.v)) return std::move(*v);
  return vm_fail(VmError::not_built(fmt::format("the extender function {}", written)));
}

VmResult<ScriptValue> call_function(VmContext& ctx, std::string_view written, const XCall& call) {
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  // A call without a receiver gets through this check. A null one is traced and is an error here,
  // where "setclass" would give 0.
  if (receiver_is_null(receiver)) {
    ctx.host.trace_call_context("call", receiver, call);
    return vm_fail(VmError::no_reference("call"));
  }
  // Argument 0 is the function to call, and the values handed to it start at argument 1.
  ScriptValue callee = ZIZ_TRY(required_arg(ctx, written, call, 0));
  std::vector<ScriptValue> args = ZIZ_TRY(eval_args(ctx, call, 1, call.args.size(), false));
  return host_value(ctx.host.call_function_value(callee, receiver, std::move(args)));
}

// An event may be given by a value that is not text, in which case its text form is used: the
// number 12 names the event "12".
VmResult<std::string> event_name(VmContext& ctx, std::string_view written, const XCall& call) {
  ScriptValue v = ZIZ_TRY(required_arg(ctx, written, call, 0));
  if (auto* s = std::get_if<ScriptValue::Str>(&v.v)) return std::move(s->text);
  return value_text(ctx, v);
}

// Builds the key and value pairs of a handler request from the arguments after the event and the
// handler.
VmResult<EventRequest::Filters> event_filters(VmContext& ctx, const XCall& call) {
  EventRequest::Filters filters;
  // Positions 0 and 1 hold the event and the handler, which the caller has already evaluated.
  for (std::size_t i = 2; i < call.args.size(); ++i) {
    const XExpr& a = call.args[i];
    // Only the pair operator carries a key. Any other binary expression is evaluated as an
    // ordinary bare value.
    if (const auto* pair = std::get_if<XExpr::Binary>(&a.v); pair && pair->op == XOp::Pair) {
      ScriptValue key = ZIZ_TRY(eval_expr(ctx, *pair->l));
      ScriptValue value = ZIZ_TRY(eval_expr(ctx, *pair->r));
      filters.emplace_back(std::move(key), std::move(value));
      continue;
    }
    ScriptValue value = ZIZ_TRY(eval_expr(ctx, a));
    // The key follows from the argument's position, not from how many bare values came before.
    // After a pair at position 2, a bare value at position 3 is "second", and so is one at
    // position 4.
    filters.emplace_back(ScriptValue::str(i == 2 ? "first" : "second"), std::move(value));
  }
  return filters;
}

VmResult<EventRequest> event_request_of(VmContext& ctx, std::string_view lower, std::string_view written,
                                        const XCall& call) {
  // Has to come before the event name is read, since this command needs no argument and would
  // otherwise fail for lack of one.
  if (lower == "getcurrenteventname") return EventRequest{EventRequest::CurrentEventName{}};
  std::string event = ZIZ_TRY(event_name(ctx, written, call));
  if (lower == "dispatchevent") {
    EventRequest::Dispatch d{std::move(event), std::nullopt, std::nullopt};
    // Both further arguments are optional, and any beyond the third are not evaluated.
    if (call.args.size() >= 2) d.argument = ZIZ_TRY(eval_expr(ctx, call.args[1]));
    if (call.args.size() >= 3) {
      ScriptValue sender = ZIZ_TRY(eval_expr(ctx, call.args[2]));
      // A sender that is not text is evaluated and then left out, so the request looks as if none
      // had been given.
      if (auto* s = std::get_if<ScriptValue::Str>(&sender.v)) d.sender = std::move(s->text);
    }
    return EventRequest{std::move(d)};
  }
  if (lower == "dispatcheventalt") {
    // The receiver is evaluated after the event name and before the values, and only for this one
    // of the event commands.
    CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
    std::vector<ScriptValue> args = ZIZ_TRY(eval_args(ctx, call, 1, call.args.size(), false));
    return EventRequest{EventRequest::DispatchAlt{receiver, std::move(event), std::move(args)}};
  }
  // What remains is setting a handler, in its two forms, and removing one. These share the same
  // arguments, and the handler is required.
  ScriptValue handler = ZIZ_TRY(required_arg(ctx, written, call, 1));
  EventRequest::Filters filters = ZIZ_TRY(event_filters(ctx, call));
  if (lower == "removeeventhandler")
    return EventRequest{EventRequest::RemoveHandler{std::move(event), std::move(handler), std::move(filters)}};
  return EventRequest{EventRequest::SetHandler{std::move(event), std::move(handler), std::move(filters),
                                               lower == "seteventhandleralt"}};
}

Answer event_command(VmContext& ctx, std::string_view lower, std::string_view written, const XCall& call) {
  EventRequest request = ZIZ_TRY(event_request_of(ctx, lower, written, call));
  return answer(ZIZ_TRY(host_value(ctx.host.event_request(std::move(request)))));
}

// Step 13 of the search: commands forwarded to the host with their own
// argument handling.
Answer forwarded_command(VmContext& ctx, std::string_view lower, std::string_view written, const XCall& call) {
  if (lower == "call") return answer(ZIZ_TRY(call_function(ctx, written, call)));
  if (lower == "setclass") return receiver_checked_command(ctx, lower, written, call, true, true);
  if (lower == "markscriptonload") {
    // Without an owning reference the host is given a null one. Arguments written in the script
    // are ignored.
    std::vector<ScriptValue> args{ScriptValue::ref(ctx.host.unit_owner_ref().value_or(0))};
    return answer(ZIZ_TRY(command_or_not_built(ctx, lower, written, std::move(args))));
  }
  if (lower == "hudbarsetvaluescriptvar") {
    std::vector<ScriptValue> args;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
      // Argument 1 names a variable rather than giving a value, so it is examined in its place and
      // the others are evaluated around it.
      if (i != 1) {
        args.push_back(ZIZ_TRY(eval_expr(ctx, call.args[i])));
        continue;
      }
      // Stays 0 if the argument is no variable or has no binding index. Position 0 is sent as -1
      // and position 2 as -3, so 0 remains free for "no variable".
      double n = 0;
      if (const auto* var = std::get_if<XExpr::Var>(&call.args[i].v)) {
        if (auto p = ctx.host.var_binding_index(var->var)) n = -1.0 - static_cast<double>(*p);
      }
      args.push_back(ScriptValue::num(n));
    }
    return answer(ZIZ_TRY(command_or_not_built(ctx, lower, written, std::move(args))));
  }
  if (lower == "seteventhandler" || lower == "seteventhandleralt" || lower == "removeeventhandler" ||
      lower == "dispatchevent" || lower == "dispatcheventalt" || lower == "getcurrenteventname")
    return event_command(ctx, lower, written, call);
  // These two differ from the plain commands of step 7 in that too few values for the format are
  // an error.
  if (lower == "setmcmstring") return plain_format_command(ctx, lower, call, 3, false);
  if (lower == "setmcmstringmass") return plain_format_command(ctx, lower, call, 4, false);
  if (std::find(std::begin(RENAMING_COMMANDS), std::end(RENAMING_COMMANDS), lower) != std::end(RENAMING_COMMANDS))
    return renaming_command(ctx, lower, call);
  // The name belongs to none of these commands, so the search goes on to the game.
  return no_answer();
}

// Names up to this length are lower-cased without touching the heap.
constexpr std::size_t SHORT_NAME = 64;

}  // namespace

// The name must already be in lower case and is matched as a whole. An empty optional means that
// the command has no output arguments.
std::optional<std::span<const std::size_t>> out_arg_positions(std::string_view lower_name) {
  for (const OutArgs& o : OUT_ARGS) {
    if (o.name == lower_name) return o.positions;
  }
  return std::nullopt;
}

// The receiving form of a format command: the receiver, the k arguments before the format, the
// text, then the arguments the format did not use. A command the host declines gives no answer,
// which leaves the error message to the caller.
Answer call_command_formatted(VmContext& ctx, std::string_view name, const XCall& call, std::size_t k) {
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  std::vector<ScriptValue> args = ZIZ_TRY(eval_args(ctx, call, 0, k, false));
  auto expanded = format_string_expand(ctx, call.args, k);
  if (!expanded) {
    // Too few values give 0 without calling the host, though the receiver and the first k
    // arguments have been evaluated by then.
    if (too_few_values(expanded.error())) return answer(ScriptValue::num(0));
    return vm_fail(std::move(expanded.error()));
  }
  args.push_back(ScriptValue::str(std::move(expanded->text)));
  for (std::size_t i = expanded->next; i < call.args.size(); ++i) args.push_back(ZIZ_TRY(eval_expr(ctx, call.args[i])));
  CommandResult r = ctx.host.call_command(name, receiver, std::move(args));
  if (auto* f = std::get_if<CommandResult::Failed>(&r.v)) return vm_fail(VmError::host(std::move(f->text)));
  if (auto* v = std::get_if<ScriptValue>(&r.v)) return answer(std::move(*v));
  return no_answer();
}

Answer call_by_name_on(VmContext& ctx, std::string_view lower, const XCall& call) {
  CallReceiver receiver = ZIZ_TRY(eval_receiver(ctx, call));
  if (receiver_is_null(receiver)) {
    const auto* r = std::get_if<CallReceiver::Ref>(&receiver.v);
    const auto* n = std::get_if<CallReceiver::Num>(&receiver.v);
    // Stricter than receiver_is_null. A number such as 0.5 is null by its form id but not zero, so
    // it cannot use the exemption for commands that run without a reference.
    bool zero = (r != nullptr && r->id == 0) || (n != nullptr && n->value == 0);
    // The host is asked only about a true zero. If it allows the command, the call goes on with
    // the null receiver unchanged.
    if (!zero || !ctx.host.runs_without_reference(lower)) {
      ctx.host.trace_call_context(lower, receiver, call);
      // The one command here that gives 0 on a null receiver. It is traced like the others, and
      // its arguments are not evaluated.
      if (lower == "projectuitile") return answer(ScriptValue::num(0));
      return vm_fail(VmError::no_reference(std::string(lower)));
    }
  }
  // Evaluated after the null check, so a call that is refused for its receiver has no effects from
  // its arguments.
  std::vector<ScriptValue> args = ZIZ_TRY(eval_args(ctx, call, 0, call.args.size(), true));
  CommandResult r = ctx.host.call_command(lower, receiver, std::move(args));
  return std::visit(Overloaded{
                        [&](ScriptValue& v) -> Answer { return answer(std::move(v)); },
                        [&](CommandResult::NotMine&) -> Answer { return no_answer(); },
                        [&](CommandResult::Failed& f) -> Answer {
                          // The host reports this case as plain text. An exact match with the
                          // display form of the error turns it back into the same error as the
                          // check above and traces it, while any other text stays a host error.
                          if (f.text == VmError::no_reference(std::string(lower)).display()) {
                            ctx.host.trace_call_context(lower, receiver, call);
                            return vm_fail(VmError::no_reference(std::string(lower)));
                          }
                          return vm_fail(VmError::host(std::move(f.text)));
                        },
                    },
                    r.v);
}

// Runs the numbered steps in order, and the order matters: a name that could match several steps
// is settled by the first that answers. Every step sees the lower-case name, and the written one
// is used for messages.
VmResult<ScriptValue> eval_call(VmContext& ctx, std::string_view name, const XCall& call) {
  // 1. The lower-case name.
  char buffer[SHORT_NAME];
  // The view "lower" points into this string or into the buffer above, so both must live until the
  // search ends.
  std::string heap;
  std::string_view lower;
  // A name of exactly 64 characters still fits, as the view carries its length and the buffer
  // needs no terminator.
  if (name.size() <= SHORT_NAME) {
    for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = ascii_lower(name[i]);
    lower = std::string_view(buffer, name.size());
  } else {
    heap = ascii_lowercase(name);
    lower = heap;
  }
  // Turns an Answer into what the steps test. An error or a value becomes a result to return at
  // once, and an empty optional means that the next step should be tried.
  auto passed = [](Answer a) -> std::optional<VmResult<ScriptValue>> {
    if (!a) return VmResult<ScriptValue>(std::unexpected(std::move(a.error())));
    if (*a) return VmResult<ScriptValue>(std::move(**a));
    return std::nullopt;
  };
  // 2. The built-in functions.
  if (auto r = passed(call_builtin_by_name(ctx, lower, call))) return std::move(*r);
  // 3. The plugin that provides the command.
  const std::string_view tag = plugin_tag(ctx.library, lower);
  // 4. The regular-expression check.
  if (lower == "validateregex") {
    // Nothing after this step is tried for the name. If the host declines, the call ends with the
    // message below.
    if (auto r = passed(ctx.host.regex_functions(ctx, lower, call))) return std::move(*r);
    return vm_fail(VmError::not_built(fmt::format("the JIP LN function {}", name)));
  }
  // 5. The quaternion and vector commands.
  if (auto r = passed(quaternion_commands(ctx, lower, call))) return std::move(*r);
  // 6. The "Anh" and "ITR" families.
  if (tag == "Anh") {
    // A declined name goes on with the search, and its arguments may be evaluated again by a later
    // step even though the family has already evaluated them.
    if (auto r = passed(anh_functions(ctx, lower, call))) return std::move(*r);
  } else if (tag == "ITR") {
    if (auto r = passed(itr_functions(ctx, lower, call))) return std::move(*r);
  }
  // 7. The format-text commands.
  for (const FormatCommand& f : FORMAT_COMMANDS) {
    // At most one row matches, and every path below returns, so a listed name does not reach the
    // later steps.
    if (f.name != lower) continue;
    if (!f.receiving) {
      std::optional<ScriptValue> a = ZIZ_TRY(plain_format_command(ctx, lower, call, f.position, true));
      // Whenever the plain form succeeds it holds a value, so there is always something to
      // dereference here.
      return std::move(*a);
    }
    Answer a = call_command_formatted(ctx, lower, call, f.position);
    if (!a) return vm_fail(std::move(a.error()));
    // The receiving form can also come back without an answer, when the host declined the command.
    // That is reported as an error below.
    if (*a) return std::move(**a);
    return vm_fail(VmError::not_built(fmt::format("the extender function {}", name)));
  }
  // 8. Commands that answer through output variables.
  if (auto outputs = out_arg_positions(lower)) return call_command_with_outputs(ctx, lower, name, call, *outputs);
  // 9. The auxiliary string-map arrays.
  if (lower.size() >= 17 && starts_with(lower, "auxstringmaparray")) {
    if (auto r = passed(ctx.host.aux_string_map_functions(ctx, lower, call))) return std::move(*r);
  }
  // 10. The JIP LN functions; a tagged name goes no further.
  if (tag == "JIP" || tag == "LU") {
    // The host's own family goes first and the general command call second. If both decline, the
    // arguments may have been evaluated twice before the error.
    if (auto r = passed(ctx.host.jip_functions(ctx, lower, call))) return std::move(*r);
    if (auto r = passed(call_by_name_on(ctx, lower, call))) return std::move(*r);
    return vm_fail(VmError::not_built(fmt::format("the JIP LN function {}", name)));
  }
  // 11. The value, text and bit commands, then "isactordetected".
  if (auto r = passed(own_commands(ctx, lower, name, call))) return std::move(*r);
  // Placed after the tagged step and before the game, so that a null receiver gives 0 instead of
  // the error that call_by_name_on would return.
  if (lower == "isactordetected") {
    std::optional<ScriptValue> a = ZIZ_TRY(receiver_checked_command(ctx, lower, name, call, false, false));
    // The helper returns either an error, which has already left the function, or a value, so the
    // optional is filled here.
    return std::move(*a);
  }
  // 12. The array functions.
  if (starts_with(lower, "ar_") || lower == "typeof") return nvse_array_functions(ctx, lower, call);
  // 13. Commands forwarded with their own argument handling.
  if (auto r = passed(forwarded_command(ctx, lower, name, call))) return std::move(*r);
  // 14. The game.
  if (auto r = passed(call_by_name_on(ctx, lower, call))) return std::move(*r);
  // Reached when every step has passed on the name, including the game itself.
  return vm_fail(VmError::not_built(fmt::format("the extender function {}", name)));
}

}  // namespace ziz::script
