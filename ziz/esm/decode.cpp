/*
 * Turns a subrecord's bytes into a Value tree by following its type definition in the schema.
 * decode_subrecord looks the definition up and reports the outcome, decode_value sets up the part
 * budget, and decode_at resolves each type and dispatches on its kind, recursing for unions,
 * structures and arrays. One Cursor is shared by reference: reads move it forward, so fields must
 * decode in definition order, and what is left at the end shows up as trailing bytes. Errors
 * travel up as Results, gaining array indexes and field names on the way.
 */
#include "ziz/esm/decode.hpp"

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "ziz/base/hash.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz::esm {
namespace {

std::string hex_lower(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(DIGITS[b >> 4]);
    out.push_back(DIGITS[b & 15]);
  }
  return out;
}

std::string as_text(std::span<const std::uint8_t> bytes) { return decode_windows_1252(bytes); }

// The text in double quotes, with quotes, backslashes and controls escaped.
std::string quote_text(std::string_view utf8) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = next_utf8(utf8, pos);
    if (!cp) continue;
    switch (*cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (*cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F))
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(*cp));
        else
          append_utf8(out, *cp);
    }
  }
  out += '"';
  return out;
}

Result<std::span<const std::uint8_t>> take(Cursor& c, std::size_t n) {
  // Compares n with what is left instead of adding it to pos, so a huge length from the data
  // cannot wrap around. A refused read leaves the cursor where it was.
  if (c.left() < n) return fail("read of {} bytes at offset {} exceeds length {}", n, c.pos, c.data.size());
  auto bytes = c.data.subspan(c.pos, n);
  c.pos += n;
  return bytes;
}

template <class T>
Result<T> read_le(Cursor& c) {
  auto bytes = ZIZ_TRY(take(c, sizeof(T)));
  T v;
  // Copied rather than cast, since a field can start at any alignment. The bytes are taken in the
  // machine's own order, so this relies on a little-endian machine.
  std::memcpy(&v, bytes.data(), sizeof v);
  return v;
}

std::span<const std::uint8_t> take_rest(Cursor& c) {
  auto bytes = c.data.subspan(c.pos);
  c.pos = c.data.size();
  return bytes;
}

// An integer primitive, widened to signed 64 bits (a U64 keeps its bits).
Result<std::int64_t> read_integer(Prim base, Cursor& c) {
  switch (base) {
    case Prim::U8: return std::int64_t{ZIZ_TRY(read_le<std::uint8_t>(c))};
    case Prim::U16: return std::int64_t{ZIZ_TRY(read_le<std::uint16_t>(c))};
    case Prim::U32: return std::int64_t{ZIZ_TRY(read_le<std::uint32_t>(c))};
    case Prim::U64: return static_cast<std::int64_t>(ZIZ_TRY(read_le<std::uint64_t>(c)));
    case Prim::I8: return std::int64_t{ZIZ_TRY(read_le<std::int8_t>(c))};
    case Prim::I16: return std::int64_t{ZIZ_TRY(read_le<std::int16_t>(c))};
    case Prim::I32: return std::int64_t{ZIZ_TRY(read_le<std::int32_t>(c))};
    case Prim::I64: return ZIZ_TRY(read_le<std::int64_t>(c));
    // Reached when a count, enum or flags type is declared over a primitive such as F32 or a text.
    default: return fail("non-integer base");
  }
}

// NaN and the infinities become null, so a float field can yield null without being an error.
Value finite_or_null(double x) { return std::isfinite(x) ? Value(x) : Value(nullptr); }

