// Reading the IR back from value trees, driven by the shape tables: one
// reader for every record and variant, one for every tagged type, one for
// the types with content, one for the name enumerations. Refusals use the
// serde wording that the saved games' loader has always produced.

#include <limits>

#include "ziz/base/windows_1252.hpp"
#include "ziz/game/ir/value.hpp"
#include "ziz/script/ir/json_refusals.hpp"
#include "ziz/script/ir/json_schema.hpp"

namespace ziz::game {

namespace {

using namespace script::json_schema;
using script::VariantName;
using Status = Result<void>;

// ---- messages ------------------------------------------------------------------

using namespace script::ir_refusal;

// A null is told as "unit value".
std::unexpected<Error> invalid_type(const JsonValue& v, std::string_view expected) {
  return script::ir_refusal::invalid_type(v, expected, "unit value");
}
std::unexpected<Error> invalid_value(const JsonValue& v, std::string_view expected) {
  return script::ir_refusal::invalid_value(v, expected, "unit value");
}

// ---- nesting -------------------------------------------------------------------

// Counts the arrays and objects entered on the way down, so that a tree built
// in memory cannot take the reader deeper than a parsed text could.
class Reader {
 public:
  Status enter() {
    if (++depth_ > IR_VALUE_MAX_DEPTH) return fail("nesting deeper than {} levels", IR_VALUE_MAX_DEPTH);
    return {};
  }
  void leave() { --depth_; }

 private:
  int depth_ = 0;
};

// Leaves the level when the reader of a container returns, refused or not.
class Level {
 public:
  explicit Level(Reader& r) : r_(r) {}
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
  ~Level() { r_.leave(); }

