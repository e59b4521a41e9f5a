/*
 * Decodes the save's global data entries into statistics, radio state, global variables, dead
 * counts, a place with its quest, and weather. A reader looks up its entry by type, gives back an
 * empty value when there is none, and otherwise walks the bytes in file order with an FosReader.
 * Fields carry no offsets, so even those whose values are dropped must be read to reach the next
 * one. ZIZ_TRY hands the first failure to the caller in place of a partial value;
 * read_global_type_1 alone turns it into an absent record.
 */
#include "ziz/save/fos/global_data.hpp"

#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

// A count checked against its limit before anything counted is read.
Result<std::uint32_t> bounded_count(FosReader& r, std::uint32_t limit, const char* message) {
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  // The limit itself passes: with 256, a count of 256 is taken and 257 fails.
  if (n > limit) return fail_text(message);
  return n;
}

Result<void> skip_text(FosReader& r) {
  ZIZ_TRY(r.read_string(true));
  return {};
}

Result<void> skip_refs(FosReader& r, int n) {
  for (int i = 0; i < n; ++i) ZIZ_TRY(ref_field(r));
  return {};
}

// Keeps nothing. The texts vary in length, so the next line or station can be found only by
// reading through this one in exactly this order.
Result<void> read_conversation_line(FosReader& r) {
  ZIZ_TRY(skip_text(r));
  ZIZ_TRY(skip_text(r));
  ZIZ_TRY(u32_field(r));
  ZIZ_TRY(u32_field(r));
  ZIZ_TRY(u8_field(r));
  ZIZ_TRY(skip_refs(r, 3));
  ZIZ_TRY(skip_text(r));
  ZIZ_TRY(skip_refs(r, 4));
  return skip_text(r);
}

// What the choice of a station needs. The station may be empty, when its reference gives no form,
// while the value and listener count still hold.
struct ActiveStation {
  std::optional<std::uint32_t> station;
  std::uint32_t value = 0;
  std::uint32_t listeners = 0;
};

Result<ActiveStation> read_active_station(const FosSave& save, FosReader& r) {
  ActiveStation s;
  s.station = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
  s.value = ZIZ_TRY(u32_field(r));
  ZIZ_TRY(u32_field(r));
  ZIZ_TRY(u8_field(r));
  ZIZ_TRY(u8_field(r));
  ZIZ_TRY(u32_field(r));
  s.listeners = ZIZ_TRY(bounded_count(r, 256, "radio listener count out of range"));
  ZIZ_TRY(skip_refs(r, static_cast<int>(s.listeners)));
  const std::uint8_t talking = ZIZ_TRY(u8_field(r));
  // The flag tells whether conversations follow, so a value other than 0 or 1 leaves the rest of
  // the layout unknown.
  if (talking > 1) return fail("unexpected radio conversation flag {}", talking);
  if (talking == 1) {
    const std::uint32_t conversations = ZIZ_TRY(bounded_count(r, 64, "radio conversation count out of range"));
    for (std::uint32_t c = 0; c < conversations; ++c) {
      const std::uint32_t lines = ZIZ_TRY(bounded_count(r, 64, "radio conversation line count out of range"));
      for (std::uint32_t l = 0; l < lines; ++l) ZIZ_TRY(read_conversation_line(r));
    }
  }
  return s;
}

}  // namespace

Result<std::vector<std::uint32_t>> read_misc_stats(const FosSave& save) {
  std::vector<std::uint32_t> out;
  const GlobalDataEntry* e = find_global_data(save, GLOBAL_MISC_STATS);
  if (!e) return out;
  FosReader r(e->data);
  const std::uint32_t n = ZIZ_TRY(u32_field(r));
  // The cap of 256 bounds the reserve, not the count. The loop still reads n values and fails at
  // the first one missing; bytes after them are ignored.
  out.reserve(std::min<std::uint32_t>(n, 256));
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(ZIZ_TRY(u32_field(r)));
  return out;
}

