#pragma once
// Any IR type as the IR's own JSON text and back, for the tests, fuzzers
// and benchmarks: the shared writer and tree reader that the compiler's and
// the decoder's expression texts go through, over every type of the form
// (the programs write and read only whole expressions and for-each heads).

#include <string>
#include <string_view>

#include "ziz/base/json_tree.hpp"
#include "ziz/base/result.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::testing {

// Every IR type with a JSON form: XExpr, Stmt, Token, VarRef, VarSlot, Call,
// XCall, Arg, FuncId, Arm, XForEach, ScriptBlock, ScriptBody, the operator
// and marker enumerations, VarLetter, and lists of Stmt, Token and Arg.
// Appends the text; on a refusal `out` is left as it was.
template <class T>
Result<void> ir_to_json(const T& value, std::string& out);
// A value that stands inside another: a position stands for a tag.
template <class T>
Result<T> ir_from_value(const JsonNode& value);

template <class T>
Result<std::string> ir_to_json_text(const T& value) {
  std::string out;
  ZIZ_TRY(ir_to_json(value, out));
  return out;
}

// Parses the text and reads it as a nested value.
template <class T>
Result<T> ir_from_json(std::string_view text) {
  auto tree = ZIZ_TRY(parse_json_tree(text));
  return ir_from_value<T>(tree.root());
}

}  // namespace ziz::testing
