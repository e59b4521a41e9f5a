#pragma once
// The brace syntax of the extender's scripts (`name Foo;`, typed
// declarations, `fn` functions, event blocks in braces): its tokens, the tree
// of statements and expressions the parser builds from them, and the unit's
// top-level items. The tree is written out as classic text before the
// ordinary generator compiles it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// ---- tokens ------------------------------------------------------------------

enum class ExtTokenKind : std::uint8_t {
  Ident,     // names, keywords and dotted names (`Player.Health` is one word)
  Number,    // digits and dots, or 0x and hexadecimal digits
  Quoted,    // a string: literal text and `${...}` parts
  Operator,  // one or two characters ("->", "::", "+=", "!", ".")
  OpenParen,
  CloseParen,
  OpenBrace,
  CloseBrace,
  OpenBracket,
  CloseBracket,
  Semicolon,
  Comma,
};

struct ExtToken;

// One piece of a string token: literal text, or the tokens of a `${...}`.
struct StrPiece {
  struct Lit {
    std::string text;
  };
  struct Interp {
    std::vector<ExtToken> tokens;
  };
  using V = std::variant<Lit, Interp>;
  V v;

  StrPiece() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  StrPiece(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const StrPiece&, const StrPiece&);
};

struct ExtToken {
  ExtTokenKind kind = ExtTokenKind::Ident;
  std::string text;              // Ident, Number and Operator
  std::vector<StrPiece> pieces;  // Quoted
  std::uint64_t line = 1;        // where the token starts

  // Equal kinds, and equal texts (or pieces) where the kind has them; the
  // token's own line is not compared, but tokens inside `${...}` must stand
  // on equal lines. Punctuation is equal by kind alone.
  friend bool operator==(const ExtToken&, const ExtToken&);
};

// ---- expressions -------------------------------------------------------------

struct NsExpr;
struct NsStmt;

// A typed name: a parameter or a loop variable; the type word as written.
struct NsParam {
  std::string type_name;
  std::string name;
  friend bool operator==(const NsParam&, const NsParam&) = default;
};

struct NsStrPart {
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Expr {
    Box<NsExpr> e;
    friend bool operator==(const Expr&, const Expr&) = default;
  };
  using V = std::variant<Text, Expr>;
  V v;

  NsStrPart() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  NsStrPart(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const NsStrPart&, const NsStrPart&) = default;
};

struct NsLambdaBody {
  struct Expr {
    Box<NsExpr> e;
    friend bool operator==(const Expr&, const Expr&) = default;
  };
  struct Block {
    std::vector<NsStmt> stmts;
    friend bool operator==(const Block&, const Block&) = default;
  };
  using V = std::variant<Expr, Block>;
  V v;

  NsLambdaBody() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  NsLambdaBody(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const NsLambdaBody&, const NsLambdaBody&) = default;
};

// An expression; parentheses leave no node, and no node carries a line.
struct NsExpr {
  struct Number {
    std::string text;
    friend bool operator==(const Number&, const Number&) = default;
  };
  struct Str {
    std::vector<NsStrPart> parts;
    friend bool operator==(const Str&, const Str&) = default;
  };
  struct Name {
    std::string text;
    friend bool operator==(const Name&, const Name&) = default;
  };
  // `f(a)`: name f, no receiver. `x.f(a)` after `)` or a space: name f,
  // receiver x. `f(1)(2)`: empty name, the inner call as receiver.
  struct Call {
    std::string name;
    std::vector<NsExpr> args;
    std::optional<Box<NsExpr>> receiver;
    friend bool operator==(const Call&, const Call&) = default;
  };
  struct Index {
    Box<NsExpr> object;
    Box<NsExpr> index;
    friend bool operator==(const Index&, const Index&) = default;
  };
  // `.name`, or `->key` kept as the name "->key".
  struct Member {
    std::string name;
    Box<NsExpr> object;
    friend bool operator==(const Member&, const Member&) = default;
  };
  struct Prefix {
    std::string op;  // "!", "-", "$", "#", "&", "*"
    Box<NsExpr> operand;
    friend bool operator==(const Prefix&, const Prefix&) = default;
  };
  struct Postfix {
    std::string op;  // "++" or "--"
    Box<NsExpr> operand;
    friend bool operator==(const Postfix&, const Postfix&) = default;
  };
  struct Infix {
    std::string op;
    Box<NsExpr> lhs;
    Box<NsExpr> rhs;
    friend bool operator==(const Infix&, const Infix&) = default;
  };
  // ":=" (also for "="), the compound operators, and prefix ++/-- as "+="/"-=" 1.
  struct Assign {
    std::string op;
    Box<NsExpr> target;
    Box<NsExpr> value;
    friend bool operator==(const Assign&, const Assign&) = default;
  };
  struct ArrayLit {
    std::vector<NsExpr> items;
    friend bool operator==(const ArrayLit&, const ArrayLit&) = default;
  };
  // Items are any expressions, passed on unchanged.
  struct MapLit {
    std::vector<NsExpr> items;
    friend bool operator==(const MapLit&, const MapLit&) = default;
  };
  struct Lambda {
    std::vector<NsParam> params;
    NsLambdaBody body;
    friend bool operator==(const Lambda&, const Lambda&) = default;
  };
  using V = std::variant<Number, Str, Name, Call, Index, Member, Prefix, Postfix, Infix, Assign, ArrayLit, MapLit,
                         Lambda>;
  V v;