Result<std::optional<RadioState>> read_radio_state(const FosSave& save) {
  const GlobalDataEntry* e = nullptr;
  // Searches by hand because an entry under 8 bytes is passed over for a later one of the type.
  // The size test also keeps the start offset of 4 below inside the data.
  for (const auto& g : save.global_data)
    if (g.data_type == GLOBAL_RADIO && g.data.size() >= 8) {
      e = &g;
      break;
    }
  if (!e) return std::nullopt;
  FosReader r(e->data, 4);
  RadioState out;
  ZIZ_TRY(r.expect_separator());
  const std::uint8_t on = ZIZ_TRY(u8_field(r));
  if (on > 1) return fail("unexpected radio state flag {}", on);
  out.text = ZIZ_TRY(r.read_string(true));

  const std::uint32_t speakers = ZIZ_TRY(bounded_count(r, 256, "radio world-speaker count out of range"));
  std::optional<std::uint32_t> fallback;
  for (std::uint32_t i = 0; i < speakers; ++i) {
    const auto speaker = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
    // Taken from the first speaker even if it gives no form; later speakers are not tried in its
    // place.
    if (i == 0) fallback = speaker;
    for (int b = 0; b < 4; ++b) ZIZ_TRY(u8_field(r));
  }
  // An entry may end here, with no station list. The first speaker is then reported even when the
  // flag says off.
  if (r.at_end()) {
    out.station = fallback;
    out.radio_on = on == 1;
    return out;
  }

  const std::uint32_t stations = ZIZ_TRY(bounded_count(r, 64, "radio active-station count out of range"));
  std::optional<ActiveStation> chosen;
  for (std::uint32_t i = 0; i < stations; ++i) {
    // Stations after the chosen one are still decoded, so a malformed one further on fails the
    // whole read.
    const ActiveStation s = ZIZ_TRY(read_active_station(save, r));
    if (!chosen && s.listeners == 0) chosen = s;
  }
  // A station without listeners counts as radio on, whatever the flag says. With flag 0 and
  // stations of 2 and 0 listeners, the second is chosen and radio_on is true. With none free, flag
  // 1 falls back to the first speaker, and flag 0 leaves the station empty with from_station_list
  // set.
  if (chosen) {
    out.station = chosen->station;
    out.station_value = chosen->value;
    out.radio_on = true;
    out.from_station_list = true;
  } else if (on == 1) {
    out.station = fallback;
    out.radio_on = true;
  } else {
    out.from_station_list = true;
  }
  return out;
}

Result<std::vector<GlobalValue>> read_global_variables(const FosSave& save) {
  std::vector<GlobalValue> out;
  const GlobalDataEntry* e = find_global_data(save, GLOBAL_VARIABLES);
  if (!e) return out;
  FosReader r(e->data);
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  // A pair takes 9 bytes: 4 for the reference and 5 for the float, separators included.
  out.reserve(r.reservable(n, 9, 4096));
  for (std::uint32_t i = 0; i < n; ++i) {
    const PackedRefId ref = ZIZ_TRY(ref_field(r));
    const float value = ZIZ_TRY(f32_field(r));
    // The pair is dropped only after both fields are read, which keeps the reader in step.
    if (auto form = form_id_or_none(save, ref)) out.push_back({*form, value});
  }
  return out;
}

Result<DeadCounts> read_dead_counts(const FosSave& save) {
  DeadCounts out;
  const GlobalDataEntry* e = find_global_data(save, GLOBAL_DEAD_COUNTS);
  if (!e) return out;
  FosReader r(e->data);
  const std::uint32_t n = ZIZ_TRY(count_field(r));
  // An entry takes 7 bytes: a reference of 4 and a 16-bit count of 3, with their separators.
  out.entries.reserve(r.reservable(n, 7, 1024));
  for (std::uint32_t i = 0; i < n; ++i) {
    DeadCount d;
    // An entry without a form is kept, unlike a global variable, so entries has one element per
    // entry in the file.
    d.form = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
    d.count = ZIZ_TRY(u16_field(r));
    out.entries.push_back(d);
  }
  out.trailing_bytes = r.remaining();
  return out;
}

namespace {

Result<GlobalType1Record> decode_type_1(const FosSave& save, FosReader& r) {
  GlobalType1Record out;
  ZIZ_TRY(u32_field(r));
  ZIZ_TRY(ref_field(r));
  ZIZ_TRY(u32_field(r));
  ZIZ_TRY(u32_field(r));
  out.cell = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
  // The three floats run together with one separator after the last, and the quest reference ends
  // the record without one. That is why these use the bare reads and not the field helpers.
  for (float& v : out.position) v = ZIZ_TRY(r.read_f32());
  ZIZ_TRY(r.expect_separator());
  out.active_quest = form_id_or_none(save, ZIZ_TRY(r.read_ref_id()));
  return out;
}

}  // namespace

std::optional<GlobalType1Record> read_global_type_1(const FosSave& save) {
  const GlobalDataEntry* e = find_global_data(save, GLOBAL_PLAYER_PLACE);
  if (!e) return std::nullopt;
  FosReader r(e->data);
  auto record = decode_type_1(save, r);
  if (!record) return std::nullopt;
  return *record;
}

Result<std::optional<std::optional<std::uint32_t>>> read_weather(const FosSave& save) {
  const GlobalDataEntry* e = find_global_data(save, GLOBAL_WEATHER);
  if (!e) return std::nullopt;
  FosReader r(e->data);
  const PackedRefId weather = ZIZ_TRY(ref_field(r));
  // The value is not used, but the entry must hold this second reference or the read fails.
  ZIZ_TRY(ref_field(r));
  // The outer optional says that the entry exists, the inner one whether its reference gave a
  // form.
  return std::optional<std::optional<std::uint32_t>>(form_id_or_none(save, weather));
}

}  // namespace ziz::save
