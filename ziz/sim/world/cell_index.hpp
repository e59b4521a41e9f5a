#pragma once
// Which live references stand in each cell. Built on the first query, then
// kept current from the ids that changes queue; queries only read the world,
// so the index sits behind its own mutex.

#include <mutex>
#include <optional>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/sim/world/records.hpp"

namespace ziz::sim {

struct CellIndex {
  std::vector<FormId> pending;
  HashMap<FormId, std::vector<FormId>> cell_refs;
  HashMap<FormId, std::optional<FormId>> ref_cell;
  bool built = false;
};

struct GuardedCellIndex {
  std::mutex mutex;
  CellIndex index;
};

struct World;

// Appends the live references the index files under `cell`.
void live_refs_in_cell(const World& world, FormId cell, std::vector<FormId>& out);
// Queues a changed reference once the index is built; writers hold the world exclusively.
void note_ref_changed(World& world, FormId ref);

}  // namespace ziz::sim
