#pragma once
// Command signatures: whether a name is a command, how the IR names it, and
// how many space-separated arguments it takes, so that `A B C` splits into
// calls and operands.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ziz/script/ir/types.hpp"
#include "ziz/script/library.hpp"

namespace ziz::script {

struct CommandSig {
  bool bounded = false;      // at most `max_args` arguments
  std::size_t max_args = 0;
  FuncId func;               // Opcode for a game function, Name for an extender command
  bool vanilla = false;      // a game function
  std::uint16_t opcode = 0;  // when `vanilla`
  bool expr_args = false;    // the command takes extender expressions as arguments
  friend bool operator==(const CommandSig&, const CommandSig&) = default;
};

// Game functions first, then extender commands; ASCII case is ignored.
std::optional<CommandSig> lookup_command_sig(const ScriptLibrary& library, std::string_view name);

}  // namespace ziz::script
