/*
 * Turns a script tree back into compiled bytes. Statements become records of an opcode, a 16-bit
 * body length and the body, and nested statements follow their opening record as records of their
 * own. Block lengths and the skip counts of If chains are known only once the inner statements are
 * out, so they are first written as placeholders and patched afterwards. The free functions build
 * record bodies, while the writer appends the records and counts them, which the skip counts
 * depend on. Bodies and texts have to fit their 16-bit lengths.
 */
#include "testing/bytecode_writer.hpp"

#include "ziz/base/overloaded.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/decode/format.hpp"
#include "ziz/script/ir/json.hpp"

namespace ziz::testing {

using namespace script;
using namespace script::bytecode;

namespace {

// A compiled script keeps its texts in windows-1252; a character the code
// page lacks, or a byte that is not UTF-8, becomes '?'.
std::string encode_windows_1252(std::string_view utf8) {
  // next_utf8 moves pos on itself, and the loop relies on that to end. Each decoded character
  // gives one byte, so the result can be shorter than the input: a two-byte "é" comes out as one.
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    auto cp = next_utf8(utf8, pos);
    auto b = cp ? unicode_to_windows_1252(*cp) : std::nullopt;
    out.push_back(b ? static_cast<char>(*b) : '?');
  }
  return out;
}

std::uint8_t letter_byte(VarLetter l) { return l == VarLetter::Short ? LETTER_SHORT : LETTER_FLOAT; }

// Set targets and operands share this layout.
void write_var(ByteWriter& w, const VarRef& v) {
  // The owner's reference, when there is one, comes before the variable. A short local 3 on
  // reference 2 takes six bytes: LETTER_REF, 2, LETTER_SHORT, 3, with each number in two bytes.
  if (v.on) w.u8(LETTER_REF).u16(*v.on);
  std::visit(Overloaded{
                 [&](const VarSlot::Global& g) { w.u8(LETTER_GLOBAL).u16(g.index); },
                 [&](const VarSlot::Local& l) { w.u8(letter_byte(l.letter)).u16(l.index); },
             },
             v.var.v);
}

std::string json_text(const XExpr& e) {
  std::string out;
  xexpr_to_json(e, out).value();
  return out;
}

// A call without a parameter block has an empty body, while one with a block but no arguments
// still gets the two-byte count of 0.
Bytes call_body(const Call& c) { return c.has_params ? param_block(c.args) : Bytes{}; }

}  // namespace

// Numbers, references and variables start with a letter byte that tells their kind. Enum, Axis,
// String, FormatVars, Int32 and Raw carry no such tag, so a reader has to know from the function's
// parameters what comes next.
void write_arg(ByteWriter& w, const Arg& arg) {
  struct Visit {
    ByteWriter& w;
    void operator()(const Arg::Int& a) const { w.u8(LETTER_INT).i32(a.value); }
    void operator()(const Arg::Float& a) const { w.u8(LETTER_DOUBLE).f64(a.value); }
    void operator()(const Arg::Ref& a) const { w.u8(LETTER_REF).u16(a.value); }
    void operator()(const Arg::Var& a) const { write_var(w, a.value); }
    void operator()(const Arg::Enum& a) const { w.u16(a.value); }
    void operator()(const Arg::Axis& a) const { w.u8(static_cast<std::uint8_t>(a.value)); }
    void operator()(const Arg::String& a) const {
      // The length must be taken after encoding, as it counts windows-1252 bytes and not UTF-8
      // ones.
      std::string bytes = encode_windows_1252(a.value);
      w.u16(static_cast<std::uint16_t>(bytes.size())).text(bytes);
    }
    void operator()(const Arg::FormatVars& a) const {
      w.u16(static_cast<std::uint16_t>(a.value.size()));
      for (const Arg& v : a.value) write_arg(w, v);
    }
    void operator()(const Arg::Int32& a) const { w.i32(a.value); }
    void operator()(const Arg::Raw& a) const { w.bytes(a.value); }
  };
  std::visit(Visit{w}, arg.v);
}

// FormatVars, Int32 and Raw are written but left out of the count. A String followed by a
// FormatVars of two values gives a count of 1, then the text, then the FormatVars' own count of 2
// and its values.
Bytes param_block(std::span<const Arg> args) {
  std::uint16_t count = 0;
  for (const Arg& a : args) {
    if (!std::holds_alternative<Arg::FormatVars>(a.v) && !std::holds_alternative<Arg::Int32>(a.v) &&
        !std::holds_alternative<Arg::Raw>(a.v)) {
      ++count;
    }
  }
  ByteWriter w;
  w.fill(2);  // the count, patched in below
  for (const Arg& a : args) write_arg(w, a);
  w.patch_u16(0, count);
  return w.take();
}

