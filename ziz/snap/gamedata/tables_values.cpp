/*
 * Builds readers for concrete tables by pairing key and value readers with the generic table and
 * list readers. Fields are taken from the one SnapReader in stored order, so swapping two reads in
 * a record would misread what follows. ZIZ_TRY leaves at the first failure, and the record being
 * filled is dropped with it. The functions at the end do not read at all: they look up forms in
 * lists and tables already loaded.
 */
#include "ziz/snap/gamedata/tables_values.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "ziz/base/ascii.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::snap {

namespace {

Result<std::int16_t> read_i16_value(SnapReader& r) { return read_i16(r); }

Result<std::optional<std::uint32_t>> read_opt_u32_value(SnapReader& r) { return read_opt_u32(r); }

// A package's event script: a position in the compiled-script list, stored
// without a range. One past 32 bits names no script of any list, as the
// largest position does, so it is held as that.
Result<std::optional<std::uint32_t>> read_event_script_position(SnapReader& r) {
  if (!ZIZ_TRY(read_presence(r))) return std::optional<std::uint32_t>{};
  const std::uint64_t position = ZIZ_TRY(read_varint(r));
  // The limit is applied in 64 bits, before the cast. Casting first would wrap 4294967296 to 0, a
  // different position; this way it becomes 4294967295.
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(std::min<std::uint64_t>(position, UINT32_MAX)));
}

Result<Relation> read_relation(SnapReader& r) {
  Relation out;
  out.id = ZIZ_TRY(read_u32(r));
  out.value = ZIZ_TRY(read_i64(r));
  return out;
}

// Takes the byte as it stands, so 0x80 is the value 128 and not the start of a longer varint.
Result<std::uint8_t> read_raw_byte(SnapReader& r) { return r.read_byte(); }

Result<float> read_f32_value(SnapReader& r) { return read_f32(r); }

Result<double> read_f64_value(SnapReader& r) {
  // The eight bytes are fetched as an integer and reinterpreted bit for bit, not converted:
  // 0x3FF0000000000000 becomes 1.0.
  return std::bit_cast<double>(ZIZ_TRY(read_fixed64(r)));
}

Result<U32Triple> read_u32_triple(SnapReader& r) {
  U32Triple out{};
  for (auto& v : out) v = ZIZ_TRY(read_u32(r));
  return out;
}

}  // namespace

Result<FormTable<Signature>> read_form_type_table(SnapReader& r) {
  return read_form_table(r, by<read_signature>);
}

Result<TextTable<FormId>> read_editor_id_table(SnapReader& r) {
  return read_text_table(r, by<read_u32>);
}

Result<FormTable<std::string>> read_form_text_table(SnapReader& r) {
  return read_form_table(r, by<read_string>);
}

Result<TextTable<std::uint64_t>> read_text_u64_table(SnapReader& r) {
  return read_text_table(r, by<read_varint>);
}

Result<FormTable<std::uint32_t>> read_form_link_table(SnapReader& r) {
  return read_form_table(r, by<read_u32>);
}

Result<FormTable<IdList>> read_form_list_table(SnapReader& r) {
  return read_form_table(r, by<read_u32_list>);
}

Result<FormTable<std::vector<Relation>>> read_relation_table(SnapReader& r) {
  return read_form_table(r, [](SnapReader& rr) { return read_list(rr, by<read_relation>); });
}

Result<FormTable<OptU32Triple>> read_opt_u32_triple_map(SnapReader& r) {
  return read_form_table(r, [](SnapReader& rr) -> Result<OptU32Triple> {
    OptU32Triple out{};
    // A slot has its own presence tag, so an absent one takes up a single byte and leaves the
    // others in their places.
    for (auto& v : out) v = ZIZ_TRY(read_event_script_position(rr));
    return out;
  });
}

Result<FormTable<ShortSextet>> read_short_sextet_table(SnapReader& r) {
  return read_form_table(r, [](SnapReader& rr) -> Result<ShortSextet> {
    ShortSextet out{};
    for (auto& v : out) v = ZIZ_TRY(read_i16_value(rr));
    return out;
  });
}

Result<FormTable<ImageSpaceEntry>> read_image_space_table(SnapReader& r) {
  return read_form_table(r, [](SnapReader& rr) -> Result<ImageSpaceEntry> {
    ImageSpaceEntry out;
    out.flag = ZIZ_TRY(read_bool(rr));
    out.value = ZIZ_TRY(read_f32(rr));
    return out;
  });
}

