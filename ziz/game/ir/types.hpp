#pragma once
// The game library works on the compiler's own IR types: a saved lambda is
// compared with the one found in its compiled unit, so both sides must be
// the very same types, fields and variant order.

#include "ziz/script/ir/types.hpp"

namespace ziz::game {

using script::Arg;
using script::Arm;
using script::Bytes;
using script::Call;
using script::FuncId;
using script::Marker;
using script::Op;
using script::Stmt;
using script::Token;
using script::VarLetter;
using script::VarRef;
using script::VarSlot;
using script::XAssign;
using script::XCall;
using script::XExpr;
using script::XForEach;
using script::XOp;
using script::XUnary;
// One `begin ... end` block of a compiled unit.
using EventBlock = script::ScriptBlock;
// A compiled unit's program: its blocks and the statements outside them.
using ScriptUnit = script::ScriptBody;

}  // namespace ziz::game
