/*
 * Answers which lock guards a reference and whether it is closed, with the live state taken ahead
 * of the placed record. The locked test and both lock writes go through lock_holder first, so a
 * lockless door acts on the lock at its far side. Writes get a mutable live state from ref_mut and
 * raise lock_changes, while default-open overrides sit in a map of their own on the world.
 */
#include "ziz/sim/world/locks.hpp"

#include <algorithm>

#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {

namespace {

constexpr snap::Signature DOOR{'D', 'O', 'O', 'R'};

SimResult<bool> placed_default_open(const World& w, FormId ref) {
  // Deletion is tested ahead of the record, which a deleted reference can still have. A live
  // reference without a record, or the player, counts as closed.
  if (w.deleted_created.contains(ref)) return std::unexpected(SimError::deleted(ref));
  const RefState* s = w.live_ref(ref);
  if (s != nullptr && s->deleted) return std::unexpected(SimError::deleted(ref));
  if (const snap::PlacedRef* p = placed_ref(*w.world_data, ref)) return p->extras->default_open;
  if (s != nullptr || ref == PLAYER_REF) return false;
  return std::unexpected(SimError::unknown_ref(ref));
}

}  // namespace

std::uint8_t placed_lock_level(const World& w, FormId ref, std::uint8_t level, bool leveled) {
  if (!leveled || level > 100) return level;
  std::uint32_t ref_level = w.config.player_level;
  if (auto it = w.ref_levels.find(ref); it != w.ref_levels.end()) ref_level = it->second.level;
  // Level 20 at reference level 21 takes 2 steps to 70; at 41 it reaches 120 and is cut to 100.
  // Reference level 0 is caught so that the unsigned subtraction can't wrap.
  const std::uint32_t steps = (ref_level == 0 ? 0 : ref_level - 1) / 10;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(100, level + 25 * steps));
}

std::optional<RefLock> ref_lock(const World& w, FormId ref) {
  // A live state answers even when its lock is empty; the record is not consulted again.
  if (const RefState* s = w.live_ref(ref)) return s->lock;
  const snap::PlacedRef* p = placed_ref(*w.world_data, ref);
  const std::optional<snap::RefLock> lock = p != nullptr ? p->lock() : std::nullopt;
  if (!lock) return std::nullopt;
  return RefLock{placed_lock_level(w, ref, *lock), lock->key, true};
}

FormId lock_holder(const World& w, FormId ref) {
  // A lock that has been opened still counts as the reference's own.
  if (ref_lock(w, ref)) return ref;
  const snap::PlacedRef* p = placed_ref(*w.world_data, ref);
  if (p == nullptr || !p->extras->teleport) return ref;
  const RefState* s = w.live_ref(ref);
  const FormId base = s != nullptr ? s->base : p->base;
  if (form_signature(*w.sim, base) != DOOR) return ref;
  // One step only. With no lock at either end the reference itself is the holder, so set_lock_key
  // makes the new lock there.
  return ref_lock(w, p->extras->teleport->door) ? p->extras->teleport->door : ref;
}

SimResult<bool> ref_is_locked(const World& w, FormId ref) {
  if (!w.is_live(ref) && placed_ref(*w.world_data, ref) == nullptr && ref != PLAYER_REF)
    return std::unexpected(SimError::unknown_ref(ref));
  auto lock = ref_lock(w, lock_holder(w, ref));
  return lock && lock->locked;
}

SimResult<void> unlock_ref(World& w, FormId ref) {
  RefState* h = ZIZ_TRY(ref_mut(w, lock_holder(w, ref)));
  if (!h->lock) return {};
  h->lock->locked = false;
  w.lock_changes += 1;
  return {};
}

SimResult<void> set_lock_key(World& w, FormId ref, FormId key) {
  RefState* h = ZIZ_TRY(ref_mut(w, lock_holder(w, ref)));
  // The new lock starts open, so that giving a key doesn't shut the reference.
  if (!h->lock) h->lock = RefLock{0, std::nullopt, false};
  h->lock->key = key;
  w.lock_changes += 1;
  return {};
}

SimResult<bool> default_open_of(const World& w, FormId ref) {
  // Comes before the override, so a deleted or unknown reference fails even if it has an entry.
  const bool placed = ZIZ_TRY(placed_default_open(w, ref));
  if (auto it = w.default_open.find(ref); it != w.default_open.end()) return it->second;
  return placed;
}

SimResult<void> set_default_open(World& w, FormId ref, bool open) {
  const bool placed = ZIZ_TRY(placed_default_open(w, ref));
  if (open == placed) {
    w.default_open.erase(ref);
  } else {
    w.default_open.insert_or_assign(ref, open);
  }
  return {};
}

std::optional<EquipLock> equip_lock_of(const World& w, FormId ref, FormId item) {
  const RefState* s = w.live_ref(ref);
  if (s == nullptr) return std::nullopt;
  const auto& locks = s->rare->equip_locks;
  auto it = locks.find(item);
  if (it == locks.end()) return std::nullopt;
  return it->second;
}

}  // namespace ziz::sim
