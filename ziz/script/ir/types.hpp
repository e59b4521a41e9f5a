#pragma once
// The script IR: classic statements with their compiled token lists, and the
// extender's expression trees. Variants and fields are declared in the order
// that the snapshot's byte form and the JSON form number them; never reorder.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ziz::script {

using Bytes = std::vector<std::uint8_t>;

// An owned, never-empty child node with value semantics (copy is deep).
template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  // From anything the node converts from (an alternative of its variant).
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Box> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             std::is_convertible_v<U &&, T>)
  Box(U&& u) : p_(std::make_unique<T>(std::forward<U>(u))) {}  // NOLINT
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&& o) noexcept : p_(std::move(o.p_)) {}
  Box& operator=(const Box& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    p_ = std::move(o.p_);
    return *this;
  }
  ~Box() = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T& get() { return *p_; }
  const T& get() const { return *p_; }

  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  // Only null after a move.
  std::unique_ptr<T> p_;
};

// True when T is one of the variant's alternatives; the node types convert
// from exactly those.
template <class T, class V>
struct is_alternative : std::false_type {};
template <class T, class... Ts>
struct is_alternative<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};
template <class T, class V>
inline constexpr bool is_alternative_v = is_alternative<T, V>::value;

// Names of an enumeration's variants: CamelCase in code, snake_case in JSON,
// and the operator's script text where it has one.
struct VariantName {
  std::string_view name;
  std::string_view json;
  std::string_view text = {};
};

// A variant's first alternative carries no default member initializers: the
// variant value-initializes it (to zeros), and GCC cannot see the
// initializers of a nested class before its enclosing class is complete.

// ---- plain enumerations ------------------------------------------------------

enum class XOp : std::uint8_t {
  Or, And, Slice, Pair, Eq, Ne, Gt, Lt, Ge, Le, BitOr, BitAnd,
  Shl, Shr, Add, Sub, Mul, Div, Mod, Pow, Subscript,
};
inline constexpr std::array<VariantName, 21> XOP_NAMES{{
    {"Or", "or", "||"},         {"And", "and", "&&"},        {"Slice", "slice", ":"},
    {"Pair", "pair", "::"},     {"Eq", "eq", "=="},          {"Ne", "ne", "!="},
    {"Gt", "gt", ">"},          {"Lt", "lt", "<"},           {"Ge", "ge", ">="},
    {"Le", "le", "<="},         {"BitOr", "bit_or", "|"},    {"BitAnd", "bit_and", "&"},
    {"Shl", "shl", "<<"},       {"Shr", "shr", ">>"},        {"Add", "add", "+"},
    {"Sub", "sub", "-"},        {"Mul", "mul", "*"},         {"Div", "div", "/"},
    {"Mod", "mod", "%"},        {"Pow", "pow", "^"},         {"Subscript", "subscript", "[]"},
}};

enum class XUnary : std::uint8_t { Neg, Stringize, Numericize, Unbox, Box, Not };
inline constexpr std::array<VariantName, 6> XUNARY_NAMES{{
    {"Neg", "neg", "-"},     {"Stringize", "stringize", "$"}, {"Numericize", "numericize", "#"},
    {"Unbox", "unbox", "*"}, {"Box", "box", "&"},             {"Not", "not", "!"},
}};

enum class XAssign : std::uint8_t { Set, Add, Sub, Mul, Div, Pow, BitOr, BitAnd, Mod };
inline constexpr std::array<VariantName, 9> XASSIGN_NAMES{{
    {"Set", "set", ":="},          {"Add", "add", "+="},          {"Sub", "sub", "-="},
    {"Mul", "mul", "*="},          {"Div", "div", "/="},          {"Pow", "pow", "^="},
    {"BitOr", "bit_or", "|="},     {"BitAnd", "bit_and", "&="},   {"Mod", "mod", "%="},
}};

// Classic compiled operators; `Neg` is the one unary operator.
enum class Op : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge, And, Or, Add, Sub, Mul, Div, Mod, Neg };
inline constexpr std::array<VariantName, 14> OP_NAMES{{
    {"Eq", "eq", "=="},   {"Ne", "ne", "!="},  {"Lt", "lt", "<"},   {"Le", "le", "<="},
    {"Gt", "gt", ">"},    {"Ge", "ge", ">="},  {"And", "and", "&&"}, {"Or", "or", "||"},
    {"Add", "add", "+"},  {"Sub", "sub", "-"}, {"Mul", "mul", "*"},  {"Div", "div", "/"},
    {"Mod", "mod", "%"},  {"Neg", "neg", "~"},
}};

