/*
 * Encodes script trees, unit headers, compiled scripts and the function library into a SnapWriter.
 * A variant goes out as the index of its active alternative followed by that alternative's fields,
 * so reordering the alternatives in a type changes the encoding. Expressions, statements, tokens
 * and arguments are written by functions that call one another down to the leaves. No state is
 * kept here besides the writer, so the order of the calls is the order of the fields in the
 * output.
 */
#include "testing/snap_script_writer.hpp"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "testing/snap_gamedata_writer.hpp"
#include "ziz/base/overloaded.hpp"

namespace ziz::testing {

using namespace ziz::script;

namespace {

// Copies the bit pattern instead of converting the number, so negative zero and NaN payloads are
// kept.
void write_f64(SnapWriter& w, double v) { w.fixed64(std::bit_cast<std::uint64_t>(v)); }
void write_bytes(SnapWriter& w, const Bytes& b) { w.count(b.size()).bytes(b); }
void write_slot(SnapWriter& w, const std::optional<std::uint16_t>& v) {
  w.opt(v, [](SnapWriter& ww, std::uint16_t x) { ww.u16(x); });
}
// Writes the enumerator's numeric value through the same call as a variant index, so renumbering
// an enum changes the encoding.
template <class E>
void write_enum(SnapWriter& w, E e) {
  w.variant(static_cast<std::uint64_t>(e));
}
// Keeps a missing list apart from an empty one: the first is a false presence flag alone, the
// second a true flag followed by a list of no elements.
template <class T, class F>
void write_opt_list(SnapWriter& w, const std::optional<std::vector<T>>& v, F&& write_list) {
  w.present(v.has_value());
  if (v) write_list(w, *v);
}
// Hash maps iterate in no fixed order. Copying into a sorted map first makes equal maps give equal
// bytes, at the cost of copying every key and value.
template <class Map, class FK, class FV>
void write_sorted_hash_map(SnapWriter& w, const Map& m, FK&& wk, FV&& wv) {
  std::map<typename Map::key_type, typename Map::mapped_type> sorted(m.begin(), m.end());
  w.map(sorted, wk, wv);
}

}  // namespace

// ---- leaves ----------------------------------------------------------------------

void write_var_slot(SnapWriter& w, const VarSlot& v) {
  w.variant(v.v.index());
  std::visit(Overloaded{
                 [&](const VarSlot::Local& l) {
                   w.u16(l.index);
                   write_enum(w, l.letter);
                 },
                 [&](const VarSlot::Global& g) { w.u16(g.index); },
             },
             v.v);
}

void write_var_ref(SnapWriter& w, const VarRef& v) {
  write_slot(w, v.on);
  write_var_slot(w, v.var);
}

void write_func_id(SnapWriter& w, const FuncId& v) {
  w.variant(v.v.index());
  std::visit(Overloaded{
                 [&](const FuncId::Opcode& o) { w.u16(o.value); },
                 [&](const FuncId::Name& n) { w.string(n.value); },
             },
             v.v);
}

// has_params is written as it stands and not derived from args, so a call with an empty argument
// list still records which value the flag had.
void write_call(SnapWriter& w, const Call& v) {
  write_slot(w, v.on);
  w.u16(v.opcode).boolean(v.has_params);
  write_arg_list(w, v.args);
}

void write_arg(SnapWriter& w, const Arg& v) {
  w.variant(v.v.index());
  // The last branch takes each alternative not named before it. A new alternative lands there and
  // compiles only if its value can be passed as Bytes.
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        // Both integer alternatives have the same payload; the index written above is what tells
        // them apart.
        if constexpr (std::is_same_v<A, Arg::Int> || std::is_same_v<A, Arg::Int32>) {
          w.i32(a.value);
        } else if constexpr (std::is_same_v<A, Arg::Float>) {
          write_f64(w, a.value);
        } else if constexpr (std::is_same_v<A, Arg::Ref> || std::is_same_v<A, Arg::Enum>) {
          w.u16(a.value);
        } else if constexpr (std::is_same_v<A, Arg::Var>) {
          write_var_ref(w, a.value);
        } else if constexpr (std::is_same_v<A, Arg::Axis>) {
          w.varint(a.value);
        } else if constexpr (std::is_same_v<A, Arg::String>) {
          w.string(a.value);
        } else if constexpr (std::is_same_v<A, Arg::FormatVars>) {
          // Arguments nest here: this list is written by the function that called write_arg, so
          // the recursion goes as deep as the data does.
          write_arg_list(w, a.value);
        } else {
          write_bytes(w, a.value);
        }
      },
      v.v);
}

