// Writing the IR's JSON text straight into the caller's buffer.

#include "ziz/script/ir/json.hpp"
#include "ziz/script/ir/json_text_forms.hpp"

namespace ziz::script {

Result<void> xexpr_to_json(const XExpr& expr, std::string& out) { return json_schema::write_text(expr, out); }

Result<void> xforeach_to_json(const XForEach& head, std::string& out) {
  return json_schema::write_text(head, out);
}

}  // namespace ziz::script
