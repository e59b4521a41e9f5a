/*
 * Turns a bytecode stream into a tree of blocks, ifs and loops. split_records first cuts the bytes
 * into records; Decoder::run then decodes each record into an item and places it before it goes on
 * to the next, so passes 2 and 3 advance together. The structures still open sit in ifs_, loops_
 * and block_, and append adds a finished statement to the innermost one. Statements that cannot be
 * read or matched stay in the tree as raw or unmatched ones, with a diagnostic. At the end of
 * input finish closes what is still open.
 */
#include "ziz/script/decode/decoder.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/overloaded.hpp"
#include "ziz/script/decode/expression.hpp"
#include "ziz/script/decode/format.hpp"
#include "ziz/script/decode/params.hpp"
#include "ziz/script/ir/json.hpp"

namespace ziz::script {

using namespace bytecode;

// Counts and reports the statement as well as building it, so a caller must not count it again.
// The report carries the index held in `ctx`, which must already be that of the statement.
Stmt raw_statement(DecodeContext& ctx, std::uint16_t opcode, std::span<const std::uint8_t> body,
                   std::string_view reason) {
  ++ctx.counts.raw_statements;
  ctx.report("raw_statement", fmt::format("0x{:04X}: {}", opcode, reason));
  return Stmt::Raw{opcode, Bytes(body.begin(), body.end())};
}

// Moves the parts out of its own copy of the result. The diagnostics and counts are not carried
// over.
ScriptBody to_script_body(DecodedScript decoded) {
  ScriptBody body;
  body.script_name = decoded.has_script_name;
  body.blocks.reserve(decoded.blocks.size());
  for (DecodedBlock& b : decoded.blocks) {
    body.blocks.push_back({b.event, std::move(b.params), std::move(b.body)});
  }
  body.top = std::move(decoded.top);
  return body;
}

namespace {

// The body is a view into the input, so the records are valid only as long as those bytes are.
struct StatementRecord {
  std::span<const std::uint8_t> body;
  std::size_t end = 0;  // offset just after the statement
  std::uint16_t opcode = 0;
  bool has_ref = false;
  std::uint16_t ref_index = 0;
};

// Pass 1: cut the stream into records; a record the input cuts short takes
// all remaining bytes under the opcode 0xFFFF.
std::vector<StatementRecord> split_records(std::span<const std::uint8_t> bytes) {
  std::vector<StatementRecord> out;
  ByteCursor cur(bytes);
  while (!cur.at_end()) {
    const std::size_t start = cur.pos();
    StatementRecord r;
    auto opcode = cur.u16();
    // What this word means depends on the opcode. A plain record is opcode, length, body; a
    // prefixed one is prefix, reference index, opcode, length, body. In the second case the real
    // opcode and length are read below.
    auto second = cur.u16();
    std::optional<std::uint16_t> length = second;
    if (opcode == OP_REF_PREFIX) {
      r.has_ref = true;
      r.ref_index = second.value_or(0);
      opcode = cur.u16();
      length = cur.u16();
    }
    std::optional<std::span<const std::uint8_t>> body;
    if (opcode && length) body = cur.take(*length);
    if (!body) {
      // The cut goes back to `start`, so the header bytes that were read end up in the body too.
      // `has_ref` stays false even after a prefix, and nothing can follow, so the loop ends.
      out.push_back({bytes.subspan(start), bytes.size(), OP_TRUNCATED, false, 0});
      break;
    }
    r.opcode = *opcode;
    r.body = *body;
    r.end = cur.pos();
    out.push_back(r);
  }
  return out;
}

// Structure markers that pass 3 turns into blocks, if chains and loops.
struct BeginItem {
  std::optional<std::vector<Arg>> params;
  // The length the Begin claims for its block, compared with the real one at the End.
  std::uint32_t stored_length = 0;
  std::uint16_t event = 0;
};
struct EndItem {};
struct ScriptNameItem {};
struct IfItem {
  // The stored number of statements between this marker and the next one of its chain; skip_check
  // compares it with the real distance.
  std::uint16_t skip = 0;
  std::vector<Token> cond;
};
struct ElseIfItem {
  std::uint16_t skip = 0;
  std::vector<Token> cond;
};
struct ElseItem {
  std::uint16_t skip = 0;
};
struct EndIfItem {};
struct WhileHeadItem {
  XExpr cond;
};
struct ForEachHeadItem {
  XForEach head;
};
struct LoopEndItem {};

using DecodedItem = std::variant<Stmt, BeginItem, EndItem, ScriptNameItem, IfItem, ElseIfItem, ElseItem,
                                 EndIfItem, WhileHeadItem, ForEachHeadItem, LoopEndItem>;

struct IfFrame {
  // The If that opens the frame adds the first arm, so `branch` may call back() freely.
  std::vector<Arm> arms;  // never empty
  std::optional<std::vector<Stmt>> otherwise;
  // Position and stored skip of the latest marker in the chain, be it the If, an ElseIf or an
  // Else.
  std::uint64_t marker_index = 0;
  std::uint16_t marker_skip = 0;