void write_arg_list(SnapWriter& w, const std::vector<Arg>& v) { w.list(v, write_arg); }

// ---- expressions, statements, tokens -------------------------------------------------

void write_xcall(SnapWriter& w, const XCall& v) {
  w.present(v.on.has_value());
  // The first star unwraps the optional, the second follows the handle to the expression. A handle
  // that is present must not be null.
  if (v.on) write_xexpr(w, **v.on);
  write_func_id(w, v.func);
  w.list(v.args, write_xexpr);
}

// Writes the tree in prefix order: the index, then any operator, then the operands. For a + b that
// is the Binary index, the operator, all of a and then all of b. Child handles are followed
// without a check, so each must point to an expression.
void write_xexpr(SnapWriter& w, const XExpr& v) {
  w.variant(v.v.index());
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, XExpr::Num>) {
          // The text goes out beside the value and is not rebuilt from it, so the spelling of a
          // literal survives as well as its number.
          write_f64(w, e.value);
          w.string(e.text);
        } else if constexpr (std::is_same_v<E, XExpr::Str>) {
          w.string(e.s);
        } else if constexpr (std::is_same_v<E, XExpr::Var>) {
          write_var_ref(w, e.var);
          w.boolean(e.form);
        } else if constexpr (std::is_same_v<E, XExpr::Ref>) {
          w.u16(e.r);
        } else if constexpr (std::is_same_v<E, XExpr::Enum>) {
          w.u16(e.code);
        } else if constexpr (std::is_same_v<E, XExpr::Axis>) {
          w.varint(e.c);
        } else if constexpr (std::is_same_v<E, XExpr::Call>) {
          write_xcall(w, e.call);
        } else if constexpr (std::is_same_v<E, XExpr::Unary>) {
          write_enum(w, e.op);
          write_xexpr(w, *e.e);
        } else if constexpr (std::is_same_v<E, XExpr::Binary>) {
          write_enum(w, e.op);
          write_xexpr(w, *e.l);
          write_xexpr(w, *e.r);
        } else if constexpr (std::is_same_v<E, XExpr::Member>) {
          write_xexpr(w, *e.l);
          w.string(e.key);
        } else if constexpr (std::is_same_v<E, XExpr::Assign>) {
          write_enum(w, e.op);
          write_xexpr(w, *e.target);
          write_xexpr(w, *e.value);
        } else {
          w.list(e.params, write_var_ref);
          // Statements nest inside an expression here, which closes the cycle between write_xexpr
          // and write_stmt.
          write_stmt_list(w, e.body);
          w.present(e.value.has_value());
          if (e.value) write_xexpr(w, **e.value);
          w.u32(e.index);
        }
      },
      v.v);
}

void write_token(SnapWriter& w, const Token& v) {
  w.variant(v.v.index());
  std::visit(
      [&](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, Token::Num>) {
          write_f64(w, t.value);
          w.string(t.text);
        } else if constexpr (std::is_same_v<T, Token::Var>) {
          write_var_ref(w, t.var);
        } else if constexpr (std::is_same_v<T, Token::Ref>) {
          w.u16(t.r);
        } else if constexpr (std::is_same_v<T, Token::Call>) {
          write_call(w, t.call);
        } else if constexpr (std::is_same_v<T, Token::Op>) {
          write_enum(w, t.op);
        } else if constexpr (std::is_same_v<T, Token::X>) {
          write_xexpr(w, t.e);
        } else {
          write_bytes(w, t.bytes);
        }
      },
      v.v);
}

void write_token_list(SnapWriter& w, const std::vector<Token>& v) { w.list(v, write_token); }

