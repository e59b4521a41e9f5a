#pragma once
// The item store of one reference: per item a list of stacks, units of one
// stack sharing every attribute, and a sorted index of equipped stacks.

#include <cstdint>
#include <optional>
#include <vector>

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

struct Inventory {
  std::vector<FormId> equipped_index;  // sorted; one entry per equipped stack
  snap::InventoryItems items;
  friend bool operator==(const Inventory&, const Inventory&) = default;
};

using snap::is_plain;
// Optional fields compare as options (a NaN condition equals nothing).
bool same_key(const ItemExtra& a, const ItemExtra& b);
bool is_broken(const ItemExtra& key);
bool matches(const StackFilter& f, const ItemExtra& key);

void merge_stack(ItemStacks& stacks, const ItemExtra& key, std::int32_t n);
// Adds `n` units (nothing for n < 1) and gives the item's new total.
std::int32_t insert_items(Inventory& inv, FormId item, std::int32_t n, const ItemExtra& key);
ItemStacks take_items(Inventory& inv, FormId item, std::int32_t n, const StackFilter& filter);
void sync_equipped_index(Inventory& inv, FormId item);

std::int32_t item_units(const Inventory& inv, FormId item);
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
bool make_unit_live(Inventory& inv, FormId item);
std::int32_t set_live_units(Inventory& inv, FormId item, std::int32_t n);
void copy_live_stacks(Inventory& dest, const Inventory& source);

}  // namespace ziz::sim
