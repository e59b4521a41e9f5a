/*
 * Implements the lookups that the conversion passes share: saved ids to load-order ids, ids to
 * record signatures, and ids with positions to cells or placed references. Searches in the sorted
 * tables start from a position kept by the Conversion or the caller, so a run of nearby ids costs
 * few key reads. Failed id mappings are counted in the report under the caller's category, while
 * failed cell and reference lookups only return nothing.
 */
#include "ziz/game/convert/context.hpp"

#include <algorithm>

#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

std::string_view save_form_reason(SaveFormError error) {
  switch (error) {
    case SaveFormError::NotInArray: return REASON_NOT_IN_ARRAY;
    case SaveFormError::Zero: return REASON_ZERO;
    case SaveFormError::Created: return REASON_CREATED;
    case SaveFormError::PluginNotLoaded: return REASON_NOT_LOADED;
  }
  // Reached only by a value outside the four enumerators.
  return REASON_NOT_LOADED;
}

namespace {

// The entry of `id` in a table sorted by id, the search widening by
// doubling from the position found last (`near`, moved to what is found)
// to a range that holds the first entry not below `id`, then halving that
// range alone.
template <class Map>
typename Map::const_iterator find_near(const Map& table, FormId id, std::size_t& near) {
  const std::size_t n = table.size();
  if (n == 0) return table.end();
  const auto key_at = [&](std::size_t i) { return table.begin()[static_cast<std::ptrdiff_t>(i)].first; };
  // The stored position is only a hint and may lie past the end, so it is clamped; the empty table
  // was ruled out above, so n - 1 cannot wrap.
  const std::size_t from = std::min(near, n - 1);
  // Most searches ask for the entry after the last one found: one key read.
  if (from + 1 < n && key_at(from + 1) == id) {
    near = from + 1;
    return table.begin() + static_cast<std::ptrdiff_t>(from + 1);
  }
  std::size_t lo = 0;
  std::size_t hi = n;
  std::size_t step = 1;
  // Widening upwards: with keys equal to their positions in a table of 100, from 10 and id 20, lo
  // moves through 11, 12, 14 and 18, then key 25 is not below 20 and the range is [18, 26).
  if (key_at(from) < id) {
    lo = from + 1;
    while (lo + step <= n - 1 && key_at(lo + step - 1) < id) {
      lo += step;
      step *= 2;
    }
    hi = std::min(lo + step, n);
  } else {
    // Widening downwards keeps the key at hi - 1 at or above id. From 20 with id 10, hi moves
    // through 21, 20, 18 and 14, then key 5 is below 10 and the range is [6, 14).
    hi = from + 1;
    while (hi > step && !(key_at(hi - step - 1) < id)) {
      hi -= step;
      step *= 2;
    }
    lo = hi > step ? hi - step : 0;
  }
  const auto found = std::partition_point(table.begin() + static_cast<std::ptrdiff_t>(lo),
                                          table.begin() + static_cast<std::ptrdiff_t>(hi),
                                          [id](const auto& e) { return e.first < id; });
  // A miss leaves near where it was, so the next search still starts from the last entry found.
  if (found == table.end() || found->first != id) return table.end();
  near = static_cast<std::size_t>(found - table.begin());
  return found;
}

}  // namespace

std::optional<FormId> find_place_cell(const snap::WorldData& world, FormId id, float x, float y) {
  if (auto cell = sim::exterior_cell_in_worldspace(world, id, x, y)) return cell;
  if (world.cell_refs.contains(id)) return id;
  if (sim::cell_worldspace(world, id)) return id;
  return std::nullopt;
}

std::optional<FormId> Conversion::resolve_following(std::string_view category, std::optional<std::uint32_t> id) {
  // A created id finds only a copy already entered in created_ref_ids. An absent id falls through
  // to resolve, which reports it.
  if (id && *id >= save::CREATED_FORM_BASE) {
    if (auto it = created_ref_ids.find(*id); it != created_ref_ids.end()) return it->second;
    leave_out(category, REASON_CREATED);
    return std::nullopt;
  }
  return resolve(category, id);
}

std::optional<esm::Signature> Conversion::signature(FormId id) const {
  auto it = data.record_types.find(id);
  if (it == data.record_types.end()) return std::nullopt;
  return it->second;
}

bool Conversion::is_record(FormId id, std::string_view four) const {
  auto s = signature(id);
  return s && *s == esm::make_signature(four);
}

// Tries the same three sources in the same order as find_place_cell. Bit 32 marks success, so cell
// 0x1234 comes back as 0x100001234 and even a cell id of 0 differs from none.
std::uint64_t Conversion::place_cell_word(FormId id, float x, float y) {
  constexpr std::uint64_t FOUND = std::uint64_t{1} << 32;
  // The list keeps pointers to the grids inside world.cell_grid and is built once, so that map
  // must not change during the conversion.
  if (!worldspace_grids_made) {
    worldspace_grids.reserve(world.cell_grid.size());
    for (const auto& [worldspace, grid] : world.cell_grid) worldspace_grids.emplace_back(worldspace, &grid);
    std::ranges::sort(worldspace_grids, {}, &std::pair<FormId, const snap::CellGrid*>::first);
    worldspace_grids_made = true;
  }
  const auto ws = std::ranges::lower_bound(worldspace_grids, id, {}, &std::pair<FormId, const snap::CellGrid*>::first);
  if (ws != worldspace_grids.end() && ws->first == id)
    if (const FormId* cell = sim::grid_cell_at(*ws->second, x, y)) return FOUND | *cell;
  if (find_near(world.cell_refs, id, cell_near) != world.cell_refs.end()) return FOUND | id;
  if (sim::cell_worldspace(world, id)) return FOUND | id;
  return 0;
}

const snap::PlacedRef* Conversion::placed_ref(FormId id, std::size_t& near) const {
  const auto found = find_near(world.refs, id, near);
  return found == world.refs.end() ? nullptr : &found->second;
}

}  // namespace ziz::game
