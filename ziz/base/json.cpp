#include "ziz/base/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "ziz/base/json_reader.hpp"
#include "ziz/base/json_tree.hpp"

namespace ziz {

namespace {

// Builds the tree bottom-up: the elements of open arrays wait on one stack,
// the members of open objects on another (a member's value is written into
// it where it stands), and a container that closes takes its entries from
// the top in one exactly sized move.
class TreeBuilder {
 public:
  TreeBuilder() {
    values_.reserve(16);
    members_.reserve(16);
  }

  void null() { place(JsonValue(nullptr)); }
  void boolean(bool b) { place(JsonValue(b)); }
  void string(std::string_view s) { place(JsonValue(std::string(s))); }
  const char* number(const JsonNumber& n) {
    const JsonTreeNumber v = json_tree_number(n);
    switch (v.kind) {
      case JsonTreeNumber::Kind::uint: place(JsonValue(v.u)); return nullptr;
      case JsonTreeNumber::Kind::sint: place(JsonValue(v.i)); return nullptr;
      case JsonTreeNumber::Kind::real: place(JsonValue(v.d)); return nullptr;
      case JsonTreeNumber::Kind::out_of_range: break;
    }
    return "number out of range";
  }
  void begin_array() { in_object_.push_back(false); }
  void begin_object() { in_object_.push_back(true); }
  void key(std::string_view k) { members_.push_back(JsonMember{std::string(k), JsonValue()}); }
  void end_array(std::size_t n) {
    in_object_.pop_back();
    const auto first = values_.end() - static_cast<std::ptrdiff_t>(n);
    JsonArray a(std::make_move_iterator(first), std::make_move_iterator(values_.end()));
    values_.erase(first, values_.end());
    place(JsonValue(std::move(a)));
  }
  void end_object(std::size_t n) {
    in_object_.pop_back();
    const auto first = members_.end() - static_cast<std::ptrdiff_t>(n);
    JsonObject o(std::make_move_iterator(first), std::make_move_iterator(members_.end()));
    members_.erase(first, members_.end());
    place(JsonValue(std::move(o)));
  }

  JsonValue take() { return std::move(values_.back()); }

 private:
  void place(JsonValue&& v) {
    if (!in_object_.empty() && in_object_.back()) members_.back().value = std::move(v);
    else values_.push_back(std::move(v));
  }

  std::vector<JsonValue> values_;
  std::vector<JsonMember> members_;
  std::vector<bool> in_object_;
};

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

JsonDouble json_number_double(std::string_view text) {
  JsonDouble out;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out.value);
  if (ec == std::errc()) return out;
  // Out of range one way or the other: the C library tells which, and gives
  // the correctly rounded tiny value.
  const std::string copy(text);
  out.value = std::strtod(copy.c_str(), nullptr);
  if (std::isinf(out.value)) out.overflow = true;
  else out.underflow = true;
  return out;
}

Result<void> json_refuse_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF"))
    return fail("syntax error: byte-order mark before the value at line 1 column 1");
  return {};
}

std::string_view json_too_deep_text(int max_depth, std::string& storage) {
  static const std::string usual = fmt::format("nesting deeper than {} levels", JSON_MAX_DEPTH);
  if (max_depth == JSON_MAX_DEPTH) return usual;
  storage = fmt::format("nesting deeper than {} levels", max_depth);
  return storage;
}

Result<JsonValue> parse_json(std::string_view text, JsonReadOptions options) {
  ZIZ_TRY(json_refuse_bom(text));
  std::string storage;
  TreeBuilder builder;
  ZIZ_TRY(read_json_text(text, JsonSyntax{options.max_depth, json_too_deep_text(options.max_depth, storage)}, builder));
  return builder.take();
}

