/*
 * Decodes AI packages and idle sets from a snapshot stream. Each function takes its fields in
 * stream order from the one SnapReader, whose position is the only state they share; nothing in
 * the stream names a field, so the order of the statements is the format. ZIZ_TRY leaves at the
 * first error, and the partly filled record is dropped. Small readers build up to read_package,
 * and the map readers at the end apply a record reader to each entry of a table.
 */
#include "ziz/snap/gamedata/packages.hpp"

namespace ziz::snap {

// Index 16 is followed by one more byte: 10 FF gives {16, 255}, while 0F alone is a complete type
// 15.
Result<PackageType> read_package_type(SnapReader& r) {
  PackageType out;
  // read_variant rejects an index of 17 or more, so the cast to eight bits loses nothing.
  out.index = static_cast<std::uint8_t>(ZIZ_TRY(read_variant(r, "PackageType", 17)));
  if (out.index == 16) out.byte = ZIZ_TRY(read_u8(r));
  return out;
}

// The four bytes are raw, not varints: FF 01 02 80 18 gives the bytes 255, 1, 2, 128 and a
// duration of 24.
Result<PackageSchedule> read_package_schedule(SnapReader& r) {
  PackageSchedule out;
  out.bytes = ZIZ_TRY(read_fixed_bytes<4>(r));
  out.duration = ZIZ_TRY(read_u32(r));
  return out;
}

// Several alternatives share a type, so the value alone could not choose one; in_place_index keeps
// the stream index as the variant's index. Each case number must equal its template index.
Result<LocationKind> read_location_kind(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "LocationKind", 9))) {
    case 0: return LocationKind(std::in_place_index<0>, ZIZ_TRY(read_opt_u32(r)));
    case 1: return LocationKind(std::in_place_index<1>, ZIZ_TRY(read_opt_u32(r)));
    case 2: return LocationKind(std::in_place_index<2>);
    case 3: return LocationKind(std::in_place_index<3>);
    case 4: return LocationKind(std::in_place_index<4>, ZIZ_TRY(read_opt_u32(r)));
    case 5: return LocationKind(std::in_place_index<5>, ZIZ_TRY(read_u32(r)));
    case 6: return LocationKind(std::in_place_index<6>);
    case 7: return LocationKind(std::in_place_index<7>);
    // Only index 8 gets here, since read_variant has refused anything from 9 up. The number is
    // zigzag: 08 01 gives -1.
    default: return LocationKind(std::in_place_index<8>, ZIZ_TRY(read_i64(r)));
  }
}

// Same scheme as the location kinds with five variants, but the numbers mean different types:
// index 2 is a u32 here and empty there.
Result<TargetKind> read_target_kind(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "TargetKind", 5))) {
    case 0: return TargetKind(std::in_place_index<0>, ZIZ_TRY(read_opt_u32(r)));
    case 1: return TargetKind(std::in_place_index<1>, ZIZ_TRY(read_opt_u32(r)));
    case 2: return TargetKind(std::in_place_index<2>, ZIZ_TRY(read_u32(r)));
    case 3: return TargetKind(std::in_place_index<3>);
    default: return TargetKind(std::in_place_index<4>, ZIZ_TRY(read_i64(r)));
  }
}

// The kind comes first because its length varies. The number follows even a kind with no payload:
// 02 00 is alternative 2 with number 0.
static Result<PackageLocation> read_package_location(SnapReader& r) {
  PackageLocation out;
  out.kind = ZIZ_TRY(read_location_kind(r));
  out.number = ZIZ_TRY(read_i32(r));
  return out;
}

static Result<PackageTarget> read_package_target(SnapReader& r) {
  PackageTarget out;
  out.kind = ZIZ_TRY(read_target_kind(r));
  out.number = ZIZ_TRY(read_i32(r));
  return out;
}

Result<PackageEventForms> read_package_event_forms(SnapReader& r) {
  PackageEventForms out;
  out.form_a = ZIZ_TRY(read_opt_u32(r));
  out.form_b = ZIZ_TRY(read_opt_u32(r));
  return out;
}

