#pragma once
// Compiled script bytecode from IR, mirroring the decoder: statement records
// with their reference prefixes, Set targets, expression tokens, parameter
// blocks, and our own extended statements with their JSON texts. Skip
// counts and block lengths are worked out as the statements are laid down;
// broken fixtures patch them or add raw records.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "testing/bytes.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::testing {

// One operand or parameter as the block stores it; FormatVars writes its
// count and operands, Raw its bytes as they are.
void write_arg(ByteWriter& w, const script::Arg& arg);
// u16 count (arguments that are neither trailer parts nor raw), then the
// arguments in order.
Bytes param_block(std::span<const script::Arg> args);
Bytes expression_bytes(std::span<const script::Token> tokens);
// The body of a Set: target, u16 expression length, expression.
Bytes set_body(const script::VarRef& target, std::span<const script::Token> expr);

class BytecodeWriter {
 public:
  // One record as given: optional reference prefix, opcode, u16 length, body.
  BytecodeWriter& record(std::uint16_t opcode, std::span<const std::uint8_t> body,
                         std::optional<std::uint16_t> ref = std::nullopt);
  BytecodeWriter& bytes(std::span<const std::uint8_t> b);  // no record framing

  BytecodeWriter& script_name();
  // Begin with a worked-out block length, the body, End.
  BytecodeWriter& block(std::uint16_t event, const std::optional<std::vector<script::Arg>>& params,
                        const std::vector<script::Stmt>& body);
  BytecodeWriter& stmt(const script::Stmt& s);
  BytecodeWriter& stmts(std::span<const script::Stmt> s);

  // Statement records written so far: the index of the next one.
  std::size_t records() const { return records_; }
  std::size_t size() const { return w_.size(); }
  // Overwrites the u16 at a byte offset (a skip count, an expression length).
  void patch_u16(std::size_t at, std::uint16_t v) { w_.patch_u16(at, v); }
  void patch_u32(std::size_t at, std::uint32_t v) { w_.patch_u32(at, v); }
  const Bytes& data() const { return w_.data(); }
  Bytes take() { return w_.take(); }

 private:
  std::size_t marker(std::uint16_t opcode, std::uint16_t skip, const std::vector<script::Token>* cond);
  void patch_skip(std::size_t skip_at, std::size_t marker_index);

  ByteWriter w_;
  std::size_t records_ = 0;
};

// The script name line when set, the blocks, then the top-level statements.
Bytes write_script_body(const script::ScriptBody& body);

}  // namespace ziz::testing
