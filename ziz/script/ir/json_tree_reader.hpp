#pragma once
// The IR read back from a tree of JSON values by the shape tables, once for
// both trees it is read from: the arena tree of a parsed text (the IR's own
// JSON text) and the owning tree of the game library's value form. One
// reader for every record and variant, one for every tagged type, one for
// the types with content, one for the plain enumerations; the first refusal
// ends the reading.
//
// The tree is reached through a source that names its node and member types
// and tells a node's kind and contents:
//
//   using Node, Member;
//   static bool is_null(const Node&), is_bool, is_uint, is_sint, is_real,
//     is_string, is_array, is_object;
//   static bool boolean(const Node&);  std::uint64_t uint(...);
//   std::int64_t sint(...);  double real(...);  std::string_view string(...);
//   static std::span<const Node> elements(const Node&);
//   static std::span<const Member> members(const Node&);
//   static std::string_view key(const Member&);
//   static const Node& value(const Member&);
//
// and what differs between the two forms:
//
//   NULL_WORD: how a refused null is told ("null", "unit value");
//   MAX_DEPTH: the arrays and objects a reading may enter, or 0 when the
//     tree was parsed from a text that the parser held to its own limit;
//   CONTENT_PAIRS_AS_THEY_COME: a type with content given as an object has
//     its content read as soon as its tag has come, rather than once every
//     member has been looked at;
//   CONTENT_TAG_AS_VARIANT: the tag of a type with content given as an
//     array is read as a tagged type's tag (a name or a position), rather
//     than as a plain enumeration's name or a position.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/ir/json_refusals.hpp"
#include "ziz/script/ir/json_schema.hpp"

namespace ziz::script::json_schema {

template <class Source>
class IrTreeReader {
 public:
  using Node = typename Source::Node;
  using Member = typename Source::Member;
  using Status = Result<void>;

  // What a record's fields are read from: the members of an object (less the
  // tag, when it stood among them) or the elements of an array (less the tag).
  struct Rest {
    const Member* members = nullptr;
    std::size_t n_members = 0;
    std::size_t skip = std::numeric_limits<std::size_t>::max();
    const Node* elems = nullptr;
    std::size_t n_elems = 0;
    bool array = false;
  };

  template <class T>
  Status read(const Node& v, T& out) {
    if constexpr (IsRecord<T>) return read_record(v, out);
    else if constexpr (IsTagged<T>) return read_tagged(v, out);
    else if constexpr (IsContent<T>) return read_content(v, out);
    else if constexpr (IsEnum<T>) return read_enum(v, out);
    else return read_value(v, out);
  }

  static std::unexpected<Error> invalid_type(const Node& v, std::string_view expected) {
    return ir_refusal::invalid_type(v, expected, Source::NULL_WORD);
  }
  static std::unexpected<Error> invalid_value(const Node& v, std::string_view expected) {
    return ir_refusal::invalid_value(v, expected, Source::NULL_WORD);
  }

  // The fields of a record or a variant, in any order as an object's
  // members, in field order as an array's elements.
  template <class S>
  Status read_fields(const Rest& rest, S& s) {
    constexpr auto& FIELDS = Record<S>::FIELDS;
    constexpr std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(FIELDS)>>;

    // Reads element or member value `v` into field k.
    auto read_field = [&](std::size_t k, const Node& v) -> Status {
      Status st;
      std::size_t i = 0;
      std::apply([&](const auto&... f) { ((i++ == k ? (st = read(v, s.*(f.member)), 0) : 0), ...); }, FIELDS);
      return st;
    };
    static constexpr auto KEYS =
        std::apply([](const auto&... f) { return std::array<std::string_view, N>{f.key...}; }, FIELDS);
    static constexpr auto REQUIRED = std::apply(
        [](const auto&... f) { return std::array<bool, N>{(f.presence == Presence::Required)...}; }, FIELDS);

    if (rest.array) {
      // A short array leaves the optional fields at their empty value.
      for (std::size_t k = 0; k < N; ++k) {
        if (k < rest.n_elems) {
          ZIZ_TRY(read_field(k, rest.elems[k]));
        } else if (REQUIRED[k]) {
          return ir_refusal::invalid_length(k, ir_refusal::length_text<S>());
        }
      }
      if (rest.n_elems > N) return ir_refusal::invalid_length(rest.n_elems, ir_refusal::elements_in_sequence(N));
      return {};
    }

    std::array<bool, N + 1> seen{};
    for (std::size_t m = 0; m < rest.n_members; ++m) {
      if (m == rest.skip) continue;
      const Member& member = rest.members[m];
      const std::string_view key = Source::key(member);
      std::size_t k = 0;
      while (k < N && KEYS[k] != key) ++k;
      if (k == N) continue;  // not a field: passed over unread
      if (seen[k]) return ir_refusal::duplicate_field(key);
      seen[k] = true;
      ZIZ_TRY(read_field(k, Source::value(member)));
    }
    for (std::size_t k = 0; k < N; ++k)
      if (!seen[k] && REQUIRED[k]) return ir_refusal::missing_field(KEYS[k]);
    return {};
  }

