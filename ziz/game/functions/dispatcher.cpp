/*
 * Runs a script's call of a game function by its opcode and turns the outcome into a value. The
 * game's own implementations are tried first, then the extender's commands, and a call that
 * neither answers gives 0. Failures, mismatched arguments and unhandled functions do not surface
 * as errors to the caller: they become events. Sets kept in the game remember what was reported,
 * so a script that runs over and over does not flood the event log; failed calls are the exception
 * and are recorded each time.
 */
#include "ziz/game/functions/dispatcher.hpp"

#include <cmath>
#include <iterator>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/functions/console/toggles.hpp"
#include "ziz/game/functions/registry_services.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// run_native can answer this opcode from the elapsed time its caller passes in, without the
// handler.
constexpr std::uint16_t GET_SECONDS_PASSED = 0x100C;
// From this opcode up, a function without a built-in implementation is looked up by name among the
// console toggles.
constexpr std::uint16_t CONSOLE_OPCODES = 0xF000;

// A number as the key spells it: exact, with NaN, +Inf and -Inf apart
// (their JSON form is null for all three); -0 equals 0 and is spelt so.
void put_number(std::string& key, double x) {
  // A NaN may carry a sign, which formatting would show as -nan; one spelling for all keeps
  // repeated calls equal.
  if (std::isnan(x)) {
    key += "nan";
  } else {
    fmt::format_to(std::back_inserter(key), "{}", x == 0 ? 0.0 : x);
  }
}

// The receiver and every argument with its kind: equal calls give equal
// keys, and a reference never meets a text or a number that reads like it.
// A text carries its length, so no text can end early or run into the next.
std::string call_key(std::optional<FormId> receiver, CallArgs args) {
  // With no receiver, the number 1.5 and the text ab, the key is none,n1.5,t2:ab.
  std::string key = receiver ? fmt::format("0x{:08X}", *receiver) : std::string("none");
  for (const CallArg& arg : args) {
    key += ',';
    std::visit(
        [&]<class T>(const T& a) {
          if constexpr (std::is_same_v<T, CallArg::Number>) {
            if (a.is_ref) {
              fmt::format_to(std::back_inserter(key), "r{:08X}", a.form_id);
            } else {
              key += 'n';
              put_number(key, a.value);
            }
          } else if constexpr (std::is_same_v<T, CallArg::Code>) {
            fmt::format_to(std::back_inserter(key), "c{}", a.value);
          } else if constexpr (std::is_same_v<T, CallArg::Axis>) {
            key += 'a';
            append_utf8(key, a.letter);
          } else if constexpr (std::is_same_v<T, CallArg::Text>) {
            fmt::format_to(std::back_inserter(key), "t{}:", a.text.size());
            key += a.text;
          } else if constexpr (std::is_same_v<T, CallArg::List>) {
            // The item count and the mark after each item keep lists apart: the reference 0x6100
            // and the number 0.5 give l2[r00006100;n0.5;].
            fmt::format_to(std::back_inserter(key), "l{}[", a.values.size());
            for (const script::Value& v : a.values) {
              if (v.is_ref()) {
                fmt::format_to(std::back_inserter(key), "r{:08X};", v.form_id);
              } else {
                key += 'n';
                put_number(key, v.number);
                key += ';';
              }
            }
            key += ']';
          } else {
            fmt::format_to(std::back_inserter(key), "i{}", a.value);
          }
        },
        arg.v);
  }
  return key;
}

CallValue unhandled(Game& game, const ScriptCall& call) {
  // One report per opcode and script unit, so the same function called from a second unit is
  // reported again.
  auto key = std::pair(call.opcode, std::string(call.unit()));
  if (game.reported_unhandled.contains(key)) return CallValue::num(0);
  game.reported_unhandled.insert(std::move(key));
  const std::string name = function_name(game, call.opcode);
  log::debug("ziz_game::game", "unhandled script function",
             {{"opcode", call.opcode}, {"name", name}, {"unit", call.unit()}});
  record_event(game, event::FunctionUnhandled{opcode_text(call.opcode), name, std::string(call.unit())});
  return CallValue::num(0);
}