// The length is fixed, so no count stands in the stream; three pairs with no forms take six bytes.
Result<std::array<PackageEventForms, 3>> read_package_event_forms_array3(SnapReader& r) {
  std::array<PackageEventForms, 3> out{};
  for (auto& e : out) e = ZIZ_TRY(read_package_event_forms(r));
  return out;
}

// Serves both the optional idles of a package and the idle marker table, so a change here alters
// both formats.
Result<IdleSet> read_idle_set(SnapReader& r) {
  IdleSet out;
  out.flag_a = ZIZ_TRY(read_bool(r));
  out.flag_b = ZIZ_TRY(read_bool(r));
  out.timer = ZIZ_TRY(read_f32(r));
  out.animations = ZIZ_TRY(read_u32_list(r));
  return out;
}

// Swapping two of these flag reads would compile and raise no error; the values would just land in
// the wrong fields.
Result<PackageRangeData> read_package_range_data(SnapReader& r) {
  PackageRangeData out;
  out.flag_a = ZIZ_TRY(read_bool(r));
  out.flag_b = ZIZ_TRY(read_bool(r));
  out.flag_c = ZIZ_TRY(read_bool(r));
  out.flag_d = ZIZ_TRY(read_bool(r));
  out.flag_e = ZIZ_TRY(read_bool(r));
  out.flag_f = ZIZ_TRY(read_bool(r));
  out.count = ZIZ_TRY(read_u16(r));
  out.count_range = ZIZ_TRY(read_u16_array2(r));
  out.time_range = ZIZ_TRY(read_f32_array2(r));
  return out;
}

Result<PackageFormData> read_package_form_data(SnapReader& r) {
  PackageFormData out;
  out.value = ZIZ_TRY(read_f32(r));
  out.form = ZIZ_TRY(read_opt_u32(r));
  out.flag_a = ZIZ_TRY(read_bool(r));
  out.flag_b = ZIZ_TRY(read_bool(r));
  out.flag_c = ZIZ_TRY(read_bool(r));
  return out;
}

Result<PackageData> read_package(SnapReader& r) {
  PackageData p;
  p.package_type = ZIZ_TRY(read_package_type(r));
  p.flags = ZIZ_TRY(read_u32(r));
  p.flags_b = ZIZ_TRY(read_u16(r));
  p.flags_c = ZIZ_TRY(read_u16(r));
  p.location = ZIZ_TRY(read_optional(r, read_package_location));
  p.location_b = ZIZ_TRY(read_optional(r, read_package_location));
  p.target = ZIZ_TRY(read_optional(r, read_package_target));
  p.target_b = ZIZ_TRY(read_optional(r, read_package_target));
  p.schedule = ZIZ_TRY(read_package_schedule(r));
  // The conditions have no presence byte: none at all is simply a count of 0.
  p.conditions = ZIZ_TRY(read_condition_list(r));
  p.combat_style = ZIZ_TRY(read_opt_u32(r));
  p.idles = ZIZ_TRY(read_optional(r, read_idle_set));
  // Three outcomes: 00 is absent, 01 00 is a present false, 01 07 is true.
  p.flag_opt = ZIZ_TRY(read_opt_bool(r));
  p.form_b = ZIZ_TRY(read_opt_u32(r));
  p.value = ZIZ_TRY(read_opt_f32(r));
  p.range_data = ZIZ_TRY(read_optional(r, read_package_range_data));
  p.form_data = ZIZ_TRY(read_optional(r, read_package_form_data));
  p.events = ZIZ_TRY(read_package_event_forms_array3(r));
  return p;
}

// The FormId belongs to the table entry; PackageData holds no id of its own.
Result<FormTable<PackageData>> read_package_map(SnapReader& r) {
  return read_form_table(r, read_package);
}

Result<FormTable<IdleSet>> read_idle_marker_map(SnapReader& r) {
  return read_form_table(r, read_idle_set);
}

}  // namespace ziz::snap
