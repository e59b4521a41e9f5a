// The IR's JSON form from its shape tables, written into the file's buffer.

#include "ziz/game/json/code.hpp"

#include "ziz/base/json.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/ir/json_schema.hpp"

namespace ziz::game {

namespace {

using namespace script::json_schema;

class CodeWriter {
 public:
  CodeWriter(JsonOut& o, int depth) : o_(o), depth_(depth) {}

  // Opens an array or object; false once the file would nest too deep or
  // once anything has been refused (the rest is then not written).
  bool open(char c) {
    if (!error_.empty()) return false;
    if (++depth_ > JSON_MAX_DEPTH) {
      refuse(fmt::format("nesting deeper than {} levels", JSON_MAX_DEPTH));
      return false;
    }
    o_.byte(c);
    return true;
  }
  void close(char c) {
    --depth_;
    o_.byte(c);
  }
  void refuse(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }
  // `"key":` — the IR's keys are snake_case words, nothing to escape.
  void key(std::string_view k) {
    o_.byte('"');
    o_.bytes(k);
    o_.bytes("\":");
  }
  void name(std::string_view n) {
    o_.byte('"');
    o_.bytes(n);
    o_.byte('"');
  }
  JsonOut& out() { return o_; }

  Result<void> result() {
    if (error_.empty()) return {};
    return fail_text(std::move(error_));
  }

 private:
  JsonOut& o_;
  int depth_;
  std::string error_;
};

template <class T>
void write(CodeWriter& w, const T& value);

void write_value(CodeWriter& w, double x) { w.out().f64(x); }
void write_value(CodeWriter& w, std::uint16_t x) { w.out().u64(x); }
void write_value(CodeWriter& w, std::uint32_t x) { w.out().u64(x); }
void write_value(CodeWriter& w, std::int32_t x) { w.out().i64(x); }
void write_value(CodeWriter& w, bool b) { w.out().boolean(b); }
void write_value(CodeWriter& w, const std::string& s) { w.out().text(s); }
void write_value(CodeWriter& w, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    w.refuse(fmt::format("U+{:04X} is not a character", static_cast<std::uint32_t>(c)));
    return;
  }
  std::string s;
  append_utf8(s, c);
  w.out().text(s);
}
void write_value(CodeWriter& w, const Bytes& bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  char* p = w.out().room(bytes.size() * 2 + 2);
  *p++ = '"';
  for (auto b : bytes) {
    *p++ = HEX[b >> 4];
    *p++ = HEX[b & 15];
  }
  *p++ = '"';
  w.out().commit(p);
}

template <class T>
void write_value(CodeWriter& w, const std::vector<T>& list) {
  if (!w.open('[')) return;
  bool first = true;
  for (const auto& e : list) {
    if (!first) w.out().byte(',');
    first = false;
    write(w, e);
  }
  w.close(']');
}
template <class T>
void write_value(CodeWriter& w, const std::optional<T>& v) {
  if (v) write(w, *v);
  else w.out().null();
}
template <class T>
void write_value(CodeWriter& w, const script::Box<T>& b) {
  write(w, *b);
}

template <class M>
bool holds_nothing(const M& m) {
  if constexpr (requires { m.has_value(); }) return !m.has_value();
  else if constexpr (std::is_same_v<M, bool>) return !m;
  else if constexpr (requires { m.empty(); }) return m.empty();
  else return false;
}

template <class S>
void write_fields(CodeWriter& w, const S& s, bool first) {
  std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& field) {
          const auto& m = s.*(field.member);
          if (field.presence == Presence::OmitEmpty && holds_nothing(m)) return;
          if (!first) w.out().byte(',');
          first = false;
          w.key(field.key);
          write(w, m);
        };
        (one(f), ...);
        (void)one;  // variants without fields
      },
      Record<S>::FIELDS);
}

template <class T>
void write(CodeWriter& w, const T& value) {
  if constexpr (IsRecord<T>) {
    if (!w.open('{')) return;
    write_fields(w, value, true);
    w.close('}');
  } else if constexpr (IsTagged<T>) {
    if (!w.open('{')) return;
    w.key(Tagged<T>::TAG);
    w.name(Tagged<T>::NAMES[value.v.index()].json);
    std::visit([&](const auto& alt) { write_fields(w, alt, false); }, value.v);
    w.close('}');
  } else if constexpr (IsContent<T>) {
    if (!w.open('{')) return;
    w.key(Content<T>::TAG);
    w.name(Content<T>::NAMES[value.v.index()].json);
    w.out().byte(',');
    w.key(Content<T>::CONTENT);
    std::visit([&](const auto& alt) { write(w, alt.value); }, value.v);
    w.close('}');
  } else if constexpr (IsEnum<T>) {
    w.name(Enum<T>::NAMES[static_cast<std::size_t>(value)].json);
  } else {
    write_value(w, value);
  }
}

}  // namespace

Result<void> put_code(JsonOut& o, const XExpr& expr, int depth) {
  CodeWriter w(o, depth);
  write(w, expr);
  return w.result();
}

Result<void> check_lambda_code(const XExpr& expr) {
  JsonOut scratch;
  return put_code(scratch, expr, LAMBDA_CODE_DEPTH);
}

}  // namespace ziz::game
