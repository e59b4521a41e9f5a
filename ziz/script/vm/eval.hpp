#pragma once
// Evaluation of the extender's expression trees.

#include <utility>

#include "ziz/script/vm/context.hpp"

namespace ziz::script {

VmResult<ScriptValue> eval_expr(VmContext& ctx, const XExpr& expr);

// The value and its truth; a bare string variable is true when its id names
// a text (even an empty one).
VmResult<std::pair<ScriptValue, bool>> eval_condition(VmContext& ctx, const XExpr& expr);

// Numbers other than 0 (NaN too), non-empty texts, non-zero ids.
bool value_truth(const ScriptValue& value);

// A whole number 1..4294967295 as a form id; anything else 0.
FormId form_id_of_number(double x);

// A text literal with its %q %r %e escapes replaced; "%%" stays for the
// format expander.
std::string unescape_text(std::string_view text);

}  // namespace ziz::script