  // The fields of the variant at `index` of a tagged type.
  template <class T>
  Status read_variant(std::size_t index, const Rest& rest, T& out) {
    return read_variant(index, rest, out, std::make_index_sequence<std::variant_size_v<typename T::V>>{});
  }

  // The variant named by a tag's value: a name, or (inside another value,
  // not at the `top` of a text) a position.
  template <std::size_t N>
  static Result<std::size_t> variant_of(const Node& tag, const std::array<VariantName, N>& names, bool top = false) {
    if (Source::is_string(tag)) {
      auto i = ir_refusal::find_name(Source::string(tag), names);
      if (!i) return ir_refusal::unknown_variant(Source::string(tag), names);
      return *i;
    }
    if (Source::is_uint(tag) && !top) {
      if (Source::uint(tag) >= N) return invalid_value(tag, fmt::format("variant index 0 <= i < {}", N));
      return static_cast<std::size_t>(Source::uint(tag));
    }
    return invalid_type(tag, "variant identifier");
  }

 private:
  // ---- nesting ---------------------------------------------------------------

  // One more array or object entered, when the source counts them: a tree
  // built in memory cannot take the reader deeper than a parsed text could.
  class Level {
   public:
    explicit Level(IrTreeReader& r) : r_(r) {}
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() {
      if (entered_) --r_.depth_;
    }
    Status enter() {
      if constexpr (Source::MAX_DEPTH > 0) {
        if (++r_.depth_ > Source::MAX_DEPTH) {
          --r_.depth_;
          return fail("nesting deeper than {} levels", Source::MAX_DEPTH);
        }
        entered_ = true;
      }
      return {};
    }

   private:
    IrTreeReader& r_;
    bool entered_ = false;
  };

  // ---- single values -----------------------------------------------------------

