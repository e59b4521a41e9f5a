#pragma once
// Extender commands answered without asking the game to run a command:
// conversions (ToString, ToNumber, IntToBin), evaluation (Let, Eval,
// TestExpr), 32-bit bit operations, ASCII character tests, and questions
// about the running script.

#include <string_view>

#include "ziz/script/vm/helpers.hpp"

namespace ziz::script {

// `written` names the function in the messages of missing arguments.
Answer own_commands(VmContext& ctx, std::string_view lower_name, std::string_view written, const XCall& call);

}  // namespace ziz::script
