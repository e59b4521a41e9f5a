#pragma once
// JSON as the formats use it: a value tree that keeps numbers as they were
// written (unsigned, signed or float) and object members in text order, a
// repeated key kept as often as it stands; a strict reader with a nesting
// limit; and a compact writer with shortest round-trip floats.

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ziz/base/result.hpp"

namespace ziz {

// The kinds of a JSON value: null, bool, non-negative integer, negative
// integer, float (every number with a fraction or exponent, and integers
// beyond 64 bits), string, array, object.
enum class JsonKind : std::uint8_t { null, boolean, uint, sint, real, string, array, object };

// The owning tree is laid out as compactly as the arena tree: a value is 16
// bytes, a member 24, and each container and each string of more than seven
// bytes one heap block that holds its own length. Code builds such trees entry by entry and a writer
// walks them once, so what counts is how few bytes each entry takes, not how
// fast one string grows.

namespace json_detail {
// A tree read from text takes its blocks from large slabs, each freed when
// the last of its blocks goes: the hundreds of thousands of blocks of a
// large text are made and freed at the cost of a few hundred. Such a block
// carries this bit in its first word (a string's length, a list's
// capacity); a block of code's own making never does.
inline constexpr std::size_t IN_SLAB = std::size_t{1} << 63;
// Gives back a block of `bytes` taken from a slab, on any thread.
void free_slab_block(const void* block, std::size_t bytes) noexcept;
// What the reader makes its strings and lists with.
struct SlabAccess;
}  // namespace json_detail

// An owned string in eight bytes: up to seven bytes stand in it, after a
// byte of their length with its low bit set (never set in a block pointer);
// a longer string is a pointer to a block of its length and bytes. Empty is
// all zeros. Most keys and many texts of the formats are that short.
class JsonString {
 public:
  JsonString() noexcept = default;
  JsonString(std::string_view s);                                        // NOLINT
  JsonString(const std::string& s) : JsonString(std::string_view(s)) {}  // NOLINT
  JsonString(const char* s) : JsonString(std::string_view(s)) {}         // NOLINT
  JsonString(const JsonString& o) : JsonString(o.view()) {}
  JsonString(JsonString&& o) noexcept : raw_(std::exchange(o.raw_, 0)) {}
  JsonString& operator=(const JsonString& o) {
    if (this != &o) *this = JsonString(o);
    return *this;
  }
  JsonString& operator=(JsonString&& o) noexcept {
    std::swap(raw_, o.raw_);
    return *this;
  }
  ~JsonString() {
    const char* b = heap();
    if (b == nullptr) return;
    if (const std::size_t word = *reinterpret_cast<const std::size_t*>(b); word & json_detail::IN_SLAB)
      json_detail::free_slab_block(b, sizeof(std::size_t) + (word & ~json_detail::IN_SLAB));
    else
      ::operator delete(const_cast<char*>(b));
  }

  std::size_t size() const noexcept {
    if (raw_ & 1) return (raw_ & 0xFF) >> 1;
    const char* b = heap();
    return b != nullptr ? *reinterpret_cast<const std::size_t*>(b) & ~json_detail::IN_SLAB : 0;
  }
  bool empty() const noexcept { return raw_ == 0; }
  // Never null, so that it can be handed to anything that copies bytes. The
  // bytes of a short string lie in this object: moving it moves them.
  const char* data() const noexcept {
    if (raw_ & 1) return reinterpret_cast<const char*>(&raw_) + 1;
    const char* b = heap();
    return b != nullptr ? b + sizeof(std::size_t) : "";
  }
  std::string_view view() const noexcept { return {data(), size()}; }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  // For a writer that asks for the block ahead of reading it: null for a
  // string held in line.
  const void* block() const noexcept { return heap(); }

  friend bool operator==(const JsonString& a, const JsonString& b) noexcept { return a.view() == b.view(); }
  template <class S>
    requires(std::is_convertible_v<const S&, std::string_view> && !std::is_same_v<S, JsonString>)
  friend bool operator==(const JsonString& a, const S& b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const JsonString& a, const JsonString& b) noexcept {
    return a.view() <=> b.view();
  }
  // How a test's failure message shows it (testing/json_print.cpp).
  friend void PrintTo(const JsonString& s, std::ostream* os);

 private:
  friend struct json_detail::SlabAccess;
  static_assert(std::endian::native == std::endian::little && sizeof(void*) == sizeof(std::uint64_t),
                "the length byte is the low byte of a block pointer");
  static constexpr std::size_t IN_LINE = sizeof(std::uint64_t) - 1;

  const char* heap() const noexcept { return (raw_ & 1) != 0 ? nullptr : reinterpret_cast<const char*>(raw_); }