Result<Value> decode_zstring_list(Cursor& c) {
  auto bytes = take_rest(c);
  Value list = Value::array();
  if (bytes.empty()) return list;
  if (bytes.back() != 0) return fail("zstring array not NUL-terminated: {}", quote_text(as_text(bytes)));
  bytes = bytes.first(bytes.size() - 1);
  // Besides the last string's own NUL, one more may close the list: "a\0b\0\0" is cut to "a\0b"
  // and gives two strings. Only one is dropped, so further empty strings at the end stay in the
  // list.
  if (!bytes.empty() && bytes.back() == 0) bytes = bytes.first(bytes.size() - 1);
  if (bytes.empty()) return list;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    // The end of the data stands in for the NUL cut off above, and it is tested first so that
    // bytes[i] is not read past the end. Empty strings between others are kept: "a\0\0b\0" gives
    // "a", "" and "b".
    if (i == bytes.size() || bytes[i] == 0) {
      list.push_back(as_text(bytes.subspan(start, i - start)));
      start = i + 1;
    }
  }
  return list;
}

Result<Value> decode_prim(Prim prim, Cursor& c) {
  switch (prim) {
    case Prim::U8: return Value(std::uint64_t{ZIZ_TRY(read_le<std::uint8_t>(c))});
    case Prim::U16: return Value(std::uint64_t{ZIZ_TRY(read_le<std::uint16_t>(c))});
    case Prim::U32: return Value(std::uint64_t{ZIZ_TRY(read_le<std::uint32_t>(c))});
    case Prim::U64: return Value(ZIZ_TRY(read_le<std::uint64_t>(c)));
    case Prim::I8: return Value(std::int64_t{ZIZ_TRY(read_le<std::int8_t>(c))});
    case Prim::I16: return Value(std::int64_t{ZIZ_TRY(read_le<std::int16_t>(c))});
    case Prim::I32: return Value(std::int64_t{ZIZ_TRY(read_le<std::int32_t>(c))});
    case Prim::I64: return Value(ZIZ_TRY(read_le<std::int64_t>(c)));
    case Prim::F32: return finite_or_null(static_cast<double>(ZIZ_TRY(read_le<float>(c))));
    case Prim::F64: return finite_or_null(ZIZ_TRY(read_le<double>(c)));
    case Prim::FormIdRef: return Value(fmt::format("0x{:08X}", ZIZ_TRY(read_le<std::uint32_t>(c))));
    case Prim::ZString: {
      auto bytes = take_rest(c);
      if (bytes.empty()) return Value("");
      if (bytes.back() != 0) return fail("zstring not NUL-terminated: {}", quote_text(as_text(bytes)));
      // Cannot be null, as the last byte was just found to be zero. The text ends at the first
      // NUL, yet the cursor has passed everything: "ab\0cd\0" gives "ab" with no trailing bytes.
      const auto* nul = static_cast<const std::uint8_t*>(std::memchr(bytes.data(), 0, bytes.size()));
      return Value(as_text(bytes.first(static_cast<std::size_t>(nul - bytes.data()))));
    }
    case Prim::ZStringList: return decode_zstring_list(c);
    case Prim::Text: return Value(as_text(take_rest(c)));
    case Prim::LString: {
      const std::uint32_t n = ZIZ_TRY(read_le<std::uint32_t>(c));
      return Value(as_text(ZIZ_TRY(take(c, n))));
    }
    case Prim::Bytes: return Value(hex_lower(take_rest(c)));
  }
  return fail("unknown primitive");
}

// The parts a value is still allowed to have (numbers, texts, arrays,
// objects, each element and field). A structure's fields may take no bytes
// (an empty text, an empty structure), so named structures holding each
// other twice over would make 2^64 parts of one empty subrecord. The budget
// is one part per byte for each level types can nest, the six bytes of the
// subrecord's own header counted as data too: so a record of many empty
// subrecords costs no more per byte than one long one. Past it the decode
// fails.
constexpr std::size_t value_parts_limit(std::size_t data_size) {
  // An empty subrecord still gets 6 * (MAX_TYPE_DEPTH + 1) parts.
  return static_cast<std::size_t>(MAX_TYPE_DEPTH + 1) * (data_size + 6);
}

// Passed by reference through the whole recursion, so sibling branches draw on one count; `limit`
// stays fixed for the error message.
struct PartBudget {
  std::size_t limit;
  std::size_t left;
};

