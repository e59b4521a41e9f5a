#include "ziz/snap/gamedata/json_text.hpp"

#include <charconv>
#include <cstdint>
#include <string>

namespace ziz::snap {

namespace {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : s_(text) {}

  Result<esm::Value> document() {
    skip_space();
    esm::Value v = ZIZ_TRY(value(JSON_NESTING_BUDGET));
    skip_space();
    if (pos_ < s_.size()) return fault("trailing characters", pos_);
    return v;
  }

 private:
  std::unexpected<Error> fault(std::string_view what, std::size_t at) const {
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < at && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    return fail("{} at line {} column {}", what, line, at - line_start + 1);
  }

  bool at_end() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  Result<esm::Value> value(int budget) {
    if (at_end()) return fault("EOF while parsing a value", pos_);
    switch (peek()) {
      case '{': return object(budget);
      case '[': return array(budget);
      case '"': return esm::Value(ZIZ_TRY(string()));
      case 't': return literal("true", esm::Value(true));
      case 'f': return literal("false", esm::Value(false));
      case 'n': return literal("null", esm::Value(nullptr));
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number();
        return fault("expected value", pos_);
    }
  }

  Result<esm::Value> literal(std::string_view word, esm::Value v) {
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (pos_ + i >= s_.size()) return fault("EOF while parsing a value", pos_ + i);
      if (s_[pos_ + i] != word[i]) return fault("expected value", pos_ + i);
    }
    pos_ += word.size();
    return v;
  }

  Result<void> open(int& budget) {
    if (--budget == 0) return fault("recursion limit exceeded", pos_);
    ++pos_;
    skip_space();
    return {};
  }

  Result<esm::Value> array(int budget) {
    ZIZ_TRY(open(budget));
    esm::Value out = esm::Value::array();
    if (!at_end() && peek() == ']') {
      ++pos_;
      return out;
    }
    for (;;) {
      out.push_back(ZIZ_TRY(value(budget)));
      skip_space();
      if (at_end()) return fault("EOF while parsing a list", pos_);
      if (peek() == ']') {
        ++pos_;
        return out;
      }
      if (peek() != ',') return fault("expected `,` or `]`", pos_);
      ++pos_;
      skip_space();
    }
  }

  Result<esm::Value> object(int budget) {
    ZIZ_TRY(open(budget));
    esm::Value out = esm::Value::object();
    if (!at_end() && peek() == '}') {
      ++pos_;
      return out;
    }
    for (;;) {
      if (at_end()) return fault("EOF while parsing an object", pos_);
      if (peek() != '"') return fault("key must be a string", pos_);
      std::string key = ZIZ_TRY(string());
      skip_space();
      if (at_end()) return fault("EOF while parsing an object", pos_);
      if (peek() != ':') return fault("expected `:`", pos_);
      ++pos_;
      skip_space();
      // An existing key keeps its place and takes the later value.
      out[key] = ZIZ_TRY(value(budget));
      skip_space();
      if (at_end()) return fault("EOF while parsing an object", pos_);
      if (peek() == '}') {
        ++pos_;
        return out;
      }
      if (peek() != ',') return fault("expected `,` or `}`", pos_);
      ++pos_;
      skip_space();
    }
  }

  Result<std::uint32_t> hex4() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return fault("EOF while parsing a string", pos_);
      const char c = peek();
      std::uint32_t d;
      if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
      else return fault("invalid escape", pos_);
      v = v << 4 | d;
      ++pos_;
    }
    return v;
  }

  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // The text is UTF-8 already; only escapes and control characters need care.
  Result<std::string> string() {
    ++pos_;  // the opening quote
    std::string out;
    for (;;) {
      if (at_end()) return fault("EOF while parsing a string", pos_);
      const char c = peek();
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) return fault("control character in string", pos_);
      if (c != '\\') {
        out += c;
        ++pos_;
        continue;
      }
      const std::size_t escape_at = pos_;
      ++pos_;
      if (at_end()) return fault("EOF while parsing a string", pos_);
      const char e = peek();
      ++pos_;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = ZIZ_TRY(hex4());
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fault("lone trailing surrogate in hex escape", escape_at);
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (pos_ + 1 >= s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u')
              return fault("lone leading surrogate in hex escape", escape_at);
            pos_ += 2;
            const std::uint32_t low = ZIZ_TRY(hex4());
            if (low < 0xDC00 || low > 0xDFFF) return fault("lone leading surrogate in hex escape", escape_at);
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default: return fault("invalid escape", escape_at);
      }
    }
  }

  bool digit() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

  Result<esm::Value> number() {
    const std::size_t start = pos_;
    bool integral = true;
    if (peek() == '-') ++pos_;
    if (!digit()) return fault(at_end() ? "EOF while parsing a value" : "invalid number", pos_);
    if (peek() == '0') {
      ++pos_;
    } else {
      while (digit()) ++pos_;
    }
    if (!at_end() && peek() == '.') {
      integral = false;
      ++pos_;
      if (!digit()) return fault(at_end() ? "EOF while parsing a value" : "invalid number", pos_);
      while (digit()) ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integral = false;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (!digit()) return fault(at_end() ? "EOF while parsing a value" : "invalid number", pos_);
      while (digit()) ++pos_;
    }
    const char* first = s_.data() + start;
    const char* last = s_.data() + pos_;
    if (integral) {
      // Integers keep their exact value while it fits 64 bits.
      if (*first == '-') {
        std::int64_t v = 0;
        if (auto [p, ec] = std::from_chars(first, last, v); ec == std::errc() && p == last) return esm::Value(v);
      } else {
        std::uint64_t v = 0;
        if (auto [p, ec] = std::from_chars(first, last, v); ec == std::errc() && p == last) return esm::Value(v);
      }
    }
    double d = 0;
    auto [p, ec] = std::from_chars(first, last, d);
    if (ec != std::errc() || p != last) return fault("number out of range", start);
    return esm::Value(d);
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

Result<esm::Value> parse_json_text(std::string_view text) { return JsonParser(text).document(); }

}  // namespace ziz::snap