Bytes expression_bytes(std::span<const Token> tokens) {
  ByteWriter w;
  for (const Token& t : tokens) {
    // Raw bytes go out exactly as they are, without the TOKEN_SPACE that starts every other token.
    if (auto* raw = std::get_if<Token::Raw>(&t.v)) {
      w.bytes(raw->bytes);
      continue;
    }
    w.u8(TOKEN_SPACE);
    if (auto* n = std::get_if<Token::Num>(&t.v)) {
      w.text(n->text);
    } else if (auto* v = std::get_if<Token::Var>(&t.v)) {
      write_var(w, v->var);
    } else if (auto* r = std::get_if<Token::Ref>(&t.v)) {
      w.u8(LETTER_FORM).u16(r->r);
    } else if (auto* c = std::get_if<Token::Call>(&t.v)) {
      // Within an expression the call's reference is marked by a letter byte, not by the
      // OP_REF_PREFIX word that record() uses for a call statement.
      if (c->call.on) w.u8(LETTER_REF).u16(*c->call.on);
      Bytes block = call_body(c->call);
      w.u8(LETTER_CALL).u16(c->call.opcode).u16(static_cast<std::uint16_t>(block.size())).bytes(block);
    } else if (auto* o = std::get_if<Token::Op>(&t.v)) {
      // The enum's value is the index, so OP_NAMES must keep the order of the operators.
      w.text(OP_NAMES[static_cast<std::size_t>(o->op)].text);
    } else if (auto* x = std::get_if<Token::X>(&t.v)) {
      std::string json = json_text(x->e);
      w.u8(TOKEN_XEXPR).u16(static_cast<std::uint16_t>(json.size())).text(json);
    }
  }
  return w.take();
}

Bytes set_body(const VarRef& target, std::span<const Token> expr) {
  ByteWriter w;
  write_var(w, target);
  Bytes e = expression_bytes(expr);
  w.u16(static_cast<std::uint16_t>(e.size())).bytes(e);
  return w.take();
}

// The prefix and its reference stand ahead of the opcode and are not part of the body length. With
// a reference and a 4-byte body the record takes 12 bytes, yet records_ goes up by one only.
BytecodeWriter& BytecodeWriter::record(std::uint16_t opcode, std::span<const std::uint8_t> body,
                                       std::optional<std::uint16_t> ref) {
  if (ref) w_.u16(OP_REF_PREFIX).u16(*ref);
  w_.u16(opcode).u16(static_cast<std::uint16_t>(body.size())).bytes(body);
  ++records_;
  return *this;
}

// Appends without touching records_, so skip counts do not see records added this way.
BytecodeWriter& BytecodeWriter::bytes(std::span<const std::uint8_t> b) {
  w_.bytes(b);
  return *this;
}

BytecodeWriter& BytecodeWriter::script_name() { return record(OP_SCRIPT_NAME, {}); }

BytecodeWriter& BytecodeWriter::block(std::uint16_t event, const std::optional<std::vector<Arg>>& params,
                                      const std::vector<Stmt>& body) {
  ByteWriter b;
  b.u16(event).u32(0);
  // Absent params write nothing here, whereas an empty list writes a count of 0.
  if (params) b.bytes(param_block(*params));
  record(OP_BEGIN, b.data());
  // The Begin body is the last thing in the buffer, so its start is the size less b.size(); the 2
  // steps over the event to the length field. This has to be worked out before the statements are
  // appended. The length runs from the end of the Begin record through the End record, so an empty
  // block has length 4.
  const std::size_t length_at = w_.size() - b.size() + 2;
  const std::size_t begin_end = w_.size();
  stmts(body);
  record(OP_END, {});
  w_.patch_u32(length_at, static_cast<std::uint32_t>(w_.size() - begin_end));
  return *this;
}

// A null cond leaves out the condition's length field altogether, as for Else; an empty one writes
// a length of 0.
std::size_t BytecodeWriter::marker(std::uint16_t opcode, std::uint16_t skip, const std::vector<Token>* cond) {
  ByteWriter b;
  b.u16(skip);
  if (cond != nullptr) {
    Bytes e = expression_bytes(*cond);
    b.u16(static_cast<std::uint16_t>(e.size())).bytes(e);
  }
  record(opcode, b.data());
  return w_.size() - b.size();  // where the skip count sits
}

