/*
 * Describes the IR types to generic code through constexpr specialisations of four templates,
 * Record, Tagged, Content and Enum, which hold key strings, name tables and member pointers. Such
 * code asks the concepts at the end which template covers a type; for a tagged type it goes from
 * the tag to a variant, whose own Record lists the fields. Order is part of the format: FIELDS
 * gives the order of keys and of the array form, and a position in NAMES may stand in the text for
 * a tag. The helper macros are undefined again once their tables are written.
 */
#pragma once
// The JSON shape of every IR type, as tables: records and variants list their
// keys in field order, tagged types name their tag key, types with content
// their tag and content keys. The reader and the writer are both driven by
// these tables, so the two cannot drift apart.

#include <string_view>
#include <tuple>

#include "ziz/script/ir/types.hpp"

namespace ziz::script::json_schema {

// Settles both directions at once: a key the writer may leave out has to be one the reader can do
// without, or written text would not read back.
enum class Presence : std::uint8_t {
  // The default of Field, so an entry that names no presence gets it. A missing key is then an
  // error, not an empty value.
  Required,
  // Optional on reading; written only when it holds something (present,
  // true, not empty).
  OmitEmpty,
  // Optional on reading (its empty value when missing); always written.
  Always,
};

// Ties one key to one member. Each member type makes a different Field type, which is why a table
// of fields is a tuple and not an array.
template <class S, class M>
struct Field {
  // Views a string literal, so it stays valid as long as the program runs.
  std::string_view key;
  // A pointer to member, bound to no object: applied to any S it reaches the field, for reading
  // into it as well as for writing from it.
  M S::* member;
  Presence presence = Presence::Required;
};

// A record or a variant with fields. `NAME` is the type name in messages
// ("VarRef", "XExpr::Num"); `VARIANT` selects "struct variant" over "struct"
// (and "unit variant" for a variant without fields).
template <class S>
struct Record;

// A tagged type: `TAG` key, the variant `NAMES`, the type `NAME` in messages.
template <class T>
struct Tagged;

// A type with content: tag key, content key, variant names.
template <class T>
struct Content;

// A plain enumeration.
template <class E>
struct Enum;

using P = Presence;

// The trailing arguments are F entries, and std::tuple deduces its type from them. Moving an entry
// changes the array form: text written as an array before the move would put its elements into
// other members.
#define ZIZ_RECORD(S, name, variant, ...)                        \
  template <>                                                    \
  struct Record<S> {                                             \
    static constexpr std::string_view NAME = name;               \
    static constexpr bool VARIANT = variant;                     \
    static constexpr auto FIELDS = std::tuple{__VA_ARGS__};      \
  };
// With no entries the tuple is std::tuple<>, and its size of 0 is what makes type_text say "unit
// variant".
#define ZIZ_UNIT_VARIANT(S, name)                                \
  template <>                                                    \
  struct Record<S> {                                             \
    static constexpr std::string_view NAME = name;               \
    static constexpr bool VARIANT = true;                        \
    static constexpr auto FIELDS = std::tuple{};                 \
  };
// __VA_OPT__ adds the comma only when a presence follows. F(VarRef, "on", on, P::OmitEmpty)
// becomes Field<VarRef, decltype(VarRef::on)>{"on", &VarRef::on, P::OmitEmpty}; F(VarRef, "var",
// var) ends after the member pointer and stays Required.
#define F(S, key, m, ...) Field<S, decltype(S::m)>{key, &S::m __VA_OPT__(, ) __VA_ARGS__}

// ---- records -----------------------------------------------------------------

ZIZ_RECORD(VarRef, "VarRef", false, F(VarRef, "on", on, P::OmitEmpty), F(VarRef, "var", var))
ZIZ_RECORD(Call, "Call", false, F(Call, "on", on, P::OmitEmpty), F(Call, "opcode", opcode),
           F(Call, "has_params", has_params), F(Call, "args", args))
ZIZ_RECORD(XCall, "XCall", false, F(XCall, "on", on, P::OmitEmpty), F(XCall, "func", func),
           F(XCall, "args", args))
ZIZ_RECORD(XForEach, "XForEach", false, F(XForEach, "var", var), F(XForEach, "source", source))
ZIZ_RECORD(Arm, "Arm", false, F(Arm, "cond", cond), F(Arm, "body", body))
ZIZ_RECORD(ScriptBlock, "ScriptBlock", false, F(ScriptBlock, "event", event),
           F(ScriptBlock, "params", params, P::OmitEmpty), F(ScriptBlock, "body", body))
ZIZ_RECORD(ScriptBody, "ScriptBody", false, F(ScriptBody, "script_name", script_name),
           F(ScriptBody, "blocks", blocks), F(ScriptBody, "top", top))

// ---- VarSlot -----------------------------------------------------------------

ZIZ_RECORD(VarSlot::Local, "VarSlot::Local", true, F(VarSlot::Local, "index", index),
           F(VarSlot::Local, "letter", letter))
// The slot's field is `index` in code and "global" in the text.
ZIZ_RECORD(VarSlot::Global, "VarSlot::Global", true, F(VarSlot::Global, "global", index))

template <>
struct Tagged<VarSlot> {
  // The tag stands in the same object as the variant's fields, as in "slot":"local","index":2, so
  // no variant of a tagged type may have a field whose key is the tag.
  static constexpr std::string_view TAG = "slot";
  static constexpr std::string_view NAME = "VarSlot";
  static constexpr const auto& NAMES = VAR_SLOT_NAMES;
};

// ---- XExpr -------------------------------------------------------------------

using XE = XExpr;
// In the text a number reads {"x":"num","value":100000.0,"text":"100000"}: the numeric value and
// its spelling are separate fields, and both are required.
ZIZ_RECORD(XE::Num, "XExpr::Num", true, F(XE::Num, "value", value), F(XE::Num, "text", text))
ZIZ_RECORD(XE::Str, "XExpr::Str", true, F(XE::Str, "s", s))
ZIZ_RECORD(XE::Var, "XExpr::Var", true, F(XE::Var, "var", var), F(XE::Var, "form", form, P::OmitEmpty))
ZIZ_RECORD(XE::Ref, "XExpr::Ref", true, F(XE::Ref, "r", r))
ZIZ_RECORD(XE::Enum, "XExpr::Enum", true, F(XE::Enum, "code", code))
ZIZ_RECORD(XE::Axis, "XExpr::Axis", true, F(XE::Axis, "c", c))
ZIZ_RECORD(XE::Call, "XExpr::Call", true, F(XE::Call, "call", call))
ZIZ_RECORD(XE::Unary, "XExpr::Unary", true, F(XE::Unary, "op", op), F(XE::Unary, "e", e))
ZIZ_RECORD(XE::Binary, "XExpr::Binary", true, F(XE::Binary, "op", op), F(XE::Binary, "l", l),
           F(XE::Binary, "r", r))
ZIZ_RECORD(XE::Member, "XExpr::Member", true, F(XE::Member, "l", l), F(XE::Member, "key", key))
ZIZ_RECORD(XE::Assign, "XExpr::Assign", true, F(XE::Assign, "op", op),
           F(XE::Assign, "target", target), F(XE::Assign, "value", value))
ZIZ_RECORD(XE::Lambda, "XExpr::Lambda", true, F(XE::Lambda, "params", params),
           F(XE::Lambda, "body", body, P::OmitEmpty), F(XE::Lambda, "value", value, P::OmitEmpty),
           F(XE::Lambda, "index", index, P::Always))

template <>
struct Tagged<XExpr> {
  // TextReader compares every key of the object with this one. A second "x" is refused as a
  // duplicate field, and an object without it as a missing field.
  static constexpr std::string_view TAG = "x";
  static constexpr std::string_view NAME = "XExpr";
  // A reference to the table, not a copy. The index found in it is what read_variant gets to
  // choose the alternative, so the names must keep the order of the variants.
  static constexpr const auto& NAMES = XEXPR_NAMES;
};

// ---- Token -------------------------------------------------------------------

using TK = Token;
ZIZ_RECORD(TK::Num, "Token::Num", true, F(TK::Num, "value", value), F(TK::Num, "text", text))
ZIZ_RECORD(TK::Var, "Token::Var", true, F(TK::Var, "var", var))
ZIZ_RECORD(TK::Ref, "Token::Ref", true, F(TK::Ref, "r", r))
ZIZ_RECORD(TK::Call, "Token::Call", true, F(TK::Call, "call", call))
ZIZ_RECORD(TK::Op, "Token::Op", true, F(TK::Op, "op", op))
ZIZ_RECORD(TK::X, "Token::X", true, F(TK::X, "e", e))
ZIZ_RECORD(TK::Raw, "Token::Raw", true, F(TK::Raw, "bytes", bytes))

template <>
struct Tagged<Token> {
  // Differs from the tags of expressions and statements, so a token's object given to
  // xexpr_from_json is refused with "missing field `x`" instead of being taken for an expression
  // of the same name.
  static constexpr std::string_view TAG = "t";
  static constexpr std::string_view NAME = "Token";
  static constexpr const auto& NAMES = TOKEN_NAMES;
};

// ---- Stmt --------------------------------------------------------------------

using ST = Stmt;
// Unlike the others, Return, Break and Continue carry no fields, so in object form the tag alone
// makes the whole statement.
ZIZ_RECORD(ST::Set, "Stmt::Set", true, F(ST::Set, "target", target), F(ST::Set, "expr", expr))
ZIZ_RECORD(ST::If, "Stmt::If", true, F(ST::If, "arms", arms),
           F(ST::If, "otherwise", otherwise, P::OmitEmpty))
ZIZ_UNIT_VARIANT(ST::Return, "Stmt::Return")
ZIZ_RECORD(ST::Call, "Stmt::Call", true, F(ST::Call, "call", call))
ZIZ_RECORD(ST::Unmatched, "Stmt::Unmatched", true, F(ST::Unmatched, "marker", marker),
           F(ST::Unmatched, "skip", skip, P::OmitEmpty), F(ST::Unmatched, "cond", cond, P::OmitEmpty))
ZIZ_RECORD(ST::Let, "Stmt::Let", true, F(ST::Let, "expr", expr))
ZIZ_RECORD(ST::Eval, "Stmt::Eval", true, F(ST::Eval, "expr", expr))
ZIZ_RECORD(ST::While, "Stmt::While", true, F(ST::While, "cond", cond), F(ST::While, "body", body))
ZIZ_RECORD(ST::ForEach, "Stmt::ForEach", true, F(ST::ForEach, "head", head),
           F(ST::ForEach, "body", body))
ZIZ_RECORD(ST::Label, "Stmt::Label", true, F(ST::Label, "n", n))
ZIZ_RECORD(ST::GoTo, "Stmt::GoTo", true, F(ST::GoTo, "n", n))
ZIZ_UNIT_VARIANT(ST::Break, "Stmt::Break")
ZIZ_UNIT_VARIANT(ST::Continue, "Stmt::Continue")
ZIZ_RECORD(ST::Raw, "Stmt::Raw", true, F(ST::Raw, "opcode", opcode), F(ST::Raw, "body", body))

template <>
struct Tagged<Stmt> {
  // Must stay unlike every field key in the statement records above, which share the object with
  // it.
  static constexpr std::string_view TAG = "stmt";
  static constexpr std::string_view NAME = "Stmt";
  static constexpr const auto& NAMES = STMT_NAMES;
};

#undef F
#undef ZIZ_RECORD
#undef ZIZ_UNIT_VARIANT

// ---- types with content --------------------------------------------------------

template <>
struct Content<Arg> {
  static constexpr std::string_view TAG = "kind";
  // The payload sits under this one key whichever kind is named, so the variants of a type with
  // content need no Record of their own.
  static constexpr std::string_view CONTENT = "value";
  static constexpr std::string_view NAME = "Arg";
  static constexpr const auto& NAMES = ARG_NAMES;
};

// A call by name holds {"by":"name","id":"Ar_Range"}; the tag tells how the value under "id" is to
// be understood.
template <>
struct Content<FuncId> {
  static constexpr std::string_view TAG = "by";
  static constexpr std::string_view CONTENT = "id";
  static constexpr std::string_view NAME = "FuncId";
  static constexpr const auto& NAMES = FUNC_ID_NAMES;
};

// ---- plain enumerations --------------------------------------------------------

#define ZIZ_ENUM(E, names)                                 \
  template <>                                              \
  struct Enum<E> {                                         \
    static constexpr const auto& NAMES = names;            \
  };
// A plain enumeration has neither tag key nor fields, so its table of names is the whole
// description.
ZIZ_ENUM(XOp, XOP_NAMES)
ZIZ_ENUM(XUnary, XUNARY_NAMES)
ZIZ_ENUM(XAssign, XASSIGN_NAMES)
ZIZ_ENUM(Op, OP_NAMES)
ZIZ_ENUM(Marker, MARKER_NAMES)
ZIZ_ENUM(VarLetter, VAR_LETTER_NAMES)
#undef ZIZ_ENUM

template <class T>
concept IsRecord = requires { Record<T>::FIELDS; };
// The primary templates are declared but never defined, so for a type without a specialisation the
// concept is false instead of a compile error. IsTagged holds for XExpr while IsRecord does not:
// the records belong to its variants, such as XExpr::Num.
template <class T>
concept IsTagged = requires { Tagged<T>::TAG; };
// Looks for CONTENT in a template separate from Tagged. No type here is specialised in two of the
// four templates, so at most one of these concepts holds for it, and the order in which they are
// tested does not matter.
template <class T>
concept IsContent = requires { Content<T>::CONTENT; };
// A specialisation has to be visible before a concept is first asked about its type, so a new
// table belongs in this header and not beside the code that uses it.
template <class T>
concept IsEnum = requires { Enum<T>::NAMES; };

}  // namespace ziz::script::json_schema