Result<IdSet> read_id_set(SnapReader& r) {
  // The count comes from the data, so the reservation is capped, and the loop runs until that many
  // ids are read or a read fails. Repeated ids merge: a count of 3 with 5, 5, 7 gives a set of
  // two.
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  IdSet out;
  reserve_capped(out, r, count);
  for (std::uint64_t i = 0; i < count; ++i) out.insert(ZIZ_TRY(read_u32(r)));
  return out;
}

Result<FormTable<std::int32_t>> read_id_i32_table(SnapReader& r) {
  return read_form_table(r, by<read_i32>);
}

Result<FormTable<std::uint16_t>> read_id_u16_table(SnapReader& r) {
  return read_form_table(r, by<read_u16>);
}

Result<FormTable<std::int64_t>> read_id_i64_table(SnapReader& r) {
  return read_form_table(r, by<read_i64>);
}

Result<FormTable<std::uint64_t>> read_id_u64_table(SnapReader& r) {
  return read_form_table(r, by<read_varint>);
}

Result<FormTable<std::uint8_t>> read_id_byte_table(SnapReader& r) {
  return read_form_table(r, by<read_raw_byte>);
}

Result<FormTable<float>> read_id_f32_table(SnapReader& r) {
  return read_form_table(r, by<read_f32_value>);
}

Result<FormTable<double>> read_id_f64_table(SnapReader& r) {
  return read_form_table(r, by<read_f64_value>);
}

Result<FormTable<ByteU32>> read_id_byte_u32_table(SnapReader& r) {
  return read_form_table(r, [](SnapReader& rr) -> Result<ByteU32> {
    ByteU32 out;
    out.byte = ZIZ_TRY(rr.read_byte());
    out.value = ZIZ_TRY(read_u32(rr));
    return out;
  });
}

Result<FormTable<NameFlag>> read_id_name_flag_table(SnapReader& r) {
  return read_form_table(r, [](SnapReader& rr) -> Result<NameFlag> {
    NameFlag out;
    out.name = ZIZ_TRY(read_string(rr));
    out.flag = ZIZ_TRY(read_bool(rr));
    return out;
  });
}

Result<CodeTable<std::vector<U32Triple>>> read_code_triples_table(SnapReader& r) {
  return read_table<CodeTable<std::vector<U32Triple>>>(
      r, by<read_u16>, [](SnapReader& rr) { return read_list(rr, by<read_u32_triple>); });
}

Result<CodeTable<std::vector<std::string>>> read_code_texts_table(SnapReader& r) {
  return read_table<CodeTable<std::vector<std::string>>>(r, by<read_u16>, by<read_string_vec>);
}

// The result is a std::map, so walking it gives the ids in ascending order.
Result<std::map<FormId, IdList>> read_ordered_id_list_table(SnapReader& r) {
  return read_ordered_map<FormId, IdList>(r, by<read_u32>, by<read_u32_list>);
}

Result<FormTable<CaravanDeck>> read_deck_table(SnapReader& r) {
  return read_form_table(r, [](SnapReader& rr) -> Result<CaravanDeck> {
    CaravanDeck out;
    out.name = ZIZ_TRY(read_string(rr));
    out.cards = ZIZ_TRY(read_u32_list(rr));
    return out;
  });
}

// Absent entries are kept as empty elements; dropping them would shift the positions that
// default_object indexes by.
Result<std::vector<std::optional<FormId>>> read_optional_id_list(SnapReader& r) {
  return read_list(r, by<read_opt_u32_value>);
}

Result<std::vector<std::uint8_t>> read_byte_vec(SnapReader& r) {
  return read_list(r, by<read_raw_byte>);
}

std::optional<FormId> default_object(const std::vector<std::optional<FormId>>& slots,
                                     std::size_t slot) {
  // Covers an empty list too. The caller gets the same nullopt for a slot past the end as for one
  // stored as absent.
  if (slot >= slots.size()) return std::nullopt;
  return slots[slot];
}

FormId hit_effect_form(const std::vector<std::optional<FormId>>& slots) {
  // The default stands in when the list has fewer than six entries or slot 5 is absent. A stored
  // id of 0 counts as present and is returned as it is.
  return default_object(slots, 5).value_or(DEFAULT_HIT_EFFECT);
}

std::optional<FormId> form_by_editor_id(const TextTable<FormId>& table, std::string_view name) {
  // Only the name asked for is lowercased, so a key must already be in lowercase to match: a
  // request for "GSDocMitchell" finds the key "gsdocmitchell".
  const auto it = table.find(ascii_lowercase(name));
  if (it == table.end()) return std::nullopt;
  return it->second;
}

}  // namespace ziz::snap