void write_stmt(SnapWriter& w, const Stmt& v) {
  w.variant(v.v.index());
  // Unlike the other visitors, this chain has no final else. An alternative it does not name
  // writes its index and nothing more, so a new statement type with fields needs a branch of its
  // own; the compiler will not ask for one.
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Stmt::Set>) {
          write_var_ref(w, s.target);
          write_token_list(w, s.expr);
        } else if constexpr (std::is_same_v<S, Stmt::If>) {
          // Each arm is its condition followed by its body. An If with two arms and no else gives
          // count 2, condition, body, condition, body and a false flag.
          w.list(s.arms, [](SnapWriter& ww, const Arm& a) {
            write_token_list(ww, a.cond);
            write_stmt_list(ww, a.body);
          });
          // An else branch with no statements stays distinct from having no else branch.
          write_opt_list(w, s.otherwise, write_stmt_list);
        } else if constexpr (std::is_same_v<S, Stmt::Call>) {
          write_call(w, s.call);
        } else if constexpr (std::is_same_v<S, Stmt::Unmatched>) {
          write_enum(w, s.marker);
          write_slot(w, s.skip);
          write_opt_list(w, s.cond, write_token_list);
        } else if constexpr (std::is_same_v<S, Stmt::Let> || std::is_same_v<S, Stmt::Eval>) {
          // Let and Eval share one payload, as Label and GoTo do below; the index alone separates
          // them.
          write_xexpr(w, s.expr);
        } else if constexpr (std::is_same_v<S, Stmt::While>) {
          write_xexpr(w, s.cond);
          write_stmt_list(w, s.body);
        } else if constexpr (std::is_same_v<S, Stmt::ForEach>) {
          write_xexpr(w, s.head.var);
          write_xexpr(w, s.head.source);
          write_stmt_list(w, s.body);
        } else if constexpr (std::is_same_v<S, Stmt::Label> || std::is_same_v<S, Stmt::GoTo>) {
          w.i32(s.n);
        } else if constexpr (std::is_same_v<S, Stmt::Raw>) {
          w.u16(s.opcode);
          write_bytes(w, s.body);
        }
        // Return, Break and Continue carry nothing.
      },
      v.v);
}

void write_stmt_list(SnapWriter& w, const std::vector<Stmt>& v) { w.list(v, write_stmt); }

// ---- units -------------------------------------------------------------------------

void write_unit_owner(SnapWriter& w, const UnitOwner& v) {
  w.variant(v.v.index());
  std::visit(
      [&](const auto& o) {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, UnitOwner::Script> || std::is_same_v<O, UnitOwner::Patrol>) {
          w.u32(o.form_id);
        } else if constexpr (std::is_same_v<O, UnitOwner::QuestStage>) {
          w.u32(o.quest).i64(o.stage).u32(o.entry);
        } else if constexpr (std::is_same_v<O, UnitOwner::DialogueResult>) {
          w.u32(o.form_id).boolean(o.end);
        } else if constexpr (std::is_same_v<O, UnitOwner::Package>) {
          w.u32(o.form_id);
          write_enum(w, o.event);
        } else if constexpr (std::is_same_v<O, UnitOwner::TerminalItem>) {
          w.u32(o.form_id).u32(o.item);
        } else if constexpr (std::is_same_v<O, UnitOwner::PerkEntry>) {
          w.u32(o.form_id).u32(o.entry);
        } else {
          // Takes the remaining owner alternative, which names its record type as text ahead of
          // the numbers.
          w.string(o.record_type).u32(o.form_id).u32(o.unit);
        }
      },
      v.v);
}

void write_script_kind(SnapWriter& w, const ScriptKind& v) {
  w.variant(v.v.index());
  // Just Kind3 carries a value; for the other kinds the index is the whole encoding.
  if (auto* k = std::get_if<ScriptKind::Kind3>(&v.v)) w.u16(k->value);
}

void write_var_decl(SnapWriter& w, const VarDecl& v) {
  w.u32(v.index).string(v.name).variant(v.kind.v.index());
  // The index of the type is already out, so the name follows it for Other alone.
  if (auto* o = std::get_if<VarType::Other>(&v.kind.v)) w.string(o->name);
}

void write_ref_slot(SnapWriter& w, const RefSlot& v) {
  w.variant(v.v.index());
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, RefSlot::Local>) {
          // Either branch writes one u32, so a reader needs the index to know whether it is a
          // variable or a form ID.
          w.u32(s.var);
        } else {
          w.u32(s.form_id);
        }
      },
      v.v);
}

void write_event_block(SnapWriter& w, const ScriptBlock& v) {
  w.u16(v.event);
  // A block without a parameter list and one with an empty list are encoded differently.
  write_opt_list(w, v.params, write_arg_list);
  write_stmt_list(w, v.body);
}