  // Once there is an Else, everything that follows goes into it.
  std::vector<Stmt>& branch() { return otherwise ? *otherwise : arms.back().body; }
};

struct LoopFrame {
  // While the loop is open, ifs_ holds only ifs opened inside it. An EndIf in the body therefore
  // cannot close an if outside.
  std::vector<IfFrame> saved_ifs;  // the ifs open outside the loop
  std::vector<Stmt> body;
  std::variant<WhileHeadItem, ForEachHeadItem> head;
};

struct OpenBlock {
  DecodedBlock block;
  std::uint64_t begin_index = 0;
  std::uint32_t stored_length = 0;
  // Offset just after the Begin record, where the measured block length starts.
  std::size_t begin_end = 0;
};

// The head is visited in place, so the lambdas can move out both it and the body of the same
// frame.
Stmt loop_statement(LoopFrame frame) {
  return std::visit(Overloaded{
                        [&](WhileHeadItem& w) -> Stmt {
                          return Stmt::While{std::move(w.cond), std::move(frame.body)};
                        },
                        [&](ForEachHeadItem& f) -> Stmt {
                          return Stmt::ForEach{std::move(f.head), std::move(frame.body)};
                        },
                    },
                    frame.head);
}

enum class RawOpener : std::uint8_t { If, Loop };
constexpr std::string_view TOO_DEEP = "nesting too deep";

class Decoder {
 public:
  explicit Decoder(const ScriptLibrary& library) : ctx_(library) {}

  DecodedScript run(std::span<const std::uint8_t> bytes) {
    const std::vector<StatementRecord> records = split_records(bytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Set before decoding, because every report made through `report` takes its index from here.
      ctx_.index = i;
      place(decode(records[i]), records[i]);
    }
    // Reports made while closing leftovers point one past the last statement.
    ctx_.index = records.size();
    finish();
    ctx_.counts.statements = records.size();
    out_.diagnostics = std::move(ctx_.diagnostics);
    out_.counts = ctx_.counts;
    // The result is moved out, so a Decoder serves for one run.
    return std::move(out_);
  }

 private:
  // ---- pass 2 ----------------------------------------------------------------

