#include "ziz/snap/world_data.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/windows_1252.hpp"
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

// An editor id, as `read_string` reads a text, into `out`, whose room is
// reused from one id to the next.
Result<void> read_text_into(SnapReader& r, std::string& out) {
  const std::uint64_t len = ZIZ_TRY(read_varint(r));
  if (len > SIZE_MAX) return fail("{} bytes past the end at {}", len, r.consumed());
  out.clear();
  if (len == 0) return {};
  auto bytes = ZIZ_TRY(r.read_bytes(static_cast<std::size_t>(len)));
  out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!is_valid_utf8(out)) return fail("bad UTF-8");
  return {};
}

Result<void> read_u32_into(SnapReader& r, std::uint32_t& out) {
  out = ZIZ_TRY(read_u32(r));
  return {};
}

// As `read_hash_map`, for the world's open maps of tens of thousands of
// form ids or editor ids: their index is larger than the nearest cache, and
// the file's keys meet its slots in no order. Each entry is read a few
// entries before it is filed, and its slot asked for then. Entries are
// filed in the file's order: the same map and the same errors.
template <class Map, class FK, class FV>
Result<Map> read_open_hash_map(SnapReader& r, FK&& read_key, FV&& read_value) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  Map out;
  reserve_capped(out, r, count);
  // A text key is read into a string of its own, whose room serves each
  // key read into it, and kept in the map when it is filed.
  using Key = std::conditional_t<std::is_same_v<typename Map::key_type, std::string_view>, std::string,
                                 typename Map::key_type>;
  struct Read {
    Key key{};
    typename Map::mapped_type value{};
    std::uint32_t hash = 0;
  };
  constexpr std::size_t AHEAD = 16;
  std::array<Read, AHEAD> ahead;
  const auto file = [&](Read& e) { out.insert_or_assign_hashed(e.hash, e.key, std::move(e.value)); };
  for (std::uint64_t i = 0; i < count; ++i) {
    Read& e = ahead[i % AHEAD];
    if (i >= AHEAD) file(e);
    ZIZ_TRY(read_key(r, e.key));
    e.value = ZIZ_TRY(read_value(r));
    e.hash = out.hash_of(e.key);
    out.prefetch(e.hash);
  }
  for (std::uint64_t i = count > AHEAD ? count - AHEAD : 0; i < count; ++i) file(ahead[i % AHEAD]);
  // As `read_hash_map`: what repeated keys left unused is given back.
  if (out.size() < count) out.shrink_to_fit();
  return out;
}

Result<TextU32Map> read_text_u32_table(SnapReader& r) {
  return read_open_hash_map<TextU32Map>(r, read_text_into, by<read_u32>);
}

}  // namespace

Result<U32Map> read_u32_u32_map(SnapReader& r) {
  return read_open_hash_map<U32Map>(r, read_u32_into, by<read_u32>);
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
