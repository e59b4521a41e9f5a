/*
 * Carries out the default action of one reference on another and reports the outcome as one
 * result. `activate_ref` fetches both references through `ref_mut`, copies the target's state and
 * sends items straight to `pick_up`. Other targets must first pass the deleted or disabled check,
 * and containers and doors the lock check, before a visit over the base's data picks the action.
 * The helpers change the world as they go, so the order of their steps decides what a failure
 * leaves behind.
 */
#include "ziz/sim/world/activate.hpp"

#include "ziz/base/numeric.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {

namespace {

namespace act = activation;
using snap::ItemKind;

constexpr snap::Signature TACT{'T', 'A', 'C', 'T'};

SimResult<ActivationResult> pick_up(World& w, FormId activator, FormId target, const RefState& r,
                                    const snap::BaseItem& data, bool simple) {
  const FormId item = r.base;
  std::int32_t taken = r.count;
  std::optional<std::pair<FormId, std::int32_t>> along;
  if (simple) {
    // A count of 0 or less is kept as it is, not raised to 1.
    if (taken > 0) taken = 1;
  } else {
    const bool worn_kind = data.kind == ItemKind::Weapon || data.kind == ItemKind::Ammo;
    // Only the full form refuses. It returns before anything has changed, so the item stays in
    // place.
    if ((base_always_worn(w, item) && worn_kind) || item_blocks_activation(data)) {
      const auto sig = form_signature(*w.sim, item);
      return act::NoDefault{sig ? signature_text(*sig) : std::string{}};
    }
    // A target already deleted gives its own stack again but nothing along with it, so repeated
    // pick-ups do not multiply the extra item.
    if (!r.deleted) along = placed_extra_item(*w.world_data, target);
  }
  // Fetched before the target is deleted: an activator without an inventory fails here and the
  // item stays where it lies.
  RefState* a = ZIZ_TRY(ref_inventory(w, activator));
  insert_items(*a->inventory, item, taken, r.extra);
  if (along) {
    a = ZIZ_TRY(ref_inventory(w, activator));
    insert_items(*a->inventory, along->first, along->second, {});
  }
  ZIZ_TRY(set_deleted(w, target, true));
  // The deleted target keeps the number taken, so a stack of 5 ends with a count of 1.
  if (simple) ZIZ_TRY(ref_mut(w, target))->count = taken;
  return act::PickedUp{r.extra.owner, item, taken};
}

// Reads live state alone: an activator that is not live, is deleted or has no inventory holds no
// key.
bool holds_key(const World& w, FormId activator, FormId key) {
  const RefState* a = w.live_ref(activator);
  return a != nullptr && !a->deleted && a->inventory && item_units(*a->inventory, key) >= 1;
}

SimResult<ActivationResult> pass_door(World& w, FormId activator, FormId target) {
  const snap::PlacedRef* p = placed_ref(*w.world_data, target);
  if (p == nullptr || !p->extras->teleport) {
    RefState* t = ZIZ_TRY(ref_mut(w, target));
    t->open = !t->open;
    return act::DoorToggled{t->open};
  }
  const snap::RefTeleport& to = *p->extras->teleport;
  std::optional<FormId> cell;
  // The destination door's placed cell comes first; its live cell is asked only when the placed
  // data gives none.
  if (const snap::PlacedRef* d = placed_ref(*w.world_data, to.door); d != nullptr && d->cell()) {
    cell = d->cell();
  } else if (const RefState* live = w.live_ref(to.door)) {
    cell = live->cell;
  }
  if (cell) {
    // The landing point can lie in another exterior cell than the door, so the grid cell found for
    // its x and y replaces the door's own.
    if (auto exterior = exterior_cell_at(*w.world_data, *cell, to.pos[0], to.pos[1]))
      cell = exterior;
  }
  RefState* a = ZIZ_TRY(ref_mut(w, activator));
  // When no cell was found the activator's cell becomes empty, yet it still takes the new
  // position.
  a->cell = cell;
  a->pos = to.pos;
  a->rot = to.rot;
  return act::Teleported{to.door, cell, to.pos, to.rot};
}

SimResult<ActivationResult> disarm(World& w, FormId target, const snap::BaseProjectile& proj) {
  std::optional<FormId> owner;
  if (const snap::PlacedRef* p = placed_ref(*w.world_data, target)) owner = p->owner();
  ZIZ_TRY(set_deleted(w, target, true));
  // `set_deleted` left the target live.
  const RefState& t = w.live_refs.find(target)->second;
  // Copied out so that nothing reads through `t` once `place_at` has added a reference to the
  // world.
  const std::optional<FormId> cell = t.cell;
  const Vec3 pos = t.pos, rot = t.rot;
  // An owner in the live state overrides the placed one.
  if (t.extra.owner) owner = t.extra.owner;
  // A projectile that leaves nothing behind is still disarmed.
  if (!proj.form) return act::Disarmed{std::nullopt, 0};
  const FormId placed = ZIZ_TRY(place_at(w, *proj.form, cell, pos, rot, 1));
  // A projectile owned by the player leaves an item without an owner; another owner passes on to
  // it.
  if (auto it = w.live_refs.find(placed); it != w.live_refs.end())
    it->second.extra.owner = owner && *owner != PLAYER_REF ? owner : std::optional<FormId>{};
  return act::Disarmed{placed, *proj.form};
}

}  // namespace


