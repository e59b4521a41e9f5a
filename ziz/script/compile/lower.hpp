#pragma once
// One parsed line into compiled statements, with the bookkeeping that spans
// lines: the open event block, the if-marker chain and open loops.

#include <span>
#include <string>
#include <vector>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/gen_expr.hpp"
#include "ziz/script/compile/parse_line.hpp"
#include "ziz/script/decode/format.hpp"

namespace ziz::script {

// Opcodes of the compiled statements: the ones the bytecode's readers know.
using bytecode::OP_BEGIN;
using bytecode::OP_BREAK;
using bytecode::OP_CONTINUE;
using bytecode::OP_ELSE;
using bytecode::OP_ELSEIF;
using bytecode::OP_END;
using bytecode::OP_ENDIF;
using bytecode::OP_EVAL;
using bytecode::OP_FOREACH;
using bytecode::OP_GOTO;
using bytecode::OP_IF;
using bytecode::OP_LABEL;
using bytecode::OP_LET;
using bytecode::OP_LOOP_END;
using bytecode::OP_RETURN;
using bytecode::OP_SCRIPT_NAME;
using bytecode::OP_SET;
using bytecode::OP_WHILE;
inline constexpr std::uint16_t FUNCTION_BLOCK = 0x7F00;

void lower_statement(GenContext& context, const ParsedLine& line);

// Parameter names of a function block or lambda; a type word declares the
// name after it when that name is not a variable yet.
std::vector<std::string> parameter_list(GenContext& context, const std::vector<std::string>& words);

// What follows a call on an extended call line, tried as further arguments
// and put back.
struct LineSurplus {
  bool all_consumed = false;
  std::size_t count = 0;
};
LineSurplus count_line_surplus(GenContext& context, TokenCursor& cursor);

}  // namespace ziz::script
