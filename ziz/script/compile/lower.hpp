#pragma once
// One parsed line into compiled statements, with the bookkeeping that spans
// lines: the open event block, the if-marker chain and open loops.

#include <span>
#include <string>
#include <vector>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/gen_expr.hpp"
#include "ziz/script/compile/parse_line.hpp"

namespace ziz::script {

// Opcodes of the compiled statements.
inline constexpr std::uint16_t OP_BEGIN = 0x10;
inline constexpr std::uint16_t OP_END = 0x11;
inline constexpr std::uint16_t OP_SET = 0x15;
inline constexpr std::uint16_t OP_IF = 0x16;
inline constexpr std::uint16_t OP_ELSE = 0x17;
inline constexpr std::uint16_t OP_ELSEIF = 0x18;
inline constexpr std::uint16_t OP_ENDIF = 0x19;
inline constexpr std::uint16_t OP_SCRIPT_NAME = 0x1D;
inline constexpr std::uint16_t OP_RETURN = 0x1E;
inline constexpr std::uint16_t OP_LET = 0xF0;
inline constexpr std::uint16_t OP_WHILE = 0xF1;
inline constexpr std::uint16_t OP_FOREACH = 0xF2;
inline constexpr std::uint16_t OP_LOOP = 0xF3;
inline constexpr std::uint16_t OP_BREAK = 0xF4;
inline constexpr std::uint16_t OP_CONTINUE = 0xF5;
inline constexpr std::uint16_t OP_EVAL = 0xF6;
inline constexpr std::uint16_t OP_LABEL = 0xF7;
inline constexpr std::uint16_t OP_GOTO = 0xF8;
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
