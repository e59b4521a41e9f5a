// Writing the IR's JSON text straight into the caller's buffer, key by key,
// from the shape tables.

#include <cmath>

#include "ziz/base/windows_1252.hpp"
#include "ziz/script/ir/json.hpp"
#include "ziz/script/ir/json_schema.hpp"

namespace ziz::script {

namespace {

using namespace json_schema;

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), start_(out.size()) {}

  // Opens an array or object; false once the text would nest too deep, or
  // once anything has been refused (the rest is then not written).
  bool open(char c) {
    if (!error_.empty()) return false;
    if (++depth_ > JSON_MAX_DEPTH) {
      refuse(fmt::format("nesting deeper than {} levels", JSON_MAX_DEPTH));
      return false;
    }
    out_.push_back(c);
    return true;
  }
  void close(char c) {
    --depth_;
    out_.push_back(c);
  }
  void refuse(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }
  // `"key":` — keys are fixed snake_case words, nothing to escape.
  void key(std::string_view k) {
    out_.push_back('"');
    out_.append(k);
    out_.append("\":");
  }
  void comma() { out_.push_back(','); }
  std::string& out() { return out_; }

  // On a refusal the buffer is cut back to where this text began.
  Result<void> result() {
    if (error_.empty()) return {};
    out_.resize(start_);
    return fail_text(std::move(error_));
  }

 private:
  std::string& out_;
  std::size_t start_;
  int depth_ = 0;
  std::string error_;
};

template <class T>
void write(Writer& w, const T& value);

void write_value(Writer& w, double x) {
  if (!std::isfinite(x)) {
    w.refuse(fmt::format("a float that is not finite ({}) has no JSON form", x));
    return;
  }
  json_append_double(w.out(), x);
}
void write_value(Writer& w, std::uint16_t x) { json_append_uint(w.out(), x); }
void write_value(Writer& w, std::uint32_t x) { json_append_uint(w.out(), x); }
void write_value(Writer& w, std::int32_t x) { json_append_int(w.out(), x); }
void write_value(Writer& w, bool b) { w.out().append(b ? "true" : "false"); }
void write_value(Writer& w, const std::string& s) {
  if (!is_valid_utf8(s)) {
    w.refuse("text that is not UTF-8 has no JSON form");
    return;
  }
  json_append_string(w.out(), s);
}
void write_value(Writer& w, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    w.refuse(fmt::format("U+{:04X} is not a character", static_cast<std::uint32_t>(c)));
    return;
  }
  std::string s;
  append_utf8(s, c);
  json_append_string(w.out(), s);
}
void write_value(Writer& w, const Bytes& bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  auto& out = w.out();
  out.push_back('"');
  for (auto b : bytes) {
    out.push_back(HEX[b >> 4]);
    out.push_back(HEX[b & 15]);
  }
  out.push_back('"');
}

template <class T>
void write_value(Writer& w, const std::vector<T>& list) {
  if (!w.open('[')) return;
  bool first = true;
  for (const auto& e : list) {
    if (!first) w.comma();
    first = false;
    write(w, e);
  }
  w.close(']');
}
template <class T>
void write_value(Writer& w, const std::optional<T>& v) {
  if (v) write(w, *v);
  else w.out().append("null");
}
template <class T>
void write_value(Writer& w, const Box<T>& b) {
  write(w, *b);
}

template <class M>
bool holds_nothing(const M& m) {
  if constexpr (requires { m.has_value(); }) return !m.has_value();
  else if constexpr (std::is_same_v<M, bool>) return !m;
  else if constexpr (requires { m.empty(); }) return m.empty();
  else return false;
}

// The fields of a record or variant; `first` when nothing precedes them in
// the object.
template <class S>
void write_fields(Writer& w, const S& s, bool first) {
  std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& field) {
          const auto& m = s.*(field.member);
          if (field.presence == Presence::OmitEmpty && holds_nothing(m)) return;
          if (!first) w.comma();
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
void write(Writer& w, const T& value) {
  if constexpr (IsRecord<T>) {
    if (!w.open('{')) return;
    write_fields(w, value, true);
    w.close('}');
  } else if constexpr (IsTagged<T>) {
    if (!w.open('{')) return;
    w.key(Tagged<T>::TAG);
    auto i = value.v.index();
    w.out().push_back('"');
    w.out().append(Tagged<T>::NAMES[i].json);
    w.out().push_back('"');
    std::visit([&](const auto& alt) { write_fields(w, alt, false); }, value.v);
    w.close('}');
  } else if constexpr (IsContent<T>) {
    if (!w.open('{')) return;
    w.key(Content<T>::TAG);
    w.out().push_back('"');
    w.out().append(Content<T>::NAMES[value.v.index()].json);
    w.out().append("\",");
    w.key(Content<T>::CONTENT);
    std::visit([&](const auto& alt) { write(w, alt.value); }, value.v);
    w.close('}');
  } else if constexpr (IsEnum<T>) {
    w.out().push_back('"');
    w.out().append(Enum<T>::NAMES[static_cast<std::size_t>(value)].json);
    w.out().push_back('"');
  } else {
    write_value(w, value);
  }
}

template <class T>
Result<void> write_text(const T& value, std::string& out) {
  Writer w(out);
  write(w, value);
  return w.result();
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
  Writer w(out);
  if (w.open('[')) {
    for (std::size_t i = 0; i < stmts.size(); ++i) {
      if (i) w.comma();
      write(w, stmts[i]);
    }
    w.close(']');
  }
  return w.result();
}

Result<void> tokens_to_json(std::span<const Token> tokens, std::string& out) {
  Writer w(out);
  if (w.open('[')) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (i) w.comma();
      write(w, tokens[i]);
    }
    w.close(']');
  }
  return w.result();
}

Result<void> var_ref_to_json(const VarRef& var, std::string& out) { return write_text(var, out); }

}  // namespace ziz::script
