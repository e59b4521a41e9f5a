#pragma once
// What statement one classic source line holds: the keyword forms, the
// extender's forms written inside classic lines (`let`, `eval`, `while`,
// `foreach`, `x += 1`), and the variables declared inline (`let int i := 0`).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ziz/script/compile/lex.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// Variable type codes of declarations.
inline constexpr std::uint8_t TYPE_INT = 0;
inline constexpr std::uint8_t TYPE_FLOAT = 1;
inline constexpr std::uint8_t TYPE_REF = 2;
inline constexpr std::uint8_t TYPE_STRING = 3;
inline constexpr std::uint8_t TYPE_ARRAY = 4;
inline constexpr std::uint8_t NO_TYPE = 255;

// "int", "long", "short" 0; "float" 1; "ref", "reference" 2; "string_var" 3;
// "array_var" 4; any other word NO_TYPE. ASCII case is ignored.
std::uint8_t classic_type_code(std::string_view word);

struct InlineDecl {
  std::uint8_t type_code = 0;
  std::string name;
  friend bool operator==(const InlineDecl&, const InlineDecl&) = default;
};

using LineTokens = std::vector<LineToken>;
using ExprTokens = std::vector<ExprToken>;

struct LineForm {
  struct ScriptName {
    std::optional<LineToken> name;
    friend bool operator==(const ScriptName&, const ScriptName&) = default;
  };
  struct VarDecl {
    std::uint8_t type_code = 0;
    std::vector<std::string> names;
    std::optional<ExprTokens> initializer;  // the name, the operator and the value
    friend bool operator==(const VarDecl&, const VarDecl&) = default;
  };
  struct Begin {
    LineToken block;
    LineTokens args;
    friend bool operator==(const Begin&, const Begin&) = default;
  };
  struct End { friend bool operator==(const End&, const End&) = default; };
  struct Else { friend bool operator==(const Else&, const Else&) = default; };
  struct EndIf { friend bool operator==(const EndIf&, const EndIf&) = default; };
  struct Return { friend bool operator==(const Return&, const Return&) = default; };
  struct If {
    LineTokens cond;
    friend bool operator==(const If&, const If&) = default;
  };
  struct ElseIf {
    LineTokens cond;
    friend bool operator==(const ElseIf&, const ElseIf&) = default;
  };
  struct Set {
    LineTokens target;
    LineTokens value;
    std::optional<std::string> ref_prefix;  // `MyRef.set x to 1`, as written
    friend bool operator==(const Set&, const Set&) = default;
  };
  // A call line or anything else; the generator decides.
  struct Expr {
    LineTokens tokens;
    friend bool operator==(const Expr&, const Expr&) = default;
  };
  struct Let {
    ExprTokens tokens;
    friend bool operator==(const Let&, const Let&) = default;
  };
  struct IfEval {
    ExprTokens tokens;
    friend bool operator==(const IfEval&, const IfEval&) = default;
  };
  struct ElseIfEval {
    ExprTokens tokens;
    friend bool operator==(const ElseIfEval&, const ElseIfEval&) = default;
  };
  struct Eval {
    ExprTokens tokens;
    friend bool operator==(const Eval&, const Eval&) = default;
  };
  struct While {
    ExprTokens tokens;
    friend bool operator==(const While&, const While&) = default;
  };
  struct ForEach {
    ExprTokens tokens;
    friend bool operator==(const ForEach&, const ForEach&) = default;
  };
  struct Loop { friend bool operator==(const Loop&, const Loop&) = default; };
  struct Break { friend bool operator==(const Break&, const Break&) = default; };
  struct Continue { friend bool operator==(const Continue&, const Continue&) = default; };
  struct Label {
    std::int32_t n = 0;
    friend bool operator==(const Label&, const Label&) = default;
  };
  struct Goto {
    std::int32_t n = 0;
    friend bool operator==(const Goto&, const Goto&) = default;
  };

  using V = std::variant<ScriptName, VarDecl, Begin, End, Else, EndIf, Return, If, ElseIf, Set, Expr, Let,
                         IfEval, ElseIfEval, Eval, While, ForEach, Loop, Break, Continue, Label, Goto>;
  V v;

  LineForm() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  LineForm(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const LineForm&, const LineForm&) = default;
};

struct ParsedLine {
  std::string text;
  std::uint64_t line = 0;
  std::vector<InlineDecl> inline_decls;
  LineForm form;
  friend bool operator==(const ParsedLine&, const ParsedLine&) = default;
};

// "Set without To", "Set without a variable", "Begin without a block name".
struct ParseError {
  std::string message;
  std::uint64_t line = 0;
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

[[nodiscard]] std::expected<ParsedLine, ParseError> parse_line(const SourceLine& line);

// Finds `int i := 0`, `ref r <- list` and `(ref r)`, removes the type words
// from `tokens` and returns the declarations in order.
std::vector<InlineDecl> extract_inline_declarations(ExprTokens& tokens);

// The extended assignment operators of a `let` line: = := += -= *= /= %= |= &=.
bool is_assignment_operator(const ExprToken& t);

}  // namespace ziz::script
