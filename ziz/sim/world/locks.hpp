#pragma once
// Locks of containers and doors (a door without its own lock is guarded by
// the lock of the door it leads to), doors' default-open state kept as
// differences from the placed records, and the script locks on equipping.

#include <optional>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// A placed lock's level: a leveled one below 101 rises 25 for every ten levels.
// Taken as its two fields, so that a lock read from a placed record's bits
// is not first laid out in memory byte by byte and read back whole.
std::uint8_t placed_lock_level(const World& w, FormId ref, std::uint8_t level, bool leveled);
inline std::uint8_t placed_lock_level(const World& w, FormId ref, const snap::RefLock& lock) {
  return placed_lock_level(w, ref, lock.level, lock.leveled);
}

std::optional<RefLock> ref_lock(const World& w, FormId ref);
FormId lock_holder(const World& w, FormId ref);
SimResult<bool> ref_is_locked(const World& w, FormId ref);
SimResult<void> unlock_ref(World& w, FormId ref);
SimResult<void> set_lock_key(World& w, FormId ref, FormId key);
SimResult<bool> default_open_of(const World& w, FormId ref);
SimResult<void> set_default_open(World& w, FormId ref, bool open);
std::optional<EquipLock> equip_lock_of(const World& w, FormId ref, FormId item);

}  // namespace ziz::sim
