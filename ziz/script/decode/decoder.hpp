#pragma once
// Compiled script bytecode to the script IR. The decode never fails: what it
// cannot read stays raw (Stmt::Raw, Token::Raw, a raw Arg) and a diagnostic
// says why, so one bad statement costs only that statement.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/script/decode/context.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/library.hpp"

namespace ziz::script {

struct DecodedBlock {
  std::vector<Stmt> body;
  std::optional<std::vector<Arg>> params;  // absent when the Begin had no parameter block
  std::uint16_t event = 0;                 // the Begin's block type
  friend bool operator==(const DecodedBlock&, const DecodedBlock&) = default;
};

struct DecodedScript {
  std::vector<DecodedBlock> blocks;  // in the order they were closed
  std::vector<Stmt> top;             // statements outside every block
  bool has_script_name = false;      // a ScriptName stood at statement index 0
  std::vector<DecodeDiagnostic> diagnostics;
  DecodeCounts counts;
  friend bool operator==(const DecodedScript&, const DecodedScript&) = default;
};

// Open ifs and loops past this depth are kept raw ("nesting too deep"), so
// the tree stays shallow enough to walk, print and free recursively.
inline constexpr std::size_t MAX_DECODE_NESTING = 256;

DecodedScript decode_bytecode(std::span<const std::uint8_t> bytes, const ScriptLibrary& library);

// The statement kept as it was, with a "raw_statement" finding.
Stmt raw_statement(DecodeContext& ctx, std::uint16_t opcode, std::span<const std::uint8_t> body,
                   std::string_view reason);

// The stored body form: blocks as {event, params, body}.
ScriptBody to_script_body(DecodedScript decoded);

}  // namespace ziz::script
