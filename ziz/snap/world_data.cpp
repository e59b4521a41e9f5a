#include "ziz/snap/world_data.hpp"

#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/snap/placed_ref_table.hpp"

namespace ziz::snap {

GridCoord grid_cell_of(float x, float y) {
  return {saturate_cast<std::int32_t>(std::floor(x / CELL_SIZE)),
          saturate_cast<std::int32_t>(std::floor(y / CELL_SIZE))};
}

const PlacedRef* WorldData::placed_ref(std::uint32_t id) const {
  auto it = refs.find(id);
  return it == refs.end() ? nullptr : &it->second;
}

const std::uint32_t* WorldData::ref_id(std::string_view editor_id) const {
  auto it = ref_ids_by_name.find(ascii_lowercase(editor_id));
  return it == ref_ids_by_name.end() ? nullptr : &it->second;
}

namespace {

Result<ActivateChild> read_activate_child(SnapReader& r) {
  ActivateChild c;
  c.ref = ZIZ_TRY(read_u32(r));
  c.delay = ZIZ_TRY(read_f32(r));
  return c;
}

Result<std::vector<ActivateChild>> read_activate_child_list(SnapReader& r) {
  return read_list(r, by<read_activate_child>);
}

Result<GridCoord> read_grid_coord(SnapReader& r) {
  const std::int32_t x = ZIZ_TRY(read_i32(r));
  const std::int32_t y = ZIZ_TRY(read_i32(r));
  return GridCoord{x, y};
}

Result<CellGrid> read_grid(SnapReader& r) {
  return read_flat_map<GridCoord, std::uint32_t>(r, by<read_grid_coord>, by<read_u32>);
}

Result<TextU32Map> read_text_u32_table(SnapReader& r) {
  return read_hash_map<TextU32Map>(r, by<read_string>, by<read_u32>);
}

}  // namespace

Result<U32Map> read_u32_u32_map(SnapReader& r) {
  return read_hash_map<U32Map>(r, by<read_u32>, by<read_u32>);
}

Result<U32PairsMap> read_u32_pairs_map(SnapReader& r) {
  return read_flat_map<std::uint32_t, std::vector<ActivateChild>>(r, by<read_u32>,
                                                                  by<read_activate_child_list>);
}

Result<CellGrids> read_cell_grid(SnapReader& r) {
  return read_hash_map<CellGrids>(r, by<read_u32>, by<read_grid>);
}

Result<WorldData> read_snap_part2(SnapReader& r) {
  WorldData w;
  w.refs = ZIZ_TRY(read_placed_ref_table(r));
  w.ref_ids_by_name = ZIZ_TRY(read_text_u32_table(r));
  w.cell_refs = ZIZ_TRY(read_u32_lists_map(r));
  w.text_u32_map_4 = ZIZ_TRY(read_text_u32_table(r));
  w.cell_worldspaces = ZIZ_TRY(read_u32_u32_map(r));
  w.cell_grid = ZIZ_TRY(read_cell_grid(r));
  w.worldspace_persistent_cells = ZIZ_TRY(read_u32_u32_map(r));
  w.u32_map_8 = ZIZ_TRY(read_u32_u32_map(r));
  w.container_refs = ZIZ_TRY(read_u32_lists_map(r));
  w.activate_children = ZIZ_TRY(read_u32_pairs_map(r));
  w.cell_zones = ZIZ_TRY(read_u32_u32_map(r));
  w.worldspace_zones = ZIZ_TRY(read_u32_u32_map(r));
  w.u64_13 = ZIZ_TRY(read_varint(r));
  w.text_maps = ZIZ_TRY(read_text_map_pair(r));
  return w;
}

}  // namespace ziz::snap