Result<Value> decode_at(const TypeDef& type, Cursor& c, const Schema& schema, int depth, PartBudget& budget);

Result<Value> decode_array(const Array& a, Cursor& c, const Schema& schema, int depth, PartBudget& budget) {
  std::optional<std::uint64_t> count = a.fixed_count;
  // A count read from the data takes precedence over fixed_count. With neither, the array runs to
  // the end of the data.
  if (a.count_prim) {
    const std::int64_t n = ZIZ_TRY(read_integer(*a.count_prim, c));
    // Each element must take at least one byte, so a count above the bytes left could not succeed
    // and is refused before anything is decoded. The bytes left are those after the count itself.
    if (n < 0 || static_cast<std::uint64_t>(n) > c.left()) return fail("array count {} with {} bytes left", n, c.left());
    count = static_cast<std::uint64_t>(n);
  }
  Value list = Value::array();
  for (std::uint64_t i = 0; count ? i < *count : c.left() > 0; ++i) {
    const std::size_t before = c.pos;
    auto element = decode_at(*a.element, c, schema, depth + 1, budget);
    if (!element) return fail("[{}]: {}", i, element.error().message);
    // In an array without a count, such an element would leave c.left() unchanged, and the loop
    // would go on until the part budget ran out.
    if (c.pos == before) return fail("array element consumed no bytes");
    list.push_back(std::move(*element));
  }
  return list;
}

Result<Value> decode_flags(const Flags& f, Cursor& c) {
  const auto n = static_cast<std::uint64_t>(ZIZ_TRY(read_integer(f.prim, c)));
  std::uint64_t rest = n;
  Value set = Value::array();
  for (const FlagName& bit : f.bits) {
    // Masking keeps the shift below 64, since shifting a 64-bit value by 64 or more is undefined.
    const std::uint64_t mask = std::uint64_t{1} << (bit.bit & 63);
    if (n & mask) {
      set.push_back(bit.name);
      // Cleared in `rest`, not in `n`, so two names for one bit are both listed. Value 0x5 with
      // only bit 0 named gives one name and unknown_bits "0x4".
      rest &= ~mask;
    }
  }
  Value out = Value::object();
  out["value"] = n;
  out["set"] = std::move(set);
  if (rest != 0) out["unknown_bits"] = fmt::format("0x{:x}", rest);
  return out;
}