  std::uint64_t raw_ = 0;
};

// An owned array of values or members: one pointer to a block of its length,
// its capacity and its entries, none before the first entry. It is what a
// `std::vector` is to the code that builds and walks a tree.
template <class T>
class JsonList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  JsonList() noexcept = default;
  // Each filling constructor starts from the empty list, so that a copy
  // that runs out of memory part way frees what it made.
  JsonList(std::initializer_list<T> items) : JsonList() {
    reserve(items.size());
    for (const T& x : items) emplace_back(x);
  }
  JsonList(std::size_t n, const T& x) : JsonList() {
    reserve(n);
    for (std::size_t i = 0; i < n; ++i) emplace_back(x);
  }
  template <std::forward_iterator It>
  JsonList(It first, It last) : JsonList() {
    reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) emplace_back(*first);
  }
  JsonList(const JsonList& o) : JsonList() {
    reserve(o.size());
    for (const T& x : o) emplace_back(x);
  }
  JsonList(JsonList&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  JsonList& operator=(const JsonList& o) {
    if (this != &o) *this = JsonList(o);
    return *this;
  }
  // `o` may be an entry's list inside this one: it is taken before the old
  // entries are freed.
  JsonList& operator=(JsonList&& o) noexcept {
    Head* taken = std::exchange(o.h_, nullptr);
    release();
    h_ = taken;
    return *this;
  }
  ~JsonList() { release(); }

  std::size_t size() const noexcept { return h_ != nullptr ? h_->size : 0; }
  std::size_t capacity() const noexcept { return h_ != nullptr ? h_->capacity & ~json_detail::IN_SLAB : 0; }
  bool empty() const noexcept { return size() == 0; }
  T* data() noexcept { return h_ != nullptr ? items() : nullptr; }
  const T* data() const noexcept { return h_ != nullptr ? items() : nullptr; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size(); }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }
  std::reverse_iterator<const T*> rbegin() const noexcept { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const noexcept { return std::reverse_iterator<const T*>(begin()); }
  T& operator[](std::size_t i) noexcept { return items()[i]; }
  const T& operator[](std::size_t i) const noexcept { return items()[i]; }
  const T& at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("JSON list index out of range");
    return items()[i];
  }
  T& front() noexcept { return items()[0]; }
  const T& front() const noexcept { return items()[0]; }
  T& back() noexcept { return items()[size() - 1]; }
  const T& back() const noexcept { return items()[size() - 1]; }
  // For a writer that asks for the block ahead of reading it.
  const void* block() const noexcept { return h_; }

  void reserve(std::size_t n) {
    if (n > capacity()) move_to(allocate(n));
  }
  void push_back(const T& x) { emplace_back(x); }
  void push_back(T&& x) { emplace_back(std::move(x)); }
  // An argument may be an entry of this list: the new entry is made before
  // the old ones move.
  template <class... A>
  T& emplace_back(A&&... args) {
    const std::size_t n = size();
    if (n < capacity()) {
      T* p = ::new (items() + n) T(std::forward<A>(args)...);
      ++h_->size;
      return *p;
    }
    Head* grown = allocate(n < 4 ? 4 : n * 2);
    T* p;
    try {
      p = ::new (items_of(grown) + n) T(std::forward<A>(args)...);
    } catch (...) {
      ::operator delete(grown);
      throw;
    }
    move_to(grown);
    ++h_->size;
    return *p;
  }
  void pop_back() noexcept {
    items()[--h_->size].~T();
  }
  void clear() noexcept {
    if (h_ == nullptr) return;
    for (std::size_t i = 0; i < h_->size; ++i) items()[i].~T();
    h_->size = 0;
  }

  friend bool operator==(const JsonList& a, const JsonList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  friend struct json_detail::SlabAccess;
  struct Head {
    std::size_t size;
    std::size_t capacity;
  };
  static T* items_of(Head* h) noexcept { return reinterpret_cast<T*>(h + 1); }
  T* items() const noexcept { return items_of(h_); }
  static Head* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(Head));
    // Past this the block's size would wrap, or the capacity would carry
    // the mark of a reader's block and be freed as one.
    if (n > (json_detail::IN_SLAB - sizeof(Head)) / sizeof(T)) throw std::length_error("JSON list too long");
    auto* h = ::new (::operator new(sizeof(Head) + n * sizeof(T))) Head{0, n};
    return h;
  }
  // Moves the entries into `to`, which has room for them, and frees the old
  // block; the entry count carries over.
  void move_to(Head* to) noexcept {
    const std::size_t n = size();
    for (std::size_t i = 0; i < n; ++i) {
      ::new (items_of(to) + i) T(std::move(items()[i]));
      items()[i].~T();
    }
    to->size = n;
    free_block(h_);
    h_ = to;
  }
  void release() noexcept {
    clear();
    free_block(h_);
    h_ = nullptr;
  }
  static void free_block(Head* h) noexcept {
    if (h == nullptr) return;
    if (h->capacity & json_detail::IN_SLAB)
      json_detail::free_slab_block(h, sizeof(Head) + (h->capacity & ~json_detail::IN_SLAB) * sizeof(T));
    else
      ::operator delete(h);
  }

  Head* h_ = nullptr;
};