enum class Marker : std::uint8_t { Else, ElseIf, EndIf };
inline constexpr std::array<VariantName, 3> MARKER_NAMES{{
    {"Else", "else"}, {"ElseIf", "else_if"}, {"EndIf", "end_if"},
}};

// Storage letter of a local in compiled bytecode: 's' or 'f'.
enum class VarLetter : std::uint8_t { Short, Float };
inline constexpr std::array<VariantName, 2> VAR_LETTER_NAMES{{
    {"Short", "short"}, {"Float", "float"},
}};

// ---- variables ---------------------------------------------------------------

struct VarSlot {
  // A variable of the unit's own variable list.
  struct Local {
    std::uint16_t index;
    VarLetter letter;
    friend bool operator==(const Local&, const Local&) = default;
  };
  // A global variable: `index` is the 1-based reference-list entry holding its form.
  struct Global {
    std::uint16_t index = 0;
    friend bool operator==(const Global&, const Global&) = default;
  };
  using V = std::variant<Local, Global>;
  V v;

  VarSlot() = default;
  VarSlot(Local x) : v(x) {}   // NOLINT
  VarSlot(Global x) : v(x) {}  // NOLINT
  friend bool operator==(const VarSlot&, const VarSlot&) = default;
};
inline constexpr std::array<VariantName, 2> VAR_SLOT_NAMES{{{"Local", "local"}, {"Global", "global"}}};

struct VarRef {
  // Reference-list entry whose script owns the variable (`ref.variable`).
  std::optional<std::uint16_t> on;
  VarSlot var;
  friend bool operator==(const VarRef&, const VarRef&) = default;
};

// ---- classic calls -------------------------------------------------------------

struct Arg {
  struct Int { std::int32_t value; friend bool operator==(const Int&, const Int&) = default; };
  struct Float { double value = 0; friend bool operator==(const Float&, const Float&) = default; };
  struct Ref { std::uint16_t value = 0; friend bool operator==(const Ref&, const Ref&) = default; };
  struct Var { VarRef value; friend bool operator==(const Var&, const Var&) = default; };
  struct Enum { std::uint16_t value = 0; friend bool operator==(const Enum&, const Enum&) = default; };
  struct Axis { char32_t value = U'X'; friend bool operator==(const Axis&, const Axis&) = default; };
  struct String { std::string value; friend bool operator==(const String&, const String&) = default; };
  // The variables that follow a format string.
  struct FormatVars {
    std::vector<Arg> value;
    friend bool operator==(const FormatVars&, const FormatVars&) = default;
  };
  // A plain four-byte integer, printed only when not zero.
  struct Int32 { std::int32_t value = 0; friend bool operator==(const Int32&, const Int32&) = default; };
  struct Raw { Bytes value; friend bool operator==(const Raw&, const Raw&) = default; };

  using V = std::variant<Int, Float, Ref, Var, Enum, Axis, String, FormatVars, Int32, Raw>;
  V v;

  Arg() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  Arg(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  // Compiled once, in types.cpp (see there).
  Arg(const Arg&);
  Arg(Arg&&) noexcept;
  Arg& operator=(const Arg&);
  Arg& operator=(Arg&&) noexcept;
  ~Arg();
  friend bool operator==(const Arg&, const Arg&);
};
inline constexpr std::array<VariantName, 10> ARG_NAMES{{
    {"Int", "int"},   {"Float", "float"},   {"Ref", "ref"},   {"Var", "var"},
    {"Enum", "enum"}, {"Axis", "axis"},     {"String", "string"},
    {"FormatVars", "format_vars"},          {"Int32", "int32"}, {"Raw", "raw"},
}};

struct Call {
  std::optional<std::uint16_t> on;  // `ref.Function`: the reference-list entry
  std::uint16_t opcode = 0;
  bool has_params = false;          // the compiled call carried a parameter block
  std::vector<Arg> args;
  friend bool operator==(const Call&, const Call&) = default;
};

// ---- extended expressions ------------------------------------------------------

struct FuncId {
  struct Opcode { std::uint16_t value; friend bool operator==(const Opcode&, const Opcode&) = default; };
  // A user-defined function or an interpreter built-in.
  struct Name { std::string value; friend bool operator==(const Name&, const Name&) = default; };
  using V = std::variant<Opcode, Name>;
  V v;

