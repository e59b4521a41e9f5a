/*
 * Turns the stored bytes of a compiled script back into its header and its tree of statements,
 * expressions, tokens and arguments. Fields carry no names or lengths, so the order of the reads
 * is the format itself: one read moved, added or dropped misreads whatever follows. A choice
 * between types is stored as a tag, range-checked by read_variant, and then the fields of that
 * variant. Free functions read the flat parts, while the tree goes through one IrReader per unit
 * body. The first failed read ends the whole load through ZIZ_TRY, and the partly built value goes
 * with it.
 */
#include "ziz/snap/script_ir.hpp"

#include <algorithm>
#include <bit>

#include "ziz/snap/args.hpp"

namespace ziz::snap {

using namespace ziz::script;

namespace {

Result<Bytes> read_byte_list(SnapReader& r) { return read_list(r, read_u8); }

// Eight fixed bytes taken as a bit pattern, not converted as a number, so NaNs and negative zero
// come through unchanged.
Result<double> read_f64(SnapReader& r) { return std::bit_cast<double>(ZIZ_TRY(read_fixed64(r))); }

// Presence byte, then a u16 slot number.
Result<std::optional<std::uint16_t>> read_slot(SnapReader& r) { return read_opt_u16(r); }

// The recursive readers share one depth count; every node kind opens a level.
// Nodes are filled where they will live (a parent's heap cell or list slot),
// so that one level costs a small frame and no copies of whole subtrees.
class IrReader {
 public:
  explicit IrReader(SnapReader& r) : r_(r) {}

  // These four kinds reach each other in circles, for example token to xexpr to lambda to stmt and
  // back to token. Every such circle passes through one of these entry points, which is what lets
  // nested() bound the recursion. Helpers such as arm, call, xcall and lambda open no level
  // themselves, so a new recursive path must also go through one of the four.
  Result<void> xexpr(XExpr& out) { return nested(&IrReader::xexpr_fields, out); }
  Result<void> stmt(Stmt& out) { return nested(&IrReader::stmt_fields, out); }
  Result<void> token(Token& out) { return nested(&IrReader::token_fields, out); }
  Result<void> arg(Arg& out) { return nested(&IrReader::arg_fields, out); }

  // An absent value leaves `out` untouched instead of clearing it, so callers pass an optional
  // that is still empty. The same holds for opt_stmts and opt_tokens.
  Result<void> opt_boxed(std::optional<Box<XExpr>>& out) {
    if (!ZIZ_TRY(read_presence(r_))) return {};
    return xexpr(*out.emplace());
  }
  Result<void> stmts(std::vector<Stmt>& out) { return list(&IrReader::stmt, out); }
  // Absent and empty stay distinct: a zero presence byte gives nullopt, while a set one followed
  // by a count of 0 gives an empty vector.
  Result<void> opt_stmts(std::optional<std::vector<Stmt>>& out) {
    if (!ZIZ_TRY(read_presence(r_))) return {};
    return stmts(out.emplace());
  }
  Result<void> tokens(std::vector<Token>& out) { return list(&IrReader::token, out); }
  Result<void> opt_tokens(std::optional<std::vector<Token>>& out) {
    if (!ZIZ_TRY(read_presence(r_))) return {};
    return tokens(out.emplace());
  }
  Result<void> args(std::vector<Arg>& out) { return list(&IrReader::arg, out); }
  Result<void> xexprs(std::vector<XExpr>& out) { return list(&IrReader::xexpr, out); }

  Result<void> arm(Arm& out) {
    ZIZ_TRY(tokens(out.cond));
    return stmts(out.body);
  }

  Result<void> xcall(XCall& out) {
    // The optional callee object comes before the function id, and the presence byte is there even
    // when the object is not.
    if (ZIZ_TRY(read_presence(r_))) ZIZ_TRY(xexpr(*out.on.emplace()));
    out.func = ZIZ_TRY(read_func_id(r_));
    return xexprs(out.args);
  }

