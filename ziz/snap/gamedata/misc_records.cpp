/*
 * Decodes challenges, regions, idles, recipes, reference points and quest-stage entries, and tests
 * whether a point lies in a region. The readers take fields in stream order and stop at the first
 * fault. Map readers build form-keyed tables from them, while quest-stage entries have a
 * single-record reader alone. The region test works on decoded data and needs no reader.
 */
#include "ziz/snap/gamedata/misc_records.hpp"

namespace ziz::snap {

// Eight numbers come first with nothing to mark them, so swapping two reads of the same width
// would still decode, but into the wrong fields.
Result<ChallengeData> read_challenge(SnapReader& r) {
  ChallengeData c;
  c.id = ZIZ_TRY(read_u32(r));
  c.kind = ZIZ_TRY(read_i64(r));
  c.threshold = ZIZ_TRY(read_u32(r));
  c.flags = ZIZ_TRY(read_u32(r));
  c.interval = ZIZ_TRY(read_u32(r));
  c.data_a = ZIZ_TRY(read_u32(r));
  c.data_b = ZIZ_TRY(read_u32(r));
  c.data_c = ZIZ_TRY(read_u32(r));
  c.form_a = ZIZ_TRY(read_opt_u32(r));
  c.form_b = ZIZ_TRY(read_opt_u32(r));
  c.name = ZIZ_TRY(read_opt_string(r));
  c.text_b = ZIZ_TRY(read_opt_string(r));
  return c;
}

Result<RegionWeatherEntry> read_region_weather_entry(SnapReader& r) {
  RegionWeatherEntry e;
  e.weather = ZIZ_TRY(read_u32(r));
  // Signed and not range-checked, so a negative or very large chance reaches the caller.
  e.chance = ZIZ_TRY(read_i32(r));
  e.global = ZIZ_TRY(read_opt_u32(r));
  return e;
}

Result<RegionWeather> read_region_weather(SnapReader& r) {
  RegionWeather w;
  w.override_flag = ZIZ_TRY(read_u8(r));
  w.priority = ZIZ_TRY(read_u8(r));
  w.weathers = ZIZ_TRY(read_list(r, read_region_weather_entry));
  return w;
}

// The number of points is not checked, so an area may have fewer than three.
static Result<RegionArea> read_region_area(SnapReader& r) { return read_list(r, read_f32_array2); }

// Reads the map part of one region; read_region_map below reads the whole table of regions.
static Result<RegionMap> read_region_map_name(SnapReader& r) {
  RegionMap m;
  m.map_name = ZIZ_TRY(read_string(r));
  m.map_byte = ZIZ_TRY(read_u8(r));
  return m;
}

Result<RegionData> read_region(SnapReader& r) {
  RegionData d;
  d.world = ZIZ_TRY(read_opt_u32(r));
  d.areas = ZIZ_TRY(read_list(r, read_region_area));
  d.weather = ZIZ_TRY(read_optional(r, read_region_weather));
  d.map = ZIZ_TRY(read_optional(r, read_region_map_name));
  d.flag_a = ZIZ_TRY(read_bool(r));
  return d;
}

// Counts the edges crossed by a ray going right from the point; an odd number means inside. In the
// square (0,0) (4,0) (4,4) (0,4), the point (2,2) crosses only the edge at x = 4, so it is inside.
// Areas are tested separately, so overlapping ones do not cancel out.
bool region_contains(const RegionData& region, float x, float y) {
  for (const RegionArea& area : region.areas) {
    bool inside = false;
    // `j` trails `i` by one and starts at the last point, which closes the polygon. For an empty
    // area size() - 1 wraps round, but the loop body never runs, so `j` is not used.
    for (std::size_t i = 0, j = area.size() - 1; i < area.size(); j = i++) {
      const float xi = area[i][0], yi = area[i][1];
      const float xj = area[j][0], yj = area[j][1];
      // The first test must stay first: it holds only when the ends lie on different sides of `y`,
      // so yj - yi cannot be zero in the division. Using > for both ends counts a vertex at
      // exactly `y` once where an outline passes through it.
      if ((yi > y) != (yj > y) && x < (y - yi) * (xj - xi) / (yj - yi) + xi) inside = !inside;
    }
    if (inside) return true;
  }
  return false;
}

Result<IdleData> read_idle_data(SnapReader& r) {
  IdleData d;
  d.animation_file = ZIZ_TRY(read_opt_string(r));
  d.byte_a = ZIZ_TRY(read_u8(r));
  d.byte_b = ZIZ_TRY(read_u8(r));
  // An absent list and a present but empty one stay distinct here, unlike a recipe's conditions,
  // which have no presence byte.
  d.conditions = ZIZ_TRY(read_optional(r, read_condition_list));
  d.form_a = ZIZ_TRY(read_opt_u32(r));
  d.form_b = ZIZ_TRY(read_opt_u32(r));
  d.short_a = ZIZ_TRY(read_i16(r));
  d.flag_a = ZIZ_TRY(read_bool(r));
  d.byte_c = ZIZ_TRY(read_u8(r));
  d.flag_b = ZIZ_TRY(read_bool(r));
  return d;
}

static Result<RecipeRequirement> read_recipe_requirement(SnapReader& r) {
  RecipeRequirement q;
  q.first = ZIZ_TRY(read_u16(r));
  q.second = ZIZ_TRY(read_u32(r));
  return q;
}

Result<RecipeData> read_recipe(SnapReader& r) {
  RecipeData d;
  d.value_a = ZIZ_TRY(read_u32(r));
  d.name = ZIZ_TRY(read_opt_string(r));
  d.text_b = ZIZ_TRY(read_string(r));
  d.conditions = ZIZ_TRY(read_condition_list(r));
  d.requirement = ZIZ_TRY(read_optional(r, read_recipe_requirement));
  d.form_a = ZIZ_TRY(read_opt_u32(r));
  d.form_b = ZIZ_TRY(read_opt_u32(r));
  // Both lists have the same type, so exchanging these two reads would swap them without any
  // fault.
  d.pairs_a = ZIZ_TRY(read_u32_i32_pair_list(r));
  d.pairs_b = ZIZ_TRY(read_u32_i32_pair_list(r));
  return d;
}

Result<RefPoint> read_ref_point(SnapReader& r) {
  RefPoint p;
  p.reference = ZIZ_TRY(read_u32(r));
  p.position = ZIZ_TRY(read_floats3(r));
  p.value_a = ZIZ_TRY(read_f32(r));
  p.value_b = ZIZ_TRY(read_f32(r));
  return p;
}

Result<QuestStageEntry> read_quest_stage_entry(SnapReader& r) {
  QuestStageEntry e;
  e.flags = ZIZ_TRY(read_u8(r));
  e.conditions = ZIZ_TRY(read_condition_list(r));
  e.text = ZIZ_TRY(read_opt_string(r));
  e.script = ZIZ_TRY(read_opt_u64(r));
  e.form = ZIZ_TRY(read_opt_u32(r));
  return e;
}

Result<FormTable<ChallengeData>> read_challenge_map(SnapReader& r) {
  return read_form_table(r, read_challenge);
}

Result<FormTable<RegionData>> read_region_map(SnapReader& r) {
  return read_form_table(r, read_region);
}

Result<FormTable<IdleData>> read_idle_map(SnapReader& r) {
  return read_form_table(r, read_idle_data);
}

Result<FormTable<RecipeData>> read_recipe_map(SnapReader& r) {
  return read_form_table(r, read_recipe);
}

Result<FormTable<std::vector<RefPoint>>> read_ref_point_list_map(SnapReader& r) {
  // The lambda binds the element reader, giving read_form_table a function of the reader alone;
  // each form's value is a whole list of points.
  return read_form_table(r, [](SnapReader& rr) { return read_list(rr, read_ref_point); });
}

}  // namespace ziz::snap
