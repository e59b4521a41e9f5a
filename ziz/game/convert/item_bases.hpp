#pragma once
// The base records of the items a conversion puts into inventories. The
// save's inventories hold a few kinds of item over and over (caps,
// ammunition, chems), each of whose records a search of every base would
// find again: the records found last are kept in a few slots chosen by the
// item's id, so that the same item is found in one probe. A slot holds one
// item, replaced by the next item that falls in it, so that no save can
// make the work per item more than one probe and one search.

#include <array>
#include <cstddef>
#include <cstdint>

#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/sim_data.hpp"

namespace ziz::game {

class ItemBases {
 public:
  // The base record of `item` in `sim`, null for none.
  const snap::BaseRecord* record(const snap::SimData& sim, std::uint32_t item) {
    if (&sim != sim_) {
      slots_ = {};
      sim_ = &sim;
    }
    Slot& slot = slots_[static_cast<std::uint32_t>(item * 0x9E3779B1u) >> (32 - BITS)];
    if (!slot.filled || slot.item != item) slot = Slot{item, true, sim::base_record(sim, item)};
    return slot.record;
  }
  // Its item data, null when it is none.
  const snap::BaseItem* item_data(const snap::SimData& sim, std::uint32_t item) {
    const snap::BaseRecord* r = record(sim, item);
    return r == nullptr ? nullptr : std::get_if<snap::BaseItem>(&r->data);
  }

 private:
  static constexpr unsigned BITS = 6;
  struct Slot {
    std::uint32_t item = 0;
    bool filled = false;
    const snap::BaseRecord* record = nullptr;
  };
  const snap::SimData* sim_ = nullptr;
  std::array<Slot, std::size_t{1} << BITS> slots_{};
};

}  // namespace ziz::game
