#pragma once
// Item operations on one reference's inventory: counting, adding with
// leveled lists resolved, removing, dropping, moving everything, and
// rebuilding or topping up an inventory from its base.

#include <utility>
#include <vector>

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