class JsonValue;
struct JsonMember;
using JsonArray = JsonList<JsonValue>;
using JsonObject = JsonList<JsonMember>;

class JsonValue {
 public:
  JsonValue() noexcept : u_(0) {}
  JsonValue(std::nullptr_t) noexcept : u_(0) {}                                  // NOLINT
  JsonValue(bool b) noexcept : b_(b), kind_(JsonKind::boolean) {}                // NOLINT
  JsonValue(std::uint64_t u) noexcept : u_(u), kind_(JsonKind::uint) {}          // NOLINT
  JsonValue(std::int64_t i) noexcept : i_(i), kind_(JsonKind::sint) {}           // NOLINT
  JsonValue(double d) noexcept : d_(d), kind_(JsonKind::real) {}                 // NOLINT
  JsonValue(JsonString s) noexcept : s_(std::move(s)), kind_(JsonKind::string) {}  // NOLINT
  JsonValue(std::string_view s) : JsonValue(JsonString(s)) {}                   // NOLINT
  JsonValue(const std::string& s) : JsonValue(JsonString(s)) {}                 // NOLINT
  JsonValue(const char* s) : JsonValue(JsonString(s)) {}                        // NOLINT
  JsonValue(JsonArray a) noexcept;                                               // NOLINT
  JsonValue(JsonObject o) noexcept;                                              // NOLINT
  JsonValue(const JsonValue& o);
  JsonValue(JsonValue&& o) noexcept;
  JsonValue& operator=(const JsonValue& o);
  JsonValue& operator=(JsonValue&& o) noexcept;
  ~JsonValue();

  JsonKind kind() const noexcept { return kind_; }
  bool is_null() const noexcept { return kind_ == JsonKind::null; }
  bool is_array() const noexcept { return kind_ == JsonKind::array; }
  bool is_object() const noexcept { return kind_ == JsonKind::object; }
  bool is_string() const noexcept { return kind_ == JsonKind::string; }

  // The value when it is of the kind of `T` (one of std::nullptr_t, bool,
  // std::uint64_t, std::int64_t, double, JsonString, JsonArray, JsonObject),
  // else null.
  template <class T>
  const T* get_if() const noexcept {
    return const_cast<JsonValue*>(this)->get_if<T>();
  }
  template <class T>
  T* get_if() noexcept;

  // Calls `f` with the value as the type of its kind, as `get_if` names them.
  template <class F>
  decltype(auto) visit(F&& f) const;

  friend bool operator==(const JsonValue& a, const JsonValue& b);
  // Its compact text, in a test's failure message (testing/json_print.cpp).
  friend void PrintTo(const JsonValue& v, std::ostream* os);

 private:
  void destroy() noexcept;

  union {
    std::uint64_t u_;
    std::int64_t i_;
    double d_;
    bool b_;
    std::nullptr_t n_;
    JsonString s_;
    JsonArray a_;
    JsonObject o_;
  };
  JsonKind kind_ = JsonKind::null;
};