  Result<void> call(Call& out) {
    out.on = ZIZ_TRY(read_slot(r_));
    out.opcode = ZIZ_TRY(read_u16(r_));
    out.has_params = ZIZ_TRY(read_bool(r_));
    // The argument count is stored whatever has_params says, so this read must not be made
    // conditional on it.
    return args(out.args);
  }

  Result<void> event_block(ScriptBlock& out) {
    out.event = ZIZ_TRY(read_u16(r_));
    if (ZIZ_TRY(read_presence(r_))) ZIZ_TRY(args(out.params.emplace()));
    return stmts(out.body);
  }

  // The reference from emplace_back is used only while that one element is read, and nested reads
  // grow other vectors, so a reallocation between elements does no harm. Each element takes at
  // least one byte, so a count larger than the data ends in a read error: a count of 5 over two
  // stored elements fails on the third.
  template <class T>
  Result<void> list(Result<void> (IrReader::*elem)(T&), std::vector<T>& out) {
    const std::uint64_t count = ZIZ_TRY(read_varint(r_));
    reserve_nested(out, count);
    for (std::uint64_t i = 0; i < count; ++i) ZIZ_TRY((this->*elem)(out.emplace_back()));
    return {};
  }

  // Reads a count and then single bytes, for the raw variants whose content is kept undecoded.
  Result<void> bytes(Bytes& out) {
    const std::uint64_t count = ZIZ_TRY(read_varint(r_));
    reserve_nested(out, count);
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(ZIZ_TRY(read_u8(r_)));
    return {};
  }

 private:
  template <class T>
  Result<void> nested(Result<void> (IrReader::*fields)(T&), T& out) {
    // Tested before the increment, so exactly MAX_IR_DEPTH levels may be open at once and the next
    // one fails. This turns deeply nested input into an error before it can use up the call stack.
    if (depth_ >= MAX_IR_DEPTH) {
      return fail("script IR nested deeper than {} levels at {}", MAX_IR_DEPTH, r_.consumed());
    }
    ++depth_;
    // The result is held rather than passed through ZIZ_TRY, which would return early and skip the
    // decrement below.
    auto res = (this->*fields)(out);
    --depth_;
    return res;
  }

  // Variants without nested nodes, apart so that the recursive frames stay small.
  [[gnu::noinline]] Result<void> xexpr_leaf(std::uint64_t tag, XExpr& out) {
    switch (tag) {
      case 0: {
        auto& n = out.v.emplace<XExpr::Num>();
        n.value = ZIZ_TRY(read_f64(r_));
        n.text = ZIZ_TRY(read_string(r_));
        return {};
      }
      case 1: out.v.emplace<XExpr::Str>().s = ZIZ_TRY(read_string(r_)); return {};
      case 2: {
        auto& v = out.v.emplace<XExpr::Var>();
        v.var = ZIZ_TRY(read_var_ref(r_));
        v.form = ZIZ_TRY(read_bool(r_));
        return {};
      }
      case 3: out.v.emplace<XExpr::Ref>().r = ZIZ_TRY(read_u16(r_)); return {};
      case 4: out.v.emplace<XExpr::Enum>().code = ZIZ_TRY(read_u16(r_)); return {};
      // xexpr_fields sends only tags 0 to 5 here, so this is tag 5.
      default: out.v.emplace<XExpr::Axis>().c = ZIZ_TRY(read_char(r_)); return {};
    }
  }

  Result<void> lambda(XExpr::Lambda& l) {
    const std::uint64_t count = ZIZ_TRY(read_varint(r_));
    reserve_nested(l.params, count);
    // read_var_ref is a free function returning a value, which list() cannot take, hence the loop
    // written out. Parameters are flat and open no level.
    for (std::uint64_t i = 0; i < count; ++i) l.params.push_back(ZIZ_TRY(read_var_ref(r_)));
    ZIZ_TRY(stmts(l.body));
    ZIZ_TRY(opt_boxed(l.value));
    l.index = ZIZ_TRY(read_u32(r_));
    return {};
  }

