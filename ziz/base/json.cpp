#include "ziz/base/json.hpp"
#include "ziz/base/json_pretty.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <type_traits>

#include "ziz/base/json_reader.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/base/json_unique.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/os_memory.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ZIZ_JSON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIZ_JSON_ASAN 1
#endif
#endif
#ifdef ZIZ_JSON_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace ziz {

// ---- the slabs of a tree read from text ------------------------------------------

namespace {

// A slab is a run of pages cut into units of this size, each aligned to it
// and starting with a head, so that a block finds its slab from its own
// address. A block larger than an eighth of a unit comes from the heap, so
// that a unit is never mostly left empty.
constexpr std::size_t UNIT_BYTES = std::size_t{16} << 10;
constexpr std::size_t SLAB_BLOCK_MAX = UNIT_BYTES / 8;
// A tree's first unit's worth of blocks comes from the heap, so that the
// tree of a short text takes what its heap blocks would: a slab is aligned
// to a unit whatever its size, and the heap leaves most of a unit beside a
// small one. The first slab is one unit; each next one doubles, up to slabs
// that whole huge pages back, as the arena tree's blocks are.
constexpr std::size_t HEAP_FIRST_BYTES = UNIT_BYTES;
constexpr std::size_t SLAB_MAX_BYTES = std::size_t{4} << 20;
constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// The head of each unit. Only the first unit's counts: how many of the
// slab's blocks live, plus the reader's hold while it still cuts blocks
// from it, and the slab's size.
struct UnitHead {
  UnitHead* slab;
  std::atomic<std::size_t> live;
  std::size_t bytes;
};
constexpr std::size_t READER_HOLD = std::size_t{1} << 62;

std::align_val_t slab_alignment(std::size_t bytes) {
  return std::align_val_t{bytes >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : UNIT_BYTES};
}

// Blocks not yet handed out, or handed back, read as freed memory to the
// address checks, as heap blocks would.
void hide(const void* b, std::size_t size) {
#ifdef ZIZ_JSON_ASAN
  ASAN_POISON_MEMORY_REGION(b, size);
#else
  static_cast<void>(b), static_cast<void>(size);
#endif
}
void show(const void* b, std::size_t size) {
#ifdef ZIZ_JSON_ASAN
  ASAN_UNPOISON_MEMORY_REGION(b, size);
#else
  static_cast<void>(b), static_cast<void>(size);
#endif
}

void drop(UnitHead* slab, std::size_t blocks) noexcept {
  if (slab->live.fetch_sub(blocks, std::memory_order_acq_rel) != blocks) return;
  const std::size_t bytes = slab->bytes;
  show(slab, bytes);
  ::operator delete(slab, slab_alignment(bytes));
}

// Cuts the blocks of one tree from slabs in turn; a slab it leaves goes when
// its last block does.
class SlabCutter {
 public:
  SlabCutter() = default;
  SlabCutter(const SlabCutter&) = delete;
  SlabCutter& operator=(const SlabCutter&) = delete;
  ~SlabCutter() { leave(); }

  // Null when the block is too large for a slab.
  void* take(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > SLAB_BLOCK_MAX) return nullptr;
    if (heap_left_ != 0) {
      heap_left_ -= std::min(heap_left_, bytes);
      return nullptr;
    }
    if (static_cast<std::size_t>(unit_end_ - next_) < bytes) next_unit();
    void* b = next_;
    next_ += bytes;
    ++cut_;
    show(b, bytes);
    return b;
  }

 private:
  void next_unit() {
    if (unit_end_ == slab_end_) {
      open();
    } else {
      show(unit_end_, sizeof(UnitHead));
      ::new (unit_end_) UnitHead{slab_, {0}, 0};
      next_ = unit_end_ + sizeof(UnitHead);
      unit_end_ += UNIT_BYTES;
    }
  }
  void open() {
    leave();
    const std::size_t bytes = next_bytes_;
    void* raw = ::operator new(bytes, slab_alignment(bytes));
    if (bytes >= HUGE_PAGE_BYTES) advise_huge_pages(raw, bytes);
    slab_ = ::new (raw) UnitHead{nullptr, {READER_HOLD}, bytes};
    slab_->slab = slab_;
    next_ = static_cast<char*>(raw) + sizeof(UnitHead);
    unit_end_ = static_cast<char*>(raw) + UNIT_BYTES;
    slab_end_ = static_cast<char*>(raw) + bytes;
    cut_ = 0;
    hide(next_, bytes - sizeof(UnitHead));
    if (next_bytes_ < SLAB_MAX_BYTES) next_bytes_ *= 2;
  }
  // The hold becomes the count of blocks cut; some may be gone already.
  void leave() noexcept {
    if (slab_ == nullptr) return;
    drop(slab_, READER_HOLD - cut_);
    slab_ = nullptr;
    next_ = unit_end_ = slab_end_ = nullptr;
  }

