#pragma once
// The item store of one reference: per item a list of stacks, units of one
// stack sharing every attribute, and a sorted index of equipped stacks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/snap/form_text.hpp"

namespace ziz::sim {

using FormId = std::uint32_t;
using ItemExtra = snap::StackProps;
using ItemStack = snap::ItemStack;
using ItemStacks = std::vector<ItemStack>;

// What a caller asks of the units it takes or equips; an absent field matches all.
struct StackFilter {
  std::optional<float> condition;
  std::optional<std::uint8_t> mods;
  friend bool operator==(const StackFilter&, const StackFilter&) = default;
};

// Where `insert_items` finds the stack equal to the units it adds, without
// rescanning the item's stacks (a save may list thousands of one item),
// with the item's total and its count of equipped stacks. It speaks for one
// item, and only while that item's stacks are as the last insert left them:
// the other operations here drop it, as does `sync_equipped_index`, which
// code that edits stacks itself calls after. A copy starts without one. It
// is no part of the inventory's state and compares equal to any other.
struct StackLookup {
  using Key = std::array<std::uint8_t, 15>;
  std::optional<FormId> item;
  const ItemStack* data = nullptr;  // the stacks' storage and length when it was last right
  std::size_t size = 0;
  std::int64_t total = 0;  // sum of the counts, which 64 bits always hold
  std::size_t equipped = 0;
  // The first stack of each attribute set, once the item has `MAP_FROM`
  // stacks: most items have one or two, which a scan finds sooner than a
  // hash and without holding a table per inventory.
  static constexpr std::size_t MAP_FROM = 16;
  using Map = HashMap<Key, std::size_t>;
  std::unique_ptr<Map> at;

  StackLookup() = default;
  StackLookup(const StackLookup&) noexcept {}
  StackLookup& operator=(const StackLookup&) noexcept {
    reset();
    return *this;
  }
  StackLookup(StackLookup&&) noexcept {}
  StackLookup& operator=(StackLookup&&) noexcept {
    reset();
    return *this;
  }
  ~StackLookup() = default;
  void reset() noexcept { item.reset(); }
  friend bool operator==(const StackLookup&, const StackLookup&) { return true; }
};

struct Inventory {
  std::vector<FormId> equipped_index;  // sorted; one entry per equipped stack
  snap::InventoryItems items;
  StackLookup lookup;
  friend bool operator==(const Inventory&, const Inventory&) = default;
};

using snap::is_plain;
// Optional fields compare as options (a NaN condition equals nothing).
bool same_key(const ItemExtra& a, const ItemExtra& b);
bool is_broken(const ItemExtra& key);
bool matches(const StackFilter& f, const ItemExtra& key);

// Adds `n` units to the first stack equal to `key`, else a new stack: a
// plain one first, any other last.
void merge_stack(ItemStacks& stacks, const ItemExtra& key, std::int32_t n);
// Adds `n` units (nothing for n < 1) and gives the item's new total.
std::int32_t insert_items(Inventory& inv, FormId item, std::int32_t n, const ItemExtra& key);
ItemStacks take_items(Inventory& inv, FormId item, std::int32_t n, const StackFilter& filter);
// Fits the equipped index to the item's stacks; code that changed the
// stacks itself calls it after.
void sync_equipped_index(Inventory& inv, FormId item);

std::int32_t item_units(const Inventory& inv, FormId item);
// The same units in 64 bits, which never stop at the largest count: what an
// add or a removal changed is the difference of two of these.
std::int64_t item_units_wide(const Inventory& inv, FormId item);
// The units outside live stacks (worn ones count), up to the largest count.
std::int32_t units_outside_live(const Inventory& inv, FormId item);
std::uint8_t equipped_mods(const Inventory& inv, FormId item);
std::optional<float> equipped_condition(const Inventory& inv, FormId item);
bool is_equipped(const Inventory& inv, FormId item);
std::optional<std::size_t> choose_equip_stack(const ItemStacks& stacks, const StackFilter& filter);
bool has_equip_candidate(const Inventory& inv, FormId item, const StackFilter& filter,
                         bool exclusive);
bool has_unbroken_unit(const Inventory& inv, FormId item, const StackFilter& filter);

bool equip_one_unit(Inventory& inv, FormId item, const StackFilter& filter);
bool unequip_all_units(Inventory& inv, FormId item);
bool set_unit_mods(Inventory& inv, FormId item, const ItemExtra& key, std::uint8_t mods);
bool set_unit_condition(Inventory& inv, FormId item, const ItemExtra& key, float condition);
std::int32_t set_live_units(Inventory& inv, FormId item, std::int32_t n);
void copy_live_stacks(Inventory& dest, const Inventory& source);

}  // namespace ziz::sim