  [[gnu::noinline]] Result<void> stmt_leaf(std::uint64_t tag, Stmt& out) {
    switch (tag) {
      case 2: out.v.emplace<Stmt::Return>(); return {};
      case 9: out.v.emplace<Stmt::Label>().n = ZIZ_TRY(read_i32(r_)); return {};
      case 10: out.v.emplace<Stmt::GoTo>().n = ZIZ_TRY(read_i32(r_)); return {};
      case 11: out.v.emplace<Stmt::Break>(); return {};
      case 12: out.v.emplace<Stmt::Continue>(); return {};
      // Takes each tag that neither stmt_fields nor the cases above handle. A name added to
      // STMT_NAMES widens the accepted range, so without its own case the new tag would be read as
      // Raw.
      default: {
        auto& s = out.v.emplace<Stmt::Raw>();
        s.opcode = ZIZ_TRY(read_u16(r_));
        return bytes(s.body);
      }
    }
  }

  [[gnu::noinline]] Result<void> token_leaf(std::uint64_t tag, Token& out) {
    switch (tag) {
      case 0: {
        auto& n = out.v.emplace<Token::Num>();
        n.value = ZIZ_TRY(read_f64(r_));
        n.text = ZIZ_TRY(read_string(r_));
        return {};
      }
      case 1: out.v.emplace<Token::Var>().var = ZIZ_TRY(read_var_ref(r_)); return {};
      case 2: out.v.emplace<Token::Ref>().r = ZIZ_TRY(read_u16(r_)); return {};
      case 4: out.v.emplace<Token::Op>().op = ZIZ_TRY(read_op(r_)); return {};
      // Tags 3 and 5 never arrive here, since token_fields takes them first.
      default: return bytes(out.v.emplace<Token::Raw>().bytes);
    }
  }

  [[gnu::noinline]] Result<void> arg_leaf(std::uint64_t tag, Arg& out) {
    switch (tag) {
      case 0: out.v.emplace<Arg::Int>().value = ZIZ_TRY(read_i32(r_)); return {};
      case 1: out.v.emplace<Arg::Float>().value = ZIZ_TRY(read_f64(r_)); return {};
      case 2: out.v.emplace<Arg::Ref>().value = ZIZ_TRY(read_u16(r_)); return {};
      case 3: out.v.emplace<Arg::Var>().value = ZIZ_TRY(read_var_ref(r_)); return {};
      case 4: out.v.emplace<Arg::Enum>().value = ZIZ_TRY(read_u16(r_)); return {};
      case 5: out.v.emplace<Arg::Axis>().value = ZIZ_TRY(read_char(r_)); return {};
      case 6: out.v.emplace<Arg::String>().value = ZIZ_TRY(read_string(r_)); return {};
      case 8: out.v.emplace<Arg::Int32>().value = ZIZ_TRY(read_i32(r_)); return {};
      // Tag 7 holds further arguments and is handled in arg_fields, so it does not end up here.
      default: return bytes(out.v.emplace<Arg::Raw>().value);
    }
  }

  Result<void> xexpr_fields(XExpr& out) {
    const std::uint64_t tag = ZIZ_TRY(read_variant(r_, "XExpr", XEXPR_NAMES.size()));
    switch (tag) {
      case 0: case 1: case 2: case 3: case 4: case 5: return xexpr_leaf(tag, out);
      case 6: return xcall(out.v.emplace<XExpr::Call>().call);
      case 7: {
        auto& u = out.v.emplace<XExpr::Unary>();
        // The cast relies on the enumerators being numbered from 0 in the order of the name table,
        // whose size bounds the index. The other enum casts here rest on the same rule.
        u.op = static_cast<XUnary>(ZIZ_TRY(read_variant(r_, "XUnary", XUNARY_NAMES.size())));
        return xexpr(*u.e);
      }
      case 8: {
        // Stored in prefix order: operator, whole left subtree, whole right subtree. With two Num
        // operands at the top of a tree, the depth goes to 1 for this node, to 2 for the left,
        // back to 1, to 2 for the right, and ends at 0.
        auto& b = out.v.emplace<XExpr::Binary>();
        b.op = ZIZ_TRY(read_xop(r_));
        ZIZ_TRY(xexpr(*b.l));
        return xexpr(*b.r);
      }
      case 9: {
        auto& m = out.v.emplace<XExpr::Member>();
        ZIZ_TRY(xexpr(*m.l));
        m.key = ZIZ_TRY(read_string(r_));
        return {};
      }
      case 10: {
        auto& a = out.v.emplace<XExpr::Assign>();
        a.op = ZIZ_TRY(read_xassign(r_));
        ZIZ_TRY(xexpr(*a.target));
        return xexpr(*a.value);
      }
      // Any accepted tag above 10 is read as Lambda, so a name added to XEXPR_NAMES needs a case
      // of its own.
      default: return lambda(out.v.emplace<XExpr::Lambda>());
    }
  }

