/*
 * Reads the snapshot's first part and answers look-ups in it. Nothing in the stream names a table,
 * so `read_snap_part1` must take them in the order they were written, and the first failure ends
 * the read and is returned in place of the data. Base records arrive as an ordered map, from which
 * `BaseTable` fills its sorted arrays and then its windows. A name that is not found gives a null
 * pointer, not an error.
 */
#include "ziz/snap/sim_data.hpp"

#include "ziz/base/ascii.hpp"

namespace ziz::snap {

std::optional<float> setting_number(const Setting& s) {
  if (const float* f = std::get_if<float>(&s)) return *f;
  if (const std::int32_t* i = std::get_if<std::int32_t>(&s)) return static_cast<float>(*i);
  return std::nullopt;
}

std::optional<double> setting_value(const Setting& s) {
  if (const float* f = std::get_if<float>(&s)) return *f;
  if (const std::int32_t* i = std::get_if<std::int32_t>(&s)) return *i;
  return std::nullopt;
}

const std::uint32_t* SimData::global_id(std::string_view editor_id) const {
  auto it = global_ids.find(ascii_lowercase(editor_id));
  return it == global_ids.end() ? nullptr : &it->second;
}

const Setting* SimData::setting(std::string_view name) const {
  auto it = settings.find(ascii_lowercase(name));
  return it == settings.end() ? nullptr : &it->second;
}

void BaseTable::index_windows() {
  // A window costs a pointer for each id of its range: taken where the ids
  // fill at least a quarter of it, or the range is short anyway.
  constexpr std::uint64_t THINNEST = 4, SHORT = 256;
  Windows windows{};
  std::size_t total = 0;
  for (std::size_t b = 0; b < ids_.size();) {
    const std::uint32_t top = ids_[b] >> 24;
    std::size_t e = b + 1;
    while (e < ids_.size() && ids_[e] >> 24 == top) ++e;
    // The ids are sorted, so the group's last less its first gives its range. They share a top
    // byte, so the range is at most 2^24 and fits the 32-bit field.
    const std::uint64_t span = std::uint64_t{ids_[e - 1]} - ids_[b] + 1;
    Window& w = windows[top];
    // 0x07, 0x0F and 0xF0 span 234 ids, short enough for a window. 0x02000001, 0x02400000 and
    // 0x02FFFFFF span 16777215 against a limit of 12, so they are searched and cost no pointers
    // here.
    if (span <= THINNEST * (e - b) || span <= SHORT) {
      w.first = ids_[b];
      w.span = static_cast<std::uint32_t>(span);
      w.start = static_cast<std::uint32_t>(total);
      total += span;
    } else {
      w.searched = true;
    }
    b = e;
  }
  std::vector<BaseRecord*> direct(total, nullptr);
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    const Window& w = windows[ids_[i] >> 24];
    // Ids of a window without a record keep the null set above, which is how a look-up inside the
    // window reports a miss.
    if (!w.searched) direct[w.start + (ids_[i] - w.first)] = records_[i];
  }
  windows_ = windows;
  direct_ = std::move(direct);
}

Result<Setting> read_setting(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "Setting", SETTING_COUNT))) {
    case 0:
      return Setting(std::in_place_index<0>, ZIZ_TRY(read_f32(r)));
    case 1:
      return Setting(std::in_place_index<1>, ZIZ_TRY(read_i32(r)));
    case 2:
      return Setting(std::in_place_index<2>, ZIZ_TRY(read_string(r)));
    // Only index 3 gets here: `read_variant` is given the count, 4, and refuses an index beyond
    // the last alternative.
    default:
      return Setting(std::in_place_index<3>, ZIZ_TRY(read_list(r, by<read_u8>)));
  }
}

Result<EncounterZone> read_encounter_zone(SnapReader& r) {
  EncounterZone z;
  z.zone_form = ZIZ_TRY(read_opt_u32(r));
  z.byte_a = ZIZ_TRY(read_u8(r));
  z.min_level = static_cast<std::int8_t>(ZIZ_TRY(read_u8(r)));
  z.never_resets = ZIZ_TRY(read_bool(r));
  z.match_pc_below_min = ZIZ_TRY(read_bool(r));
  return z;
}

Result<SimData> read_snap_part1(SnapReader& r) {
  SimData d;
  d.bases = BaseTable(
      ZIZ_TRY((read_ordered_map<std::uint32_t, BaseRecord>(r, by<read_u32>, by<read_base_record>))));
  d.form_types =
      ZIZ_TRY((read_hash_map<decltype(d.form_types)>(r, by<read_u32>, by<read_signature>)));
  d.global_ids = ZIZ_TRY(read_text_u32_map(r));
  d.global_values =
      ZIZ_TRY((read_hash_map<decltype(d.global_values)>(r, by<read_u32>, by<read_f32>)));
  d.settings = ZIZ_TRY((read_hash_map<decltype(d.settings)>(r, by<read_string>, by<read_setting>)));
  d.setting_names =
      ZIZ_TRY((read_hash_map<decltype(d.setting_names)>(r, by<read_string>, by<read_string>)));
  d.encounter_zones = ZIZ_TRY(
      (read_hash_map<decltype(d.encounter_zones)>(r, by<read_u32>, by<read_encounter_zone>)));
  d.text_maps = ZIZ_TRY(read_text_map_pair(r));
  return d;
}

}  // namespace ziz::snap
