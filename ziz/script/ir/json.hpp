#pragma once
// The IR's JSON text, as extended statements and 0xF0 expression tokens carry
// it. Writing is compact with a fixed key order; reading takes keys in any
// order, the array form, and a variant's position in place of its tag.
//
// The writer refuses, with an error, what the reader would refuse: a float
// that is not finite (it has no JSON number), a character that is not a
// Unicode scalar, text that is not UTF-8, and nesting beyond 127 levels.

#include <span>
#include <string>
#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/base/result.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// The parsed tree that nested values are read from: read once and dropped,
// so it lives in an arena.
using ParsedValue = JsonNode;

// ---- whole texts ---------------------------------------------------------------

// Appends the expression's text to `out`; on an error `out` is left as it was.
Result<void> xexpr_to_json(const XExpr& expr, std::string& out);
// A whole text holding one expression; its tag must be a name, not a position.
// A refusal of the text or of the tag ends in " at line {} column {}"; one
// among the variant's fields names no place.
Result<XExpr> xexpr_from_json(std::string_view text);
// An expression standing inside another value.
Result<XExpr> xexpr_from_value(const ParsedValue& value);

// The for-each head, a text of its own: {"var":E,"source":S}.
Result<void> xforeach_to_json(const XForEach& head, std::string& out);
// Every refusal names a place; one inside a field names the field's.
Result<XForEach> xforeach_from_json(std::string_view text);

// ---- nested values -------------------------------------------------------------

Result<void> stmts_to_json(std::span<const Stmt> stmts, std::string& out);
Result<void> tokens_to_json(std::span<const Token> tokens, std::string& out);
Result<void> var_ref_to_json(const VarRef& var, std::string& out);

// Every IR type with a JSON form: XExpr, Stmt, Token, VarRef, VarSlot, Call,
// XCall, Arg, FuncId, Arm, XForEach, ScriptBlock, ScriptBody, the operator
// and marker enumerations, VarLetter, and lists of Stmt, Token and Arg.
template <class T>
Result<void> ir_to_json(const T& value, std::string& out);
template <class T>
Result<T> ir_from_value(const ParsedValue& value);

template <class T>
Result<std::string> ir_to_json_text(const T& value) {
  std::string out;
  ZIZ_TRY(ir_to_json(value, out));
  return out;
}

// Parses the text and reads it as a nested value (a position stands for a tag).
template <class T>
Result<T> ir_from_json(std::string_view text) {
  auto tree = ZIZ_TRY(parse_json_tree(text));
  return ir_from_value<T>(tree.root());
}

}  // namespace ziz::script