  template <class I>
  static Status read_integer(const Node& v, I& out, std::string_view name) {
    if (Source::is_uint(v)) {
      const std::uint64_t u = Source::uint(v);
      if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return invalid_value(v, name);
      out = static_cast<I>(u);
      return {};
    }
    if (Source::is_sint(v)) {
      const std::int64_t i = Source::sint(v);
      if (i < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
          i > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
        return invalid_value(v, name);
      out = static_cast<I>(i);
      return {};
    }
    return invalid_type(v, name);
  }

  Status read_value(const Node& v, std::uint16_t& out) { return read_integer(v, out, "u16"); }
  Status read_value(const Node& v, std::uint32_t& out) { return read_integer(v, out, "u32"); }
  Status read_value(const Node& v, std::int32_t& out) { return read_integer(v, out, "i32"); }

  Status read_value(const Node& v, double& out) {
    if (Source::is_real(v)) out = Source::real(v);
    else if (Source::is_uint(v)) out = static_cast<double>(Source::uint(v));
    else if (Source::is_sint(v)) out = static_cast<double>(Source::sint(v));
    else return invalid_type(v, "f64");
    return {};
  }

  Status read_value(const Node& v, bool& out) {
    if (!Source::is_bool(v)) return invalid_type(v, "a boolean");
    out = Source::boolean(v);
    return {};
  }

  Status read_value(const Node& v, std::string& out) {
    if (!Source::is_string(v)) return invalid_type(v, "a string");
    out = Source::string(v);
    return {};
  }

  // Exactly one character of UTF-8.
  Status read_value(const Node& v, char32_t& out) {
    if (!Source::is_string(v)) return invalid_type(v, "a character");
    const std::string_view s = Source::string(v);
    if (s.empty()) return invalid_value(v, "a character");  // next_utf8 wants a byte at `pos`
    std::size_t pos = 0;
    auto c = next_utf8(s, pos);
    if (!c || pos != s.size()) return invalid_value(v, "a character");
    out = *c;
    return {};
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Any byte outside ASCII is no digit, so a pair that splits a character fails.
  Status read_value(const Node& v, Bytes& out) {
    if (!Source::is_string(v)) return invalid_type(v, "a string");
    const std::string_view s = Source::string(v);
    if (s.size() % 2) return fail("odd hex length");
    out.resize(s.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
      int hi = hex_digit(s[2 * i]), lo = hex_digit(s[2 * i + 1]);
      if (hi < 0 || lo < 0) return fail("invalid digit found in string");
      out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return {};
  }

  template <class T>
  Status read_value(const Node& v, std::vector<T>& out) {
    if (!Source::is_array(v)) return invalid_type(v, "a sequence");
    Level level(*this);
    ZIZ_TRY(level.enter());
    const std::span<const Node> a = Source::elements(v);
    out.clear();
    out.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) ZIZ_TRY(read(a[i], out[i]));
    return {};
  }

  // Null stands for absent, as a missing key does.
  template <class T>
  Status read_value(const Node& v, std::optional<T>& out) {
    if (Source::is_null(v)) {
      out.reset();
      return {};
    }
    out.emplace();
    return read(v, *out);
  }

  template <class T>
  Status read_value(const Node& v, Box<T>& out) {
    return read(v, *out);
  }

  // ---- records and variants ----------------------------------------------------

  template <class S>
  Status read_record(const Node& v, S& s) {
    if (Source::is_object(v)) {
      Level level(*this);
      ZIZ_TRY(level.enter());
      const auto o = Source::members(v);
      return read_fields(Rest{.members = o.data(), .n_members = o.size()}, s);
    }
    if (Source::is_array(v)) {
      Level level(*this);
      ZIZ_TRY(level.enter());
      const auto a = Source::elements(v);
      return read_fields(Rest{.elems = a.data(), .n_elems = a.size(), .array = true}, s);
    }
    return invalid_type(v, ir_refusal::type_text<S>());
  }

  template <class T, std::size_t I>
  Status read_alternative(const Rest& rest, T& out) {
    std::variant_alternative_t<I, typename T::V> alt{};
    ZIZ_TRY(read_fields(rest, alt));
    out.v = std::move(alt);
    return {};
  }

  template <class T, std::size_t... I>
  Status read_variant(std::size_t index, const Rest& rest, T& out, std::index_sequence<I...>) {
    using Reader = Status (IrTreeReader::*)(const Rest&, T&);
    static constexpr Reader READERS[] = {&IrTreeReader::read_alternative<T, I>...};
    return (this->*READERS[index])(rest, out);
  }

  // ---- tagged types --------------------------------------------------------------

  template <class T>
  Status read_tagged(const Node& v, T& out) {
    using D = Tagged<T>;
    Rest rest;
    std::optional<std::size_t> index;
    if (Source::is_object(v)) {
      // The tag is judged where it stands; a second one is refused even when
      // it agrees with the first.
      const auto o = Source::members(v);
      for (std::size_t m = 0; m < o.size(); ++m) {
        if (Source::key(o[m]) != D::TAG) continue;
        if (index) return ir_refusal::duplicate_field(D::TAG);
        index = ZIZ_TRY(variant_of(Source::value(o[m]), D::NAMES));
        rest.skip = m;
      }
      if (!index) return ir_refusal::missing_field(D::TAG);
      rest.members = o.data();
      rest.n_members = o.size();
    } else if (Source::is_array(v)) {
      const auto a = Source::elements(v);
      if (a.empty()) return ir_refusal::missing_field(D::TAG);
      index = ZIZ_TRY(variant_of(a.front(), D::NAMES));
      rest.elems = a.data() + 1;
      rest.n_elems = a.size() - 1;
      rest.array = true;
    } else {
      return invalid_type(v, fmt::format("internally tagged enum {}", D::NAME));
    }
    Level level(*this);
    ZIZ_TRY(level.enter());
    return read_variant(*index, rest, out);
  }

  // ---- plain enumerations -----------------------------------------------------------

  // A name as a string, or as the one key of an object whose value is null or
  // an empty object.
  template <std::size_t N>
  static Result<std::size_t> enum_index(const Node& v, const std::array<VariantName, N>& names) {
    std::string_view name;
    const Node* unit = nullptr;
    if (Source::is_string(v)) {
      name = Source::string(v);
    } else if (Source::is_object(v)) {
      const auto o = Source::members(v);
      if (o.size() != 1) return invalid_value(v, "map with a single key");
      name = Source::key(o.front());
      unit = &Source::value(o.front());
    } else {
      return invalid_type(v, "string or map");
    }
    auto i = ir_refusal::find_name(name, names);
    if (!i) return ir_refusal::unknown_variant(name, names);
    if (unit && !Source::is_null(*unit) && !(Source::is_object(*unit) && Source::members(*unit).empty()))
      return invalid_type(*unit, "unit");
    return *i;
  }

  template <class E>
  Status read_enum(const Node& v, E& out) {
    out = static_cast<E>(ZIZ_TRY(enum_index(v, Enum<E>::NAMES)));
    return {};
  }

  // ---- types with content ----------------------------------------------------------

  template <class T, std::size_t I>
  Status read_content_alternative(const Node& v, T& out) {
    std::variant_alternative_t<I, typename T::V> alt{};
    ZIZ_TRY(read(v, alt.value));
    out.v = std::move(alt);
    return {};
  }

  template <class T, std::size_t... I>
  Status read_content_value(std::size_t index, const Node& v, T& out, std::index_sequence<I...>) {
    using Reader = Status (IrTreeReader::*)(const Node&, T&);
    static constexpr Reader READERS[] = {&IrTreeReader::read_content_alternative<T, I>...};
    return (this->*READERS[index])(v, out);
  }

  template <class T>
  Status read_content(const Node& v, T& out) {
    using D = Content<T>;
    constexpr auto N = std::variant_size_v<typename T::V>;
    constexpr auto seq = std::make_index_sequence<N>{};
    const auto expected = [] { return fmt::format("adjacently tagged enum {}", D::NAME); };

    if (Source::is_array(v)) {
      const auto a = Source::elements(v);
      if (a.size() < 2) return ir_refusal::invalid_length(a.size(), expected());
      Level level(*this);
      ZIZ_TRY(level.enter());
      std::size_t kind;
      if constexpr (Source::CONTENT_TAG_AS_VARIANT) {
        kind = ZIZ_TRY(variant_of(a[0], D::NAMES));
      } else if (Source::is_uint(a[0])) {
        if (Source::uint(a[0]) >= N) return invalid_value(a[0], fmt::format("variant index 0 <= i < {}", N));
        kind = static_cast<std::size_t>(Source::uint(a[0]));
      } else {
        kind = ZIZ_TRY(enum_index(a[0], D::NAMES));
      }
      ZIZ_TRY(read_content_value(kind, a[1], out, seq));
      if (a.size() > 2) return ir_refusal::invalid_length(a.size(), ir_refusal::elements_in_sequence(2));
      return {};
    }
    if (!Source::is_object(v)) return invalid_type(v, expected());
    Level level(*this);
    ZIZ_TRY(level.enter());

    std::optional<std::size_t> kind;
    if constexpr (Source::CONTENT_PAIRS_AS_THEY_COME) {
      // A tag is read at once; a content before its tag is held until the
      // tag names its kind.
      const Node* held = nullptr;
      bool done = false;
      for (const Member& m : Source::members(v)) {
        const std::string_view key = Source::key(m);
        if (key == D::TAG) {
          if (done || kind) return ir_refusal::duplicate_field(D::TAG);
          kind = ZIZ_TRY(enum_index(Source::value(m), D::NAMES));
          if (held) {
            ZIZ_TRY(read_content_value(*kind, *held, out, seq));
            done = true;
          }
        } else if (key == D::CONTENT) {
          if (done || held) return ir_refusal::duplicate_field(D::CONTENT);
          if (kind) {
            ZIZ_TRY(read_content_value(*kind, Source::value(m), out, seq));
            done = true;
          } else {
            held = &Source::value(m);
          }
        }
      }
      if (!kind) return ir_refusal::missing_field(D::TAG);
      if (!done) return ir_refusal::missing_field(D::CONTENT);
      return {};
    } else {
      // The tag and the content key may come in either order; the content is
      // read once every member has been looked at.
      const Node* content = nullptr;
      for (const Member& m : Source::members(v)) {
        const std::string_view key = Source::key(m);
        if (key == D::TAG) {
          if (kind) return ir_refusal::duplicate_field(D::TAG);
          kind = ZIZ_TRY(enum_index(Source::value(m), D::NAMES));
        } else if (key == D::CONTENT) {
          if (content) return ir_refusal::duplicate_field(D::CONTENT);
          content = &Source::value(m);
        }
      }
      if (!kind) return ir_refusal::missing_field(D::TAG);
      if (!content) return ir_refusal::missing_field(D::CONTENT);
      return read_content_value(*kind, *content, out, seq);
    }
  }

  int depth_ = 0;
};

}  // namespace ziz::script::json_schema