SimResult<Activation> activate_ref(World& w, FormId activator, FormId target, bool simple) {
  ZIZ_TRY(ref_mut(w, activator));
  // A copy, so the state from before the activation stays readable while the helpers change the
  // target.
  const RefState r = *ZIZ_TRY(ref_mut(w, target));
  const FormId base = r.base;
  const snap::BaseRecord* rec = base_record(*w.sim, base);
  Activation out;
  if (rec != nullptr) out.script = rec->form_ref;

  if (rec != nullptr) {
    // Items leave before the check below, so even a deleted or disabled one can be picked up.
    if (const auto* item = std::get_if<snap::BaseItem>(&rec->data)) {
      out.result = ZIZ_TRY(pick_up(w, activator, target, r, *item, simple));
      return out;
    }
  }

  if (r.deleted || !ZIZ_TRY(ref_enabled(w, target))) {
    out.result = act::Disabled{};
    return out;
  }
  // Without a record, a known signature still gives a result; only a form with no signature either
  // is an error.
  if (rec == nullptr) {
    auto sig = form_signature(*w.sim, base);
    if (!sig) return std::unexpected(SimError::unknown_base(base));
    out.result = act::NoDefault{signature_text(*sig)};
    return out;
  }

  const bool container = std::holds_alternative<snap::BaseContainer>(rec->data);
  if (container || std::holds_alternative<snap::BaseDoor>(rec->data)) {
    if (auto lock = ref_lock(w, lock_holder(w, target)); lock && lock->locked) {
      // A lock that names no key stays shut whatever the activator carries.
      if (!lock->key || !holds_key(w, activator, *lock->key)) {
        out.result = act::Locked{lock->level};
        return out;
      }
      ZIZ_TRY(unlock_ref(w, target));
      out.unlocked_with = lock->key;
    }
  }

  // Unwrapped apart: the alternatives unwrap results of their own inside it.
  SimResult<void> taken = std::visit(
      Overloaded{
          // Picked up before the enable check, above.
          [&](const snap::BaseItem&) -> SimResult<void> { return {}; },
          [&](const snap::BaseContainer&) -> SimResult<void> {
            out.result = act::OpenedContainer{target};
            return {};
          },
          [&](const snap::BaseDoor&) -> SimResult<void> {
            out.result = ZIZ_TRY(pass_door(w, activator, target));
            return {};
          },
          [&](const snap::BaseActivator&) -> SimResult<void> {
            if (form_signature(*w.sim, base) == TACT) out.result = act::Talk{target};
            else out.result = act::Activated{};
            return {};
          },
          [&](const snap::BasePlain&) -> SimResult<void> {
            out.result = act::Activated{};
            return {};
          },
          [&](const snap::BaseActor&) -> SimResult<void> {
            out.result = act::Talk{target};
            return {};
          },
          [&](const snap::BaseLeveled&) -> SimResult<void> {
            out.result = act::NoDefault{"LVLI"};
            return {};
          },
          [&](const snap::BaseProjectile& proj) -> SimResult<void> {
            if (simple || !proj.flag) out.result = act::NoDefault{"PROJ"};
            else out.result = ZIZ_TRY(disarm(w, target, proj));
            return {};
          },
      },
      rec->data);
  ZIZ_TRY(std::move(taken));
  return out;
}

}  // namespace ziz::sim