  FuncId() = default;
  FuncId(Opcode x) : v(x) {}            // NOLINT
  FuncId(Name x) : v(std::move(x)) {}   // NOLINT
  friend bool operator==(const FuncId&, const FuncId&) = default;
};
inline constexpr std::array<VariantName, 2> FUNC_ID_NAMES{{{"Opcode", "opcode"}, {"Name", "name"}}};

struct XExpr;
struct Stmt;

struct XCall {
  std::optional<Box<XExpr>> on;  // the receiver, when one is named
  FuncId func;
  std::vector<XExpr> args;
  friend bool operator==(const XCall&, const XCall&) = default;
};

struct XExpr {
  struct Num {
    double value;
    std::string text;  // the literal as written
    friend bool operator==(const Num&, const Num&) = default;
  };
  struct Str { std::string s; friend bool operator==(const Str&, const Str&) = default; };
  struct Var {
    VarRef var;
    bool form = false;  // the variable's number stands for a form id
    friend bool operator==(const Var&, const Var&) = default;
  };
  struct Ref { std::uint16_t r = 0; friend bool operator==(const Ref&, const Ref&) = default; };
  struct Enum { std::uint16_t code = 0; friend bool operator==(const Enum&, const Enum&) = default; };
  struct Axis { char32_t c = U'X'; friend bool operator==(const Axis&, const Axis&) = default; };
  struct Call { XCall call; friend bool operator==(const Call&, const Call&) = default; };
  struct Unary {
    XUnary op = XUnary::Neg;
    Box<XExpr> e;
    friend bool operator==(const Unary&, const Unary&) = default;
  };
  struct Binary {
    XOp op = XOp::Or;
    Box<XExpr> l;
    Box<XExpr> r;
    friend bool operator==(const Binary&, const Binary&) = default;
  };
  struct Member {
    Box<XExpr> l;
    std::string key;
    friend bool operator==(const Member&, const Member&) = default;
  };
  struct Assign {
    XAssign op = XAssign::Set;
    Box<XExpr> target;
    Box<XExpr> value;
    friend bool operator==(const Assign&, const Assign&) = default;
  };
  // Either a statement body or a single value expression.
  struct Lambda {
    std::vector<VarRef> params;
    std::vector<Stmt> body;
    std::optional<Box<XExpr>> value;
    std::uint32_t index = 0;  // from the compile's lambda counter
    friend bool operator==(const Lambda&, const Lambda&) = default;
  };

  using V = std::variant<Num, Str, Var, Ref, Enum, Axis, Call, Unary, Binary, Member, Assign, Lambda>;
  V v;

  XExpr() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  XExpr(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  // Compiled once, in types.cpp (see there).
  XExpr(const XExpr&);
  XExpr(XExpr&&) noexcept;
  XExpr& operator=(const XExpr&);
  XExpr& operator=(XExpr&&) noexcept;
  ~XExpr();
  friend bool operator==(const XExpr&, const XExpr&);
};
inline constexpr std::array<VariantName, 12> XEXPR_NAMES{{
    {"Num", "num"},     {"Str", "str"},       {"Var", "var"},       {"Ref", "ref"},
    {"Enum", "enum"},   {"Axis", "axis"},     {"Call", "call"},     {"Unary", "unary"},
    {"Binary", "binary"}, {"Member", "member"}, {"Assign", "assign"}, {"Lambda", "lambda"},
}};

// ---- classic tokens ------------------------------------------------------------

// One element of a compiled expression, in postfix order.
struct Token {
  struct Num {
    double value;
    std::string text;  // as the compiled expression spells it
    friend bool operator==(const Num&, const Num&) = default;
  };
  struct Var { VarRef var; friend bool operator==(const Var&, const Var&) = default; };
  struct Ref { std::uint16_t r = 0; friend bool operator==(const Ref&, const Ref&) = default; };
  struct Call { script::Call call; friend bool operator==(const Call&, const Call&) = default; };
  struct Op { script::Op op = script::Op::Eq; friend bool operator==(const Op&, const Op&) = default; };
  struct X { XExpr e; friend bool operator==(const X&, const X&) = default; };
  // The rest of an expression the decoder could not take apart.
  struct Raw { Bytes bytes; friend bool operator==(const Raw&, const Raw&) = default; };

  using V = std::variant<Num, Var, Ref, Call, Op, X, Raw>;
  V v;

