#include "ziz/base/json.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

namespace ziz {

namespace {

// Builds the tree from nlohmann's SAX events; the lexing and the grammar are
// the library's, the tree shape and the nesting limit ours.
class TreeBuilder {
 public:
  explicit TreeBuilder(int max_depth) : max_depth_(max_depth) {}

  bool null() { return put(JsonValue(nullptr)); }
  bool boolean(bool b) { return put(JsonValue(b)); }
  // "-0" is no negative integer.
  bool number_integer(std::int64_t i) {
    return i < 0 ? put(JsonValue(i)) : put(JsonValue(static_cast<std::uint64_t>(i)));
  }
  bool number_unsigned(std::uint64_t u) { return put(JsonValue(u)); }
  bool number_float(double d, const std::string& /*text*/) { return put(JsonValue(d)); }
  bool string(std::string& s) { return put(JsonValue(std::move(s))); }
  bool binary(nlohmann::json::binary_t& /*unused*/) { return false; }

  bool start_object(std::size_t /*unknown*/) { return open(JsonValue(JsonObject{})); }
  bool start_array(std::size_t /*unknown*/) { return open(JsonValue(JsonArray{})); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& ex) {
    error_position_ = position;
    std::string what = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: <text>"
    auto colon = what.find(": ");
    message_ = colon == std::string::npos ? what : what.substr(colon + 2);
    return false;
  }

  JsonValue& root() { return root_; }
  bool too_deep() const { return too_deep_; }
  const std::string& message() const { return message_; }
  std::size_t error_position() const { return error_position_; }

