#pragma once
// Which live references stand in each cell. Built on the first query, then
// kept current from the ids that changes queue; queries only read the world,
// so the index sits behind its own mutex. A queue grown past what a build
// would visit is dropped with the index, which the next query builds anew.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/sim/world/records.hpp"

namespace ziz::sim {

// Where the index files a reference: its cell (none for a live reference
// without one) and its place in that cell's list, so that leaving a cell
// costs the same however many references stand in it.
struct FiledRef {
  std::optional<FormId> cell;
  std::uint32_t slot = 0;
  friend bool operator==(const FiledRef&, const FiledRef&) = default;
};

struct CellIndex {
  std::vector<FormId> pending;
  HashMap<FormId, std::vector<FormId>> cell_refs;
  HashMap<FormId, FiledRef> ref_cell;
  bool built = false;
  // The live states when the index was last brought up to date: a queue
  // longer than these (and some room) costs more to drain than a build.
  std::size_t live_when_current = 0;
};

// Queued ids past the live states of the last update before the index is
// dropped: enough that a game's own changes between two queries never
// reach it.
inline constexpr std::size_t CELL_QUEUE_ROOM = 4096;

struct GuardedCellIndex {
  std::mutex mutex;
  CellIndex index;
};

struct World;

// Appends the live references the index files under `cell`.
void live_refs_in_cell(const World& world, FormId cell, std::vector<FormId>& out);
// Queues a changed reference once the index is built; writers hold the world
// exclusively. A mass change (a save's references converted) would queue
// more ids than the index files: past that, the index is dropped and the
// next query builds it from the live states, with the same references in
// each cell (their order within a cell means nothing).
void note_ref_changed(World& world, FormId ref);

}  // namespace ziz::sim