  Token() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  Token(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  // Compiled once, in types.cpp (see there).
  Token(const Token&);
  Token(Token&&) noexcept;
  Token& operator=(const Token&);
  Token& operator=(Token&&) noexcept;
  ~Token();
  friend bool operator==(const Token&, const Token&);
};
inline constexpr std::array<VariantName, 7> TOKEN_NAMES{{
    {"Num", "num"}, {"Var", "var"}, {"Ref", "ref"}, {"Call", "call"},
    {"Op", "op"},   {"X", "x"},     {"Raw", "raw"},
}};

// ---- statements ----------------------------------------------------------------

struct Arm {
  std::vector<Token> cond;
  std::vector<Stmt> body;
  friend bool operator==(const Arm&, const Arm&) = default;
};

// `foreach <var> <- <source>`
struct XForEach {
  XExpr var;
  XExpr source;
  friend bool operator==(const XForEach&, const XForEach&) = default;
};

struct Stmt {
  struct Set {
    VarRef target;
    std::vector<Token> expr;
    friend bool operator==(const Set&, const Set&) = default;
  };
  struct If {
    std::vector<Arm> arms;
    std::optional<std::vector<Stmt>> otherwise;  // an empty `else` differs from none
    friend bool operator==(const If&, const If&) = default;
  };
  struct Return { friend bool operator==(const Return&, const Return&) = default; };
  struct Call { script::Call call; friend bool operator==(const Call&, const Call&) = default; };
  // An else, elseif or endif that belongs to no if.
  struct Unmatched {
    Marker marker = Marker::Else;
    std::optional<std::uint16_t> skip;
    std::optional<std::vector<Token>> cond;
    friend bool operator==(const Unmatched&, const Unmatched&) = default;
  };
  struct Let { XExpr expr; friend bool operator==(const Let&, const Let&) = default; };
  struct Eval { XExpr expr; friend bool operator==(const Eval&, const Eval&) = default; };
  struct While {
    XExpr cond;
    std::vector<Stmt> body;
    friend bool operator==(const While&, const While&) = default;
  };
  struct ForEach {
    XForEach head;
    std::vector<Stmt> body;
    friend bool operator==(const ForEach&, const ForEach&) = default;
  };
  struct Label { std::int32_t n = 0; friend bool operator==(const Label&, const Label&) = default; };
  struct GoTo { std::int32_t n = 0; friend bool operator==(const GoTo&, const GoTo&) = default; };
  struct Break { friend bool operator==(const Break&, const Break&) = default; };
  struct Continue { friend bool operator==(const Continue&, const Continue&) = default; };
  // A compiled statement the decoder does not understand.
  struct Raw {
    std::uint16_t opcode = 0;
    Bytes body;
    friend bool operator==(const Raw&, const Raw&) = default;
  };

  using V = std::variant<Set, If, Return, Call, Unmatched, Let, Eval, While, ForEach, Label, GoTo,
                         Break, Continue, Raw>;
  V v;

  Stmt() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  Stmt(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  // Compiled once, in types.cpp (see there).
  Stmt(const Stmt&);
  Stmt(Stmt&&) noexcept;
  Stmt& operator=(const Stmt&);
  Stmt& operator=(Stmt&&) noexcept;
  ~Stmt();
  friend bool operator==(const Stmt&, const Stmt&);
};
inline constexpr std::array<VariantName, 14> STMT_NAMES{{
    {"Set", "set"},       {"If", "if"},         {"Return", "return"}, {"Call", "call"},
    {"Unmatched", "unmatched"}, {"Let", "let"}, {"Eval", "eval"},     {"While", "while"},
    {"ForEach", "for_each"}, {"Label", "label"}, {"GoTo", "go_to"},   {"Break", "break"},
    {"Continue", "continue"}, {"Raw", "raw"},
}};

// ---- decoded scripts -----------------------------------------------------------

struct ScriptBlock {
  std::uint16_t event = 0;                 // block type code of the `begin`
  std::optional<std::vector<Arg>> params;  // as in `begin OnActivate player`
  std::vector<Stmt> body;
  friend bool operator==(const ScriptBlock&, const ScriptBlock&) = default;
};

struct ScriptBody {
  bool script_name = false;  // the bytecode's name line (0x1D) was taken as the script's name
  std::vector<ScriptBlock> blocks;
  std::vector<Stmt> top;     // statements outside any begin/end block
  friend bool operator==(const ScriptBody&, const ScriptBody&) = default;
};

struct VarType {
  struct Int { friend bool operator==(const Int&, const Int&) = default; };
  struct FloatOrRef { friend bool operator==(const FloatOrRef&, const FloatOrRef&) = default; };
  // Another declared type (an array or string variable), by its type name.
  struct Other { std::string name; friend bool operator==(const Other&, const Other&) = default; };
  using V = std::variant<Int, FloatOrRef, Other>;
  V v;

