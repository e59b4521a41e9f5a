#pragma once
// Lambda handles: the reference values by which scripts call the lambdas
// they made, and the lambda's variables kept in step with the frame that
// made it around calls from the same unit.

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

class GameHost;

// Before a call: a lambda the running unit made in a local or global frame
// takes the caller's variables. True when it did.
bool refresh_lambda_before_call(GameHost& host, const script::ScriptValue& callee);
// After such a call: the caller's variables take the lambda's back.
void refresh_caller_after_call(GameHost& host, const script::ScriptValue& callee);

}  // namespace ziz::game