 private:
  Reader& r_;
};

#define ZIZ_ENTER(r)     \
  ZIZ_TRY((r).enter()); \
  Level level_guard_(r)

// ---- single values ---------------------------------------------------------------

template <class T>
Status read(Reader& r, const JsonValue& v, T& out);

template <class I>
Status read_integer(const JsonValue& v, I& out, std::string_view name) {
  if (auto* u = v.get_if<std::uint64_t>()) {
    if (*u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return invalid_value(v, name);
    out = static_cast<I>(*u);
    return {};
  }
  if (auto* i = v.get_if<std::int64_t>()) {
    if (*i < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        *i > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
      return invalid_value(v, name);
    out = static_cast<I>(*i);
    return {};
  }
  return invalid_type(v, name);
}

Status read_value(Reader&, const JsonValue& v, std::uint16_t& out) { return read_integer(v, out, "u16"); }
Status read_value(Reader&, const JsonValue& v, std::uint32_t& out) { return read_integer(v, out, "u32"); }
Status read_value(Reader&, const JsonValue& v, std::int32_t& out) { return read_integer(v, out, "i32"); }

Status read_value(Reader&, const JsonValue& v, double& out) {
  if (auto* d = v.get_if<double>()) out = *d;
  else if (auto* u = v.get_if<std::uint64_t>()) out = static_cast<double>(*u);
  else if (auto* i = v.get_if<std::int64_t>()) out = static_cast<double>(*i);
  else return invalid_type(v, "f64");
  return {};
}

Status read_value(Reader&, const JsonValue& v, bool& out) {
  auto* b = v.get_if<bool>();
  if (!b) return invalid_type(v, "a boolean");
  out = *b;
  return {};
}

Status read_value(Reader&, const JsonValue& v, std::string& out) {
  auto* s = v.get_if<JsonString>();
  if (!s) return invalid_type(v, "a string");
  out = *s;
  return {};
}

// Exactly one character of UTF-8.
Status read_value(Reader&, const JsonValue& v, char32_t& out) {
  auto* s = v.get_if<JsonString>();
  if (!s) return invalid_type(v, "a character");
  if (s->empty()) return invalid_value(v, "a character");
  std::size_t pos = 0;
  auto c = next_utf8(*s, pos);
  if (!c || pos != s->size()) return invalid_value(v, "a character");
  out = *c;
  return {};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Any byte outside ASCII is no digit, so a pair that splits a character fails.
Status read_value(Reader&, const JsonValue& v, Bytes& out) {
  auto* s = v.get_if<JsonString>();
  if (!s) return invalid_type(v, "a string");
  if (s->size() % 2) return fail("odd hex length");
  out.resize(s->size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    int hi = hex_digit((*s)[2 * i]), lo = hex_digit((*s)[2 * i + 1]);
    if (hi < 0 || lo < 0) return fail("invalid digit found in string");
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return {};
}

template <class T>
Status read_value(Reader& r, const JsonValue& v, std::vector<T>& out) {
  auto* a = v.get_if<JsonArray>();
  if (!a) return invalid_type(v, "a sequence");
  ZIZ_ENTER(r);
  out.clear();
  out.resize(a->size());
  for (std::size_t i = 0; i < a->size(); ++i) ZIZ_TRY(read(r, (*a)[i], out[i]));
  return {};
}

// Null stands for absent, as a missing key does.
template <class T>
Status read_value(Reader& r, const JsonValue& v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  out.emplace();
  return read(r, v, *out);
}

template <class T>
Status read_value(Reader& r, const JsonValue& v, script::Box<T>& out) {
  return read(r, v, *out);
}

// ---- records and variants ----------------------------------------------------

// What a record's fields are read from: the members of an object (less the
// tag, when it stood among them) or the elements of an array (less the tag).
struct Rest {
  const JsonMember* members = nullptr;
  std::size_t n_members = 0;
  std::size_t skip = std::numeric_limits<std::size_t>::max();
  const JsonValue* elems = nullptr;
  std::size_t n_elems = 0;
  bool array = false;
};

template <class S>
Status read_fields(Reader& r, const Rest& rest, S& s) {
  constexpr auto& FIELDS = Record<S>::FIELDS;
  constexpr std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(FIELDS)>>;

  auto read_field = [&](std::size_t k, const JsonValue& v) -> Status {
    Status st;
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((i++ == k ? (st = read(r, v, s.*(f.member)), 0) : 0), ...); },
               FIELDS);
    return st;
  };
  static constexpr auto KEYS = std::apply(
      [](const auto&... f) { return std::array<std::string_view, N>{f.key...}; }, FIELDS);
  static constexpr auto REQUIRED = std::apply(
      [](const auto&... f) { return std::array<bool, N>{(f.presence == Presence::Required)...}; }, FIELDS);

  if (rest.array) {
    // A short array leaves the fields with a fallback at their fallback.
    for (std::size_t k = 0; k < N; ++k) {
      if (k < rest.n_elems) {
        ZIZ_TRY(read_field(k, rest.elems[k]));
      } else if (REQUIRED[k]) {
        return invalid_length(k, length_text<S>());
      }
    }
    if (rest.n_elems > N) return invalid_length(rest.n_elems, elements_in_sequence(N));
    return {};
  }

  std::array<bool, N + 1> seen{};
  for (std::size_t m = 0; m < rest.n_members; ++m) {
    if (m == rest.skip) continue;
    const auto& member = rest.members[m];
    std::size_t k = 0;
    while (k < N && KEYS[k] != member.key) ++k;
    if (k == N) continue;  // not a field: passed over unread
    if (seen[k]) return duplicate_field(member.key);
    seen[k] = true;
    ZIZ_TRY(read_field(k, member.value));
  }
  for (std::size_t k = 0; k < N; ++k)
    if (!seen[k] && REQUIRED[k]) return missing_field(KEYS[k]);
  return {};
}

template <class S>
Status read_record(Reader& r, const JsonValue& v, S& s) {
  if (auto* o = v.get_if<JsonObject>()) {
    ZIZ_ENTER(r);
    return read_fields(r, Rest{.members = o->data(), .n_members = o->size()}, s);
  }
  if (auto* a = v.get_if<JsonArray>()) {
    ZIZ_ENTER(r);
    return read_fields(r, Rest{.elems = a->data(), .n_elems = a->size(), .array = true}, s);
  }
  return invalid_type(v, type_text<S>());
}

// ---- tagged types --------------------------------------------------------------

template <class T, std::size_t I>
Status read_alternative(Reader& r, const Rest& rest, T& out) {
  std::variant_alternative_t<I, typename T::V> alt{};
  ZIZ_TRY(read_fields(r, rest, alt));
  out.v = std::move(alt);
  return {};
}

template <class T, std::size_t... I>
Status read_variant(Reader& r, std::size_t index, const Rest& rest, T& out, std::index_sequence<I...>) {
  using Fn = Status (*)(Reader&, const Rest&, T&);
  static constexpr Fn READERS[] = {&read_alternative<T, I>...};
  return READERS[index](r, rest, out);
}

// A tag's value: a name, or the variant's position.
template <std::size_t N>
Result<std::size_t> variant_of(const JsonValue& tag, const std::array<VariantName, N>& names) {
  if (auto* s = tag.get_if<JsonString>()) {
    auto i = find_name(*s, names);
    if (!i) return unknown_variant(*s, names);
    return *i;
  }
  if (auto* u = tag.get_if<std::uint64_t>()) {
    if (*u >= N) return invalid_value(tag, fmt::format("variant index 0 <= i < {}", N));
    return static_cast<std::size_t>(*u);
  }
  return invalid_type(tag, "variant identifier");
}

template <class T>
Status read_tagged(Reader& r, const JsonValue& v, T& out) {
  using D = Tagged<T>;
  constexpr auto N = std::variant_size_v<typename T::V>;
  Rest rest;
  std::optional<std::size_t> index;
  if (auto* o = v.get_if<JsonObject>()) {
    // The tag is judged where it stands; a second one is refused even when
    // it agrees with the first.
    for (std::size_t m = 0; m < o->size(); ++m) {
      if ((*o)[m].key != D::TAG) continue;
      if (index) return duplicate_field(D::TAG);
      index = ZIZ_TRY(variant_of((*o)[m].value, D::NAMES));
      rest.skip = m;
    }
    if (!index) return missing_field(D::TAG);
    rest.members = o->data();
    rest.n_members = o->size();
  } else if (auto* a = v.get_if<JsonArray>()) {
    if (a->empty()) return missing_field(D::TAG);
    index = ZIZ_TRY(variant_of(a->front(), D::NAMES));
    rest.elems = a->data() + 1;
    rest.n_elems = a->size() - 1;
    rest.array = true;
  } else {
    return invalid_type(v, fmt::format("internally tagged enum {}", D::NAME));
  }
  ZIZ_ENTER(r);
  return read_variant(r, *index, rest, out, std::make_index_sequence<N>{});
}

// ---- name enumerations -----------------------------------------------------------

// A name as a string, or as the one key of an object whose value is null or
// an empty object.
template <std::size_t N>
Result<std::size_t> enum_index(const JsonValue& v, const std::array<VariantName, N>& names) {
  std::string_view name;
  const JsonValue* unit = nullptr;
  if (auto* s = v.get_if<JsonString>()) {
    name = *s;
  } else if (auto* o = v.get_if<JsonObject>()) {
    if (o->size() != 1) return invalid_value(v, "map with a single key");
    name = o->front().key;
    unit = &o->front().value;
  } else {
    return invalid_type(v, "string or map");
  }
  auto i = find_name(name, names);
  if (!i) return unknown_variant(name, names);
  if (unit && !unit->is_null()) {
    auto* inner = unit->get_if<JsonObject>();
    if (!inner || !inner->empty()) return invalid_type(*unit, "unit");
  }
  return *i;
}

template <class E>
Status read_enum(const JsonValue& v, E& out) {
  out = static_cast<E>(ZIZ_TRY(enum_index(v, Enum<E>::NAMES)));
  return {};
}

// ---- types with content ----------------------------------------------------------

template <class T, std::size_t I>
Status read_content_alternative(Reader& r, const JsonValue& v, T& out) {
  std::variant_alternative_t<I, typename T::V> alt{};
  ZIZ_TRY(read(r, v, alt.value));
  out.v = std::move(alt);
  return {};
}

template <class T, std::size_t... I>
Status read_content_value(Reader& r, std::size_t index, const JsonValue& v, T& out,
                          std::index_sequence<I...>) {
  using Fn = Status (*)(Reader&, const JsonValue&, T&);
  static constexpr Fn READERS[] = {&read_content_alternative<T, I>...};
  return READERS[index](r, v, out);
}

template <class T>
Status read_content(Reader& r, const JsonValue& v, T& out) {
  using D = Content<T>;
  constexpr auto N = std::variant_size_v<typename T::V>;
  constexpr auto seq = std::make_index_sequence<N>{};
  const auto expected = [] { return fmt::format("adjacently tagged enum {}", D::NAME); };

  if (auto* a = v.get_if<JsonArray>()) {
    if (a->size() < 2) return invalid_length(a->size(), expected());
    ZIZ_ENTER(r);
    auto kind = ZIZ_TRY(variant_of((*a)[0], D::NAMES));
    ZIZ_TRY(read_content_value(r, kind, (*a)[1], out, seq));
    if (a->size() > 2) return invalid_length(a->size(), elements_in_sequence(2));
    return {};
  }
  auto* o = v.get_if<JsonObject>();
  if (!o) return invalid_type(v, expected());
  ZIZ_ENTER(r);

  // Read as the pairs come: a tag is read at once, a content before its tag
  // is held until the tag names its kind.
  std::optional<std::size_t> kind;
  const JsonValue* held = nullptr;
  bool done = false;
  for (const auto& m : *o) {
    if (m.key == D::TAG) {
      if (done || kind) return duplicate_field(D::TAG);
      kind = ZIZ_TRY(enum_index(m.value, D::NAMES));
      if (held) {
        ZIZ_TRY(read_content_value(r, *kind, *held, out, seq));
        done = true;
      }
    } else if (m.key == D::CONTENT) {
      if (done || held) return duplicate_field(D::CONTENT);
      if (kind) {
        ZIZ_TRY(read_content_value(r, *kind, m.value, out, seq));
        done = true;
      } else {
        held = &m.value;
      }
    }
  }
  if (!kind) return missing_field(D::TAG);
  if (!done) return missing_field(D::CONTENT);
  return {};
}

// ---- dispatch ------------------------------------------------------------------------

template <class T>
Status read(Reader& r, const JsonValue& v, T& out) {
  if constexpr (IsRecord<T>) return read_record(r, v, out);
  else if constexpr (IsTagged<T>) return read_tagged(r, v, out);
  else if constexpr (IsContent<T>) return read_content(r, v, out);
  else if constexpr (IsEnum<T>) return read_enum(v, out);
  else return read_value(r, v, out);
}

template <class T>
Result<T> read_root(const JsonValue& value) {
  Reader r;
  T out{};
  ZIZ_TRY(read(r, value, out));
  return out;
}

}  // namespace

template <class T>
Result<T> ir_from_value(const JsonValue& value) {
  return read_root<T>(value);
}

#define ZIZ_IR_VALUE_TYPE(T) template Result<T> ir_from_value<T>(const JsonValue&);
ZIZ_IR_JSON_TYPES(ZIZ_IR_VALUE_TYPE)
#undef ZIZ_IR_VALUE_TYPE

Result<XExpr> xexpr_from_value(const JsonValue& value) { return read_root<XExpr>(value); }
Result<std::vector<Stmt>> stmts_from_value(const JsonValue& value) {
  return read_root<std::vector<Stmt>>(value);
}
Result<std::vector<Token>> tokens_from_value(const JsonValue& value) {
  return read_root<std::vector<Token>>(value);
}
Result<VarRef> read_var_ref(const JsonValue& value) { return read_root<VarRef>(value); }
Result<XCall> read_xcall(const JsonValue& value) { return read_root<XCall>(value); }
Result<Bytes> de_hex_bytes(const JsonValue& value) { return read_root<Bytes>(value); }

}  // namespace ziz::game