namespace {

// Shortest round-trip digits laid out in plain notation when the first
// digit's decimal exponent lies within [lo, hi], else scientific; the digits
// and the exponent come straight from one scientific conversion. Writes at
// most 32 bytes at `out` and gives the end.
template <class F>
char* layout_shortest(char* out, F x, int lo, int hi) {
  if (!std::isfinite(x)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  if (std::signbit(x)) *out++ = '-';
  if (x == 0) {
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  char buf[40];
  const char* const end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific).ptr;
  // "d.ddde+xx": the digits without the point, then the exponent.
  char digits[24];
  int n = 0;
  const char* q = buf;
  for (; *q != 'e'; ++q)
    if (*q != '.') digits[n++] = *q;
  ++q;
  const bool negative_exponent = *q++ == '-';
  int e = 0;
  for (; q != end; ++q) e = e * 10 + (*q - '0');
  if (negative_exponent) e = -e;
  auto copy = [&](const char* from, int count) {
    std::memcpy(out, from, static_cast<std::size_t>(count));
    out += count;
  };
  if (e >= lo && e <= hi) {
    if (e < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < -e - 1; ++i) *out++ = '0';
      copy(digits, n);
    } else if (e >= n - 1) {
      copy(digits, n);
      for (int i = 0; i < e - (n - 1); ++i) *out++ = '0';
      *out++ = '.';
      *out++ = '0';
    } else {
      copy(digits, e + 1);
      *out++ = '.';
      copy(digits + e + 1, n - e - 1);
    }
    return out;
  }
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    copy(digits + 1, n - 1);
  }
  *out++ = 'e';
  *out++ = e < 0 ? '-' : '+';
  return std::to_chars(out, out + 4, e < 0 ? -e : e).ptr;
}

}  // namespace

namespace {

// Bytes that a JSON string must escape: the quotation mark, the backslash
// and the controls below 0x20.
inline bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Eight bytes at once: true when none of them needs an escape.
inline bool plain_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull;
  const std::uint64_t quote = w ^ (ONES * '"'), slash = w ^ (ONES * '\\');
  // A byte below 0x20 borrows in `w - 0x20`; bytes of 0x80 and more are
  // let through by `& ~w`.
  const std::uint64_t stop = ((quote - ONES) & ~quote) | ((slash - ONES) & ~slash) | ((w - ONES * 0x20) & ~w);
  return (stop & HIGH) == 0;
}

// Writes into a buffer sized ahead: each piece asks for the room it can take
// at most, then writes without further checks.
class Emitter {
 public:
  // The string is opened to its whole capacity while the emitter writes, and
  // cut back to what was written when it is done.
  explicit Emitter(std::string& out) : out_(out) {
    const std::size_t n = out.size();
    out_.resize_and_overwrite(out_.capacity(), [](char*, std::size_t size) { return size; });
    at_ = out_.data() + n;
    end_ = out_.data() + out_.size();
  }
  ~Emitter() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  char* room(std::size_t k) {
    if (static_cast<std::size_t>(end_ - at_) < k) [[unlikely]]
      grow(k);
    return at_;
  }
  template <std::size_t N>
  void word(const char (&w)[N]) {
    std::memcpy(room(N - 1), w, N - 1);
    at_ += N - 1;
  }
  void put(char c) {
    *room(1) = c;
    ++at_;
  }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    at_ += s.size();
  }

  void string(std::string_view s) {
    // The longest it can take: six bytes for each byte, and the quotes.
    at_ = quoted(room(s.size() * 6 + 2), s);
  }
  // A member's key with what stands before its value: `"key":`, after a
  // comma unless it is the first.
  void key(std::string_view s, bool first) {
    char* p = room(s.size() * 6 + 4);
    if (!first) *p++ = ',';
    p = quoted(p, s);
    *p++ = ':';
    at_ = p;
  }

  // Writes `s` quoted at `p`, which has room for it, and gives the end.
  static char* quoted(char* p, std::string_view s) {
    static constexpr char HEX[] = "0123456789abcdef";
    *p++ = '"';
    const char* in = s.data();
    const char* const end = in + s.size();
    for (;;) {
      const char* run = in;
      while (end - in >= 8 && plain_word(in)) in += 8;
      while (in != end && !needs_escape(static_cast<unsigned char>(*in))) ++in;
      std::memcpy(p, run, static_cast<std::size_t>(in - run));
      p += in - run;
      if (in == end) break;
      const auto c = static_cast<unsigned char>(*in++);
      *p++ = '\\';
      switch (c) {
        case '"': *p++ = '"'; break;
        case '\\': *p++ = '\\'; break;
        case 0x08: *p++ = 'b'; break;
        case 0x09: *p++ = 't'; break;
        case 0x0A: *p++ = 'n'; break;
        case 0x0C: *p++ = 'f'; break;
        case 0x0D: *p++ = 'r'; break;
        default:
          *p++ = 'u';
          *p++ = '0';
          *p++ = '0';
          *p++ = HEX[c >> 4];
          *p++ = HEX[c & 15];
      }
    }
    *p++ = '"';
    return p;
  }

  template <class I>
  void integer(I x) {
    char* p = room(24);
    at_ = std::to_chars(p, p + 24, x).ptr;
  }

  template <class F>
  void shortest(F x, int lo, int hi) {
    char* p = room(40);
    at_ = layout_shortest(p, x, lo, hi);
  }

 private:
  // The string already stands open to its capacity; it doubles, so that
  // many short appends to one buffer stay linear.
  [[gnu::noinline]] void grow(std::size_t k) {
    const auto n = static_cast<std::size_t>(at_ - out_.data());
    out_.resize_and_overwrite(std::max(n + k, out_.capacity() * 2), [](char*, std::size_t size) { return size; });
    at_ = out_.data() + n;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* at_;
  char* end_;
};

}  // namespace