  VarType() = default;
  VarType(Int x) : v(x) {}                 // NOLINT
  VarType(FloatOrRef x) : v(x) {}          // NOLINT
  VarType(Other x) : v(std::move(x)) {}    // NOLINT
  friend bool operator==(const VarType&, const VarType&) = default;
};

struct VarDecl {
  std::uint32_t index = 0;  // the `index` of `VarSlot::Local`
  std::string name;         // as declared
  VarType kind;
  friend bool operator==(const VarDecl&, const VarDecl&) = default;
};

// One entry of a unit's reference list (entries count from 1).
struct RefSlot {
  struct Form { std::uint32_t form_id; friend bool operator==(const Form&, const Form&) = default; };
  // The entry stands for a local reference variable.
  struct Local { std::uint32_t var = 0; friend bool operator==(const Local&, const Local&) = default; };
  // A form id that maps to no form of the load order.
  struct Unmapped { std::uint32_t form_id = 0; friend bool operator==(const Unmapped&, const Unmapped&) = default; };
  using V = std::variant<Form, Local, Unmapped>;
  V v;

  RefSlot() = default;
  RefSlot(Form x) : v(x) {}      // NOLINT
  RefSlot(Local x) : v(x) {}     // NOLINT
  RefSlot(Unmapped x) : v(x) {}  // NOLINT
  friend bool operator==(const RefSlot&, const RefSlot&) = default;
};

// Which event of an AI package a package script runs on.
enum class PackageEvent : std::uint8_t { Begin, End, Change };

// Where a run-time script unit came from.
struct UnitOwner {
  struct Script { std::uint32_t form_id; friend bool operator==(const Script&, const Script&) = default; };
  struct QuestStage {
    std::uint32_t quest = 0;
    std::int64_t stage = 0;
    std::uint32_t entry = 0;
    friend bool operator==(const QuestStage&, const QuestStage&) = default;
  };
  struct DialogueResult {
    std::uint32_t form_id = 0;
    bool end = false;
    friend bool operator==(const DialogueResult&, const DialogueResult&) = default;
  };
  struct Package {
    std::uint32_t form_id = 0;
    PackageEvent event = PackageEvent::Begin;
    friend bool operator==(const Package&, const Package&) = default;
  };
  struct TerminalItem {
    std::uint32_t form_id = 0;
    std::uint32_t item = 0;
    friend bool operator==(const TerminalItem&, const TerminalItem&) = default;
  };
  struct PerkEntry {
    std::uint32_t form_id = 0;
    std::uint32_t entry = 0;
    friend bool operator==(const PerkEntry&, const PerkEntry&) = default;
  };
  struct Patrol { std::uint32_t form_id = 0; friend bool operator==(const Patrol&, const Patrol&) = default; };
  struct Other {
    std::string record_type;
    std::uint32_t form_id = 0;
    std::uint32_t unit = 0;
    friend bool operator==(const Other&, const Other&) = default;
  };
  using V = std::variant<Script, QuestStage, DialogueResult, Package, TerminalItem, PerkEntry, Patrol, Other>;
  V v;

  UnitOwner() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  UnitOwner(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const UnitOwner&, const UnitOwner&) = default;
};

// CamelCase name of a variant, for messages.
template <class E, std::size_t N>
constexpr std::string_view variant_name(E e, const std::array<VariantName, N>& names) {
  return names[static_cast<std::size_t>(e)].name;
}

}  // namespace ziz::script

// Every IR type with a JSON form, once each, for the explicit instantiations
// of the readers and writers: `ZIZ_IR_JSON_TYPES(X)` expands to `X(XExpr) ...`.
// Blocks and bodies are listed apart, since not every form has them.
#define ZIZ_IR_JSON_TYPES(X) \
  X(::ziz::script::XExpr) \
  X(::ziz::script::Stmt) \
  X(::ziz::script::Token) \
  X(::ziz::script::VarRef) \
  X(::ziz::script::VarSlot) \
  X(::ziz::script::Call) \
  X(::ziz::script::XCall) \
  X(::ziz::script::Arg) \
  X(::ziz::script::FuncId) \
  X(::ziz::script::Arm) \
  X(::ziz::script::XForEach) \
  X(::ziz::script::XOp) \
  X(::ziz::script::XUnary) \
  X(::ziz::script::XAssign) \
  X(::ziz::script::Op) \
  X(::ziz::script::Marker) \
  X(::ziz::script::VarLetter) \
  X(std::vector<::ziz::script::Stmt>) \
  X(std::vector<::ziz::script::Token>) \
  X(std::vector<::ziz::script::Arg>)
#define ZIZ_IR_JSON_BLOCK_TYPES(X) X(::ziz::script::ScriptBlock) X(::ziz::script::ScriptBody)
