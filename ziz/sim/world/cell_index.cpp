/*
 * Keeps two maps in step: the list of references in each cell, and for each reference its cell and
 * slot in that list. A query locks the index, builds it or drains the queued changes, then appends
 * the asked cell's list to the caller's vector. Changes only queue an id, without taking the
 * mutex, so they must not run beside a query.
 */
#include "ziz/sim/world/cell_index.hpp"

#include <algorithm>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

namespace {

void file_under(CellIndex& ix, FormId cell, FormId r) {
  std::vector<FormId>& refs = ix.cell_refs[cell];
  // The slot is the list's size before the push. An earlier filing is not undone here, so a moving
  // reference must be unfiled first.
  ix.ref_cell[r] = FiledRef{cell, static_cast<std::uint32_t>(refs.size())};
  refs.push_back(r);
}

// Takes `r` out of `cell`'s list: the last reference takes its place.
void unfile(CellIndex& ix, FormId cell, FormId r, std::uint32_t slot) {
  auto it = ix.cell_refs.find(cell);
  if (it == ix.cell_refs.end()) return;
  std::vector<FormId>& refs = it->second;
  if (slot >= refs.size() || refs[slot] != r) {
    auto pos = std::find(refs.begin(), refs.end(), r);
    if (pos == refs.end()) return;
    slot = static_cast<std::uint32_t>(pos - refs.begin());
  }
  // With [A, B, C] and A leaving slot 0, C moves to slot 0 and its record is corrected to match.
  // When the last entry itself leaves, no record needs correcting.
  const FormId moved = refs.back();
  refs[slot] = moved;
  refs.pop_back();
  if (slot < refs.size())
    if (auto m = ix.ref_cell.find(moved); m != ix.ref_cell.end()) m->second.slot = slot;
  if (refs.empty()) ix.cell_refs.erase(it);
}

void build(const World& w, CellIndex& ix) {
  for (auto& [cell, refs] : ix.cell_refs) refs.clear();
  ix.cell_refs.clear();
  ix.ref_cell.clear();
  ix.pending.clear();
  for (const auto& [id, s] : w.live_refs) {
    if (s.cell) {
      file_under(ix, *s.cell, id);
    } else {
      ix.ref_cell[id] = FiledRef{};
    }
  }
  ix.built = true;
  ix.live_when_current = w.live_refs.size();
}

void drain(const World& w, CellIndex& ix) {
  for (FormId r : ix.pending) {
    const RefState* s = w.live_ref(r);
    std::optional<FormId> now = s != nullptr ? s->cell : std::nullopt;
    std::optional<FormId> was;
    std::uint32_t slot = 0;
    if (auto known = ix.ref_cell.find(r); known != ix.ref_cell.end()) {
      was = known->second.cell;
      slot = known->second.slot;
    }
    if (now && was && *now == *was) continue;
    if (was) unfile(ix, *was, r, slot);
    // unfile leaves this reference's own record in ref_cell, so after a move each branch has to
    // overwrite or erase it.
    if (now) {
      file_under(ix, *now, r);
    } else if (s != nullptr) {
      if (was) ix.ref_cell[r] = FiledRef{};
    } else {
      ix.ref_cell.erase(r);
    }
  }
  ix.pending.clear();
  ix.live_when_current = w.live_refs.size();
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
  if (!ix.built || (!ix.pending.empty() && ix.pending.back() == ref)) return;
  // With 3 live states at the last update the queue holds up to 4099 ids. The next change is not
  // queued, since the build reads every live state anyway.
  if (ix.pending.size() >= ix.live_when_current + CELL_QUEUE_ROOM) {
    ix.built = false;
    ix.pending.clear();
    return;
  }
  ix.pending.push_back(ref);
}

}  // namespace ziz::sim
