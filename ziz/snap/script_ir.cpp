#include "ziz/snap/script_ir.hpp"

#include <algorithm>
#include <bit>

#include "ziz/snap/args.hpp"

namespace ziz::snap {

using namespace ziz::script;

namespace {

Result<Bytes> read_byte_list(SnapReader& r) { return read_list(r, read_u8); }

// Lists inside the IR nest, and each open list would keep its own
// reservation: 127 statement lists claiming a million entries each would
// hold tens of gigabytes before the data runs out. Inside the IR a list
// reserves little and grows as its elements actually arrive.
constexpr std::uint64_t IR_LIST_RESERVE = 64;

template <class T, class F>
Result<std::vector<T>> read_ir_list(SnapReader& r, F&& read_elem) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  std::vector<T> out;
  out.reserve(static_cast<std::size_t>(std::min(count, IR_LIST_RESERVE)));
  for (std::uint64_t i = 0; i < count; ++i) out.push_back(ZIZ_TRY(read_elem()));
  return out;
}

Result<double> read_f64(SnapReader& r) { return std::bit_cast<double>(ZIZ_TRY(read_fixed64(r))); }

// Presence byte, then a u16 slot number.
Result<std::optional<std::uint16_t>> read_slot(SnapReader& r) { return read_opt_u16(r); }

// The recursive readers share one depth count; every node kind opens a level.
class IrReader {
 public:
  explicit IrReader(SnapReader& r) : r_(r) {}

  Result<XExpr> xexpr() { return nested(&IrReader::xexpr_fields); }
  Result<Stmt> stmt() { return nested(&IrReader::stmt_fields); }
  Result<Token> token() { return nested(&IrReader::token_fields); }
  Result<Arg> arg() { return nested(&IrReader::arg_fields); }

  Result<Box<XExpr>> boxed() { return Box<XExpr>(ZIZ_TRY(xexpr())); }
  Result<std::optional<Box<XExpr>>> opt_boxed() {
    if (!ZIZ_TRY(read_presence(r_))) return std::optional<Box<XExpr>>{};
    return std::optional<Box<XExpr>>(ZIZ_TRY(boxed()));
  }

  Result<std::vector<Stmt>> stmts() { return list(&IrReader::stmt); }
  Result<std::optional<std::vector<Stmt>>> opt_stmts() {
    if (!ZIZ_TRY(read_presence(r_))) return std::optional<std::vector<Stmt>>{};
    return std::optional<std::vector<Stmt>>(ZIZ_TRY(stmts()));
  }
  Result<std::vector<Token>> tokens() { return list(&IrReader::token); }
  Result<std::optional<std::vector<Token>>> opt_tokens() {
    if (!ZIZ_TRY(read_presence(r_))) return std::optional<std::vector<Token>>{};
    return std::optional<std::vector<Token>>(ZIZ_TRY(tokens()));
  }
  Result<std::vector<Arg>> args() { return list(&IrReader::arg); }

  Result<Arm> arm() {
    Arm out;
    out.cond = ZIZ_TRY(tokens());
    out.body = ZIZ_TRY(stmts());
    return out;
  }

  Result<XCall> xcall() {
    XCall out;
    if (ZIZ_TRY(read_presence(r_))) out.on = ZIZ_TRY(boxed());
    out.func = ZIZ_TRY(read_func_id(r_));
    out.args = ZIZ_TRY(list(&IrReader::xexpr));
    return out;
  }

  Result<Call> call() {
    Call out;
    out.on = ZIZ_TRY(read_slot(r_));
    out.opcode = ZIZ_TRY(read_u16(r_));
    out.has_params = ZIZ_TRY(read_bool(r_));
    out.args = ZIZ_TRY(args());
    return out;
  }

  Result<ScriptBlock> event_block() {
    ScriptBlock out;
    out.event = ZIZ_TRY(read_u16(r_));
    if (ZIZ_TRY(read_presence(r_))) out.params = ZIZ_TRY(args());
    out.body = ZIZ_TRY(stmts());
    return out;
  }

 private:
  template <class T>
  Result<T> nested(Result<T> (IrReader::*fields)()) {
    if (depth_ >= MAX_IR_DEPTH) {
      return fail("script IR nested deeper than {} levels at {}", MAX_IR_DEPTH, r_.consumed());
    }
    ++depth_;
    auto out = (this->*fields)();
    --depth_;
    return out;
  }

  template <class T>
  Result<std::vector<T>> list(Result<T> (IrReader::*elem)()) {
    return read_ir_list<T>(r_, [&] { return (this->*elem)(); });
  }
  Result<Bytes> bytes() {
    return read_ir_list<std::uint8_t>(r_, [&] { return read_u8(r_); });
  }

