#pragma once
// The game's own compiled forms: classic expressions in postfix order,
// operands, call parameter blocks and statement records.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/library.hpp"
#include "ziz/script/library_helpers.hpp"

namespace ziz::script {

void put_u32(Bytes& out, std::uint32_t v);
void put_i32(Bytes& out, std::int32_t v);
void put_f64(Bytes& out, double v);
void set_u16(Bytes& out, std::size_t at, std::uint16_t v);
void set_u32(Bytes& out, std::size_t at, std::uint32_t v);

// Compiled form of one classic expression; never fails, problems become
// diagnostics.
Bytes compile_classic_expression(GenContext& context, std::span<const LineToken> tokens);

// An operand in the argument form: 'z' f64, 'n' i32, 's'/'f' locals, 'G'
// globals, 'r' remote variables and references.
void write_operand(Bytes& out, const ClassicOperand& operand);

// " \xF0", the u16 length and the expression's JSON text; a text too long
// for the length is an error, and the element is left empty.
Bytes extended_operand_bytes(GenContext& context, const XExpr& expression);

// The outcome of writing an extended expression's text: what the writer
// refuses (nesting deeper than the reader takes) is an error of the
// compile, for the text would read back as nothing. False on a refusal.
bool extended_text_written(GenContext& context, const Result<void>& written);

Bytes encode_call_parameters(GenContext& context, const FunctionRef& call, std::span<const LineToken> arguments);
void encode_argument(GenContext& context, Bytes& out, const ParamEnc& encoding, std::string_view type_text,
                     const LineToken& token);

// Appends one statement record and counts it; gives the body's position. A
// body longer than 65535 bytes is an error, and only its first 65535 bytes
// are kept.
std::size_t write_statement(GenContext& context, std::optional<std::uint16_t> reference_slot, std::uint16_t opcode,
                            std::span<const std::uint8_t> parameters);

// Words and texts of a call's or block's parameters; "-" merges into a
// decimal number that follows it.
std::vector<LineToken> argument_words(std::span<const LineToken> tokens);

}  // namespace ziz::script