  Result<void> stmt_fields(Stmt& out) {
    const std::uint64_t tag = ZIZ_TRY(read_variant(r_, "Stmt", STMT_NAMES.size()));
    switch (tag) {
      case 0: {
        auto& s = out.v.emplace<Stmt::Set>();
        s.target = ZIZ_TRY(read_var_ref(r_));
        return tokens(s.expr);
      }
      case 1: {
        auto& s = out.v.emplace<Stmt::If>();
        ZIZ_TRY(list(&IrReader::arm, s.arms));
        // A missing else branch stays distinct from one that is present but has no statements.
        return opt_stmts(s.otherwise);
      }
      case 3: return call(out.v.emplace<Stmt::Call>().call);
      case 4: {
        auto& s = out.v.emplace<Stmt::Unmatched>();
        s.marker = static_cast<Marker>(ZIZ_TRY(read_variant(r_, "Marker", MARKER_NAMES.size())));
        s.skip = ZIZ_TRY(read_opt_u16(r_));
        return opt_tokens(s.cond);
      }
      case 5: return xexpr(out.v.emplace<Stmt::Let>().expr);
      case 6: return xexpr(out.v.emplace<Stmt::Eval>().expr);
      case 7: {
        auto& s = out.v.emplace<Stmt::While>();
        ZIZ_TRY(xexpr(s.cond));
        return stmts(s.body);
      }
      case 8: {
        auto& s = out.v.emplace<Stmt::ForEach>();
        // Both the loop variable and the source are stored as full expressions, variable first.
        ZIZ_TRY(xexpr(s.head.var));
        ZIZ_TRY(xexpr(s.head.source));
        return stmts(s.body);
      }
      default: return stmt_leaf(tag, out);
    }
  }

  Result<void> token_fields(Token& out) {
    const std::uint64_t tag = ZIZ_TRY(read_variant(r_, "Token", TOKEN_NAMES.size()));
    switch (tag) {
      case 3: return call(out.v.emplace<Token::Call>().call);
      case 5: return xexpr(out.v.emplace<Token::X>().e);
      default: return token_leaf(tag, out);
    }
  }

  Result<void> arg_fields(Arg& out) {
    const std::uint64_t tag = ZIZ_TRY(read_variant(r_, "Arg", ARG_NAMES.size()));
    // The only argument kind that contains arguments; each inner one opens another level.
    if (tag == 7) return args(out.v.emplace<Arg::FormatVars>().value);
    return arg_leaf(tag, out);
  }