  DecodedItem decode(const StatementRecord& r) {
    // Calls are settled before the switch, since they are the statements that take a reference
    // prefix from the record header.
    if (is_call_opcode(r.opcode)) return Stmt::Call{decode_call(ctx_, r.has_ref, r.ref_index, r.opcode, r.body)};
    auto raw = [&](std::string_view reason) -> DecodedItem { return raw_statement(ctx_, r.opcode, r.body, reason); };
    if (r.has_ref && r.opcode != OP_SET) return raw("reference prefix before a statement that is not a call");
    const auto body = r.body;
    const bool empty = body.empty();
    switch (r.opcode) {
      case OP_BEGIN: {
        // This size check is what makes the two unchecked reads below valid.
        if (body.size() < BEGIN_FIXED_SIZE) return raw("short Begin");
        ByteCursor c(body);
        BeginItem b;
        b.event = *c.u16();
        b.stored_length = *c.u32();
        b.params = decode_params(ctx_, c.rest(), false, r.opcode);
        return b;
      }
      case OP_END:
        if (empty) return EndItem{};
        // Leaving the switch leads to the raw statement at the end, so a marker with an unexpected
        // body keeps its bytes and does not act as a marker.
        break;
      case OP_ENDIF:
        if (!empty) break;
        if (!raw_openers_.empty()) {
          // An EndIf pairs only with a raw If that is innermost. Directly inside a raw loop it
          // stays raw and closes nothing.
          if (raw_openers_.back() == RawOpener::If) raw_openers_.pop_back();
          return raw(TOO_DEEP);
        }
        return EndIfItem{};
      case OP_SCRIPT_NAME:
        if (empty) return ScriptNameItem{};
        break;
      case OP_RETURN:
        if (empty) return Stmt::Return{};
        break;
      case OP_LOOP_END:
        if (!empty) break;
        // Looks for the innermost raw loop. With If, Loop, If, If open, the erase removes the last
        // three and leaves the first If, which lies outside the loop.
        if (const auto loop = std::find(raw_openers_.rbegin(), raw_openers_.rend(), RawOpener::Loop);
            loop != raw_openers_.rend()) {
          // The end of a loop kept raw, and of the ifs kept raw inside it.
          raw_openers_.erase(std::prev(loop.base()), raw_openers_.end());
          return raw(TOO_DEEP);
        }
        // The end of a loop the tree holds closes the ifs kept raw inside
        // it, as it closes those it holds.
        if (!loops_.empty()) raw_openers_.clear();
        return LoopEndItem{};
      case OP_BREAK:
        if (empty) return Stmt::Break{};
        break;
      case OP_CONTINUE:
        if (empty) return Stmt::Continue{};
        break;
      case OP_SET:
        return decode_set(r);
      case OP_IF:
      case OP_ELSEIF: {
        if (body.size() < 4) return raw("short If");
        ByteCursor c(body);
        const std::uint16_t skip = *c.u16();
        // The body holds the skip, the expression length and the expression, so a body of 10 bytes
        // must state a length of 6.
        if (*c.u16() != body.size() - 4) return raw("expression length does not match the body");
        // Tested after the shape of the body, so only a well-formed If is noted as a raw opener.
        if (r.opcode == OP_IF && too_deep()) {
          raw_openers_.push_back(RawOpener::If);
          return raw(TOO_DEEP);
        }
        // The depth itself is not tested here: another arm does not nest any deeper, so a chain
        // opened at the last permitted level can go on.
        if (r.opcode == OP_ELSEIF && !raw_openers_.empty()) return raw(TOO_DEEP);
        auto cond = decode_expression(ctx_, c.rest());
        if (r.opcode == OP_IF) return IfItem{skip, std::move(cond)};
        return ElseIfItem{skip, std::move(cond)};
      }
      case OP_ELSE:
        if (body.size() != 2) break;
        if (!raw_openers_.empty()) return raw(TOO_DEEP);
        return ElseItem{*ByteCursor(body).u16()};
      case OP_LET:
      case OP_WHILE:
      case OP_EVAL: {
        // These bodies hold JSON text. It is parsed before the depth test, so an unreadable While
        // never becomes a raw opener.
        auto e = xexpr_from_json(as_text(body));
        if (!e) return raw("unreadable extended statement");
        if (r.opcode == OP_WHILE && too_deep()) {
          raw_openers_.push_back(RawOpener::Loop);
          return raw(TOO_DEEP);
        }
        if (r.opcode == OP_LET) return Stmt::Let{std::move(*e)};
        if (r.opcode == OP_EVAL) return Stmt::Eval{std::move(*e)};
        return WhileHeadItem{std::move(*e)};
      }
      case OP_FOREACH: {
        auto h = xforeach_from_json(as_text(body));
        if (!h) return raw("unreadable extended statement");
        if (too_deep()) {
          raw_openers_.push_back(RawOpener::Loop);
          return raw(TOO_DEEP);
        }
        return ForEachHeadItem{std::move(*h)};
      }
      case OP_LABEL:
      case OP_GOTO:
        if (body.size() == 4) {
          const std::int32_t n = *ByteCursor(body).i32();
          if (r.opcode == OP_LABEL) return Stmt::Label{n};
          return Stmt::GoTo{n};
        }
        break;
      case OP_TRUNCATED:
        return raw("truncated statement");
      default:
        break;
    }
    return raw("unknown statement opcode or body");
  }