  NsExpr() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  NsExpr(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const NsExpr&, const NsExpr&) = default;
};

// ---- statements --------------------------------------------------------------

struct NsVarInit {
  std::string name;
  std::optional<NsExpr> init;
  friend bool operator==(const NsVarInit&, const NsVarInit&) = default;
};

struct NsVarDecl {
  std::string type_name;  // as written
  std::vector<NsVarInit> vars;
  friend bool operator==(const NsVarDecl&, const NsVarDecl&) = default;
};

// The first arm is the `if`, later ones the `else if`s.
struct NsIfArm {
  NsExpr cond;
  std::vector<NsStmt> body;
  friend bool operator==(const NsIfArm&, const NsIfArm&) = default;
};

struct NsForBinding {
  struct Single {
    NsParam param;
    friend bool operator==(const Single&, const Single&) = default;
  };
  // `[int k, _]`: none stands for a `_`.
  struct List {
    std::vector<std::optional<NsParam>> params;
    friend bool operator==(const List&, const List&) = default;
  };
  using V = std::variant<Single, List>;
  V v;

  NsForBinding() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  NsForBinding(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const NsForBinding&, const NsForBinding&) = default;
};

struct NsMatchArm {
  std::optional<NsExpr> pattern;  // none for `_`
  std::vector<NsStmt> body;
  friend bool operator==(const NsMatchArm&, const NsMatchArm&) = default;
};

struct NsStmt {
  struct Decl {
    NsVarDecl decl;
    friend bool operator==(const Decl&, const Decl&) = default;
  };
  struct Expr {
    NsExpr expr;
    friend bool operator==(const Expr&, const Expr&) = default;
  };
  struct If {
    std::vector<NsIfArm> arms;
    std::optional<std::vector<NsStmt>> otherwise;
    friend bool operator==(const If&, const If&) = default;
  };
  struct While {
    NsExpr cond;
    std::vector<NsStmt> body;
    friend bool operator==(const While&, const While&) = default;
  };
  struct For {
    std::optional<Box<NsStmt>> init;  // a Decl or an Expr statement
    std::optional<NsExpr> cond;
    std::optional<NsExpr> step;
    std::vector<NsStmt> body;
    friend bool operator==(const For&, const For&) = default;
  };
  struct ForIn {
    NsForBinding binding;
    NsExpr iterable;
    std::vector<NsStmt> body;
    friend bool operator==(const ForIn&, const ForIn&) = default;
  };
  struct Match {
    NsExpr scrutinee;
    std::vector<NsMatchArm> arms;
    friend bool operator==(const Match&, const Match&) = default;
  };
  struct Return {
    std::optional<NsExpr> value;
    friend bool operator==(const Return&, const Return&) = default;
  };
  struct Break {
    friend bool operator==(const Break&, const Break&) = default;
  };
  struct Continue {
    friend bool operator==(const Continue&, const Continue&) = default;
  };
  struct Block {
    std::vector<NsStmt> stmts;
    friend bool operator==(const Block&, const Block&) = default;
  };
  using V = std::variant<Decl, Expr, If, While, For, ForIn, Match, Return, Break, Continue, Block>;
  V v;
  std::uint64_t line = 1;  // of the statement's first token

  NsStmt() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  NsStmt(A&& a, std::uint64_t at) : v(std::forward<A>(a)), line(at) {}
  friend bool operator==(const NsStmt&, const NsStmt&) = default;
};

// ---- top-level items ---------------------------------------------------------

struct ExtItem {
  // `name Foo;`
  struct NameDecl {
    std::string name;
    friend bool operator==(const NameDecl&, const NameDecl&) = default;
  };
  // `int a = 1, b;` at the top; initial values are dropped with a warning.
  struct VarDecls {
    NsVarDecl decl;
    std::uint64_t line = 1;
    friend bool operator==(const VarDecls&, const VarDecls&) = default;
  };
  // `fn (int a, ref b) { ... }`, on the line of `fn`.
  struct Function {
    std::vector<NsParam> params;
    std::vector<NsStmt> body;
    std::uint64_t line = 1;
    friend bool operator==(const Function&, const Function&) = default;
  };
  // `OnHit::player { ... }`, on the line of the block name.
  struct EventBlock {
    std::string name;
    std::optional<std::string> arg;
    std::vector<NsStmt> body;
    std::uint64_t line = 1;
    friend bool operator==(const EventBlock&, const EventBlock&) = default;
  };
  using V = std::variant<NameDecl, VarDecls, Function, EventBlock>;
  V v;

  ExtItem() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  ExtItem(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const ExtItem&, const ExtItem&) = default;
};

}  // namespace ziz::script