CallValue run_native(Game& game, const ScriptCall& call, CallArgs args, FunctionHandler handler,
                     std::optional<double> seconds_passed) {
  // Mismatches noted by a call still under way are set aside, so that those taken after the
  // handler belong to this call alone. They are handed back at that point, before the failure
  // check, or a failed call would lose them.
  std::vector<ArgMismatch> outer = take_thread_mismatches();
  // The passed time is used only for a call without a var_owner; with one, or with no time given,
  // the handler answers.
  CallResult result = (seconds_passed && call.opcode == GET_SECONDS_PASSED && !call.var_owner)
                          ? CallResult(CallValue::num(*seconds_passed))
                          : handler(game, call, args);
  const std::vector<ArgMismatch> noted = take_arg_mismatches(std::move(outer));
  if (!result) {
    // The mismatches of a failed call go unreported: its error says more.
    record_event(game, event::FunctionFailed{opcode_text(call.opcode), function_name(game, call.opcode),
                                             std::string(call.unit()), std::move(result.error().message)});
    return CallValue::num(0);
  }
  for (const ArgMismatch& m : noted) {
    // The argument's index is part of the key, so two bad arguments of one call are both reported,
    // each once per unit.
    auto key = std::tuple(call.opcode, std::string(call.unit()), std::uint64_t{m.index});
    if (game.reported_mismatches.contains(key)) continue;
    game.reported_mismatches.insert(std::move(key));
    record_event(game, event::ArgumentMismatch{opcode_text(call.opcode), function_name(game, call.opcode),
                                               std::string(call.unit()), m.found, m.expected, m.index});
  }
  return *result;
}

}  // namespace

std::string opcode_text(std::uint16_t opcode) { return fmt::format("0x{:04X}", opcode); }

// An opcode the script library does not know is named by its own text, such as 0x1204, so events
// and logs have something to show.
std::string function_name(const Game& game, std::uint16_t opcode) {
  if (const script::FunctionEntry* f = game.data.script_library.function(opcode)) return f->name;
  return opcode_text(opcode);
}

const FunctionImpl* function_impl_for(const Game& game, std::uint16_t opcode) {
  // A built-in implementation wins whatever the opcode; the console range matters only when there
  // is none.
  if (const FunctionImpl* impl = vanilla_function_by_opcode(opcode)) return impl;
  if (opcode < CONSOLE_OPCODES) return nullptr;
  const script::FunctionEntry* f = game.data.script_library.function(opcode);
  if (f == nullptr) return nullptr;
  const ConsoleToggle* toggle = console_toggle_by_name(f->name);
  return toggle != nullptr ? &toggle->implementation : nullptr;
}

CallValue call_vanilla_function(Game& game, const ScriptCall& call, CallArgs args,
                                std::optional<double> seconds_passed) {
  return call_value_of(dispatch_function(game, call, args, seconds_passed).value);
}

Dispatched dispatch_function(Game& game, const ScriptCall& call, CallArgs args, std::optional<double> seconds_passed) {
  // No-op and recorded functions count as handled although they only answer 0, so the extender is
  // not asked about them.
  const FunctionImpl* impl = function_impl_for(game, call.opcode);
  // A native record whose family is not built has no handler yet.
  if (impl != nullptr && (impl->kind != ImplKind::Native || impl->handler != nullptr))
    return {script_value_of(run_implementation(game, call, args, impl, seconds_passed)), true};
  // No handler of the game's own: the extender's commands of the opcode may
  // have one, as a script compiled against the game's function table calls
  // them by opcode.
  if (const OpcodeCall by_names = registry_services().call_by_opcode_names(game, call, call.receiver, args);
      by_names.handled)
    return {std::move(by_names.value), true};
  // The false flag lets the caller tell this 0 from a real answer of 0.
  return {script_value_of(unhandled(game, call)), false};
}

CallValue run_implementation(Game& game, const ScriptCall& call, CallArgs args, const FunctionImpl* impl,
                             std::optional<double> seconds_passed) {
  // The extender is not asked on this path: a null implementation goes straight to the unhandled
  // report.
  if (impl == nullptr) return unhandled(game, call);
  switch (impl->kind) {
    case ImplKind::Native:
      // A native record whose family is not built has no handler yet.
      if (impl->handler == nullptr) return unhandled(game, call);
      return run_native(game, call, args, impl->handler, seconds_passed);
    case ImplKind::NoOp: return CallValue::num(0);
    case ImplKind::Recorded: return note_recorded_call(game, call, args);
  }
  return CallValue::num(0);
}

CallValue note_recorded_call(Game& game, const ScriptCall& call, CallArgs args) {
  const std::optional<FormId> receiver = calling_ref(call);
  std::vector<JsonValue> values;
  values.reserve(args.size());
  for (const CallArg& a : args) values.push_back(call_arg_value(game.data, a));
  // The same function with another receiver or other arguments gets an event of its own; an exact
  // repeat within the unit adds none.
  auto key = std::tuple(call.opcode, std::string(call.unit()), call_key(receiver, args));
  if (!game.recorded_calls.contains(key)) {
    game.recorded_calls.insert(std::move(key));
    record_event(game, event::RecordedCall{opcode_text(call.opcode), function_name(game, call.opcode),
                                           std::string(call.unit()), std::move(values), receiver});
  }
  return CallValue::num(0);
}

}  // namespace ziz::game
