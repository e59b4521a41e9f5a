// Calls from scripts: built-in functions by opcode, commands by name, and
// user-defined functions and lambdas by value.

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/actors/reputation.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/host/host_commands.hpp"
#include "ziz/game/host/lambda_handles.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::CallReceiver;
using script::CommandResult;

// Gives nothing in three cases: no receiver, a null reference, and a number whose form id comes
// out as 0. A result is therefore never 0, and a caller that must tell a missing receiver from an
// empty one has to ask no_receiver as well.
std::optional<FormId> receiver_form(const CallReceiver& receiver) {
  if (const auto* r = std::get_if<CallReceiver::Ref>(&receiver.v)) {
    if (r->id != 0) return r->id;
    return std::nullopt;
  }
  if (const auto* n = std::get_if<CallReceiver::Num>(&receiver.v)) {
    const FormId id = script::form_id_of_number(n->value);
    if (id != 0) return id;
  }
  return std::nullopt;
}

namespace {

bool no_receiver(const CallReceiver& r) { return std::holds_alternative<CallReceiver::None>(r.v); }

// An argument as the run machinery's built-in functions take it.
snap::ArgValue machinery_arg(const script::CallArg& arg) {
  return std::visit(
      [](const auto& a) -> snap::ArgValue {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, script::CallArg::Number>) {
          // One alternative carries both references and plain numbers. is_ref decides which field
          // is read, so a form id is passed on as an id and not as a floating-point number.
          if (a.is_ref) return snap::Value{a.form_id};
          return snap::Value{a.value};
        } else if constexpr (std::is_same_v<A, script::CallArg::Code>) {
          return a.value;
        } else if constexpr (std::is_same_v<A, script::CallArg::Axis>) {
          return a.letter;
        } else if constexpr (std::is_same_v<A, script::CallArg::Text>) {
          return a.text;
        } else if constexpr (std::is_same_v<A, script::CallArg::List>) {
          std::vector<snap::Value> values;
          // An element that is not a reference is taken by its number, so the list handed on holds
          // references and numbers only.
          for (const script::Value& v : a.values)
            values.emplace_back(v.is_ref() ? snap::Value{v.form_id} : snap::Value{v.number});
          return values;
        } else {
          // Takes whatever alternatives remain by their value member. A new alternative without
          // such a member stops the build here and needs a branch of its own.
          return a.value;
        }
      },
      arg.v);
}

// Whether the registry has a handler that runs for the opcode.
bool registry_runs(const Game& game, std::uint16_t opcode) {
  const FunctionImpl* impl = function_impl_for(game, opcode);
  // A native entry may be registered with a null handler and then counts as not running. Entries
  // of the other kinds count as soon as they exist.
  return impl != nullptr && (impl->kind != ImplKind::Native || impl->handler != nullptr);
}

// Adds to a 128-bit total held in two halves. An unsigned sum wraps on overflow and is then
// smaller than the old low half: with lo at 2^64 - 1, adding 2 gives 1, so hi goes up by one. The
// comparison has to come before total.lo is overwritten.
void add_micros(Uint128& total, std::uint64_t micros) {
  const std::uint64_t lo = total.lo + micros;
  if (lo < total.lo) ++total.hi;
  total.lo = lo;
}

// The calling plugin's name as the extender commands key their files,
// timers and bars by it: lower case, so every script of a plugin is one
// caller however its source spells the name.
std::optional<std::string> caller_source_name(const snap::CompiledScript& unit) {
  std::optional<std::string> name = script_source_name(unit.header.unit_name);
  if (name) *name = ascii_lowercase(*name);
  return name;
}

// These are compared with a name already in lower case, so an entry with a capital letter would
// never match.
constexpr std::string_view RECORDED_QUERIES[] = {"isdllloaded", "ismodloaded", "getmodindex", "getpluginversion",
                                                 "isplugininstalled"};

}  // namespace

