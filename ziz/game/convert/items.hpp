#pragma once
// Inventories the save records for one reference, merged as changes into
// the inventory the world gives it: units added or taken away, stacks with
// their condition, owner and mods, and for actors what they wore.

#include <cstdint>
#include <optional>
#include <span>

#include "ziz/game/convert/recent_counts.hpp"
#include "ziz/game/convert/report.hpp"
#include "ziz/save/fos/extra_data.hpp"

namespace ziz::snap {
struct BaseItem;
struct SimData;
}  // namespace ziz::snap

namespace ziz::sim {
class HeldRef;
}  // namespace ziz::sim

namespace ziz::game {

struct Conversion;
using FormId = std::uint32_t;

// A stack's saved health as a fraction of the base's maximum health, within
// 0 and 1; none without a maximum of at least `least_maximum`.
std::optional<float> stack_condition(const snap::BaseItem* base, float health, std::int32_t least_maximum);

// The two counts that nearly every item of an inventory makes, converted or
// not accepted, for a pass over many inventories to keep from one to the next.
struct ItemTallies {
  KeyTally converted;
  KeyTally not_accepted;
};
// Those of the items of containers.
ItemTallies container_item_tallies(Conversion& c);

// True when an item was counted as converted. The container's state is
// reached through `reference` once and held for the items after the first.
bool convert_container_items(Conversion& c, sim::HeldRef& reference, std::span<const save::InventoryEntry> items,
                             ItemTallies& tallies);
// True when an item was counted, equipped, or a worn armour unit added.
bool convert_actor_items(Conversion& c, FormId actor, std::span<const save::InventoryEntry> items);

}  // namespace ziz::game