struct JsonMember {
  JsonString key;
  JsonValue value;
  friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

static_assert(sizeof(JsonValue) == 16 && sizeof(JsonMember) == 24);

inline JsonValue::JsonValue(JsonArray a) noexcept : a_(std::move(a)), kind_(JsonKind::array) {}
inline JsonValue::JsonValue(JsonObject o) noexcept : o_(std::move(o)), kind_(JsonKind::object) {}

inline JsonValue::JsonValue(JsonValue&& o) noexcept : u_(0), kind_(o.kind_) {
  switch (kind_) {
    case JsonKind::null: return;
    case JsonKind::boolean: b_ = o.b_; return;
    case JsonKind::uint: u_ = o.u_; return;
    case JsonKind::sint: i_ = o.i_; return;
    case JsonKind::real: d_ = o.d_; return;
    case JsonKind::string: ::new (&s_) JsonString(std::move(o.s_)); break;
    case JsonKind::array: ::new (&a_) JsonArray(std::move(o.a_)); break;
    case JsonKind::object: ::new (&o_) JsonObject(std::move(o.o_)); break;
  }
  // What was moved out leaves an empty block pointer behind, which needs no
  // freeing; the source reads as null from here on.
  o.destroy();
  o.u_ = 0;
  o.kind_ = JsonKind::null;
}

// `o` may lie inside this value, as when a tree is replaced by one of its
// entries: it is taken out before the old value is freed.
inline JsonValue& JsonValue::operator=(JsonValue&& o) noexcept {
  if (this != &o) {
    JsonValue taken(std::move(o));
    destroy();
    ::new (this) JsonValue(std::move(taken));
  }
  return *this;
}

inline JsonValue::~JsonValue() { destroy(); }

inline void JsonValue::destroy() noexcept {
  switch (kind_) {
    case JsonKind::string: s_.~JsonString(); break;
    case JsonKind::array: a_.~JsonArray(); break;
    case JsonKind::object: o_.~JsonObject(); break;
    default: break;
  }
}

template <class T>
T* JsonValue::get_if() noexcept {
  if constexpr (std::is_same_v<T, std::nullptr_t>) return kind_ == JsonKind::null ? &n_ : nullptr;
  else if constexpr (std::is_same_v<T, bool>) return kind_ == JsonKind::boolean ? &b_ : nullptr;
  else if constexpr (std::is_same_v<T, std::uint64_t>) return kind_ == JsonKind::uint ? &u_ : nullptr;
  else if constexpr (std::is_same_v<T, std::int64_t>) return kind_ == JsonKind::sint ? &i_ : nullptr;
  else if constexpr (std::is_same_v<T, double>) return kind_ == JsonKind::real ? &d_ : nullptr;
  else if constexpr (std::is_same_v<T, JsonString>) return kind_ == JsonKind::string ? &s_ : nullptr;
  else if constexpr (std::is_same_v<T, JsonArray>) return kind_ == JsonKind::array ? &a_ : nullptr;
  else if constexpr (std::is_same_v<T, JsonObject>) return kind_ == JsonKind::object ? &o_ : nullptr;
  else static_assert(sizeof(T) == 0, "not a kind of JSON value");
}

template <class F>
decltype(auto) JsonValue::visit(F&& f) const {
  switch (kind_) {
    case JsonKind::null: return std::forward<F>(f)(n_);
    case JsonKind::boolean: return std::forward<F>(f)(b_);
    case JsonKind::uint: return std::forward<F>(f)(u_);
    case JsonKind::sint: return std::forward<F>(f)(i_);
    case JsonKind::real: return std::forward<F>(f)(d_);
    case JsonKind::string: return std::forward<F>(f)(s_);
    case JsonKind::array: return std::forward<F>(f)(a_);
    case JsonKind::object: break;
  }
  return std::forward<F>(f)(o_);
}

// Levels of arrays and objects a text may nest; opening one more is refused.
inline constexpr int JSON_MAX_DEPTH = 127;

struct JsonReadOptions {
  int max_depth = JSON_MAX_DEPTH;
};

// ---- places in a text ----------------------------------------------------------

// " at line {} column {}" for the byte at `offset`: lines from 1, columns in
// bytes from 1.
std::string json_place(std::string_view text, std::size_t offset);
// For a text that `parse_json_tree` accepted: the first byte at or after `at`
// that is not whitespace, and the offset just past the value starting at
// `at`. Readers that work on the tree use them to name where a value stood.
std::size_t json_skip_space(std::string_view text, std::size_t at);
std::size_t json_value_end(std::string_view text, std::size_t at);

// ---- compact writing ---------------------------------------------------------

// A quoted string: quotation mark and backslash escaped, \b \t \n \f \r for
// those controls, \u00xx for the other bytes below 0x20; every other byte,
// UTF-8 included, as it stands.
void json_append_string(std::string& out, std::string_view s);
void json_append_uint(std::string& out, std::uint64_t x);
void json_append_int(std::string& out, std::int64_t x);
// Shortest round-trip digits; plain notation when the first digit's decimal
// exponent is within -5..15 ("100.0", "0.00001"), else "1e+16", "1.25e-7";
// zero is "0.0" or "-0.0". Not finite: "null".
void json_append_double(std::string& out, double x);

// The compact text of a whole tree. Refuses a tree nested deeper than
// `max_depth`, since the reader would refuse its text.
Result<void> write_json(const JsonValue& value, std::string& out, int max_depth = JSON_MAX_DEPTH);
Result<std::string> to_json_text(const JsonValue& value, int max_depth = JSON_MAX_DEPTH);

}  // namespace ziz

template <>
struct fmt::formatter<ziz::JsonString> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const ziz::JsonString& s, Context& ctx) const {
    return fmt::formatter<std::string_view>::format(s.view(), ctx);
  }
};