void GameHost::set_up_command_call() {
  game.calling_source = CallingSource{caller_source_name(unit), unit_owner_ref()};
  // The calling script's plugin keys the per-plugin reference data.
  const auto* script_form = std::get_if<script::UnitOwner::Script>(&unit.header.owner.v);
  // A unit not owned by a script clears the key instead, so the plugin of an earlier call does not
  // stay in force. That branch only looks the tables up and does nothing when there are none.
  if (script_form != nullptr) core_command_tables(game).calling_script = script_form->form_id;
  else if (CoreCommandTables* core = game.modules.find<CoreCommandTables>()) core->calling_script.reset();
}

// Tries three routes in order: a receiver that is written but empty is answered with 0, a test's
// run machinery takes functions without a handler of their own, and everything else goes to
// dispatch_function.
script::HostResult<ScriptValue> GameHost::call_vanilla(std::uint16_t opcode, const CallReceiver& receiver,
                                                       const std::vector<script::CallArg>& args) {
  const GameCode game_code(*this);
  const std::optional<FormId> explicit_ref = receiver_form(receiver);
  // The script named a receiver, but it came to nothing, such as a reference variable holding 0.
  // Going on would leave call.receiver unset, and the call would look like one written without a
  // receiver.
  if (!explicit_ref && !no_receiver(receiver)) {
    const std::optional<FormId> owner = unit_owner_ref();
    // The failure is recorded once for each pair of owner and opcode. A script that makes the same
    // empty call every frame adds one event, and its later calls just return 0. Without an owner
    // there is no key, so each such call is recorded.
    if (owner && game.reported_empty_calls.contains({*owner, opcode})) return ScriptValue::num(0);
    if (owner) game.reported_empty_calls.insert({*owner, opcode});
    const script::FunctionEntry* fn = game.data.script_library.function(opcode);
    record_event(game, event::FunctionFailed{opcode_text(opcode), fn ? fn->name : std::string(), unit_label(unit),
                                             "called on an empty reference"});
    return ScriptValue::num(0);
  }
  ScriptCall call;
  call.receiver = explicit_ref;
  call.self_ref = self_reference;
  call.action_ref = action_reference;
  call.quest = quest;
  // The label is built only when the unit has no display name; otherwise the shared string is
  // reused.
  call.unit_name = unit.display_name ? unit.display_name : std::make_shared<const std::string>(unit_label(unit));
  call.var_owner = instance_owner();
  call.opcode = opcode;
  const bool own_handler = registry_runs(game, opcode);
  if (game.runs && !own_handler && has_vanilla_function(game, opcode)) {
    // A built-in function the registry does not run yet, acted out by a
    // test's run machinery; a real game's calls all go to the dispatcher.
    std::vector<snap::ArgValue> params;
    params.reserve(args.size());
    for (const script::CallArg& a : args) params.push_back(machinery_arg(a));
    auto answered = call_vanilla_function(game, call, params);
    if (!answered) return std::unexpected(std::move(answered.error().message));
    return ScriptValue::num(*answered);
  }
  // A function the game has no handler for goes to the extender commands
  // that share its opcode: they see the call as they see one by name.
  if (!own_handler && !global_table_lookup(opcode).empty()) {
    // The calling plugin must be in place before dispatch_function runs, as call_command does
    // before its own lookup.
    set_up_command_call();
    call.mod_key = unit_mod_key();
  }
  return dispatch_function(game, call, args, seconds_passed).value;
}

// host_command picks the player commands by the same test, so both agree on which names need no
// reference.
bool GameHost::runs_without_reference(std::string_view name) { return is_referenceless_command(name); }

