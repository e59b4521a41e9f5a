#pragma once
// The IR's JSON text, as extended statements and 0xF0 expression tokens carry
// it. Writing is compact with a fixed key order; reading takes keys in any
// order, the array form, and a variant's position in place of its tag.
//
// The writer refuses, with an error, what the reader would refuse: a float
// that is not finite (it has no JSON number), a character that is not a
// Unicode scalar, text that is not UTF-8, and nesting beyond 127 levels.

#include <string>
#include <string_view>

#include "ziz/base/result.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// Appends the expression's text to `out`; on an error `out` is left as it was.
Result<void> xexpr_to_json(const XExpr& expr, std::string& out);
// A whole text holding one expression; its tag must be a name, not a position.
// A refusal of the text or of the tag ends in " at line {} column {}"; one
// among the variant's fields names no place.
Result<XExpr> xexpr_from_json(std::string_view text);

// The for-each head, a text of its own: {"var":E,"source":S}.
Result<void> xforeach_to_json(const XForEach& head, std::string& out);
// Every refusal names a place; one inside a field names the field's.
Result<XForEach> xforeach_from_json(std::string_view text);

}  // namespace ziz::script