void json_append_string(std::string& out, std::string_view s) { Emitter(out).string(s); }
void json_append_uint(std::string& out, std::uint64_t x) { Emitter(out).integer(x); }
void json_append_int(std::string& out, std::int64_t x) { Emitter(out).integer(x); }
void json_append_double(std::string& out, double x) { Emitter(out).shortest(x, -5, 15); }
void json_append_float(std::string& out, float x) { Emitter(out).shortest(x, -6, 12); }

namespace {

// The writers stop at the container that opens one level too many, leaving
// what was written before it; the refusal is told once, at the top.
struct TreeWriter {
  Emitter& e;
  int max_depth;

  bool write(const JsonValue& value, int depth) {
    switch (value.v.index()) {
      case 0:
        e.word("null");
        return true;
      case 1:
        if (*std::get_if<bool>(&value.v)) e.word("true");
        else e.word("false");
        return true;
      case 2:
        e.integer(*std::get_if<std::uint64_t>(&value.v));
        return true;
      case 3:
        e.integer(*std::get_if<std::int64_t>(&value.v));
        return true;
      case 4:
        e.shortest(*std::get_if<double>(&value.v), -5, 15);
        return true;
      case 5:
        e.string(*std::get_if<std::string>(&value.v));
        return true;
      case 6: {
        if (depth >= max_depth) return false;
        const JsonArray& a = *std::get_if<JsonArray>(&value.v);
        e.put('[');
        for (std::size_t i = 0; i < a.size(); ++i) {
          if (i) e.put(',');
          if (!write(a[i], depth + 1)) return false;
        }
        e.put(']');
        return true;
      }
      default: {
        if (depth >= max_depth) return false;
        const JsonObject& o = *std::get_if<JsonObject>(&value.v);
        e.put('{');
        for (std::size_t i = 0; i < o.size(); ++i) {
          e.key(o[i].key, i == 0);
          if (!write(o[i].value, depth + 1)) return false;
        }
        e.put('}');
        return true;
      }
    }
  }
};

struct NodeWriter {
  Emitter& e;
  int max_depth;

  bool write(const JsonNode& value, int depth) {
    switch (value.kind()) {
      case JsonKind::null: e.word("null"); return true;
      case JsonKind::boolean:
        if (value.boolean()) e.word("true");
        else e.word("false");
        return true;
      case JsonKind::uint: e.integer(value.uint()); return true;
      case JsonKind::sint: e.integer(value.sint()); return true;
      case JsonKind::real: e.shortest(value.real(), -5, 15); return true;
      case JsonKind::string: e.string(value.string()); return true;
      case JsonKind::array: {
        if (depth >= max_depth) return false;
        e.put('[');
        bool first = true;
        for (const JsonNode& v : value.elements()) {
          if (!first) e.put(',');
          first = false;
          if (!write(v, depth + 1)) return false;
        }
        e.put(']');
        return true;
      }
      case JsonKind::object: {
        if (depth >= max_depth) return false;
        e.put('{');
        bool first = true;
        for (const JsonNodeMember& m : value.members()) {
          e.key(m.key, first);
          first = false;
          if (!write(m.value, depth + 1)) return false;
        }
        e.put('}');
        return true;
      }
    }
    return true;
  }
};

}  // namespace

Result<void> write_json(const JsonValue& value, std::string& out, int max_depth) {
  Emitter e(out);
  if (!TreeWriter{e, max_depth}.write(value, 0)) return fail("nesting deeper than {} levels", max_depth);
  return {};
}

Result<void> write_json(const JsonNode& value, std::string& out, int max_depth) {
  Emitter e(out);
  if (!NodeWriter{e, max_depth}.write(value, 0)) return fail("nesting deeper than {} levels", max_depth);
  return {};
}

Result<std::string> to_json_text(const JsonValue& value, int max_depth) {
  std::string out;
  ZIZ_TRY(write_json(value, out, max_depth));
  return out;
}

}  // namespace ziz