  // Borrowed, so the SnapReader must outlive this object.
  SnapReader& r_;
  // Levels open at the moment; back to 0 after each top-level node, whether it succeeded or
  // failed.
  int depth_ = 0;
};

}  // namespace

// ---- leaves -------------------------------------------------------------------

Result<VarSlot> read_var_slot(SnapReader& r) {
  if (ZIZ_TRY(read_variant(r, "VarSlot", VAR_SLOT_NAMES.size())) == 0) {
    // Short only fills the field until the stored letter is read on the next line; the slot number
    // comes first in the data.
    VarSlot::Local l{ZIZ_TRY(read_u16(r)), VarLetter::Short};
    l.letter = static_cast<VarLetter>(ZIZ_TRY(read_variant(r, "VarLetter", VAR_LETTER_NAMES.size())));
    return VarSlot(l);
  }
  return VarSlot(VarSlot::Global{ZIZ_TRY(read_u16(r))});
}

Result<VarRef> read_var_ref(SnapReader& r) {
  VarRef out;
  out.on = ZIZ_TRY(read_slot(r));
  out.var = ZIZ_TRY(read_var_slot(r));
  return out;
}

Result<FuncId> read_func_id(SnapReader& r) {
  // Tag 0 is a numeric opcode; otherwise the function is stored by name as text.
  if (ZIZ_TRY(read_variant(r, "FuncId", FUNC_ID_NAMES.size())) == 0) {
    return FuncId(FuncId::Opcode{ZIZ_TRY(read_u16(r))});
  }
  return FuncId(FuncId::Name{ZIZ_TRY(read_string(r))});
}

Result<XOp> read_xop(SnapReader& r) {
  return static_cast<XOp>(ZIZ_TRY(read_variant(r, "XOp", XOP_NAMES.size())));
}
Result<XAssign> read_xassign(SnapReader& r) {
  return static_cast<XAssign>(ZIZ_TRY(read_variant(r, "XAssign", XASSIGN_NAMES.size())));
}
Result<Op> read_op(SnapReader& r) {
  return static_cast<Op>(ZIZ_TRY(read_variant(r, "Op", OP_NAMES.size())));
}

// ---- units ----------------------------------------------------------------------

Result<PackageEvent> read_package_event(SnapReader& r) {
  return static_cast<PackageEvent>(ZIZ_TRY(read_variant(r, "PackageEvent", 3)));
}

// The tag alone tells some owners apart: TerminalItem and PerkEntry are both two u32 values, so
// swapping their cases would still read without an error.
Result<UnitOwner> read_unit_owner(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "UnitOwner", 8))) {
    case 0: return UnitOwner(UnitOwner::Script{ZIZ_TRY(read_u32(r))});
    case 1: {
      UnitOwner::QuestStage o;
      o.quest = ZIZ_TRY(read_u32(r));
      // The stage is a signed 64-bit value, unlike the u32 numbers around it.
      o.stage = ZIZ_TRY(read_i64(r));
      o.entry = ZIZ_TRY(read_u32(r));
      return UnitOwner(o);
    }
    case 2: {
      UnitOwner::DialogueResult o;
      o.form_id = ZIZ_TRY(read_u32(r));
      o.end = ZIZ_TRY(read_bool(r));
      return UnitOwner(o);
    }
    case 3: {
      UnitOwner::Package o;
      o.form_id = ZIZ_TRY(read_u32(r));
      o.event = ZIZ_TRY(read_package_event(r));
      return UnitOwner(o);
    }
    case 4: {
      UnitOwner::TerminalItem o;
      o.form_id = ZIZ_TRY(read_u32(r));
      o.item = ZIZ_TRY(read_u32(r));
      return UnitOwner(o);
    }
    case 5: {
      UnitOwner::PerkEntry o;
      o.form_id = ZIZ_TRY(read_u32(r));
      o.entry = ZIZ_TRY(read_u32(r));
      return UnitOwner(o);
    }
    case 6: return UnitOwner(UnitOwner::Patrol{ZIZ_TRY(read_u32(r))});
    default: {
      UnitOwner::Other o;
      o.record_type = ZIZ_TRY(read_string(r));
      o.form_id = ZIZ_TRY(read_u32(r));
      o.unit = ZIZ_TRY(read_u32(r));
      return UnitOwner(std::move(o));
    }
  }
}

Result<ScriptKind> read_script_kind(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "ScriptKind", 4))) {
    case 0: return ScriptKind(ScriptKind::Kind0{});
    case 1: return ScriptKind(ScriptKind::Kind1{});
    case 2: return ScriptKind(ScriptKind::Kind2{});
    // Only this kind has a payload; for the other three the tag is all that is stored.
    default: return ScriptKind(ScriptKind::Kind3{ZIZ_TRY(read_u16(r))});
  }
}