  Result<XExpr> xexpr_fields() {
    switch (ZIZ_TRY(read_variant(r_, "XExpr", 12))) {
      case 0: {
        XExpr::Num n{ZIZ_TRY(read_f64(r_)), {}};
        n.text = ZIZ_TRY(read_string(r_));
        return XExpr(std::move(n));
      }
      case 1: return XExpr(XExpr::Str{ZIZ_TRY(read_string(r_))});
      case 2: {
        XExpr::Var v;
        v.var = ZIZ_TRY(read_var_ref(r_));
        v.form = ZIZ_TRY(read_bool(r_));
        return XExpr(std::move(v));
      }
      case 3: return XExpr(XExpr::Ref{ZIZ_TRY(read_u16(r_))});
      case 4: return XExpr(XExpr::Enum{ZIZ_TRY(read_u16(r_))});
      case 5: return XExpr(XExpr::Axis{ZIZ_TRY(read_char(r_))});
      case 6: return XExpr(XExpr::Call{ZIZ_TRY(xcall())});
      case 7: {
        XExpr::Unary u;
        u.op = static_cast<XUnary>(ZIZ_TRY(read_variant(r_, "XUnary", XUNARY_NAMES.size())));
        u.e = ZIZ_TRY(boxed());
        return XExpr(std::move(u));
      }
      case 8: {
        XExpr::Binary b;
        b.op = ZIZ_TRY(read_xop(r_));
        b.l = ZIZ_TRY(boxed());
        b.r = ZIZ_TRY(boxed());
        return XExpr(std::move(b));
      }
      case 9: {
        XExpr::Member m;
        m.l = ZIZ_TRY(boxed());
        m.key = ZIZ_TRY(read_string(r_));
        return XExpr(std::move(m));
      }
      case 10: {
        XExpr::Assign a;
        a.op = ZIZ_TRY(read_xassign(r_));
        a.target = ZIZ_TRY(boxed());
        a.value = ZIZ_TRY(boxed());
        return XExpr(std::move(a));
      }
      default: {
        XExpr::Lambda l;
        l.params = ZIZ_TRY(read_ir_list<VarRef>(r_, [&] { return read_var_ref(r_); }));
        l.body = ZIZ_TRY(stmts());
        l.value = ZIZ_TRY(opt_boxed());
        l.index = ZIZ_TRY(read_u32(r_));
        return XExpr(std::move(l));
      }
    }
  }

  Result<Stmt> stmt_fields() {
    switch (ZIZ_TRY(read_variant(r_, "Stmt", 14))) {
      case 0: {
        Stmt::Set s;
        s.target = ZIZ_TRY(read_var_ref(r_));
        s.expr = ZIZ_TRY(tokens());
        return Stmt(std::move(s));
      }
      case 1: {
        Stmt::If s;
        s.arms = ZIZ_TRY(list(&IrReader::arm));
        s.otherwise = ZIZ_TRY(opt_stmts());
        return Stmt(std::move(s));
      }
      case 2: return Stmt(Stmt::Return{});
      case 3: return Stmt(Stmt::Call{ZIZ_TRY(call())});
      case 4: {
        Stmt::Unmatched s;
        s.marker = static_cast<Marker>(ZIZ_TRY(read_variant(r_, "Marker", MARKER_NAMES.size())));
        s.skip = ZIZ_TRY(read_opt_u16(r_));
        s.cond = ZIZ_TRY(opt_tokens());
        return Stmt(std::move(s));
      }
      case 5: return Stmt(Stmt::Let{ZIZ_TRY(xexpr())});
      case 6: return Stmt(Stmt::Eval{ZIZ_TRY(xexpr())});
      case 7: {
        Stmt::While s;
        s.cond = ZIZ_TRY(xexpr());
        s.body = ZIZ_TRY(stmts());
        return Stmt(std::move(s));
      }
      case 8: {
        Stmt::ForEach s;
        s.head.var = ZIZ_TRY(xexpr());
        s.head.source = ZIZ_TRY(xexpr());
        s.body = ZIZ_TRY(stmts());
        return Stmt(std::move(s));
      }
      case 9: return Stmt(Stmt::Label{ZIZ_TRY(read_i32(r_))});
      case 10: return Stmt(Stmt::GoTo{ZIZ_TRY(read_i32(r_))});
      case 11: return Stmt(Stmt::Break{});
      case 12: return Stmt(Stmt::Continue{});
      default: {
        Stmt::Raw s;
        s.opcode = ZIZ_TRY(read_u16(r_));
        s.body = ZIZ_TRY(bytes());
        return Stmt(std::move(s));
      }
    }
  }

  Result<Token> token_fields() {
    switch (ZIZ_TRY(read_variant(r_, "Token", 7))) {
      case 0: {
        Token::Num n{ZIZ_TRY(read_f64(r_)), {}};
        n.text = ZIZ_TRY(read_string(r_));
        return Token(std::move(n));
      }
      case 1: return Token(Token::Var{ZIZ_TRY(read_var_ref(r_))});
      case 2: return Token(Token::Ref{ZIZ_TRY(read_u16(r_))});
      case 3: return Token(Token::Call{ZIZ_TRY(call())});
      case 4: return Token(Token::Op{ZIZ_TRY(read_op(r_))});
      case 5: return Token(Token::X{ZIZ_TRY(xexpr())});
      default: return Token(Token::Raw{ZIZ_TRY(bytes())});
    }
  }