  DecodedItem decode_set(const StatementRecord& r) {
    // The body is an optional reference letter with its index, the variable's letter and index,
    // the expression length, and the expression.
    ByteCursor c(r.body);
    auto unknown = [&]() -> DecodedItem { return raw_statement(ctx_, r.opcode, r.body, "unknown Set target"); };
    VarRef target;
    auto letter = c.u8();
    if (letter == LETTER_REF) {
      target.on = c.u16();
      letter = c.u8();
      // A global cannot belong to a reference, so the two together are refused.
      if (!target.on || letter == LETTER_GLOBAL) return unknown();
    }
    if (letter != LETTER_SHORT && letter != LETTER_FLOAT && letter != LETTER_GLOBAL) return unknown();
    auto index = c.u16();
    if (!index) return unknown();
    if (letter == LETTER_GLOBAL) {
      target.var = VarSlot::Global{*index};
    } else {
      target.var = VarSlot::Local{*index, letter == LETTER_SHORT ? VarLetter::Short : VarLetter::Float};
    }
    auto len = c.u16();
    if (!len) return raw_statement(ctx_, r.opcode, r.body, "short Set");
    // The expression must fill the rest of the body exactly; a shorter or longer length keeps the
    // statement raw.
    if (*len != c.remaining()) {
      return raw_statement(ctx_, r.opcode, r.body, "expression length does not match the body");
    }
    return Stmt::Set{std::move(target), decode_expression(ctx_, c.rest())};
  }

  // ---- pass 3 ----------------------------------------------------------------

  void place(DecodedItem item, const StatementRecord& r) {
    // The overload is chosen by the item's type. Items are passed as mutable references so that
    // the overloads can move their contents out.
    std::visit([&](auto& it) { place_item(it, r); }, item);
  }

  void place_item(Stmt& s, const StatementRecord&) { append(std::move(s)); }

  void place_item(BeginItem& b, const StatementRecord& r) {
    // The raw openers end with the frames this Begin closes: everything in
    // an open block, else the ifs outside every loop.
    if (block_) {
      raw_openers_.clear();
    } else {
      while (!raw_openers_.empty() && raw_openers_.back() == RawOpener::If) raw_openers_.pop_back();
    }
    if (block_) {
      ctx_.report("begin_inside_block");
      // The earlier block is kept with what it has so far, as if it had ended here. Its stored
      // length is not checked.
      close_block_into_blocks();
    } else {
      // Our choice: loops left open outside any block close here too, so
      // the new block starts with nothing open.
      if (!loops_.empty()) {
        ctx_.report("unterminated_loop");
        close_loops(out_.top);
      }
      if (!ifs_.empty()) {
        ctx_.report("if_open_at_begin");
        close_ifs(out_.top);
      }
    }
    // Runs after the closing above, so ifs and loops just moved to the top level are counted. The
    // list is not emptied, so each later Begin reports it again.
    if (!out_.top.empty()) {
      ctx_.report("statements_outside_blocks", fmt::format("{} statement(s) before this block", out_.top.size()));
    }
    OpenBlock open;
    open.block.params = std::move(b.params);
    open.block.event = b.event;
    open.begin_index = ctx_.index;
    open.stored_length = b.stored_length;
    open.begin_end = r.end;
    block_ = std::move(open);
  }

  void place_item(EndItem&, const StatementRecord& r) {
    if (!block_) {
      ctx_.report("end_without_begin");
      // The raw statement is built by hand here, so the counter has to be raised by hand as well.
      ++ctx_.counts.raw_statements;
      append(Stmt::Raw{OP_END, {}});
      return;
    }
    raw_openers_.clear();
    OpenBlock open = std::move(*block_);
    block_.reset();
    // Loops must be closed before ifs: closing a loop brings back the ifs saved around it, and
    // close_ifs then has to deal with those.
    if (!loops_.empty()) {
      ctx_.report("unterminated_loop");
      close_loops(open.block.body);
    }
    if (!ifs_.empty()) {
      ctx_.report("if_open_at_end");
      close_ifs(open.block.body);
    }
    // Measured from the end of the Begin to the end of the End, so the End record itself counts.
    // An empty block has length 4, the two header words of its End.
    const std::uint64_t actual = r.end - open.begin_end;
    if (actual != open.stored_length) {
      ctx_.report("block_length_mismatch", fmt::format("stored {}, actual {}", open.stored_length, actual));
    }
    out_.blocks.push_back(std::move(open.block));
  }

  void place_item(ScriptNameItem&, const StatementRecord&) {
    // The script name counts only as the very first statement; anywhere else it is kept raw.
    if (ctx_.index == 0) {
      out_.has_script_name = true;
      return;
    }
    ctx_.report("misplaced_scriptname");
    ++ctx_.counts.raw_statements;
    append(Stmt::Raw{OP_SCRIPT_NAME, {}});
  }

