#pragma once
// Item operations on one reference's inventory: counting, adding with
// leveled lists resolved, removing, dropping, moving everything, and
// rebuilding or topping up an inventory from its base.

#include <utility>
#include <vector>

#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

using ItemCounts = std::vector<std::pair<FormId, std::int32_t>>;

// What `add_item` does with the condition each resolved entry carries.
struct AddCondition {
  enum class Mode : std::uint8_t { Keep, Full, Set };
  Mode mode = Mode::Keep;
  float value = 1.0f;
  static AddCondition keep() { return {}; }
  static AddCondition full() { return {Mode::Full}; }
  static AddCondition set(float v) { return {Mode::Set, v}; }
};

SimResult<std::int32_t> item_count(World& w, FormId ref, FormId item);
SimResult<Inventory*> inventory_mut(World& w, FormId ref);
SimResult<ItemCounts> add_item(World& w, FormId ref, FormId item, std::int32_t count,
                               AddCondition condition);
// The same for an item whose base record (`record`, null for none) the
// caller has already found in `*w.sim`, what was added put into `added`
// (emptied first): a caller adding to inventory after inventory keeps one
// vector's room and searches for each item's record once.
SimResult<void> add_item_into(World& w, FormId ref, FormId item, const snap::BaseRecord* record,
                              std::int32_t count, AddCondition condition, ItemCounts& added);
// The check `add_item_into` makes of the item (`record`: its base record,
// null for none) before it reaches the inventory: a leveled list, an item
// or a clone passes, else `inventory_item_check` tells.
SimResult<void> addable_item(const World& w, FormId item, const snap::BaseRecord* record);
// One reference's live state for a caller changing its inventory item
// after item: found (or made, at its first change) once, through
// `ref_mut_placed` when the caller has the placed record, else `ref_mut`,
// then held. Each later reach touches the held state through
// `touch_recorded`, as `ref_mut` touches a live state already recorded as
// changed, without the look-up; a failed look-up is not held, so the next
// reach tries again. The holder may be handed the state its caller reached
// for this change already. The state must stay live while held: nothing in
// between may erase it.
class HeldRef {
 public:
  explicit HeldRef(FormId id, const snap::PlacedRef* placed = nullptr, RefState* state = nullptr) noexcept
      : id_(id), placed_(placed), state_(state) {}
  FormId id() const noexcept { return id_; }
  // `ref_mut`.
  SimResult<RefState*> state(World& w) {
    if (state_ == nullptr) return look_up(w);
    return touch_recorded(w, id_, *state_);
  }
  // `ref_inventory`: its `inventory_holder` check after the touch.
  SimResult<Inventory*> inventory(World& w);
  // Whether `inventory` would refuse, by its `inventory_holder` check, the
  // state held (false while none is): for a caller refusing item after item
  // of a reference that holds no inventory, which then only touches the
  // state through `state` where the reach would, rather than have each
  // refusal's error made and handed back.
  bool refuses_inventory() const { return state_ != nullptr && !holds_inventory(*state_); }

 private:
  SimResult<RefState*> look_up(World& w);

  FormId id_;
  const snap::PlacedRef* placed_;
  RefState* state_;
};

// `add_item_into` reaching the inventory through `ref`: the same checks in
// the same order, the same errors.
SimResult<void> add_item_into(World& w, HeldRef& ref, FormId item, const snap::BaseRecord* record,
                              std::int32_t count, AddCondition condition, ItemCounts& added);
SimResult<std::int32_t> remove_item(World& w, HeldRef& ref, FormId item, std::int32_t count);
SimResult<std::int32_t> add_item_plain(World& w, FormId ref, FormId item, std::int32_t count,
                                       const ItemExtra& key);
SimResult<std::int32_t> remove_item(World& w, FormId ref, FormId item, std::int32_t count);
SimResult<std::vector<FormId>> drop_items(World& w, FormId ref, FormId item, std::int32_t count,
                                          const StackFilter& filter);
SimResult<ItemCounts> transfer_all_items(World& w, FormId source, FormId dest, bool keep_owner);
SimResult<void> keep_live_stacks_only(World& w, FormId ref);
SimResult<void> regenerate_inventory(World& w, FormId ref, FormId base);

// Tops an inventory up to what its source base gives, re-dressing what came back.
SimResult<ItemCounts> refill_inventory(World& w, FormId ref);
// Empties an inventory but for live stacks and what its holder cannot drop.
SimResult<ItemCounts> remove_all_items(World& w, FormId ref);

}  // namespace ziz::sim