CommandResult GameHost::call_command(std::string_view name, const CallReceiver& receiver,
                                     std::vector<ScriptValue> args) {
  const GameCode game_code(*this);
  // Commands the host answers itself return here, before the caller is set up, so they appear
  // neither in the command profile nor among the recorded queries.
  if (auto answered = host_command(*this, name, receiver, args)) return std::move(*answered);
  const std::optional<FormId> explicit_ref = receiver_form(receiver);
  set_up_command_call();
  // The lower-case name serves the lookup, the profile key and the match against RECORDED_QUERIES,
  // so all spellings of a command share one profile entry.
  const std::string lower = ascii_lowercase(name);
  // The text is copied before the call because args is moved away below. Nothing is copied when no
  // recorder is set.
  const std::optional<std::string> query =
      game.call_recorder && !args.empty() && args.front().is_str()
          ? std::optional<std::string>(args.front().as_str()->text)
          : std::nullopt;
  const auto started = std::chrono::steady_clock::now();
  // The receiver travels as a flag and an id. An empty reference arrives here with the flag false,
  // just like no receiver, whereas call_vanilla answers it with 0.
  CommandResult result = call_function_by_name(game, CommandContext{self_reference, action_reference, quest, unit_mod_key()}, lower,
                                               explicit_ref.has_value(), explicit_ref.value_or(0), std::move(args));
  if (game.command_profile) {
    const auto elapsed = std::chrono::steady_clock::now() - started;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    CommandProfileEntry& entry = (*game.command_profile)[lower];
    ++entry.count;
    // A negative duration counts as 0, since converting it to unsigned would add a huge number to
    // the total.
    add_micros(entry.micros, static_cast<std::uint64_t>(micros < 0 ? 0 : micros));
  }
  // Only a numeric answer to a query whose first argument was text is recorded; a failed call
  // leaves no entry.
  if (query && std::find(std::begin(RECORDED_QUERIES), std::end(RECORDED_QUERIES), lower) != std::end(RECORDED_QUERIES)) {
    if (const auto* v = std::get_if<ScriptValue>(&result.v); v != nullptr && v->is_num())
      record_call(lower, *query, v->as_num()->value);
  }
  return result;
}

void GameHost::record_call(std::string_view name, std::string_view argument, double answer) {
  if (!game.call_recorder) return;
  // The unit and its plugin are part of the key, so the same question from two scripts gives two
  // entries. Asked again by the same script, it replaces the earlier answer.
  RecordedCall key{std::string(name), std::string(argument), unit_label(unit), caller_source_name(unit)};
  game.call_recorder->insert_or_assign(std::move(key), answer);
}