// Always four numbers with no count in front, so 1, 2, 3, 4 take just four bytes.
Result<std::array<std::uint32_t, 4>> read_unit_numbers(SnapReader& r) {
  std::array<std::uint32_t, 4> out{};
  for (auto& n : out) n = ZIZ_TRY(read_u32(r));
  return out;
}

Result<VarType> read_var_type(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "VarType", 3))) {
    case 0: return VarType(VarType::Int{});
    case 1: return VarType(VarType::FloatOrRef{});
    default: return VarType(VarType::Other{ZIZ_TRY(read_string(r))});
  }
}

Result<VarDecl> read_var_decl(SnapReader& r) {
  VarDecl out;
  out.index = ZIZ_TRY(read_u32(r));
  out.name = ZIZ_TRY(read_string(r));
  out.kind = ZIZ_TRY(read_var_type(r));
  return out;
}

Result<RefSlot> read_ref_slot(SnapReader& r) {
  const std::uint64_t tag = ZIZ_TRY(read_variant(r, "RefSlot", 3));
  // All three variants hold one u32, so it is read once ahead of the switch, but after the tag.
  const std::uint32_t v = ZIZ_TRY(read_u32(r));
  switch (tag) {
    case 0: return RefSlot(RefSlot::Form{v});
    case 1: return RefSlot(RefSlot::Local{v});
    default: return RefSlot(RefSlot::Unmapped{v});
  }
}

Result<UnitHeader> read_unit_header(SnapReader& r) {
  UnitHeader out;
  out.unit_name = ZIZ_TRY(read_string(r));
  out.owner = ZIZ_TRY(read_unit_owner(r));
  out.kind = ZIZ_TRY(read_script_kind(r));
  out.numbers = ZIZ_TRY(read_unit_numbers(r));
  out.vars = ZIZ_TRY(read_list(r, read_var_decl));
  out.refs = ZIZ_TRY(read_list(r, read_ref_slot));
  out.flag = ZIZ_TRY(read_bool(r));
  out.compiled = ZIZ_TRY(read_byte_list(r));
  // Optional, so a unit without source text differs from one whose source is empty.
  out.source = ZIZ_TRY(read_opt_string(r));
  return out;
}

Result<ScriptBody> read_unit_body(SnapReader& r) {
  ScriptBody out;
  // Only a presence byte is read here; no text follows it.
  out.script_name = ZIZ_TRY(read_presence(r));
  // One reader serves all blocks and the top-level statements, as its depth returns to 0 between
  // them.
  IrReader ir(r);
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  reserve_capped(out.blocks, capped(count));
  for (std::uint64_t i = 0; i < count; ++i) ZIZ_TRY(ir.event_block(out.blocks.emplace_back()));
  ZIZ_TRY(ir.stmts(out.top));
  return out;
}

Result<CompiledScript> read_compiled_script(SnapReader& r) {
  CompiledScript out;
  out.header = ZIZ_TRY(read_unit_header(r));
  out.body = ZIZ_TRY(read_unit_body(r));
  out.number = ZIZ_TRY(read_varint(r));
  out.display_name = ZIZ_TRY(read_shared_text(r));
  return out;
}

// Returns null when the form is not indexed or its stored position lies outside the list. The
// pointer refers into `scripts` and lasts only as long as that vector is neither destroyed nor
// reallocated.
const CompiledScript* indexed_script(const std::vector<CompiledScript>& scripts,
                                     const HashMap<std::uint32_t, std::uint64_t>& index,
                                     std::uint32_t script_form) {
  auto it = index.find(script_form);
  // The position comes from data and is compared as 64 bits before the cast below, so narrowing
  // cannot wrap it into range. With two scripts, position 1 is found and position 2 gives null.
  if (it == index.end() || it->second >= scripts.size()) return nullptr;
  return &scripts[static_cast<std::size_t>(it->second)];
}

}  // namespace ziz::snap
