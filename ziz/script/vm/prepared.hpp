#pragma once
// A loop's statements, flattened once per run when the loop is first
// entered: numeric expressions (literals, the run's own plain variables and
// globals, arithmetic, comparisons, negation) become postfix code worked out
// on a stack of doubles, and texts joined with "+" and list elements by a
// numeric key are built from them, so that each pass of the loop walks no
// tree. Code that meets anything else at run time (a variable holding a
// form or a text, a division by zero) gives nothing, and the statement is
// evaluated the ordinary way, which gives the same value or the error.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/script/ir/types.hpp"
#include "ziz/script/vm/context.hpp"

namespace ziz::script {

// How deep a numeric tree may nest to be worked out on the fast path.
inline constexpr std::uint32_t FAST_DEPTH = 16;

struct NumberCode {
  // BinaryConst and BinaryVar apply the operation to the top of the stack
  // and the instruction's literal or variable.
  // Var and BinaryVar read a variable through the host: one the host called
  // ordinary when the loop was prepared (a variable's kind is its
  // declaration's, which stays for the run).
  // Slot and BinarySlot read a variable of the host's block in place.
  // BinaryAdd to BinaryMul are Binary, VarAdd to VarMul BinaryVar, SlotAdd
  // to SlotMul BinarySlot, and EqConst to ModConst BinaryConst, of their
  // operation, worked out without asking which operation it is:
  // DivConst by a literal that is not 0, MulConst also for a division by a
  // power of two (its reciprocal is exact, so the product is the quotient),
  // ModConst by a literal whose whole part is 1 to 2^32 - 1 in size, with
  // that size and its inverse.
  enum class Kind : std::uint8_t {
    Const, Var, Slot, Binary, Neg, BinaryConst, BinaryVar, BinarySlot,
    BinaryAdd, BinarySub, BinaryMul,
    EqConst, NeConst, GtConst, LtConst, GeConst, LeConst,
    AddConst, SubConst, MulConst, DivConst, ModConst,
    VarAdd, VarSub, VarMul, SlotAdd, SlotSub, SlotMul
  };
  struct Ins {
    Kind kind = Kind::Const;
    XOp op = XOp::Add;
    std::uint32_t divisor = 0;  // ModConst's
    double value = 0;
    const VarRef* var = nullptr;
    const Value* slot = nullptr;
    std::uint64_t inverse = 0;  // ModConst's: 2^64 / divisor, rounded up (0 for 1)
  };
  std::vector<Ins> code;
  bool asks_host = false;  // some instruction reads a variable through the host
};

// The slot of a run's own variable in the host's block, with its kind;
// none for a variable the host must read and write itself.
struct FrameSlot {
  Value* value = nullptr;
  std::uint8_t kind = 0;
  bool integer = false;             // an ordinary variable that keeps integers
  std::uint8_t* written = nullptr;  // its mark of a write, when the host keeps them
};
inline FrameSlot frame_slot(const VarFrame* frame, const VarRef& var) {
  if (frame == nullptr || var.on) return {};
  const auto* local = std::get_if<VarSlot::Local>(&var.var.v);
  if (local == nullptr || local->index >= frame->values.size() || local->index >= frame->kinds.size()) return {};
  const std::size_t i = local->index;
  const std::uint8_t kind = frame->kinds[i];
  if (kind == FRAME_BY_HOST) return {};
  std::uint8_t* written = i < frame->written.size() ? &frame->written[i] : nullptr;
  if (kind == FRAME_INTEGER) return {&frame->values[i], 0, true, written};
  return {&frame->values[i], kind, false, written};
}
// A write through the block, as the variable keeps it.
inline void store_in_slot(const FrameSlot& slot, const Value& v) {
  *slot.value = slot.integer ? integer_value(v) : v;
  if (slot.written != nullptr) *slot.written = 1;
}
inline FrameSlot frame_slot(const VmContext& ctx, const VarRef& var) { return frame_slot(ctx.frame, var); }

// A text joined with "+" from literals, string variables and numbers
// turned to text with "$".
struct TextCode {
  struct Part {
    std::string literal;           // unescaped
    const VarRef* var = nullptr;   // a string variable's text
    std::optional<NumberCode> number;  // "$" of a number
  };
  std::vector<Part> parts;
  // Literals and at most TEXT_BUILT_NUMBERS numbers alone: the text reads
  // no variable's text, so it may be built where the target keeps its own.
  bool built_in_place = false;
};
inline constexpr std::size_t TEXT_BUILT_NUMBERS = 8;

// A let or eval statement: an assignment to a plain variable of a numeric
// value or a joined text, or to an element of an array variable by a
// numeric key; anything else stays a tree.
struct PreparedStmt {
  enum class Kind : std::uint8_t { Tree, Number, Text, Element };
  Kind kind = Kind::Tree;
  const VarRef* target = nullptr;  // the variable, or the array variable of an element
  FrameSlot target_slot;           // the variable's place in the host's block, when it has one
  std::uint32_t target_kind = 0;   // what var_kind answers for it, asked once
  XAssign op = XAssign::Set;
  NumberCode value;
  NumberCode current;  // the target itself, for a compound assignment
  NumberCode key;      // an element's
  TextCode text;
};

struct PreparedList {
  std::vector<PreparedStmt> stmts;  // one for each statement of the list
};

struct PreparedLoop {
  std::optional<NumberCode> cond;  // a numeric comparison or operation
  PreparedList body;
};

// Nothing for a tree that is not all numbers or nests deeper than FAST_DEPTH.
// The variables of `frame` are read in place; a variable that is not
// ordinary (by the block, else by the host's var_kind) never holds a
// number, and the tree is left as it is.
std::optional<NumberCode> prepare_number(const XExpr& e, ScriptHost& host, const VarFrame* frame = nullptr);
PreparedList prepare_list(std::span<const Stmt> list, ScriptHost& host, const VarFrame* frame = nullptr);
// The loop's flattened form, made on its first entry in this run.
const PreparedLoop& prepared_loop(VmContext& ctx, const Stmt::While& loop);
const PreparedLoop& prepared_loop(VmContext& ctx, const Stmt::ForEach& loop);

// False when the value is not a number after all: a variable holds a form
// or is not an ordinary variable, a read fails, an operation has no number
// (a division by zero); the caller then evaluates the tree.
bool run_number(VmContext& ctx, const NumberCode& code, double& out);
// The same, noting whether a variable was read through the host.
bool run_number(VmContext& ctx, const NumberCode& code, double& out, bool& asked_host);

// Reads one variable as the fast path may: a number held by an ordinary
// variable of the run or a global.
bool read_number(VmContext& ctx, const VarRef& var, double& out, bool& asked_host);

// A prepared assignment: Tree when it must go the ordinary way (the value
// is not a number after all), Failed with the assignment's error; Quiet
// when it was done in the host's block and its array store alone. The
// game's stop, jump and wait requests come from its commands and
// functions, never from handing over its variables or its store, so after
// a quiet statement there are none to take.
enum class Prepared : std::uint8_t { Tree, Done, Quiet, Failed };
// Each kind of statement apart, in a frame of its own: a number's
// assignment, the commonest, pays for no text's.
Prepared run_number_assign(VmContext& ctx, const PreparedStmt& stmt, VmError& error);
Prepared run_text_assign(VmContext& ctx, const PreparedStmt& stmt, VmError& error);
Prepared run_element_assign(VmContext& ctx, const PreparedStmt& stmt, VmError& error);
inline Prepared run_prepared(VmContext& ctx, const PreparedStmt& stmt, VmError& error) {
  if (ctx.depth >= MAX_NESTING) return Prepared::Tree;
  if (ctx.frame != nullptr && ctx.frame->withdrawn) return Prepared::Tree;
  switch (stmt.kind) {
    case PreparedStmt::Kind::Tree: break;
    case PreparedStmt::Kind::Number: return run_number_assign(ctx, stmt, error);
    case PreparedStmt::Kind::Text: return run_text_assign(ctx, stmt, error);
    case PreparedStmt::Kind::Element: return run_element_assign(ctx, stmt, error);
  }
  return Prepared::Tree;
}

}  // namespace ziz::script