// Logs how the receiver was written, from the call's expression (shape), next to what it evaluated
// to (kind), so a null can be followed back to the variable or slot it came from.
void GameHost::trace_call_context(std::string_view name, const CallReceiver& receiver, const script::XCall& call) {
  if (!log::enabled()) return;
  using script::XExpr;
  std::optional<std::uint16_t> opcode;
  if (const auto* op = std::get_if<script::FuncId::Opcode>(&call.func.v)) opcode = op->value;
  std::string_view kind = "implicit";
  std::optional<FormId> form;
  std::optional<std::uint64_t> bits;
  if (const auto* r = std::get_if<CallReceiver::Ref>(&receiver.v)) {
    kind = "ref";
    form = r->id;
  } else if (const auto* n = std::get_if<CallReceiver::Num>(&receiver.v)) {
    kind = "number";
    // The raw bits keep what decimal text may lose, such as a NaN's payload. The number 1.0 gives
    // 4607182418800017408.
    bits = std::bit_cast<std::uint64_t>(n->value);
  }
  std::string_view shape = "implicit";
  std::optional<std::uint64_t> slot, local;
  std::string variable;
  if (call.on) {
    const XExpr& on = **call.on;
    // Stands for any expression that none of the branches below recognises.
    shape = "computed";
    if (std::holds_alternative<XExpr::Call>(on.v)) {
      shape = "call";
    } else if (const auto* v = std::get_if<XExpr::Var>(&on.v)) {
      if (const auto* g = std::get_if<script::VarSlot::Global>(&v->var.var.v)) {
        shape = "global";
        slot = g->index;
      } else {
        // std::get throws when the slot is not a local, so a further kind of variable slot needs
        // its own branch before this one.
        const auto& l = std::get<script::VarSlot::Local>(v->var.var.v);
        local = l.index;
        if (v->var.on) {
          shape = "remote_local";
          slot = *v->var.on;
        } else {
          shape = "local";
          variable = trace_text(local_var_name(v->var).value_or(""), 96);
        }
      }
    } else if (const auto* r = std::get_if<XExpr::Ref>(&on.v)) {
      slot = r->r;
      shape = "reference_slot";
      // Reference slots count from 1: with three entries, slot 3 reads refs[2]. Slot 0 and slot 4
      // fail this test and keep the shape reference_slot.
      if (r->r >= 1 && r->r <= unit.header.refs.size()) {
        if (const auto* l = std::get_if<script::RefSlot::Local>(&unit.header.refs[r->r - 1u].v)) {
          shape = "reference_local";
          local = l->var;
          script::VarRef ref{std::nullopt, script::VarSlot::Local{static_cast<std::uint16_t>(l->var),
                                                                  script::VarLetter::Float}};
          variable = trace_text(local_var_name(ref).value_or(""), 96);
        }
      }
    }
  }
  std::vector<log::Field> fields;
  // An empty optional leaves its field out, so a missing value cannot be taken for a logged 0.
  auto add_opt = [&](std::string_view field, const auto& v) {
    if (v) fields.emplace_back(field, *v);
  };
  fields.emplace_back("frame", game.frame);
  // The trace's texts leave no paths in the log, and no characters that
  // would break its line.
  fields.emplace_back("unit", trace_text(unit_label(unit), 192));
  fields.emplace_back("plugin", trace_text(unit.header.unit_name, 96));
  fields.emplace_back("command", trace_text(name, 64));
  add_opt("opcode", opcode);
  fields.emplace_back("receiver_kind", kind);
  add_opt("receiver_form", form);
  add_opt("receiver_number_bits", bits);
  fields.emplace_back("receiver_shape", shape);
  add_opt("reference_slot", slot);
  add_opt("local_index", local);
  fields.emplace_back("variable", variable);
  fields.emplace_back("argument_count", call.args.size());
  add_opt("quest", quest);
  add_opt("self_reference", self_reference);
  add_opt("action_reference", action_reference);
  if (auto owner = instance_owner()) fields.emplace_back("instance", event_source_text(*owner));
  // Calling back() on an empty container is undefined, so the frames are tested first.
  if (!game.udf_frames.empty()) add_opt("udf_caller_script", game.udf_frames.back().caller);
  fields.emplace_back("source_location", "unavailable: decoded IR has no source spans");
  fields.emplace_back("registrar", "unavailable");
  log::emit("ziz_game::call_context", log::Level::warn, "script null-reference call context", std::move(fields));
}

script::HostResult<ScriptValue> GameHost::call_function_value(const ScriptValue& callee, const CallReceiver& receiver,
                                                              std::vector<ScriptValue> args) {
  const GameCode game_code(*this);
  // The call sits between two refreshes. The second runs only if this one did something, and it
  // runs even when the call failed, before the result is returned.
  const bool refreshed = refresh_lambda_before_call(*this, callee);
  RunContext context;
  context.self_reference = receiver_form(receiver);
  // With no receiver, or an empty one, the function runs on the caller's own reference. The
  // receiver is also passed on unchanged below, so the nested call can still tell the two apart.
  if (!context.self_reference) context.self_reference = self_reference;
  context.action_reference = action_reference;
  context.third_reference = quest;
  auto result = call_function_nested(game, callee, receiver, std::move(args), unit_owner_ref(),
                                     NestedCallContext{context, seconds_passed});
  if (refreshed) refresh_caller_after_call(*this, callee);
  return result;
}

}  // namespace ziz::game
