// The IR's JSON form written into the file's buffer.

#include "ziz/game/json/code.hpp"

#include <optional>

#include "ziz/script/ir/json_writer.hpp"

namespace ziz::game {

namespace {

using namespace script::json_schema;

// The file's own conventions: a float that is not finite is null, a text
// of any bytes is written escaped; neither is refused.
struct FileSink {
  JsonOut& o;

  void byte(char c) { o.byte(c); }
  void bytes(std::string_view s) { o.bytes(s); }
  void u64(std::uint64_t x) { o.u64(x); }
  void i64(std::int64_t x) { o.i64(x); }
  std::optional<std::string> f64(double x) {
    o.f64(x);
    return std::nullopt;
  }
  std::optional<std::string> text(std::string_view s) {
    o.text(s);
    return std::nullopt;
  }
};

}  // namespace

Result<void> put_code(JsonOut& o, const XExpr& expr, int depth) {
  FileSink sink{o};
  IrJsonWriter<FileSink> w(sink, depth);
  w.write(expr);
  return w.result();
}

Result<void> check_lambda_code(const XExpr& expr) {
  JsonOut scratch;
  return put_code(scratch, expr, LAMBDA_CODE_DEPTH);
}

}  // namespace ziz::game
