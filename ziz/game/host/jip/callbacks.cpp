// Work JIP LN hands to the game: a message box whose buttons call back into
// a script, a callable the main loop calls, and handlers of named events.

#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/format_string.hpp"
#include "ziz/script/vm/quat.hpp"

namespace ziz::game::jip {

namespace {

// Upper limit on the buttons of one box. The split below allows one piece more, for the message
// itself.
constexpr std::size_t MAX_BUTTONS = 255;

// Turns a host failure into a VM error, so that callers can return the host's answer directly.
VmResult<ScriptValue> answer_of(script::HostResult<ScriptValue> r) {
  if (!r) return script::vm_fail(script::VmError::host(std::move(r.error())));
  return std::move(*r);
}

// Argument 0 is the callback, and the format string with its values starts at argument 1. The text
// is split only after expansion, so a "|" that comes from an inserted value also starts a new
// button.
VmResult<ScriptValue> message_box(VmContext& ctx, std::string_view name, const XCall& call) {
  ScriptValue callback = ZIZ_TRY(call_arg(ctx, name, call, 0));
  script::ExpandedFormat expanded = ZIZ_TRY(script::format_string_expand(ctx, call.args, 1));
  std::string text = std::move(expanded.text);
  // A leading "^...^" part is the box's title, which these boxes drop.
  if (text.starts_with('^')) {
    // "^Title^Body|Yes|No" becomes "Body|Yes|No". Without a second "^" the text stays as it is.
    if (const std::size_t second = text.find('^', 1); second != std::string::npos) text.erase(0, second + 1);
  }
  // The first piece is the message and the rest are buttons: "Body|Yes|No" gives "Body" with "Yes"
  // and "No".
  std::vector<std::string> pieces = script::split_at_char_owned(text, '|', MAX_BUTTONS + 1);
  std::string message = pieces.empty() ? std::string() : std::move(pieces.front());
  std::vector<std::string> buttons;
  for (std::size_t i = 1; i < pieces.size(); ++i) buttons.push_back(std::move(pieces[i]));
  // A text without any "|" still needs a button to close the box.
  if (buttons.empty()) buttons.emplace_back("Ok");
  // The callback is handed over before the box is shown, so it is already in place when a button
  // is pressed.
  ctx.host.set_pending_callback(std::move(callback));
  ctx.host.host_show_message_box(message, std::move(buttons));
  return ScriptValue::num(0);
}

// Arguments are the callback, whether to add or remove it, then an optional interval and mode.
// Omitted ones keep the defaults of the request.
VmResult<ScriptValue> main_loop_callback(VmContext& ctx, std::string_view name, const XCall& call) {
  script::EventRequest::MainLoopCallback request;
  request.callback = ZIZ_TRY(call_arg(ctx, name, call, 0));
  request.add = value_is_true(ZIZ_TRY(call_arg(ctx, name, call, 1)));
  if (std::optional<ScriptValue> interval = ZIZ_TRY(optional_call_arg(ctx, call, 2))) {
    const double x = ZIZ_TRY(expect_number(*interval));
    // The interval is at least 1, so 0 and -5 both give 1. NaN is tested first because std::max
    // would pass it through to the cast.
    request.interval = std::isnan(x) ? 1 : saturate_cast<std::uint64_t>(std::max(x, 1.0));
  }
  if (std::optional<ScriptValue> mode = ZIZ_TRY(optional_call_arg(ctx, call, 3)))
    request.mode = whole_u32(ZIZ_TRY(expect_number(*mode)));
  // The receiver is kept as a reference or as a plain number, whichever it evaluated to. Without
  // one the field stays unset.
  if (call.on) {
    const FormOrNumber on = ZIZ_TRY(eval_form_or_number(ctx, **call.on));
    request.receiver = on.form ? script::CallReceiver{script::CallReceiver::Ref{on.id}}
                               : script::CallReceiver{script::CallReceiver::Num{on.number}};
  }
  return answer_of(ctx.host.event_request(script::EventRequest{std::move(request)}));
}

}  // namespace

// Every name other than the message box's is taken for the main loop callback, so a new function
// of this family needs its own test before the last line.
VmResult<ScriptValue> callback_function(VmContext& ctx, std::string_view name, const XCall& call) {
  if (name == "messageboxexalt") return message_box(ctx, name, call);
  return main_loop_callback(ctx, name, call);
}

VmResult<ScriptValue> event_handler_function(VmContext& ctx, std::string_view name, std::string_view event,
                                             const XCall& call) {
  script::EventRequest::JipHandler request;
  request.event = std::string(event);
  request.callback = ZIZ_TRY(call_arg(ctx, name, call, 0));
  request.add = value_is_true(ZIZ_TRY(call_arg(ctx, name, call, 1)));
  // All arguments after the first two are filters. They are evaluated in order, and the first that
  // fails ends the call before the host is asked for anything.
  for (std::size_t i = 2; i < call.args.size(); ++i)
    request.filters.push_back(ZIZ_TRY(script::eval_expr(ctx, call.args[i])));
  return answer_of(ctx.host.event_request(script::EventRequest{std::move(request)}));
}

}  // namespace ziz::game::jip
