#pragma once
// The second value of "game.snap": the placed world. Every placed reference,
// the references of each cell, the exterior cells of each worldspace by grid
// position, the encounter zones of cells and worldspaces, and activation links.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/open_hash_map.hpp"
#include "ziz/snap/flat_map.hpp"
#include "ziz/snap/placed_ref.hpp"
#include "ziz/snap/reader.hpp"
#include "ziz/snap/u32_lists_map.hpp"

namespace ziz::snap {

// Exterior-cell grid position (x, y); ordered x first, both signed.
using GridCoord = std::pair<std::int32_t, std::int32_t>;
using CellGrid = FlatMap<GridCoord, std::uint32_t>;
// The large maps of form ids and editor ids are filled once from the file's
// count: an open-addressed table takes neither a node nor a division an entry,
// and the editor ids' texts lie together rather than in a string each.
using U32Map = OpenHashMap<std::uint32_t, std::uint32_t>;
using TextU32Map = OpenTextMap<std::uint32_t>;
using CellGrids = HashMap<std::uint32_t, CellGrid>;

// One reference an activating reference triggers, after its delay.
struct ActivateChild {
  std::uint32_t ref = 0;
  float delay = 0;
  friend bool operator==(const ActivateChild&, const ActivateChild&) = default;
};
using U32PairsMap = FlatMap<std::uint32_t, std::vector<ActivateChild>>;

// Exterior cells are 4096 units square.
inline constexpr float CELL_SIZE = 4096.0f;
GridCoord grid_cell_of(float x, float y);

// In stream order; the number beside a field is its place in the stream.
struct WorldData {
  FlatMap<std::uint32_t, PlacedRef> refs;
  TextU32Map ref_ids_by_name;  // lower-case editor ids
  U32ListsMap cell_refs;       // cell -> its references
  TextU32Map text_u32_map_4;                // 4
  U32Map cell_worldspaces;                  // exterior cell -> worldspace; interiors are absent
  CellGrids cell_grid;                      // worldspace -> its grid
  U32Map worldspace_persistent_cells;       // 7, worldspace -> its persistent cell
  U32Map u32_map_8;                         // 8
  U32ListsMap container_refs;               // 9, placed containers; only the keys matter
  U32PairsMap activate_children;
  U32Map cell_zones;
  U32Map worldspace_zones;  // for exterior cells without a zone of their own
  std::uint64_t u64_13 = 0;                 // 13
  TextMapPair text_maps;
  friend bool operator==(const WorldData&, const WorldData&) = default;

  const PlacedRef* placed_ref(std::uint32_t id) const;
  // By editor id in any ASCII case.
  const std::uint32_t* ref_id(std::string_view editor_id) const;
};

Result<U32Map> read_u32_u32_map(SnapReader& r);
Result<U32PairsMap> read_u32_pairs_map(SnapReader& r);
Result<CellGrids> read_cell_grid(SnapReader& r);
Result<WorldData> read_snap_part2(SnapReader& r);

}  // namespace ziz::snap
