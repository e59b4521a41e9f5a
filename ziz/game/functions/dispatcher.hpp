#pragma once
// The one way into the game's built-in script functions. Compiled scripts
// (through the interpreter's host), conditions and the console's call by
// name pass every call here; the dispatcher finds the function's
// implementation by opcode (the game's own, else the extender commands that
// share the opcode) and turns every outcome into a value: a handler's
// value is passed on, while a handler's error, a function that is not
// carried out and an opcode nothing handles give the number 0 and are
// reported as game events for whoever reads the game's event log.

#include <cstdint>
#include <optional>
#include <string>

#include "ziz/game/functions/registry.hpp"
#include "ziz/game/runs/script_call.hpp"

namespace ziz::game {

struct Game;

// Runs the function of `call.opcode`. `seconds_passed` is the running
// script's elapsed time, which GetSecondsPassed of a run without a script
// instance answers; conditions and the console pass none.
CallValue call_vanilla_function(Game& game, const ScriptCall& call, CallArgs args,
                                std::optional<double> seconds_passed);

// The same, telling whether anything carried the call out: an
// implementation of the game's own, or an extender command that shares the
// opcode. Nothing did when the opcode is reported unhandled. The value is
// whole: the text or the array of an extender command comes back as such.
struct Dispatched {
  script::ScriptValue value;
  bool carried = false;
};
Dispatched dispatch_function(Game& game, const ScriptCall& call, CallArgs args, std::optional<double> seconds_passed);

// The same with the implementation already found (null: unhandled).
CallValue run_implementation(Game& game, const ScriptCall& call, CallArgs args, const FunctionImpl* impl,
                             std::optional<double> seconds_passed);

// The implementation of an opcode: the registry's record, else (for console
// opcodes) the console toggle the script library names it by; null for
// none.
const FunctionImpl* function_impl_for(const Game& game, std::uint16_t opcode);

// Records one call of a function that is only recorded: once per distinct
// (opcode, unit, receiver and arguments). Gives 0.
CallValue note_recorded_call(Game& game, const ScriptCall& call, CallArgs args);

// "0x" and the opcode in four upper-case hexadecimal digits.
std::string opcode_text(std::uint16_t opcode);
// The script library's name of the opcode, else its opcode text.
std::string function_name(const Game& game, std::uint16_t opcode);

}  // namespace ziz::game
