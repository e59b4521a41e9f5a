// Reading the IR back from a parsed tree, by the shape tables: one reader for
// every record and variant, one for every tagged type, one for the types
// with content, one for the plain enumerations.

#include <limits>

#include "ziz/base/windows_1252.hpp"
#include "ziz/script/ir/json.hpp"
#include "ziz/script/ir/json_refusals.hpp"
#include "ziz/script/ir/json_schema.hpp"

namespace ziz::script {

namespace {

using namespace json_schema;
using Status = Result<void>;

// ---- messages ------------------------------------------------------------------

using namespace ir_refusal;

// A null is told as "null".
std::unexpected<Error> invalid_type(const JsonNode& v, std::string_view expected) {
  return ir_refusal::invalid_type(v, expected, "null");
}
std::unexpected<Error> invalid_value(const JsonNode& v, std::string_view expected) {
  return ir_refusal::invalid_value(v, expected, "null");
}

// ---- single values ---------------------------------------------------------------

template <class T>
Status read(const JsonNode& v, T& out);

template <class I>
Status read_integer(const JsonNode& v, I& out, std::string_view name) {
  if (v.is_uint()) {
    const std::uint64_t u = v.uint();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return invalid_value(v, name);
    out = static_cast<I>(u);
    return {};
  }
  if (v.is_sint()) {
    const std::int64_t i = v.sint();
    if (i < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        i > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
      return invalid_value(v, name);
    out = static_cast<I>(i);
    return {};
  }
  return invalid_type(v, name);
}

Status read_value(const JsonNode& v, std::uint16_t& out) { return read_integer(v, out, "u16"); }
Status read_value(const JsonNode& v, std::uint32_t& out) { return read_integer(v, out, "u32"); }
Status read_value(const JsonNode& v, std::int32_t& out) { return read_integer(v, out, "i32"); }

Status read_value(const JsonNode& v, double& out) {
  if (v.is_real()) out = v.real();
  else if (v.is_uint()) out = static_cast<double>(v.uint());
  else if (v.is_sint()) out = static_cast<double>(v.sint());
  else return invalid_type(v, "f64");
  return {};
}

Status read_value(const JsonNode& v, bool& out) {
  if (!v.is_bool()) return invalid_type(v, "a boolean");
  out = v.boolean();
  return {};
}

Status read_value(const JsonNode& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.string();
  return {};
}

Status read_value(const JsonNode& v, char32_t& out) {
  if (!v.is_string()) return invalid_type(v, "a character");
  const std::string_view s = v.string();
  if (s.empty()) return invalid_value(v, "a character");  // next_utf8 wants a byte at `pos`
  std::size_t pos = 0;
  auto c = next_utf8(s, pos);
  if (!c || pos != s.size()) return invalid_value(v, "a character");
  out = *c;
  return {};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Status read_value(const JsonNode& v, Bytes& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  const std::string_view s = v.string();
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
Status read_value(const JsonNode& v, std::vector<T>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  const auto a = v.elements();
  out.clear();
  out.resize(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) ZIZ_TRY(read(a[i], out[i]));
  return {};
}

template <class T>
Status read_value(const JsonNode& v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  out.emplace();
  return read(v, *out);
}

template <class T>
Status read_value(const JsonNode& v, Box<T>& out) {
  return read(v, *out);
}

// ---- records and variants ----------------------------------------------------

// What a record's fields are read from: the members of an object (less the
// tag, when it stood among them) or the elements of an array (less the tag).
struct Rest {
  const JsonNodeMember* members = nullptr;
  std::size_t n_members = 0;
  std::size_t skip = std::numeric_limits<std::size_t>::max();
  const JsonNode* elems = nullptr;
  std::size_t n_elems = 0;
  bool array = false;
};

template <class S>
Status read_fields(const Rest& rest, S& s) {
  constexpr auto& FIELDS = Record<S>::FIELDS;
  constexpr std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(FIELDS)>>;

  // Reads element or member value `v` into field k.
  auto read_field = [&](std::size_t k, const JsonNode& v) -> Status {
    Status st;
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((i++ == k ? (st = read(v, s.*(f.member)), 0) : 0), ...); },
               FIELDS);
    return st;
  };
  static constexpr auto KEYS = std::apply(
      [](const auto&... f) { return std::array<std::string_view, N>{f.key...}; }, FIELDS);
  static constexpr auto REQUIRED = std::apply(
      [](const auto&... f) { return std::array<bool, N>{(f.presence == Presence::Required)...}; }, FIELDS);

  if (rest.array) {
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
    if (k == N) continue;  // not a field: passed over
    if (seen[k]) return duplicate_field(member.key);
    seen[k] = true;
    ZIZ_TRY(read_field(k, member.value));
  }
  for (std::size_t k = 0; k < N; ++k)
    if (!seen[k] && REQUIRED[k]) return missing_field(KEYS[k]);
  return {};
}

template <class S>
Status read_record(const JsonNode& v, S& s) {
  if (v.is_object()) return read_fields(Rest{.members = v.members().data(), .n_members = v.size()}, s);
  if (v.is_array()) return read_fields(Rest{.elems = v.elements().data(), .n_elems = v.size(), .array = true}, s);
  return invalid_type(v, type_text<S>());
}

// ---- tagged types --------------------------------------------------------------

template <class T, std::size_t I>
Status read_alternative(const Rest& rest, T& out) {
  std::variant_alternative_t<I, typename T::V> alt{};
  ZIZ_TRY(read_fields(rest, alt));
  out.v = std::move(alt);
  return {};
}

template <class T, std::size_t... I>
Status read_variant(std::size_t index, const Rest& rest, T& out, std::index_sequence<I...>) {
  using Reader = Status (*)(const Rest&, T&);
  static constexpr Reader READERS[] = {&read_alternative<T, I>...};
  return READERS[index](rest, out);
}

// The variant named by a tag's value: a name, or (inside another value) a position.
template <std::size_t N>
Result<std::size_t> variant_of(const JsonNode& tag, const std::array<VariantName, N>& names, bool top) {
  if (tag.is_string()) {
    auto i = find_name(tag.string(), names);
    if (!i) return unknown_variant(tag.string(), names);
    return *i;
  }
  if (tag.is_uint() && !top) {
    if (tag.uint() >= N) return invalid_value(tag, fmt::format("variant index 0 <= i < {}", N));
    return static_cast<std::size_t>(tag.uint());
  }
  return invalid_type(tag, "variant identifier");
}

template <class T>
Status read_tagged(const JsonNode& v, T& out) {
  using D = Tagged<T>;
  constexpr auto N = std::variant_size_v<typename T::V>;
  Rest rest;
  const JsonNode* tag = nullptr;
  if (v.is_object()) {
    const auto o = v.members();
    for (std::size_t m = 0; m < o.size(); ++m) {
      if (o[m].key != D::TAG) continue;
      if (tag) return duplicate_field(D::TAG);
      tag = &o[m].value;
      rest.skip = m;
    }
    if (!tag) return missing_field(D::TAG);
    rest.members = o.data();
    rest.n_members = o.size();
  } else if (v.is_array()) {
    const auto a = v.elements();
    if (a.empty()) return missing_field(D::TAG);
    tag = &a.front();
    rest.elems = a.data() + 1;
    rest.n_elems = a.size() - 1;
    rest.array = true;
  } else {
    return invalid_type(v, fmt::format("internally tagged enum {}", D::NAME));
  }
  auto index = ZIZ_TRY(variant_of(*tag, D::NAMES, /*top=*/false));
  return read_variant(index, rest, out, std::make_index_sequence<N>{});
}

// ---- plain enumerations -----------------------------------------------------------

// A name as a string, or as the one key of an object whose value is null or
// an empty object.
template <std::size_t N>
Result<std::size_t> enum_index(const JsonNode& v, const std::array<VariantName, N>& names) {
  std::string_view name;
  const JsonNode* unit = nullptr;
  if (v.is_string()) {
    name = v.string();
  } else if (v.is_object()) {
    if (v.size() != 1) return invalid_value(v, "map with a single key");
    name = v.members().front().key;
    unit = &v.members().front().value;
  } else {
    return invalid_type(v, "string or map");
  }
  auto i = find_name(name, names);
  if (!i) return unknown_variant(name, names);
  if (unit && !unit->is_null() && !(unit->is_object() && unit->size() == 0)) return invalid_type(*unit, "unit");
  return *i;
}

template <class E>
Status read_enum(const JsonNode& v, E& out) {
  out = static_cast<E>(ZIZ_TRY(enum_index(v, Enum<E>::NAMES)));
  return {};
}

// ---- types with content ----------------------------------------------------------

template <class T, std::size_t I>
Status read_content_alternative(const JsonNode& v, T& out) {
  std::variant_alternative_t<I, typename T::V> alt{};
  ZIZ_TRY(read(v, alt.value));
  out.v = std::move(alt);
  return {};
}

template <class T, std::size_t... I>
Status read_content_value(std::size_t index, const JsonNode& v, T& out, std::index_sequence<I...>) {
  using Reader = Status (*)(const JsonNode&, T&);
  static constexpr Reader READERS[] = {&read_content_alternative<T, I>...};
  return READERS[index](v, out);
}

template <class T>
Status read_content(const JsonNode& v, T& out) {
  using D = Content<T>;
  constexpr auto N = std::variant_size_v<typename T::V>;
  constexpr auto seq = std::make_index_sequence<N>{};

  if (v.is_array()) {
    const auto a = v.elements();
    if (a.size() < 2) return invalid_length(a.size(), fmt::format("adjacently tagged enum {}", D::NAME));
    const auto& tag = a[0];
    std::size_t kind;
    if (tag.is_uint()) {
      if (tag.uint() >= N) return invalid_value(tag, fmt::format("variant index 0 <= i < {}", N));
      kind = static_cast<std::size_t>(tag.uint());
    } else {
      kind = ZIZ_TRY(enum_index(tag, D::NAMES));
    }
    ZIZ_TRY(read_content_value(kind, a[1], out, seq));
    if (a.size() > 2) return invalid_length(a.size(), elements_in_sequence(2));
    return {};
  }
  if (!v.is_object()) return invalid_type(v, fmt::format("adjacently tagged enum {}", D::NAME));

  // The tag and the content key may come in either order; the content is
  // read once the kind is known.
  std::optional<std::size_t> kind;
  const JsonNode* content = nullptr;
  for (const auto& m : v.members()) {
    if (m.key == D::TAG) {
      if (kind) return duplicate_field(D::TAG);
      kind = ZIZ_TRY(enum_index(m.value, D::NAMES));
    } else if (m.key == D::CONTENT) {
      if (content) return duplicate_field(D::CONTENT);
      content = &m.value;
    }
  }
  if (!kind) return missing_field(D::TAG);
  if (!content) return missing_field(D::CONTENT);
  return read_content_value(*kind, *content, out, seq);
}

// ---- dispatch ------------------------------------------------------------------------

template <class T>
Status read(const JsonNode& v, T& out) {
  if constexpr (IsRecord<T>) return read_record(v, out);
  else if constexpr (IsTagged<T>) return read_tagged(v, out);
  else if constexpr (IsContent<T>) return read_content(v, out);
  else if constexpr (IsEnum<T>) return read_enum(v, out);
  else return read_value(v, out);
}

// ---- reading straight from the text ----------------------------------------------

// Where the members or elements of a container stood in the text, one entry
// for each of the tree's, in order. Offsets of bytes.
struct TextItem {
  std::size_t key_last = 0;  // the key's closing quote
  std::size_t begin = 0;     // the value's first byte
  std::size_t last = 0;      // the value's last byte
};
struct TextItems {
  std::vector<TextItem> items;
  std::size_t last = 0;  // the closing bracket
};

TextItems text_items(std::string_view text, std::size_t begin) {
  const char close = text[begin] == '{' ? '}' : ']';
  TextItems c;
  std::size_t at = json_skip_space(text, begin + 1);
  while (at < text.size() && text[at] != close) {
    TextItem item;
    if (close == '}') {
      item.key_last = json_value_end(text, at) - 1;
      at = json_skip_space(text, json_skip_space(text, item.key_last + 1) + 1);  // past the ':'
    }
    item.begin = at;
    std::size_t end = json_value_end(text, at);
    item.last = end - 1;
    c.items.push_back(item);
    at = json_skip_space(text, end);
    if (at < text.size() && text[at] == ',') at = json_skip_space(text, at + 1);
  }
  c.last = at;
  return c;
}

// What the text itself holds is read here, so that its refusals name where
// the reader stood: the tag of a whole expression text, and the for-each
// head with its two expressions. A variant's fields are read from the tree;
// their refusals name no place, except inside the head, whose reading gives
// them the place of the field that held them.
struct TextReader {
  std::string_view text;

  std::unexpected<Error> at(std::size_t offset, Error e) const {
    e.message += json_place(text, offset);
    return std::unexpected(std::move(e));
  }

  // `field_place`: where a refusal among the variant's fields is placed.
  Status xexpr(const JsonNode& v, std::size_t begin, XExpr& out,
               std::optional<std::size_t> field_place) const {
    constexpr auto N = std::variant_size_v<XExpr::V>;
    // Places are looked up in the text only for a refusal: a walk of the
    // text for every expression read would cost more than the reading.
    const auto last = [&] { return json_value_end(text, begin) - 1; };
    const auto items = [&] { return text_items(text, begin); };
    Rest rest;
    std::size_t index = 0;
    if (v.is_object()) {
      const auto o = v.members();
      bool tagged = false;
      // Members in text order: the tag is judged where it stands.
      for (std::size_t m = 0; m < o.size(); ++m) {
        if (o[m].key != Tagged<XExpr>::TAG) continue;
        if (tagged) return at(items().items[m].key_last, duplicate_field(Tagged<XExpr>::TAG).error());
        auto i = variant_of(o[m].value, XEXPR_NAMES, /*top=*/true);
        if (!i) return at(items().items[m].last, std::move(i).error());
        index = *i;
        tagged = true;
        rest.skip = m;
      }
      if (!tagged) return at(items().last, missing_field(Tagged<XExpr>::TAG).error());
      rest.members = o.data();
      rest.n_members = o.size();
    } else if (v.is_array()) {
      const auto a = v.elements();
      if (a.empty()) return at(last(), missing_field(Tagged<XExpr>::TAG).error());
      auto i = variant_of(a.front(), XEXPR_NAMES, /*top=*/true);
      if (!i) return at(json_value_end(text, json_skip_space(text, begin + 1)) - 1, std::move(i).error());
      index = *i;
      rest.elems = a.data() + 1;
      rest.n_elems = a.size() - 1;
      rest.array = true;
    } else {
      return at(last(), invalid_type(v, "internally tagged enum XExpr").error());
    }
    auto st = read_variant(index, rest, out, std::make_index_sequence<N>{});
    if (!st && field_place) return at(*field_place, std::move(st).error());
    return st;
  }

  Status head(const JsonNode& v, std::size_t begin, XForEach& out) const {
    using R = Record<XForEach>;
    static constexpr std::array<std::string_view, 2> KEYS{std::get<0>(R::FIELDS).key,
                                                          std::get<1>(R::FIELDS).key};
    XExpr* fields[2] = {&out.var, &out.source};
    const std::size_t last = json_value_end(text, begin) - 1;
    if (v.is_object()) {
      const auto o = v.members();
      const auto items = text_items(text, begin);
      bool seen[2] = {};
      for (std::size_t m = 0; m < o.size(); ++m) {
        std::size_t k = 0;
        while (k < 2 && KEYS[k] != o[m].key) ++k;
        if (k == 2) continue;  // not a field: passed over
        if (seen[k]) return at(items.items[m].key_last, duplicate_field(KEYS[k]).error());
        seen[k] = true;
        const auto& item = items.items[m];
        ZIZ_TRY(xexpr(o[m].value, item.begin, *fields[k], item.last));
      }
      for (std::size_t k = 0; k < 2; ++k)
        if (!seen[k]) return at(items.last, missing_field(KEYS[k]).error());
      return {};
    }
    if (v.is_array()) {
      const auto a = v.elements();
      const auto items = text_items(text, begin);
      for (std::size_t k = 0; k < 2; ++k) {
        if (k >= a.size()) return at(items.last, invalid_length(k, length_text<XForEach>()).error());
        ZIZ_TRY(xexpr(a[k], items.items[k].begin, *fields[k], items.items[k].last));
      }
      // Read straight from the text, a third element is text after the value.
      if (a.size() > 2) return at(items.items[2].begin, Error{"trailing characters"});
      return {};
    }
    return at(last, invalid_type(v, type_text<XForEach>()).error());
  }
};

}  // namespace

template <class T>
Result<T> ir_from_value(const ParsedValue& value) {
  T out{};
  ZIZ_TRY(read(value, out));
  return out;
}

#define ZIZ_IR_JSON_TYPE(T) template Result<T> ir_from_value<T>(const ParsedValue&);
ZIZ_IR_JSON_TYPES(ZIZ_IR_JSON_TYPE)
ZIZ_IR_JSON_BLOCK_TYPES(ZIZ_IR_JSON_TYPE)
#undef ZIZ_IR_JSON_TYPE

Result<XExpr> xexpr_from_value(const ParsedValue& value) { return ir_from_value<XExpr>(value); }

Result<XExpr> xexpr_from_json(std::string_view text) {
  auto tree = ZIZ_TRY(parse_json_tree(text));
  XExpr out;
  ZIZ_TRY(TextReader{text}.xexpr(tree.root(), json_skip_space(text, 0), out, std::nullopt));
  return out;
}

Result<XForEach> xforeach_from_json(std::string_view text) {
  auto tree = ZIZ_TRY(parse_json_tree(text));
  XForEach out;
  ZIZ_TRY(TextReader{text}.head(tree.root(), json_skip_space(text, 0), out));
  return out;
}

}  // namespace ziz::script
