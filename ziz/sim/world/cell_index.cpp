#include "ziz/sim/world/cell_index.hpp"

#include <algorithm>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

namespace {

void build(const World& w, CellIndex& ix) {
  for (auto& [cell, refs] : ix.cell_refs) refs.clear();
  ix.cell_refs.clear();
  ix.ref_cell.clear();
  ix.pending.clear();
  for (const auto& [id, s] : w.live_refs) {
    ix.ref_cell[id] = s.cell;
    if (s.cell) ix.cell_refs[*s.cell].push_back(id);
  }
  ix.built = true;
}

void drain(const World& w, CellIndex& ix) {
  for (FormId r : ix.pending) {
    const RefState* s = w.live_ref(r);
    std::optional<FormId> now = s != nullptr ? s->cell : std::nullopt;
    std::optional<FormId> was;
    auto known = ix.ref_cell.find(r);
    if (known != ix.ref_cell.end()) was = known->second;
    if (now && was && *now == *was) continue;
    if (was) {
      auto it = ix.cell_refs.find(*was);
      if (it != ix.cell_refs.end()) {
        auto& refs = it->second;
        auto pos = std::find(refs.begin(), refs.end(), r);
        if (pos != refs.end()) {
          *pos = refs.back();
          refs.pop_back();
        }
        if (refs.empty()) ix.cell_refs.erase(it);
      }
    }
    if (now) {
      ix.cell_refs[*now].push_back(r);
      ix.ref_cell[r] = now;
    } else if (s != nullptr) {
      if (was) ix.ref_cell[r] = std::nullopt;
    } else {
      ix.ref_cell.erase(r);
    }
  }
  ix.pending.clear();
}

}  // namespace

void live_refs_in_cell(const World& world, FormId cell, std::vector<FormId>& out) {
  GuardedCellIndex& g = *world.cell_index;
  std::lock_guard lock(g.mutex);
  CellIndex& ix = g.index;
  if (!ix.built) {
    build(world, ix);
  } else {
    drain(world, ix);
  }
  if (auto it = ix.cell_refs.find(cell); it != ix.cell_refs.end()) {
    out.reserve(out.size() + it->second.size());
    out.insert(out.end(), it->second.begin(), it->second.end());
  }
}

void note_ref_changed(World& world, FormId ref) {
  CellIndex& ix = world.cell_index->index;
  // A drain looks at each queued reference as it is then, and a second
  // look changes nothing: a reference changed twice in a row is queued once.
  if (ix.built && (ix.pending.empty() || ix.pending.back() != ref)) ix.pending.push_back(ref);
}

}  // namespace ziz::sim
