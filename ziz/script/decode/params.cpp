/*
 * Turns a call's parameter block into a list of Args. decode_params reads the 16-bit count that
 * opens the block and asks match_params for a reading that uses up the remaining bytes exactly,
 * trailer included. If there is none, it reads parameters one by one from the same place and
 * stores what is left as Arg::Raw. The search is needed because a reference followed by a variable
 * can be one parameter or two. The readers share one cursor, and both the retries and the raw tail
 * depend on where a failed read leaves it.
 */
#include "ziz/script/decode/params.hpp"

#include <fmt/format.h>

#include "ziz/base/windows_1252.hpp"

namespace ziz::script {

using namespace bytecode;

namespace {

std::optional<VarLetter> var_letter(std::optional<std::uint8_t> b) {
  if (b == LETTER_SHORT) return VarLetter::Short;
  if (b == LETTER_FLOAT) return VarLetter::Float;
  return std::nullopt;
}

// Null covers both a block without a known opcode and an opcode the table lacks. Either way the
// parameters are read as plain operands and no trailer is expected.
const FunctionEntry* entry_of(const ScriptLibrary& library, bool known, std::uint16_t opcode) {
  return known ? library.function(opcode) : nullptr;
}

// Reads the trailer of a known opcode's entry; false leaves `cur` and `out`
// to the caller to restore.
bool read_trailer(ParamCursor& cur, const FunctionEntry& entry, std::vector<Arg>& out) {
  for (TrailerEnc part : entry.trailer_encodings) {
    if (part == TrailerEnc::Int32) {
      auto v = cur.i32();
      if (!v) return false;
      out.emplace_back(Arg::Int32{*v});
      continue;
    }
    auto n = cur.u16();
    if (!n) return false;
    // Every operand takes at least three bytes.
    if (std::uint64_t{*n} * 3 > cur.remaining()) return false;
    Arg::FormatVars vars;
    // The size check above limits this reservation to a third of the bytes left, so a count of
    // 65535 over a short block reserves nothing.
    vars.value.reserve(*n);
    for (std::uint16_t i = 0; i < *n; ++i) {
      // The joined reading goes first: "r 4 s 1" becomes one variable of reference 4. A failed
      // attempt puts the cursor back, so the second one starts at the same letter. Unlike in
      // match_params, the choice is not revisited.
      auto a = read_operand(cur, true);
      if (!a) a = read_operand(cur, false);
      if (!a) return false;
      vars.value.push_back(std::move(*a));
    }
    out.emplace_back(std::move(vars));
  }
  return true;
}

// How many readings position k has at the cursor: two for an operand that
// may be a reference's variable or a reference followed by a variable.
int readings(const ParamCursor& cur, const ParamHint& hint) {
  if (hint.kind != ParamHint::Kind::Operand) return 1;
  // Offset 3 skips the letter and its 16-bit index. In "r 2 0 s 3 0" it lands on the "s", which
  // gives two readings.
  if (cur.peek() == LETTER_REF && var_letter(cur.peek(3))) return 2;
  return 1;
}

// Reading 0 of 2 joins the reference and the variable; reading 1 takes the reference alone and
// leaves the variable for the next parameter. With a single reading, an "r" is a plain reference.
std::optional<Arg> read_reading(ParamCursor& cur, const ParamHint& hint, int n, int of) {
  if (hint.kind != ParamHint::Kind::Operand) return read_param(cur, hint, false);
  return read_operand(cur, of == 2 && n == 0);
}

}  // namespace

ParamHint param_hint(const ScriptLibrary& library, bool known, std::uint16_t opcode,
                     std::size_t position) {
  const FunctionEntry* entry = entry_of(library, known, opcode);
  if (entry == nullptr || position >= entry->param_encodings.size()) return {};
  const ParamEnc& enc = entry->param_encodings[position];
  if (auto* e = std::get_if<ParamEnc::Enum>(&enc.v)) return {ParamHint::Kind::Enum, e->name};
  if (std::holds_alternative<ParamEnc::Axis>(enc.v)) return {ParamHint::Kind::Axis, {}};
  if (std::holds_alternative<ParamEnc::String>(enc.v)) return {ParamHint::Kind::String, {}};
  return {};
}

// A letter byte selects the payload that follows. Failures after the letter go through `fail`,
// which seeks back to the letter, so a caller can try another reading or keep the bytes raw.
std::optional<Arg> read_operand(ParamCursor& cur, bool allow_ref_var) {
  const std::size_t start = cur.pos();
  auto fail = [&]() -> std::optional<Arg> {
    cur.seek(start);
    return std::nullopt;
  };
  auto letter = cur.u8();
  if (!letter) return fail();
  switch (*letter) {
    case LETTER_INT: {
      auto v = cur.i32();
      if (!v) return fail();
      return Arg::Int{*v};
    }
    case LETTER_DOUBLE: {
      auto v = cur.f64();
      if (!v) return fail();
      return Arg::Float{*v};
    }
    case LETTER_GLOBAL: {
      auto v = cur.u16();
      if (!v) return fail();
      return Arg::Var{VarRef{std::nullopt, VarSlot::Global{*v}}};
    }
    case LETTER_SHORT:
    case LETTER_FLOAT: {
      auto v = cur.u16();
      if (!v) return fail();
      // The dereference has a value because these two case labels are the very letters var_letter
      // maps.
      return Arg::Var{VarRef{std::nullopt, VarSlot::Local{*v, *var_letter(letter)}}};
    }
    case LETTER_REF: {
      auto r = cur.u16();
      if (!r) return fail();
      if (!allow_ref_var) return Arg::Ref{*r};
      auto l = var_letter(cur.u8());
      auto v = cur.u16();
      if (!l || !v) return fail();
      return Arg::Var{VarRef{*r, VarSlot::Local{*v, *l}}};
    }
    default:
      return fail();
  }
}

std::optional<Arg> read_param(ParamCursor& cur, const ParamHint& hint, bool allow_ref_var) {
  const std::size_t start = cur.pos();
  switch (hint.kind) {
    case ParamHint::Kind::Operand:
      return read_operand(cur, allow_ref_var);
    case ParamHint::Kind::Enum:
      if (auto v = cur.u16()) return Arg::Enum{*v};
      return std::nullopt;
    case ParamHint::Kind::Axis: {
      auto b = cur.peek();
      // The byte is only peeked at until it proves to be an axis, so a bad one such as a lowercase
      // "x" stays in the raw tail.
      if (b != 'X' && b != 'Y' && b != 'Z') return std::nullopt;
      cur.u8();
      return Arg::Axis{static_cast<char32_t>(*b)};
    }
    case ParamHint::Kind::String: {
      auto n = cur.u16();
      if (!n) return std::nullopt;
      auto text = cur.take(*n);
      if (!text) {
        // The length has already been consumed. Going back keeps it in the raw tail: a length of 9
        // before a lone "a" leaves 9, 0, "a".
        cur.seek(start);
        return std::nullopt;
      }
      return Arg::String{decode_windows_1252(*text)};
    }
  }
  return std::nullopt;
}

// Take count 2 and "r 2 0 s 3 0" starting at position 2. The joined reading ends at 8 with a
// parameter still missing, so pair (8, 1) fails. The plain reference ends at 5, the variable then
// ends at 8, and the block is used up. A pair's failure holds only for one block, opcode and
// count, so `failed` must not be carried over to another.
bool match_params(ParamCursor& cur, const ScriptLibrary& library, bool known, std::uint16_t opcode,
                  std::size_t k, std::size_t count, std::vector<Arg>& out, FailedPairs& failed) {
  // A depth-first search kept on an explicit stack: counts run to 65535.
  struct Frame {
    std::size_t k;
    std::size_t pos;
    std::size_t out_len;
    ParamHint hint;
    int readings;
    int next = 0;
  };
  const std::size_t start_pos = cur.pos();
  const std::size_t start_len = out.size();
  const FunctionEntry* entry = entry_of(library, known, opcode);
  std::vector<Frame> stack;

  auto give_up = [&] {
    cur.seek(start_pos);
    out.resize(start_len);
    return false;
  };
  auto fail_pair = [&](std::size_t pos, std::size_t at) {
    if (failed.size() < MAX_FAILED_PAIRS) failed.insert(pos, at);
  };

  bool enter = true;  // position k is to be tried at the cursor
  while (true) {
    // fail_pair stops inserting at the limit, and this check then ends the search on the next
    // pass.
    if (failed.size() >= MAX_FAILED_PAIRS) return give_up();
    if (enter) {
      enter = false;
      const std::size_t pos = cur.pos();
      if (failed.contains(pos, k)) {
        // fall through to the parent's next reading
      } else if (k == count) {
        // A trailer that fails halfway may have moved the cursor and added arguments. The parent
        // frame, or give_up when there is none, undoes both.
        if ((entry == nullptr || read_trailer(cur, *entry, out)) && cur.at_end()) return true;
        fail_pair(pos, k);
      } else if (count - k > cur.remaining()) {
        // Every parameter takes at least one byte.
        fail_pair(pos, k);
      } else {
        ParamHint hint = param_hint(library, known, opcode, k);
        stack.push_back({k, pos, out.size(), hint, readings(cur, hint)});
      }
    }
    if (stack.empty()) return give_up();
    // Fetched again on each pass, since push_back may move the frames.
    Frame& f = stack.back();
    cur.seek(f.pos);
    out.resize(f.out_len);
    bool advanced = false;
    while (f.next < f.readings) {
      // `next` advances before the read, so coming back to this frame after a deeper failure tries
      // the other reading.
      const int n = f.next++;
      if (auto a = read_reading(cur, f.hint, n, f.readings)) {
        out.push_back(std::move(*a));
        advanced = true;
        break;
      }
      cur.seek(f.pos);
    }
    if (advanced) {
      k = f.k + 1;
      enter = true;
      continue;
    }
    // No reading of this position led to the end. `enter` stays false, so the next pass resumes
    // the parent frame.
    fail_pair(f.pos, f.k);
    stack.pop_back();
  }
}

std::optional<std::vector<Arg>> decode_params(DecodeContext& ctx, std::span<const std::uint8_t> block,
                                              bool known, std::uint16_t opcode) {
  if (block.empty()) return std::nullopt;
  if (block.size() == 1) {
    ++ctx.counts.raw_params;
    ctx.report("raw_params",
               fmt::format("parameter block of {} byte(s) too short for a count", block.size()));
    return std::vector<Arg>{Arg::Raw{Bytes(block.begin(), block.end())}};
  }
  ParamCursor cur(block);
  // Blocks of zero and one byte have returned above, so both bytes of the count are present.
  const std::uint16_t count = *cur.u16();
  std::vector<Arg> out;
  FailedPairs failed;
  if (match_params(cur, *ctx.library, known, opcode, 0, count, out, failed)) return out;

  // No exact reading: read what goes, and keep the rest raw.
  cur.seek(2);
  out.clear();
  for (std::size_t k = 0; k < count; ++k) {
    // The fallback reads an "r" as a plain reference and skips the trailer, whose bytes end up in
    // the tail.
    auto a = read_param(cur, param_hint(*ctx.library, known, opcode, k), false);
    if (!a) break;
    out.push_back(std::move(*a));
  }
  auto tail = cur.rest();
  ++ctx.counts.raw_params;
  const std::string name = known ? fmt::format("0x{:04X}", opcode) : std::string("event");
  ctx.report("raw_params",
             fmt::format("{}: {} parameter(s), undecoded tail {}", name, count, hex_text(tail)));
  // Added even when the tail is empty, which marks the list as inexact: count 2 with the single
  // integer 5 gives Int 5 and an empty Raw.
  out.emplace_back(Arg::Raw{Bytes(tail.begin(), tail.end())});
  return out;
}

// `known` is passed as true even for an opcode the table lacks, so a raw_params message still
// names the opcode. An empty block gives has_params false, while a bare zero count without a
// trailer gives true and no arguments.
Call decode_call(DecodeContext& ctx, bool has_ref, std::uint16_t ref_index, std::uint16_t opcode,
                 std::span<const std::uint8_t> block) {
  ++ctx.counts.calls;
  if (ctx.library->function(opcode) == nullptr) ctx.report("unknown_opcode", fmt::format("0x{:04X}", opcode));
  auto args = decode_params(ctx, block, true, opcode);
  Call call;
  if (has_ref) call.on = ref_index;
  call.opcode = opcode;
  call.has_params = args.has_value();
  if (args) call.args = std::move(*args);
  return call;
}

}  // namespace ziz::script