  UnitHead* slab_ = nullptr;
  char* next_ = nullptr;
  char* unit_end_ = nullptr;
  char* slab_end_ = nullptr;
  std::size_t cut_ = 0;
  std::size_t heap_left_ = HEAP_FIRST_BYTES;
  std::size_t next_bytes_ = UNIT_BYTES;
};

}  // namespace

void json_detail::free_slab_block(const void* block, std::size_t bytes) noexcept {
  // The whole cut, padding too: a partly hidden last word would stay readable.
  hide(block, (bytes + 7) & ~std::size_t{7});
  const auto unit = reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{UNIT_BYTES} - 1);
  drop(reinterpret_cast<const UnitHead*>(unit)->slab, 1);
}

struct json_detail::SlabAccess {
  static JsonString string(SlabCutter& cutter, std::string_view s) {
    if (s.size() <= JsonString::IN_LINE) return JsonString(s);
    char* b = static_cast<char*>(cutter.take(sizeof(std::size_t) + s.size()));
    if (b == nullptr) return JsonString(s);
    ::new (b) std::size_t(s.size() | IN_SLAB);
    std::memcpy(b + sizeof(std::size_t), s.data(), s.size());
    JsonString out;
    out.raw_ = reinterpret_cast<std::uint64_t>(b);
    return out;
  }
  // Empty, with room for exactly `n` entries.
  template <class T>
  static JsonList<T> list(SlabCutter& cutter, std::size_t n) {
    using Head = typename JsonList<T>::Head;
    JsonList<T> out;
    if (n == 0) return out;
    void* b = cutter.take(sizeof(Head) + n * sizeof(T));
    if (b == nullptr) {
      out.reserve(n);
      return out;
    }
    out.h_ = ::new (b) Head{0, n | IN_SLAB};
    return out;
  }
  // A list of exactly `n` entries, each made in its place from the next of
  // `from`, with no entry made and moved again.
  template <class T, class... From>
  static JsonList<T> list_of(SlabCutter& cutter, std::size_t n, From*... from) {
    JsonList<T> out = list<T>(cutter, n);
    for (std::size_t i = 0; i < n; ++i) ::new (out.items() + i) T{std::move(from[i])...};
    if (n != 0) out.h_->size = n;
    return out;
  }
};

namespace {

// Builds the tree bottom-up, as the arena tree is built: the values of open
// containers wait on one stack (a member's value among them) and the keys of
// open objects on another; a container that closes takes its entries from
// the tops, each moved once into storage of its exact size. A string is
// made once, in its place on the stack.
class TreeBuilder {
 public:
  explicit TreeBuilder(bool unique_keys) : unique_keys_(unique_keys) {
    values_.reserve(64);
    keys_.reserve(32);
  }

  void null() { values_.emplace_back(); }
  void boolean(bool b) { values_.emplace_back(b); }
  void string(std::string_view s) { values_.emplace_back(json_detail::SlabAccess::string(slabs_, s)); }
  const char* number(const JsonNumber& n) {
    const JsonTreeNumber v = json_tree_number(n);
    switch (v.kind) {
      case JsonTreeNumber::Kind::uint: values_.emplace_back(v.u); return nullptr;
      case JsonTreeNumber::Kind::sint: values_.emplace_back(v.i); return nullptr;
      case JsonTreeNumber::Kind::real: values_.emplace_back(v.d); return nullptr;
      case JsonTreeNumber::Kind::out_of_range: break;
    }
    return "number out of range";
  }
  void begin_array() {}
  void begin_object() {}
  void key(std::string_view k) { keys_.emplace_back(json_detail::SlabAccess::string(slabs_, k)); }
  void end_array(std::size_t n) {
    const auto first = values_.end() - static_cast<std::ptrdiff_t>(n);
    JsonArray a = json_detail::SlabAccess::list_of<JsonValue>(slabs_, n, &*first);
    values_.erase(first, values_.end());
    values_.emplace_back(std::move(a));
  }
  void end_object(std::size_t n) {
    const auto value = values_.end() - static_cast<std::ptrdiff_t>(n);
    const auto key = keys_.end() - static_cast<std::ptrdiff_t>(n);
    const std::size_t kept =
        unique_keys_ ? json_detail::fold_repeated_keys(&*key, &*value, n, [](const JsonString& k) { return k.view(); })
                     : n;
    JsonObject o = json_detail::SlabAccess::list_of<JsonMember>(slabs_, kept, &*key, &*value);
    values_.erase(value, values_.end());
    keys_.erase(key, keys_.end());
    values_.emplace_back(std::move(o));
  }

