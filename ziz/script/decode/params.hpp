#pragma once
// Parameter blocks of calls, "X" tokens and Begins: the exact reading that
// fits the block, and the one-by-one fallback that keeps an unread tail raw.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/script/decode/context.hpp"
#include "ziz/script/decode/format.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/library.hpp"

namespace ziz::script {

using ParamCursor = bytecode::ByteCursor;

// What one parameter position is read as.
struct ParamHint {
  enum class Kind : std::uint8_t { Operand, Enum, Axis, String };
  Kind kind = Kind::Operand;
  std::string_view enum_name;  // for Enum; reading does not use it
};

// The hint of a position: its declared encoding, else an operand (past the
// declared list, an opcode missing from the table, or a Begin's block).
ParamHint param_hint(const ScriptLibrary& library, bool known, std::uint16_t opcode,
                     std::size_t position);

// One operand; with `allow_ref_var` an "r" must be followed by a variable and
// reads as one var argument.
std::optional<Arg> read_operand(ParamCursor& cur, bool allow_ref_var);
std::optional<Arg> read_param(ParamCursor& cur, const ParamHint& hint, bool allow_ref_var);

// (read position, parameter position) pairs for which the exact match failed.
class FailedPairs {
 public:
  bool contains(std::size_t pos, std::size_t k) const { return set_.contains(key(pos, k)); }
  void insert(std::size_t pos, std::size_t k) { set_.insert(key(pos, k)); }
  std::size_t size() const { return set_.size(); }

 private:
  static std::uint64_t key(std::size_t pos, std::size_t k) {
    return (static_cast<std::uint64_t>(pos) << 32) ^ static_cast<std::uint64_t>(k);
  }
  HashSet<std::uint64_t> set_;
};

// Past this many failed pairs one block's exact match gives up, so a hostile
// block of ambiguous "r" operands costs bounded time and memory.
inline constexpr std::size_t MAX_FAILED_PAIRS = std::size_t{1} << 20;

// Reads parameters k .. count-1 and, for a known opcode with an entry, its
// trailer, so that the block is used up exactly. On false, `out` and `cur`
// are as they were.
bool match_params(ParamCursor& cur, const ScriptLibrary& library, bool known, std::uint16_t opcode,
                  std::size_t k, std::size_t count, std::vector<Arg>& out, FailedPairs& failed);

// No list for an empty block.
std::optional<std::vector<Arg>> decode_params(DecodeContext& ctx, std::span<const std::uint8_t> block,
                                              bool known, std::uint16_t opcode);

Call decode_call(DecodeContext& ctx, bool has_ref, std::uint16_t ref_index, std::uint16_t opcode,
                 std::span<const std::uint8_t> block);

}  // namespace ziz::script