// Counts the records written after the marker, those of nested statements included. For a marker
// with index 3 and two records after it, records_ is 6 and the skip is 6 - 3 - 1 = 2.
void BytecodeWriter::patch_skip(std::size_t skip_at, std::size_t marker_index) {
  w_.patch_u16(skip_at, static_cast<std::uint16_t>(records_ - marker_index - 1));
}

BytecodeWriter& BytecodeWriter::stmt(const Stmt& s) {
  using R = BytecodeWriter&;
  return std::visit(
      Overloaded{
          [&](const Stmt::Set& set) -> R { return record(OP_SET, set_body(set.target, set.expr)); },
          [&](const Stmt::If& i) -> R {
            // The index must be read before marker() adds its record. Each marker is patched when
            // the next one is due, so its skip covers its own arm only. An If needs at least one
            // arm, since front() is used unchecked.
            std::size_t index = records_;
            std::size_t skip_at = marker(OP_IF, 0, &i.arms.front().cond);
            stmts(i.arms.front().body);
            for (std::size_t a = 1; a < i.arms.size(); ++a) {
              patch_skip(skip_at, index);
              index = records_;
              skip_at = marker(OP_ELSEIF, 0, &i.arms[a].cond);
              stmts(i.arms[a].body);
            }
            if (i.otherwise) {
              patch_skip(skip_at, index);
              index = records_;
              skip_at = marker(OP_ELSE, 0, nullptr);
              stmts(*i.otherwise);
            }
            // Patched before EndIf is written, so the last arm's skip stops just short of that
            // record.
            patch_skip(skip_at, index);
            return record(OP_ENDIF, {});
          },
          [&](const Stmt::Return&) -> R { return record(OP_RETURN, {}); },
          [&](const Stmt::Call& c) -> R { return record(c.call.opcode, call_body(c.call), c.call.on); },
          [&](const Stmt::Unmatched& u) -> R {
            // A stray marker has no arm to measure, so its skip is the stored one or 0, and
            // nothing is patched later.
            switch (u.marker) {
              case Marker::Else: marker(OP_ELSE, u.skip.value_or(0), nullptr); break;
              case Marker::ElseIf: {
                // An ElseIf keeps its condition length even when no condition is known, which
                // takes a pointer to an empty list and not null.
                std::vector<Token> none;
                marker(OP_ELSEIF, u.skip.value_or(0), u.cond ? &*u.cond : &none);
                break;
              }
              case Marker::EndIf: record(OP_ENDIF, {}); break;
            }
            return *this;
          },
          [&](const Stmt::Let& l) -> R { return record(OP_LET, bytes_of(json_text(l.expr))); },
          [&](const Stmt::Eval& e) -> R { return record(OP_EVAL, bytes_of(json_text(e.expr))); },
          [&](const Stmt::While& w) -> R {
            // Loops hold no skip or length; the body is closed by a LOOP_END record, the same one
            // for While and ForEach.
            record(OP_WHILE, bytes_of(json_text(w.cond)));
            stmts(w.body);
            return record(OP_LOOP_END, {});
          },
          [&](const Stmt::ForEach& f) -> R {
            std::string head;
            xforeach_to_json(f.head, head).value();
            record(OP_FOREACH, bytes_of(head));
            stmts(f.body);
            return record(OP_LOOP_END, {});
          },
          [&](const Stmt::Label& l) -> R { return record(OP_LABEL, ByteWriter().i32(l.n).data()); },
          [&](const Stmt::GoTo& g) -> R { return record(OP_GOTO, ByteWriter().i32(g.n).data()); },
          [&](const Stmt::Break&) -> R { return record(OP_BREAK, {}); },
          [&](const Stmt::Continue&) -> R { return record(OP_CONTINUE, {}); },
          [&](const Stmt::Raw& raw) -> R { return record(raw.opcode, raw.body); },
      },
      s.v);
}

BytecodeWriter& BytecodeWriter::stmts(std::span<const Stmt> s) {
  for (const Stmt& x : s) stmt(x);
  return *this;
}

// Statements outside any block come last, after all the blocks. The record count runs on across
// blocks, which does no harm because skips are differences between two counts.
Bytes write_script_body(const ScriptBody& body) {
  BytecodeWriter w;
  if (body.script_name) w.script_name();
  for (const ScriptBlock& b : body.blocks) w.block(b.event, b.params, b.body);
  w.stmts(body.top);
  return w.take();
}

}  // namespace ziz::testing