void write_unit_header(SnapWriter& w, const UnitHeader& v) {
  w.string(v.unit_name);
  write_unit_owner(w, v.owner);
  write_script_kind(w, v.kind);
  // No count goes before these numbers, so the reader has to expect exactly as many as the header
  // type holds.
  for (std::uint32_t n : v.numbers) w.u32(n);
  w.list(v.vars, write_var_decl);
  w.list(v.refs, write_ref_slot);
  w.boolean(v.flag);
  write_bytes(w, v.compiled);
  w.opt_string(v.source);
}

void write_unit_body(SnapWriter& w, const ScriptBody& v) {
  w.boolean(v.script_name);
  w.list(v.blocks, write_event_block);
  write_stmt_list(w, v.top);
}

void write_compiled_script(SnapWriter& w, const snap::CompiledScript& v) {
  write_unit_header(w, v.header);
  write_unit_body(w, v.body);
  w.u64(v.number);
  // An unset display name is written as an empty string with no presence flag, so the encoding
  // cannot tell it from a name that is set but empty.
  w.string(v.display_name ? *v.display_name : std::string());
}

// ---- the function library ------------------------------------------------------------

void write_param_spec(SnapWriter& w, const ParamSpec& v) {
  w.string(v.label).opt_string(v.optional_text_2).string(v.type_name).boolean(v.flag_4);
}

void write_param_specs(SnapWriter& w, const std::vector<ParamSpec>& v) { w.list(v, write_param_spec); }

// Writes the fields in one fixed sequence with no tags between them. Moving a call shifts
// everything after it, so the reader must change along with it.
void write_function_entry(SnapWriter& w, const FunctionEntry& v) {
  auto strings = [](SnapWriter& ww, const std::vector<std::string>& l) {
    ww.list(l, [](SnapWriter& w3, const std::string& s) { w3.string(s); });
  };
  w.u16(v.opcode).string(v.name).opt_string(v.optional_text_3);
  strings(w, v.text_list_4);
  strings(w, v.text_list_5);
  write_param_specs(w, v.params);
  w.opt_string(v.optional_text_7);
  write_slot(w, v.optional_u16_8);
  w.u64(v.number_9).u64(v.number_10).u64(v.number_11).boolean(v.flag_12);
  // This element writer comes from the game-data writers; the trailer encodings below are plain
  // enum values.
  w.list(v.param_encodings, write_param_enc);
  w.list(v.trailer_encodings, [](SnapWriter& ww, TrailerEnc t) { write_enum(ww, t); });
  write_enum(w, v.encoding_source);
  w.opt(v.arg_count, [](SnapWriter& ww, std::uint64_t n) { ww.u64(n); });
  w.opt(v.optional_flag_17, [](SnapWriter& ww, bool b) { ww.boolean(b); });
  w.map(v.numeric_kinds, [](SnapWriter& ww, std::uint64_t k) { ww.u64(k); },
        [](SnapWriter& ww, bool b) { ww.boolean(b); });
}

void write_u16_text_map(SnapWriter& w, const std::map<std::uint16_t, std::string>& v) {
  w.map(v, [](SnapWriter& ww, std::uint16_t k) { ww.u16(k); },
        [](SnapWriter& ww, const std::string& s) { ww.string(s); });
}

void write_named_signature(SnapWriter& w, const NamedSignature& v) {
  w.string(v.text_1).string(v.text_2);
  write_param_specs(w, v.params);
  w.boolean(v.flag_4).boolean(v.flag_5);
}

// Writes the six tables one after another. script_var_names is a map of maps: each text key is
// followed by a whole table of u16 keys and texts.
void write_script_library(SnapWriter& w, const ScriptLibrary& v) {
  auto text = [](SnapWriter& ww, const std::string& s) { ww.string(s); };
  w.map(v.functions, [](SnapWriter& ww, std::uint16_t k) { ww.u16(k); }, write_function_entry);
  write_u16_text_map(w, v.block_names);
  w.map(v.script_var_names, text, write_u16_text_map);
  // The set is written by hand as a count and then its elements in the container's own order: 3
  // and 7 give count 2, 3, 7.
  w.count(v.blocks_with_args.size());
  for (std::uint16_t k : v.blocks_with_args) w.u16(k);
  // These two tables go through the sorting helper, so the bytes do not depend on hash order or on
  // the order of insertion.
  write_sorted_hash_map(w, v.named_signatures, text, write_named_signature);
  write_sorted_hash_map(w, v.opcodes_by_name, text, [](SnapWriter& ww, std::uint16_t x) { ww.u16(x); });
}

}  // namespace ziz::testing