  void place_item(IfItem& i, const StatementRecord&) {
    IfFrame f;
    f.arms.push_back(Arm{std::move(i.cond), {}});
    f.marker_index = ctx_.index;
    f.marker_skip = i.skip;
    ifs_.push_back(std::move(f));
    ++depth_;
  }

  void place_item(ElseIfItem& e, const StatementRecord&) {
    // Also true inside a loop when the only open ifs are outside it, because those are set aside
    // in the loop's frame.
    if (ifs_.empty()) {
      ctx_.report("unmatched_elseif");
      append(Stmt::Unmatched{Marker::ElseIf, e.skip, std::move(e.cond)});
      return;
    }
    IfFrame& f = ifs_.back();
    if (!f.otherwise) {
      f.arms.push_back(Arm{std::move(e.cond), {}});
      next_marker(f, e.skip);
      return;
    }
    // An ElseIf after the Else: kept in the Else branch as it stands.
    f.otherwise->push_back(Stmt::Unmatched{Marker::ElseIf, e.skip, std::move(e.cond)});
    // The stray marker still becomes the latest one of the chain, so the next distance is measured
    // from here.
    next_marker(f, e.skip);
    ctx_.report("chain_after_else", "ElseIf");
  }

  void place_item(ElseItem& e, const StatementRecord&) {
    if (ifs_.empty()) {
      ctx_.report("unmatched_else");
      append(Stmt::Unmatched{Marker::Else, e.skip, std::nullopt});
      return;
    }
    IfFrame& f = ifs_.back();
    if (!f.otherwise) {
      f.otherwise.emplace();
      next_marker(f, e.skip);
      return;
    }
    // A second Else: kept in the first one's branch.
    f.otherwise->push_back(Stmt::Unmatched{Marker::Else, e.skip, std::nullopt});
    next_marker(f, e.skip);
    ctx_.report("chain_after_else", "Else");
  }

  void place_item(EndIfItem&, const StatementRecord&) {
    if (ifs_.empty()) {
      ctx_.report("unmatched_endif");
      append(Stmt::Unmatched{Marker::EndIf, std::nullopt, std::nullopt});
      return;
    }
    // The frame is taken off the stack before the append; otherwise the finished If would be
    // looked for a place inside itself.
    IfFrame f = std::move(ifs_.back());
    ifs_.pop_back();
    --depth_;
    skip_check(f.marker_index, f.marker_skip);
    append(Stmt::If{std::move(f.arms), std::move(f.otherwise)});
  }

  void place_item(WhileHeadItem& h, const StatementRecord&) { open_loop(std::move(h)); }
  void place_item(ForEachHeadItem& h, const StatementRecord&) { open_loop(std::move(h)); }

  void place_item(LoopEndItem&, const StatementRecord&) {
    if (loops_.empty()) {
      ctx_.report("loop_without_while");
      ++ctx_.counts.raw_statements;
      append(Stmt::Raw{OP_LOOP_END, {}});
      return;
    }
    LoopFrame f = std::move(loops_.back());
    loops_.pop_back();
    --depth_;
    // Ifs without an EndIf at this point belong to the loop body, so they go into `f.body` and not
    // around the loop.
    if (!ifs_.empty()) {
      ctx_.report("if_open_at_loop");
      close_ifs(f.body);
    }
    // Restored before the append, so that the finished loop lands in the if that surrounds it,
    // when there is one.
    ifs_ = std::move(f.saved_ifs);
    f.saved_ifs.clear();
    append(loop_statement(std::move(f)));
  }

  void open_loop(std::variant<WhileHeadItem, ForEachHeadItem> head) {
    LoopFrame f;
    // The saved ifs are still open and still count in depth_, which grows by one for the loop
    // alone.
    f.saved_ifs = std::move(ifs_);
    ifs_.clear();
    f.head = std::move(head);
    loops_.push_back(std::move(f));
    ++depth_;
  }

  void finish() {
    if (block_) {
      ctx_.report("unterminated_block");
      // This closes the loops and ifs too, so the checks below are left for input that ends
      // outside a block.
      close_block_into_blocks();
      return;
    }
    if (!loops_.empty()) {
      ctx_.report("unterminated_loop");
      close_loops(out_.top);
    }
    if (!ifs_.empty()) {
      ctx_.report("unterminated_if");
      close_ifs(out_.top);
    }
  }