  JsonValue take() { return std::move(values_.back()); }

 private:
  // First, so that it leaves its last slab after the values are gone.
  SlabCutter slabs_;
  std::vector<JsonValue> values_;
  std::vector<JsonString> keys_;
  bool unique_keys_;
};

}  // namespace

// ---- the owning tree ------------------------------------------------------------

JsonString::JsonString(std::string_view s) {
  if (s.empty()) return;
  if (s.size() <= IN_LINE) {
    raw_ = s.size() << 1 | 1;
    std::memcpy(reinterpret_cast<char*>(&raw_) + 1, s.data(), s.size());
    return;
  }
  char* b = static_cast<char*>(::operator new(sizeof(std::size_t) + s.size()));
  ::new (b) std::size_t(s.size());
  std::memcpy(b + sizeof(std::size_t), s.data(), s.size());
  raw_ = reinterpret_cast<std::uint64_t>(b);
}

JsonValue::JsonValue(const JsonValue& o) : u_(0), kind_(o.kind_) {
  switch (kind_) {
    case JsonKind::null: break;
    case JsonKind::boolean: b_ = o.b_; break;
    case JsonKind::uint: u_ = o.u_; break;
    case JsonKind::sint: i_ = o.i_; break;
    case JsonKind::real: d_ = o.d_; break;
    case JsonKind::string: ::new (&s_) JsonString(o.s_); break;
    case JsonKind::array: ::new (&a_) JsonArray(o.a_); break;
    case JsonKind::object: ::new (&o_) JsonObject(o.o_); break;
  }
}

JsonValue& JsonValue::operator=(const JsonValue& o) {
  // Copied first: `o` may lie inside this value.
  if (this != &o) *this = JsonValue(o);
  return *this;
}

bool operator==(const JsonValue& a, const JsonValue& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case JsonKind::null: return true;
    case JsonKind::boolean: return a.b_ == b.b_;
    case JsonKind::uint: return a.u_ == b.u_;
    case JsonKind::sint: return a.i_ == b.i_;
    case JsonKind::real: return a.d_ == b.d_;
    case JsonKind::string: return a.s_ == b.s_;
    case JsonKind::array: return a.a_ == b.a_;
    case JsonKind::object: return a.o_ == b.o_;
  }
  return false;
}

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
  // The reader has checked the number's grammar, which the decimal form holds.
  const std::optional<DecimalReading<double>> r = read_decimal<double>(text);
  if (!r) return {};
  return {r->value, r->range == NumberRange::overflow, r->range == NumberRange::underflow};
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

namespace {

Result<JsonValue> read_value_tree(std::string_view text, JsonReadOptions options, bool unique_keys) {
  ZIZ_TRY(json_refuse_bom(text));
  std::string storage;
  TreeBuilder builder(unique_keys);
  ZIZ_TRY(read_json_text(text, JsonSyntax{options.max_depth, json_too_deep_text(options.max_depth, storage)}, builder));
  return builder.take();
}

}  // namespace