  Result<Arg> arg_fields() {
    switch (ZIZ_TRY(read_variant(r_, "Arg", ARG_NAMES.size()))) {
      case 0: return Arg(Arg::Int{ZIZ_TRY(read_i32(r_))});
      case 1: return Arg(Arg::Float{ZIZ_TRY(read_f64(r_))});
      case 2: return Arg(Arg::Ref{ZIZ_TRY(read_u16(r_))});
      case 3: return Arg(Arg::Var{ZIZ_TRY(read_var_ref(r_))});
      case 4: return Arg(Arg::Enum{ZIZ_TRY(read_u16(r_))});
      case 5: return Arg(Arg::Axis{ZIZ_TRY(read_char(r_))});
      case 6: return Arg(Arg::String{ZIZ_TRY(read_string(r_))});
      case 7: return Arg(Arg::FormatVars{ZIZ_TRY(args())});
      case 8: return Arg(Arg::Int32{ZIZ_TRY(read_i32(r_))});
      default: return Arg(Arg::Raw{ZIZ_TRY(bytes())});
    }
  }

  SnapReader& r_;
  int depth_ = 0;
};

}  // namespace

// ---- leaves -------------------------------------------------------------------

Result<VarSlot> read_var_slot(SnapReader& r) {
  if (ZIZ_TRY(read_variant(r, "VarSlot", VAR_SLOT_NAMES.size())) == 0) {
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

Result<Call> read_call(SnapReader& r) { return IrReader(r).call(); }
Result<Arg> read_arg(SnapReader& r) { return IrReader(r).arg(); }
Result<std::vector<Arg>> read_arg_list(SnapReader& r) { return IrReader(r).args(); }

// ---- expressions, statements, tokens --------------------------------------------

Result<XExpr> read_xexpr(SnapReader& r) { return IrReader(r).xexpr(); }
Result<Box<XExpr>> read_boxed_xexpr(SnapReader& r) { return IrReader(r).boxed(); }
Result<std::optional<Box<XExpr>>> read_opt_boxed_xexpr(SnapReader& r) {
  return IrReader(r).opt_boxed();
}
Result<XCall> read_xcall(SnapReader& r) { return IrReader(r).xcall(); }
Result<Stmt> read_stmt(SnapReader& r) { return IrReader(r).stmt(); }
Result<std::vector<Stmt>> read_stmt_list(SnapReader& r) { return IrReader(r).stmts(); }
Result<std::optional<std::vector<Stmt>>> read_opt_stmt_list(SnapReader& r) {
  return IrReader(r).opt_stmts();
}
Result<Arm> read_arm(SnapReader& r) { return IrReader(r).arm(); }
Result<Token> read_token(SnapReader& r) { return IrReader(r).token(); }
Result<std::vector<Token>> read_token_list(SnapReader& r) { return IrReader(r).tokens(); }
Result<std::optional<std::vector<Token>>> read_opt_token_list(SnapReader& r) {
  return IrReader(r).opt_tokens();
}

// ---- units ----------------------------------------------------------------------

Result<PackageEvent> read_package_event(SnapReader& r) {
  return static_cast<PackageEvent>(ZIZ_TRY(read_variant(r, "PackageEvent", 3)));
}

Result<UnitOwner> read_unit_owner(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "UnitOwner", 8))) {
    case 0: return UnitOwner(UnitOwner::Script{ZIZ_TRY(read_u32(r))});
    case 1: {
      UnitOwner::QuestStage o;
      o.quest = ZIZ_TRY(read_u32(r));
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
    default: return ScriptKind(ScriptKind::Kind3{ZIZ_TRY(read_u16(r))});
  }
}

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
  const std::uint32_t v = ZIZ_TRY(read_u32(r));
  switch (tag) {
    case 0: return RefSlot(RefSlot::Form{v});
    case 1: return RefSlot(RefSlot::Local{v});
    default: return RefSlot(RefSlot::Unmapped{v});
  }
}

Result<ScriptBlock> read_event_block(SnapReader& r) { return IrReader(r).event_block(); }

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
  out.source = ZIZ_TRY(read_opt_string(r));
  return out;
}

Result<ScriptBody> read_unit_body(SnapReader& r) {
  ScriptBody out;
  out.script_name = ZIZ_TRY(read_presence(r));
  IrReader ir(r);
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  out.blocks.reserve(capped(count));
  for (std::uint64_t i = 0; i < count; ++i) out.blocks.push_back(ZIZ_TRY(ir.event_block()));
  out.top = ZIZ_TRY(ir.stmts());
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

const CompiledScript* indexed_script(const std::vector<CompiledScript>& scripts,
                                     const std::unordered_map<std::uint32_t, std::uint64_t>& index,
                                     std::uint32_t script_form) {
  auto it = index.find(script_form);
  if (it == index.end() || it->second >= scripts.size()) return nullptr;
  return &scripts[static_cast<std::size_t>(it->second)];
}

}  // namespace ziz::snap
