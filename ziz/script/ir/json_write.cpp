// Writing the IR's JSON text straight into the caller's buffer.

#include <cmath>
#include <optional>

#include "ziz/base/windows_1252.hpp"
#include "ziz/script/ir/json.hpp"
#include "ziz/script/ir/json_writer.hpp"

namespace ziz::script {

namespace {

using namespace json_schema;

// The IR's own text: floats that are not finite and texts that are not
// UTF-8 have no form in it.
struct StringSink {
  std::string& out;

  void byte(char c) { out.push_back(c); }
  void bytes(std::string_view s) { out.append(s); }
  void u64(std::uint64_t x) { json_append_uint(out, x); }
  void i64(std::int64_t x) { json_append_int(out, x); }
  std::optional<std::string> f64(double x) {
    if (!std::isfinite(x)) return fmt::format("a float that is not finite ({}) has no JSON form", x);
    json_append_double(out, x);
    return std::nullopt;
  }
  std::optional<std::string> text(std::string_view s) {
    if (!is_valid_utf8(s)) return "text that is not UTF-8 has no JSON form";
    json_append_string(out, s);
    return std::nullopt;
  }
};

// Writes one whole text; on a refusal the buffer is cut back to where the
// text began.
template <class F>
Result<void> write_whole(std::string& out, F&& fill) {
  const std::size_t start = out.size();
  StringSink sink{out};
  IrJsonWriter<StringSink> w(sink, 0);
  fill(w);
  if (!w.refusal().empty()) out.resize(start);
  return w.result();
}

template <class T>
Result<void> write_text(const T& value, std::string& out) {
  return write_whole(out, [&](IrJsonWriter<StringSink>& w) { w.write(value); });
}

}  // namespace

template <class T>
Result<void> ir_to_json(const T& value, std::string& out) {
  return write_text(value, out);
}

#define ZIZ_IR_JSON_TYPE(T) template Result<void> ir_to_json<T>(const T&, std::string&);
ZIZ_IR_JSON_TYPES(ZIZ_IR_JSON_TYPE)
ZIZ_IR_JSON_BLOCK_TYPES(ZIZ_IR_JSON_TYPE)
#undef ZIZ_IR_JSON_TYPE

Result<void> xexpr_to_json(const XExpr& expr, std::string& out) { return write_text(expr, out); }

Result<void> xforeach_to_json(const XForEach& head, std::string& out) {
  return write_text(head, out);
}

Result<void> stmts_to_json(std::span<const Stmt> stmts, std::string& out) {
  return write_whole(out, [&](IrJsonWriter<StringSink>& w) { w.write_list(stmts); });
}

Result<void> tokens_to_json(std::span<const Token> tokens, std::string& out) {
  return write_whole(out, [&](IrJsonWriter<StringSink>& w) { w.write_list(tokens); });
}

Result<void> var_ref_to_json(const VarRef& var, std::string& out) { return write_text(var, out); }

}  // namespace ziz::script