Result<JsonValue> parse_json_unique_keys(std::string_view text, JsonReadOptions options) {
  return read_value_tree(text, options, true);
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
      // Plain words are copied as they are checked, the rest byte by byte:
      // most keys and texts are short, and a copy call per run would cost
      // more than the run.
      while (end - in >= 8 && plain_word(in)) {
        std::memcpy(p, in, 8);
        in += 8;
        p += 8;
      }
      while (in != end && !needs_escape(static_cast<unsigned char>(*in))) *p++ = *in++;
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

  // A writer of a whole tree keeps its place in registers: it takes the
  // place and the end here, and gives the place back when it grows the
  // buffer or is done.
  char* at() const { return at_; }
  char* end() const { return end_; }
  void set_at(char* p) { at_ = p; }
  char* grow_at(char* p, std::size_t k) {
    at_ = p;
    grow(k);
    return at_;
  }

 private:
  // The string already stands open to its capacity; it doubles, so that
  // many short appends to one buffer stay linear, and past a megabyte it
  // grows fourfold: a whole tree's text is then copied fewer times, and the
  // pages of the room not yet written are never touched.
  [[gnu::noinline]] void grow(std::size_t k) {
    const auto n = static_cast<std::size_t>(at_ - out_.data());
    const std::size_t cap = out_.capacity();
    out_.resize_and_overwrite(std::max(n + k, cap >= (std::size_t{1} << 20) ? cap * 4 : cap * 2),
                              [](char*, std::size_t size) { return size; });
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

namespace {

// How the one compact writer sees each tree: the kind of a value, its
// scalar, its entries.
struct ValueTree {
  using Value = JsonValue;
  using Member = JsonMember;
  static JsonKind kind(const JsonValue& x) { return x.kind(); }
  static bool boolean(const JsonValue& x) { return *x.get_if<bool>(); }
  static std::uint64_t uint(const JsonValue& x) { return *x.get_if<std::uint64_t>(); }
  static std::int64_t sint(const JsonValue& x) { return *x.get_if<std::int64_t>(); }
  static double real(const JsonValue& x) { return *x.get_if<double>(); }
  static std::string_view string(const JsonValue& x) { return x.get_if<JsonString>()->view(); }
  static std::span<const JsonValue> elements(const JsonValue& x) {
    const JsonArray& a = *x.get_if<JsonArray>();
    return {a.data(), a.size()};
  }
  static std::span<const JsonMember> members(const JsonValue& x) {
    const JsonObject& o = *x.get_if<JsonObject>();
    return {o.data(), o.size()};
  }
  static std::string_view key(const JsonMember& m) { return m.key.view(); }
  static const JsonValue& value(const JsonMember& m) { return m.value; }
  // Every container and every string of more than seven bytes is a block
  // of its own, apart from its parent's: asking for the blocks of the
  // entries ahead of the one being written lets their loads overlap instead
  // of waiting in turn. A string held in line has none to ask for.
  static void fetch(const JsonValue& x) {
    switch (x.kind()) {
      case JsonKind::string: __builtin_prefetch(x.get_if<JsonString>()->block()); break;
      case JsonKind::array: __builtin_prefetch(x.get_if<JsonArray>()->block()); break;
      case JsonKind::object: __builtin_prefetch(x.get_if<JsonObject>()->block()); break;
      default: break;
    }
  }
};

// Writes a whole tree without recursion, its place and end held in locals
// so that the bytes it stores do not make it reload them. It stops at the
// container that opens one level too many, leaving what was written before
// it; the refusal is told once, by the caller.
template <class Tree>
class CompactWriter {
  using Value = typename Tree::Value;
  using Member = typename Tree::Member;
  // Entries whose blocks are asked for ahead of the one being written. Not
  // all of a container's as it opens: those of a script body's 100,000
  // statements would have left the cache again long before they are written.
  static constexpr std::size_t AHEAD = 8;

  // An open container: the entry being written and the end of its entries.
  struct Frame {
    const Value* element;
    const Value* elements_end;
    const Member* member;
    const Member* members_end;
  };

 public:
  CompactWriter(Emitter& e, int max_depth) : e_(e), max_depth_(max_depth), p_(e.at()), end_(e.end()) {}

  bool write(const Value& root) {
    Frame local[128];
    std::vector<Frame> more;
    Frame* stack = local;
    if (max_depth_ > 128) {
      more.resize(static_cast<std::size_t>(max_depth_));
      stack = more.data();
    }
    const Value* v = &root;
    int depth = 0;
    for (;;) {
      switch (Tree::kind(*v)) {
        case JsonKind::null: word("null"); break;
        case JsonKind::boolean:
          if (Tree::boolean(*v)) word("true");
          else word("false");
          break;
        case JsonKind::uint:
          room(24);
          p_ = std::to_chars(p_, p_ + 24, Tree::uint(*v)).ptr;
          break;
        case JsonKind::sint:
          room(24);
          p_ = std::to_chars(p_, p_ + 24, Tree::sint(*v)).ptr;
          break;
        case JsonKind::real:
          room(40);
          p_ = layout_shortest(p_, Tree::real(*v), -5, 15);
          break;
        case JsonKind::string: {
          const std::string_view s = Tree::string(*v);
          room(s.size() * 6 + 2);
          p_ = Emitter::quoted(p_, s);
          break;
        }
        case JsonKind::array: {
          if (depth >= max_depth_) return stop(false);
          const auto a = Tree::elements(*v);
          if (a.empty()) {
            word("[]");
            break;
          }
          for (std::size_t i = 0; i < std::min(a.size(), AHEAD); ++i) Tree::fetch(a[i]);
          room(1);
          *p_++ = '[';
          stack[depth++] = Frame{a.data(), a.data() + a.size(), nullptr, nullptr};
          v = a.data();
          continue;
        }
        case JsonKind::object: {
          if (depth >= max_depth_) return stop(false);
          const auto o = Tree::members(*v);
          if (o.empty()) {
            word("{}");
            break;
          }
          for (std::size_t i = 0; i < std::min(o.size(), AHEAD); ++i) Tree::fetch(Tree::value(o[i]));
          room(1);
          *p_++ = '{';
          stack[depth++] = Frame{nullptr, nullptr, o.data(), o.data() + o.size()};
          key(Tree::key(o[0]), true);
          v = &Tree::value(o[0]);
          continue;
        }
      }
      // A value ended: close the containers it ends, then step to the next
      // entry.
      for (;;) {
        if (depth == 0) return stop(true);
        Frame& f = stack[depth - 1];
        if (f.member != nullptr) {
          if (++f.member != f.members_end) {
            if (f.members_end - f.member > static_cast<std::ptrdiff_t>(AHEAD) - 1)
              Tree::fetch(Tree::value(f.member[AHEAD - 1]));
            key(Tree::key(*f.member), false);
            v = &Tree::value(*f.member);
            break;
          }
          room(1);
          *p_++ = '}';
        } else {
          if (++f.element != f.elements_end) {
            if (f.elements_end - f.element > static_cast<std::ptrdiff_t>(AHEAD) - 1)
              Tree::fetch(f.element[AHEAD - 1]);
            room(1);
            *p_++ = ',';
            v = f.element;
            break;
          }
          room(1);
          *p_++ = ']';
        }
        --depth;
      }
    }
  }

 private:
  bool stop(bool ok) {
    e_.set_at(p_);
    return ok;
  }
  void room(std::size_t k) {
    if (static_cast<std::size_t>(end_ - p_) < k) [[unlikely]] {
      p_ = e_.grow_at(p_, k);
      end_ = e_.end();
    }
  }
  template <std::size_t N>
  void word(const char (&w)[N]) {
    room(N - 1);
    std::memcpy(p_, w, N - 1);
    p_ += N - 1;
  }
  // `"key":`, after a comma unless it is the first.
  void key(std::string_view s, bool first) {
    room(s.size() * 6 + 4);
    if (!first) *p_++ = ',';
    p_ = Emitter::quoted(p_, s);
    *p_++ = ':';
  }

  Emitter& e_;
  int max_depth_;
  char* p_;
  char* end_;
};

}  // namespace

Result<void> write_json(const JsonValue& value, std::string& out, int max_depth) {
  Emitter e(out);
  if (!CompactWriter<ValueTree>(e, max_depth).write(value)) return fail("nesting deeper than {} levels", max_depth);
  return {};
}

Result<std::string> to_json_text(const JsonValue& value, int max_depth) {
  std::string out;
  ZIZ_TRY(write_json(value, out, max_depth));
  return out;
}

namespace {

// The nesting is bounded by `max_depth`, so the recursion is too.
bool write_pretty(const JsonValue& v, std::string& out, int depth, int max_depth, std::size_t width) {
  const auto indent = [&](int level) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(level) * width, ' ');
  };
  if (const auto* a = v.get_if<JsonArray>()) {
    if (depth >= max_depth) return false;
    if (a->empty()) {
      out += "[]";
      return true;
    }
    out.push_back('[');
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (i > 0) out.push_back(',');
      indent(depth + 1);
      if (!write_pretty((*a)[i], out, depth + 1, max_depth, width)) return false;
    }
    indent(depth);
    out.push_back(']');
    return true;
  }
  if (const auto* o = v.get_if<JsonObject>()) {
    if (depth >= max_depth) return false;
    if (o->empty()) {
      out += "{}";
      return true;
    }
    out.push_back('{');
    for (std::size_t i = 0; i < o->size(); ++i) {
      if (i > 0) out.push_back(',');
      indent(depth + 1);
      json_append_string(out, (*o)[i].key);
      out += ": ";
      if (!write_pretty((*o)[i].value, out, depth + 1, max_depth, width)) return false;
    }
    indent(depth);
    out.push_back('}');
    return true;
  }
  return static_cast<bool>(write_json(v, out, max_depth));
}

}  // namespace

Result<void> write_json_pretty(const JsonValue& value, std::string& out, int max_depth, std::size_t indent) {
  std::string text;
  if (!write_pretty(value, text, 0, max_depth, indent)) return fail("nesting deeper than {} levels", max_depth);
  out += text;
  return {};
}

}  // namespace ziz