Result<Value> decode_at(const TypeDef& type, Cursor& c, const Schema& schema, int depth, PartBudget& budget) {
  // Stops types that contain themselves, which could otherwise recurse without using up any data.
  if (depth > MAX_TYPE_DEPTH) return fail("types nested deeper than {} levels", MAX_TYPE_DEPTH);
  if (budget.left == 0) return fail("value of more than {} parts from {} bytes", budget.limit, c.data.size());
  // Charged per call, so a union and its chosen case cost two parts.
  --budget.left;
  const TypeDef& t = *ZIZ_TRY(resolve_type(schema, type));
  struct Visit {
    Cursor& c;
    const Schema& schema;
    int depth;
    PartBudget& budget;

    Result<Value> operator()(Prim p) const { return decode_prim(p, c); }
    // std::visit needs an arm for each kind; a name should already have been followed by
    // resolve_type.
    Result<Value> operator()(const Named&) const { return fail("unresolved type"); }
    Result<Value> operator()(const Union& u) const {
      // A union carries no tag here: the case is picked by the bytes left in the whole cursor.
      // With a case of size 8 and an unsized one, 8 bytes left pick the sized case wherever it
      // stands in the list, and 12 pick the unsized one.
      const std::size_t r = c.left();
      const UnionCase* chosen = nullptr;
      for (const UnionCase& v : u.cases)
        if (v.size && *v.size == r) {
          chosen = &v;
          break;
        }
      if (!chosen)
        for (const UnionCase& v : u.cases)
          if (!v.size) {
            chosen = &v;
            break;
          }
      if (!chosen) return fail("no union variant for {} bytes", r);
      return decode_at(*chosen->ty, c, schema, depth + 1, budget);
    }
    Result<Value> operator()(const Struct& s) const {
      Value obj = Value::object();
      // The object's underlying container, for appending a member without a search by key.
      auto& members = obj.get_ref<Value::object_t&>();
      // A repeated field name keeps its first place and takes the later
      // value; a long structure finds it by a table, not by a search per field.
      std::optional<HashMap<std::string_view, std::size_t>> place;
      if (s.fields.size() > 8) place.emplace();
      for (const FieldDef& f : s.fields) {
        // Ends the structure instead of skipping one field: once the data runs out at an optional
        // field, the fields after it are left out too, and none appears as null.
        if (f.optional && c.left() == 0) break;
        auto v = decode_at(*f.ty, c, schema, depth + 1, budget);
        // Prefixes build a path from the outside in, such as "items: [2]: " before the message of
        // the failed read.
        if (!v) return fail("{}: {}", f.name, v.error().message);
        if (!place) {
          obj[f.name] = std::move(*v);
          continue;
        }
        // members.size() is the index the new member is about to get, so it must be taken before
        // the append. The keys are views of names held by the type definition, which outlives this
        // table.
        const auto [at, fresh] = place->try_emplace(f.name, members.size());
        if (fresh)
          members.emplace_back(f.name, std::move(*v));
        else
          (members.begin() + static_cast<std::ptrdiff_t>(at->second))->second = std::move(*v);
      }
      return obj;
    }
    Result<Value> operator()(const Array& a) const { return decode_array(a, c, schema, depth, budget); }
    Result<Value> operator()(const Enum& e) const {
      const std::int64_t n = ZIZ_TRY(read_integer(e.prim, c));
      // The first value that matches gives the name; a number without one is returned as a number,
      // so readers must expect either form.
      for (const EnumValue& v : e.values)
        if (v.value == n) return Value(v.name);
      return Value(n);
    }
    Result<Value> operator()(const Flags& f) const { return decode_flags(f, c); }
  };
  return std::visit(Visit{c, schema, depth, budget}, t.kind);
}

}  // namespace

Result<Value> decode_value(const TypeDef& type, Cursor& cursor, const Schema& schema) {
  // Based on the cursor's whole data, even when decoding starts partway through it.
  const std::size_t limit = value_parts_limit(cursor.data.size());
  PartBudget budget{limit, limit};
  return decode_at(type, cursor, schema, 0, budget);
}

DecodedSubrecord decode_subrecord(const Signature& record, const Subrecord& subrecord, const Schema& schema) {
  DecodedSubrecord out;
  const SubrecordDef* def = lookup_field_def(schema, record, subrecord.signature);
  // Without a definition the result goes back as constructed, with neither name nor value filled
  // in.
  if (!def) return out;
  out.name = def->name;
  // A failure to resolve is passed over here because decode_value resolves the same type again and
  // reports it.
  if (auto resolved = resolve_type(schema, def->ty)) {
    const Prim* p = (*resolved)->as<Prim>();
    out.is_bytes = p && *p == Prim::Bytes;
  }
  Cursor cursor{subrecord.data, 0};
  auto value = decode_value(def->ty, cursor, schema);
  if (!value) {
    out.status = DecodeStatus::failed;
    out.error = std::move(value.error().message);
    return out;
  }
  out.value = std::move(*value);
  if (cursor.left() > 0) {
    // The value is kept alongside the error: a U16 definition over three bytes yields its number
    // and a note of one trailing byte.
    out.status = DecodeStatus::trailing_bytes;
    out.error = fmt::format("{} trailing bytes: {}", cursor.left(), hex_lower(cursor.data.subspan(cursor.pos)));
  } else {
    out.status = DecodeStatus::decoded;
  }
  return out;
}

}  // namespace ziz::esm