  // ---- helpers ---------------------------------------------------------------

  void close_block_into_blocks() {
    OpenBlock open = std::move(*block_);
    block_.reset();
    // Same order as at an End: the loops first, then the ifs they give back.
    close_loops(open.block.body);
    close_ifs(open.block.body);
    out_.blocks.push_back(std::move(open.block));
  }

  // Makes the current statement the chain's latest marker and checks the skip stored in the one
  // before it.
  void next_marker(IfFrame& f, std::uint16_t skip) {
    const std::uint64_t old_index = f.marker_index;
    const std::uint16_t old_skip = f.marker_skip;
    f.marker_index = ctx_.index;
    f.marker_skip = skip;
    skip_check(old_index, old_skip);
  }

  void skip_check(std::uint64_t marker_index, std::uint16_t marker_skip) {
    // Counts the statements strictly between the two markers: an If at index 3 and an Else at 6
    // give 2. A mismatch is reported at the earlier marker and changes nothing in the tree.
    const std::uint64_t distance = ctx_.index - marker_index - 1;
    if (distance != marker_skip) {
      ctx_.report_at(marker_index, "skip_mismatch",
                     fmt::format("stored {} statement(s), the next marker is {} statement(s) on", marker_skip,
                                 distance));
    }
  }

  void append(Stmt s) {
    // The ifs are asked first because ifs_ holds only those inside the innermost loop; if there is
    // one, it is the innermost structure.
    if (!ifs_.empty()) {
      ifs_.back().branch().push_back(std::move(s));
    } else if (!loops_.empty()) {
      loops_.back().body.push_back(std::move(s));
    } else if (block_) {
      block_->block.body.push_back(std::move(s));
    } else {
      out_.top.push_back(std::move(s));
    }
  }

  // Works from the innermost if outwards, each going into the branch of the one around it, and
  // only the outermost reaches `target`. Stored skips are not checked, since no closing marker was
  // found.
  void close_ifs(std::vector<Stmt>& target) {
    while (!ifs_.empty()) {
      IfFrame f = std::move(ifs_.back());
      ifs_.pop_back();
      --depth_;
      Stmt s = Stmt::If{std::move(f.arms), std::move(f.otherwise)};
      if (!ifs_.empty()) {
        ifs_.back().branch().push_back(std::move(s));
      } else {
        target.push_back(std::move(s));
      }
    }
  }

  // Each turn closes the ifs inside the innermost loop, brings back those around it and places the
  // loop among them. Ifs outside the outermost loop are still open on return, so callers go on to
  // close_ifs.
  void close_loops(std::vector<Stmt>& target) {
    while (!loops_.empty()) {
      LoopFrame f = std::move(loops_.back());
      loops_.pop_back();
      --depth_;
      close_ifs(f.body);
      ifs_ = std::move(f.saved_ifs);
      f.saved_ifs.clear();
      Stmt s = loop_statement(std::move(f));
      if (!ifs_.empty()) {
        ifs_.back().branch().push_back(std::move(s));
      } else if (!loops_.empty()) {
        loops_.back().body.push_back(std::move(s));
      } else {
        target.push_back(std::move(s));
      }
    }
  }

  DecodeContext ctx_;
  DecodedScript out_;
  std::vector<IfFrame> ifs_;      // innermost last
  std::vector<LoopFrame> loops_;  // innermost last
  std::optional<OpenBlock> block_;
  std::size_t depth_ = 0;  // open ifs (saved ones too) and loops
  // The openers kept raw past the nesting limit, innermost last: while one
  // is open every marker and end stays raw too, so that none of them
  // attaches to a frame the tree holds, and each end pairs with its opener.
  std::vector<RawOpener> raw_openers_;

  // The second test keeps an opener inside a raw one raw as well, whatever the depth is by then.
  bool too_deep() const { return depth_ >= MAX_DECODE_NESTING || !raw_openers_.empty(); }
};

}  // namespace

// Each call uses a new Decoder, so no state passes from one script to the next.
DecodedScript decode_bytecode(std::span<const std::uint8_t> bytes, const ScriptLibrary& library) {
  return Decoder(library).run(bytes);
}

}  // namespace ziz::script
