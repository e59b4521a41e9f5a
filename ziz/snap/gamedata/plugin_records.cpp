/*
 * Reads the record schema and the plugin records behind it from a snapshot, strictly in stored
 * order. A failed read returns its error at once through ZIZ_TRY, so a caller gets a whole value
 * or none. Type definitions are read by two functions that call each other and pass a depth along,
 * which bounds the recursion. The record reader builds on the schema, header, payload and JSON
 * readers, and leaves the decoded cell empty where the snapshot holds no decoded list.
 */
#include "ziz/snap/gamedata/plugin_records.hpp"

#include "ziz/snap/gamedata/json_text.hpp"

namespace ziz::snap {

namespace {

// Declared ahead because a structure member holds a type definition, which may itself be a
// structure.
Result<esm::TypeDef> read_typedef_at(SnapReader& r, int depth);

Result<esm::FieldDef> read_field_def_at(SnapReader& r, int depth) {
  esm::FieldDef f;
  f.name = ZIZ_TRY(read_string(r));
  f.ty = ZIZ_TRY(read_typedef_at(r, depth));
  f.optional = ZIZ_TRY(read_bool(r));
  return f;
}

Result<esm::TypeDef> read_typedef_at(SnapReader& r, int depth) {
  // Checked before anything of this level is read. The outermost definition is depth 0, so 64
  // arrays around a primitive put the primitive at depth 64 and pass, while 65 fail.
  if (depth > MAX_TYPEDEF_DEPTH) return fail("TypeDef nested deeper than {}", MAX_TYPEDEF_DEPTH);
  switch (ZIZ_TRY(read_variant(r, "TypeDef", 7))) {
    case 0: return esm::TypeDef(ZIZ_TRY(read_prim(r)));
    case 1: return esm::TypeDef(esm::Named{ZIZ_TRY(read_string(r))});
    case 2: {
      esm::Struct s;
      const std::uint64_t n = ZIZ_TRY(read_varint(r));
      // The count comes from the input and many levels may be open at once, so the room set aside
      // must not simply follow what each level claims.
      reserve_nested(s.fields, n);
      for (std::uint64_t i = 0; i < n; ++i) s.fields.push_back(ZIZ_TRY(read_field_def_at(r, depth + 1)));
      return esm::TypeDef(std::move(s));
    }
    case 3: {
      esm::Array a;
      // The element comes before the array's own counts, so in nested arrays the innermost counts
      // are stored first.
      a.element = ZIZ_TRY(read_typedef_at(r, depth + 1));
      a.fixed_count = ZIZ_TRY(read_opt_u64(r));
      a.count_prim = ZIZ_TRY(read_opt_prim(r));
      return esm::TypeDef(std::move(a));
    }
    case 4: {
      esm::Enum e;
      e.prim = ZIZ_TRY(read_prim(r));
      e.values = ZIZ_TRY(read_enum_names(r));
      return esm::TypeDef(std::move(e));
    }
    case 5: {
      esm::Flags f;
      f.prim = ZIZ_TRY(read_prim(r));
      f.bits = ZIZ_TRY(read_flag_names(r));
      return esm::TypeDef(std::move(f));
    }
    // Index 6, a union: read_variant has already refused 7 and above, so nothing else gets here.
    default: {
      esm::Union u;
      const std::uint64_t n = ZIZ_TRY(read_varint(r));
      reserve_nested(u.cases, n);
      for (std::uint64_t i = 0; i < n; ++i) {
        esm::UnionCase c;
        c.size = ZIZ_TRY(read_opt_u64(r));
        c.ty = ZIZ_TRY(read_typedef_at(r, depth + 1));
        u.cases.push_back(std::move(c));
      }
      return esm::TypeDef(std::move(u));
    }
  }
}

template <class T, class F>
Result<esm::SignatureMap<T>> read_signature_map(SnapReader& r, F&& read_value) {
  return read_hash_map<esm::SignatureMap<T>>(r, by<read_signature>, read_value);
}

}  // namespace

Result<esm::Prim> read_prim(SnapReader& r) { return esm::read_prim(r); }

Result<std::optional<esm::Prim>> read_opt_prim(SnapReader& r) { return read_optional(r, by<read_prim>); }

// A list and not a map: a bit named twice keeps both names, in stored order.
Result<std::vector<esm::FlagName>> read_flag_names(SnapReader& r) {
  return read_list(r, [](SnapReader& rr) -> Result<esm::FlagName> {
    esm::FlagName f;
    f.bit = ZIZ_TRY(read_u32(rr));
    f.name = ZIZ_TRY(read_string(rr));
    return f;
  });
}

Result<std::vector<esm::EnumValue>> read_enum_names(SnapReader& r) {
  return read_list(r, [](SnapReader& rr) -> Result<esm::EnumValue> {
    esm::EnumValue v;
    v.value = ZIZ_TRY(read_i64(rr));
    v.name = ZIZ_TRY(read_string(rr));
    return v;
  });
}

Result<esm::TypeDef> read_typedef(SnapReader& r) { return read_typedef_at(r, 0); }

Result<esm::SubrecordDef> read_subrecord_def(SnapReader& r) {
  esm::SubrecordDef d;
  d.name = ZIZ_TRY(read_string(r));
  d.ty = ZIZ_TRY(read_typedef(r));
  d.text_2 = ZIZ_TRY(read_string(r));
  d.opt_text = ZIZ_TRY(read_opt_string(r));
  return d;
}

Result<esm::SignatureMap<esm::SubrecordDef>> read_subrecord_defs(SnapReader& r) {
  return read_signature_map<esm::SubrecordDef>(r, by<read_subrecord_def>);
}

Result<esm::RecordDef> read_record_def(SnapReader& r) {
  esm::RecordDef d;
  d.name = ZIZ_TRY(read_string(r));
  d.text_2 = ZIZ_TRY(read_string(r));
  d.subrecords = ZIZ_TRY(read_subrecord_defs(r));
  d.flag_names = ZIZ_TRY(read_flag_names(r));
  d.opt_text = ZIZ_TRY(read_opt_string(r));
  return d;
}

Result<esm::Schema> read_schema(SnapReader& r) {
  esm::Schema s;
  const std::uint64_t n = ZIZ_TRY(read_varint(r));
  reserve_capped(s.typedefs, r, n);
  for (std::uint64_t i = 0; i < n; ++i) {
    std::string name = ZIZ_TRY(read_string(r));
    esm::TypeDef ty = ZIZ_TRY(read_typedef(r));
    // A repeated name keeps the later definition. Named references are kept as text and not looked
    // up here, so a definition may name one that comes after it.
    s.typedefs.insert_or_assign(std::move(name), std::move(ty));
  }
  s.fallback_subrecords = ZIZ_TRY(read_subrecord_defs(r));
  s.records = ZIZ_TRY(read_signature_map<esm::RecordDef>(r, by<read_record_def>));
  s.text_list_4 = ZIZ_TRY(read_string_vec(r));
  return s;
}

Result<esm::RecordHeader> read_record_header(SnapReader& r) { return esm::read_record_header(r); }

Result<esm::Value> read_json_text(SnapReader& r) { return parse_json_text(ZIZ_TRY(read_string(r))); }

Result<esm::SharedBytes> read_shared_bytes(SnapReader& r) {
  const std::uint64_t len = ZIZ_TRY(read_varint(r));
  // Must come before the cast: where size_t has 32 bits, a length of 4294967297 would otherwise be
  // cut to 1 and read as a single byte.
  if (len > SIZE_MAX) return fail("{} bytes past the end at {}", len, r.consumed());
  auto bytes = ZIZ_TRY(r.read_bytes(static_cast<std::size_t>(len)));
  return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

static Result<std::pair<esm::Signature, esm::Value>> read_decoded_pair(SnapReader& r) {
  // Read in a statement of its own, because two reads written as arguments of one call would have
  // no fixed order.
  esm::Signature sig = ZIZ_TRY(read_signature(r));
  return std::pair(sig, ZIZ_TRY(read_json_text(r)));
}

Result<PluginRecords> read_plugin_records(SnapReader& r) {
  PluginRecords out;
  out.schema = ZIZ_TRY(read_schema(r));
  const std::uint64_t n = ZIZ_TRY(read_varint(r));
  reserve_capped(out.records, r, n);
  for (std::uint64_t i = 0; i < n; ++i) {
    const FormId key = ZIZ_TRY(read_u32(r));
    PluginRecord rec;
    rec.raw.header = ZIZ_TRY(read_record_header(r));
    rec.raw.payload = ZIZ_TRY(read_shared_bytes(r));
    rec.raw.offset = ZIZ_TRY(read_varint(r));
    // Without a list the cell stays empty and get_or_set can fill it later. A list that is present
    // but empty still sets the cell, so it is not decoded again.
    if (ZIZ_TRY(read_presence(r))) rec.decoded = DecodedCell(ZIZ_TRY(read_list(r, read_decoded_pair)));
    // A later record under the same key replaces the earlier one whole, decoded list included.
    out.records.insert_or_assign(key, std::move(rec));
  }
  return out;
}

}  // namespace ziz::snap