 private:
  // Places a value in the open container (or as the root) and gives its address.
  JsonValue* place(JsonValue v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    JsonValue& top = *stack_.back();
    if (auto* a = std::get_if<JsonArray>(&top.v)) {
      a->push_back(std::move(v));
      return &a->back();
    }
    auto& o = std::get<JsonObject>(top.v);
    o.push_back(JsonMember{std::move(key_), std::move(v)});
    return &o.back().value;
  }
  bool put(JsonValue v) {
    place(std::move(v));
    return true;
  }
  bool open(JsonValue v) {
    if (static_cast<int>(stack_.size()) >= max_depth_) {
      too_deep_ = true;
      return false;
    }
    // A parent's vector only grows while it is the top, so addresses of
    // the open containers stay valid.
    stack_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  int max_depth_;
  JsonValue root_;
  std::vector<JsonValue*> stack_;
  std::string key_;
  bool too_deep_ = false;
  std::string message_;
  std::size_t error_position_ = 0;
};

// The offset of the first bracket that opens more than `max_depth` levels;
// the text before it has been read without fault.
std::size_t too_deep_at(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

std::string json_place(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      start = i + 1;
    }
  return fmt::format(" at line {} column {}", line, offset - start + 1);
}

std::size_t json_skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
    ++at;
  return at;
}

std::size_t json_value_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return at;
  char c = text[at];
  if (c == '"') {
    for (++at; at < text.size() && text[at] != '"'; ++at)
      if (text[at] == '\\') ++at;
    return at + 1;
  }
  if (c == '[' || c == '{') {
    int depth = 0;
    for (; at < text.size(); ++at) {
      c = text[at];
      if (c == '"') {
        at = json_value_end(text, at) - 1;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if ((c == ']' || c == '}') && --depth == 0) {
        return at + 1;
      }
    }
    return at;
  }
  // A number or a literal runs up to the next structural byte or space.
  while (at < text.size() && !std::strchr(",]} \t\n\r", text[at])) ++at;
  return at;
}

Result<JsonValue> parse_json(std::string_view text, JsonReadOptions options) {
  // nlohmann passes over a UTF-8 byte-order mark; a JSON text has none.
  if (text.starts_with("\xEF\xBB\xBF"))
    return fail("syntax error: byte-order mark before the value at line 1 column 1");
  TreeBuilder builder(options.max_depth);
  bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  if (ok) return std::move(builder.root());
  if (builder.too_deep())
    return fail("nesting deeper than {} levels{}", options.max_depth,
                json_place(text, too_deep_at(text, options.max_depth)));
  // nlohmann counts the offending byte as read.
  auto pos = builder.error_position();
  return fail("{}{}", builder.message(), json_place(text, pos == 0 ? 0 : pos - 1));
}

void json_append_string(std::string& out, std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    out.push_back('\\');
    switch (c) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case 0x08: out.push_back('b'); break;
      case 0x09: out.push_back('t'); break;
      case 0x0A: out.push_back('n'); break;
      case 0x0C: out.push_back('f'); break;
      case 0x0D: out.push_back('r'); break;
      default:
        out.append("u00");
        out.push_back(HEX[c >> 4]);
        out.push_back(HEX[c & 15]);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

void json_append_uint(std::string& out, std::uint64_t x) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  out.append(buf, r.ptr);
}

void json_append_int(std::string& out, std::int64_t x) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  out.append(buf, r.ptr);
}

namespace {

// Lays out shortest digits: plain notation when the first digit's decimal
// exponent lies within [lo, hi], else scientific.
template <class F>
void append_shortest(std::string& out, F x, int lo, int hi) {
  if (!std::isfinite(x)) {
    out.append("null");
    return;
  }
  if (std::signbit(x)) out.push_back('-');
  if (x == 0) {
    out.append("0.0");
    return;
  }
  // Scientific shortest form "d.ddde±x" gives the digits and the exponent of
  // the first one; the layout is ours.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  auto epos = sci.find('e');
  char digits[24];
  int n = 0;
  for (char c : sci.substr(0, epos))
    if (c != '.') digits[n++] = c;
  int e = 0;
  // from_chars takes a "-" but no "+".
  std::from_chars(sci.data() + epos + (sci[epos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), e);
  if (e >= lo && e <= hi) {
    if (e < 0) {
      out.append("0.");
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out.append(digits, static_cast<std::size_t>(n));
    } else if (e >= n - 1) {
      out.append(digits, static_cast<std::size_t>(n));
      out.append(static_cast<std::size_t>(e - (n - 1)), '0');
      out.append(".0");
    } else {
      out.append(digits, static_cast<std::size_t>(e + 1));
      out.push_back('.');
      out.append(digits + e + 1, static_cast<std::size_t>(n - e - 1));
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits + 1, static_cast<std::size_t>(n - 1));
  }
  out.push_back('e');
  out.push_back(e < 0 ? '-' : '+');
  json_append_int(out, e < 0 ? -e : e);
}

}  // namespace

void json_append_double(std::string& out, double x) { append_shortest(out, x, -5, 15); }

void json_append_float(std::string& out, float x) { append_shortest(out, x, -6, 12); }

namespace {

struct TreeWriter {
  std::string& out;
  int max_depth;

  Result<void> write(const JsonValue& value, int depth) {
    return std::visit(
        [&]<class T>(const T& x) -> Result<void> {
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            out.append("null");
          } else if constexpr (std::is_same_v<T, bool>) {
            out.append(x ? "true" : "false");
          } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            json_append_uint(out, x);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            json_append_int(out, x);
          } else if constexpr (std::is_same_v<T, double>) {
            json_append_double(out, x);
          } else if constexpr (std::is_same_v<T, std::string>) {
            json_append_string(out, x);
          } else {
            if (depth >= max_depth) return fail("nesting deeper than {} levels", max_depth);
            constexpr bool is_array = std::is_same_v<T, JsonArray>;
            out.push_back(is_array ? '[' : '{');
            bool first = true;
            for (const auto& e : x) {
              if (!first) out.push_back(',');
              first = false;
              if constexpr (is_array) {
                ZIZ_TRY(write(e, depth + 1));
              } else {
                json_append_string(out, e.key);
                out.push_back(':');
                ZIZ_TRY(write(e.value, depth + 1));
              }
            }
            out.push_back(is_array ? ']' : '}');
          }
          return {};
        },
        value.v);
  }
};

}  // namespace

Result<void> write_json(const JsonValue& value, std::string& out, int max_depth) {
  return TreeWriter{out, max_depth}.write(value, 0);
}

Result<std::string> to_json_text(const JsonValue& value, int max_depth) {
  std::string out;
  ZIZ_TRY(write_json(value, out, max_depth));
  return out;
}

}  // namespace ziz
