#pragma once
// What the built-in functions take from the folders above them. The
// registry's index holds the handlers of every family, the actors' functions
// on actors, references and items among them; the opcode catalogue lists the
// extender modules' commands that carry an opcode after the game's own
// functions; and a call by opcode that no built-in function answers goes on
// to the extender's commands of that opcode. Those folders build on this
// one, so every program hands them over before its first script call
// (host/registry_install.cpp).

#include <cstdint>
#include <optional>
#include <span>

#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/runs/script_call.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A call of a function the game's own table has no handler for, tried
// through the extender command names that share its opcode. The
// dispatcher takes this road for every such call, so a compiled script, a
// condition and the console reach the commands alike.
struct OpcodeCall {
  bool handled = false;
  // What the command answers; the number 0 for a failure.
  script::ScriptValue value = script::ScriptValue::num(0);
  friend bool operator==(const OpcodeCall&, const OpcodeCall&) = default;
};

struct RegistryServices {
  // The families of the folders above this one.
  std::span<const FunctionFamily> (*upper_families)() = nullptr;
  // The extender modules' commands that carry an opcode, in the order of
  // the module table.
  std::span<const CommandOpcode> (*extender_opcodes)() = nullptr;
  OpcodeCall (*call_by_opcode_names)(Game& game, const ScriptCall& call, std::optional<FormId> receiver,
                                     CallArgs arguments) = nullptr;
};

void install_registry_services(const RegistryServices& services);

// The installed services. A program that installed none reports it and
// aborts: the index, the catalogue and the calls by opcode would silently
// lack the upper folders' functions and commands.
const RegistryServices& registry_services();

}  // namespace ziz::game
