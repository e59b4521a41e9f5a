#include "ziz/sim/world/equip.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "ziz/base/result.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {

namespace {

using snap::ItemKind;

std::optional<EquipLock> lock_of(const std::map<FormId, EquipLock>& locks, FormId item) {
  auto it = locks.find(item);
  if (it == locks.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// Equipping one takes the other off exactly when they compete for slots.
bool items_conflict(const World& w, FormId a, FormId b) { return equip_slots_overlap(w, a, b); }

std::vector<FormId> equip_conflicts(const World& w, FormId item,
                                    const std::vector<FormId>& equipped) {
  std::vector<FormId> out;
  for (FormId e : equipped)
    if (items_conflict(w, item, e)) out.push_back(e);
  return out;
}

std::optional<FormId> locked_conflict(const World& w, FormId item,
                                      const std::vector<FormId>& equipped,
                                      const std::map<FormId, EquipLock>& locks) {
  for (FormId e : equipped) {
    if (e == item || !items_conflict(w, item, e)) continue;
    if (lock_of(locks, e) == EquipLock::NoUnequip) return e;
  }
  return std::nullopt;
}

SimResult<EquipOutcome> equip_item(World& w, FormId actor, FormId item, const StackFilter& filter,
                                   bool allow_broken) {
  const snap::BaseItem* data = base_data(w, item);
  if (data == nullptr) return std::unexpected(SimError::not_inventory_item(item));
  RefState* s = ZIZ_TRY(ref_inventory(w, actor));

  const ItemKind kind = data->kind;
  const bool used_up = kind == ItemKind::Kind3 || (kind == ItemKind::Kind4 && item_usable(*data));
  if (kind == ItemKind::Kind4 && !item_usable(*data))
    return std::unexpected(SimError::cannot_equip(item));
  if (used_up) {
    if (!has_equip_candidate(*s->inventory, item, filter, true))
      return std::unexpected(SimError::no_unequipped(actor, item));
    s = ZIZ_TRY(ref_inventory(w, actor));
    ItemStacks taken = take_items(*s->inventory, item, 1, filter);
    if (taken.size() == 1 && taken[0].count == 1) return EquipOutcome{{}, true};
    return std::unexpected(SimError::no_unequipped(actor, item));
  }
  if (kind != ItemKind::Weapon && kind != ItemKind::Armor)
    return std::unexpected(SimError::cannot_equip(item));
  if (kind == ItemKind::Armor && base_slot_mask(w, item).value_or(0) == 0)
    return std::unexpected(SimError::cannot_equip(item));

  Inventory& inv = *s->inventory;
  if (units_outside_live(inv, item) < 1)
    return std::unexpected(SimError::no_unequipped(actor, item));
  const bool worn = is_equipped(inv, item);
  if (kind == ItemKind::Weapon && !allow_broken && !has_unbroken_unit(inv, item, filter) && !worn)
    return std::unexpected(SimError::broken(item));
  if (actor == PLAYER_REF && base_flag(w, item) && !w.power_armor_training && !worn)
    return std::unexpected(SimError::power_armour(item));
  if (lock_of(s->rare->equip_locks, item) == EquipLock::NoEquip)
    return std::unexpected(SimError::script_locked(item, false));
  if (auto locked = locked_conflict(w, item, inv.equipped_index, s->rare->equip_locks))
    return std::unexpected(SimError::script_locked(*locked, true));
  const bool exclusive = items_conflict(w, item, item);
  if (!has_equip_candidate(inv, item, filter, exclusive))
    return std::unexpected(SimError::no_unequipped(actor, item));

  std::vector<FormId> displaced = equip_conflicts(w, item, inv.equipped_index);
  s = ZIZ_TRY(ref_inventory(w, actor));
  EquipOutcome out;
  for (FormId e : displaced)
    if (unequip_all_units(*s->inventory, e)) out.unequipped.push_back(e);
  equip_one_unit(*s->inventory, item, filter);
  return out;
}

namespace {

// The item's stacks in their order under sequence numbers (a stack put in
// front takes one below the least, one put last one above the greatest),
// found by their attributes and, outside the worn and the live ones, by what
// a filter with mods compares: the condition as equipping sees it (none is
// full health) and the mods, or the mods alone.
class StackSequence {
 public:
  explicit StackSequence(const ItemStacks& stacks) {
    for (const ItemStack& s : stacks) add(next_++, s);
  }

  bool any_match(const StackFilter& f) const {
    for (std::int64_t w : worn_)
      if (const ItemExtra& k = order_.at(w).extra; !k.live && matches(f, k)) return true;
    const Ranked* r = ranked(f);
    return r != nullptr && std::ranges::any_of(*r, [](const auto& set) { return !set.empty(); });
  }

  void unequip_all() {
    std::vector<ItemStack> worn;
    for (std::int64_t w : std::vector<std::int64_t>(worn_.begin(), worn_.end())) {
      worn.push_back(order_.at(w));
      remove(w);
    }
    for (ItemStack& s : worn) {
      s.extra.equipped = false;
      merge(s.extra, s.count);
    }
  }

  // `choose_equip_stack`: the first stack of the best kind (unbroken before
  // broken, plain before not) among those the filter matches.
  void equip_one(const StackFilter& f) {
    const Ranked* r = ranked(f);
    if (r == nullptr) return;
    for (const auto& set : *r) {
      if (set.empty()) continue;
      const std::int64_t at = *set.begin();
      ItemStack& s = order_.at(at);
      ItemExtra key = s.extra;
      if (--s.count < 1) remove(at);
      key.equipped = true;
      merge(key, 1);
      return;
    }
  }

  ItemStacks stacks() const {
    ItemStacks out;
    out.reserve(order_.size());
    for (const auto& [at, s] : order_) out.push_back(s);
    return out;
  }

 private:
  using Ranked = std::array<std::set<std::int64_t>, 4>;
  using ConditionKey = std::pair<std::uint32_t, std::uint8_t>;

  // What `same_key` compares: -0 is 0; none for a NaN condition, which
  // equals nothing.
  using EqualKey = std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t>;
  static std::optional<EqualKey> equal_key(const ItemExtra& k) {
    if (k.condition && std::isnan(*k.condition)) return std::nullopt;
    const float c = k.condition && *k.condition != 0.0f ? *k.condition : 0.0f;
    return EqualKey{(k.condition ? 1 : 0) | (k.owner ? 2 : 0) | (k.magazine ? 4 : 0) | (k.equipped ? 8 : 0) |
                        (k.live ? 16 : 0),
                    std::bit_cast<std::uint32_t>(c), k.owner.value_or(0), k.magazine.value_or(0), k.mods};
  }
  static std::int32_t add_units(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
  }
  static int rank(const ItemExtra& k) { return (is_broken(k) ? 2 : 0) + (is_plain(k) ? 0 : 1); }
  // None for a NaN, which no filter's condition equals.
  static std::optional<ConditionKey> condition_key(float condition, std::uint8_t mods) {
    if (std::isnan(condition)) return std::nullopt;
    return ConditionKey{std::bit_cast<std::uint32_t>(condition == 0.0f ? 0.0f : condition), mods};
  }

  const Ranked* ranked(const StackFilter& f) const {
    if (!f.condition) {
      auto it = by_mods_.find(*f.mods);
      return it == by_mods_.end() ? nullptr : &it->second;
    }
    const auto key = condition_key(*f.condition, *f.mods);
    if (!key) return nullptr;
    auto it = by_condition_.find(*key);
    return it == by_condition_.end() ? nullptr : &it->second;
  }

  template <class Change>
  void each_index(std::int64_t at, const ItemExtra& k, Change change) {
    if (auto key = equal_key(k)) change(equal_[*key], at);
    if (k.equipped) {
      change(worn_, at);
      return;
    }
    if (k.live) return;
    change(by_mods_[k.mods][rank(k)], at);
    if (auto key = condition_key(k.condition.value_or(1.0f), k.mods)) change(by_condition_[*key][rank(k)], at);
  }

  void add(std::int64_t at, const ItemStack& s) {
    order_.emplace(at, s);
    each_index(at, s.extra, [](std::set<std::int64_t>& set, std::int64_t a) { set.insert(a); });
  }
  void remove(std::int64_t at) {
    auto it = order_.find(at);
    each_index(at, it->second.extra, [](std::set<std::int64_t>& set, std::int64_t a) { set.erase(a); });
    order_.erase(it);
  }

  // `merge_stack`: the first equal stack, else a new one, plain in front.
  void merge(const ItemExtra& key, std::int32_t n) {
    if (auto packed = equal_key(key)) {
      if (auto it = equal_.find(*packed); it != equal_.end() && !it->second.empty()) {
        ItemStack& s = order_.at(*it->second.begin());
        s.count = add_units(s.count, n);
        return;
      }
    }
    add(is_plain(key) ? --first_ : next_++, ItemStack{n, key});
  }

  std::map<std::int64_t, ItemStack> order_;
  std::int64_t first_ = 0;
  std::int64_t next_ = 0;
  std::map<EqualKey, std::set<std::int64_t>> equal_;
  std::set<std::int64_t> worn_;
  std::map<std::uint8_t, Ranked> by_mods_;
  std::map<ConditionKey, Ranked> by_condition_;
};

// For each filter in turn, what an equip of an item that is worn and
// displaces only itself does: when a stack other than a live one matches the
// filter (a worn one too), `unequip_all_units` and then `equip_one_unit`;
// else nothing. The stacks, their order and the equipped index end as those
// calls one by one leave them, without a scan of the item's stacks per
// filter. Every filter must name its mods; false, and nothing done, when one
// does not or a stack holds no unit.
bool reequip_each(Inventory& inv, FormId item, std::span<const StackFilter> filters) {
  auto found = inv.items.find(item);
  if (found == inv.items.end()) return false;
  ItemStacks* stacks = &found->second;
  if (std::ranges::any_of(filters, [](const StackFilter& f) { return !f.mods; }) ||
      std::ranges::any_of(*stacks, [](const ItemStack& s) { return s.count < 1; }))
    return false;
  inv.lookup.reset();
  StackSequence seq(*stacks);
  for (const StackFilter& f : filters) {
    if (!seq.any_match(f)) continue;
    seq.unequip_all();
    seq.equip_one(f);
  }
  *stacks = seq.stacks();
  sync_equipped_index(inv, item);
  return true;
}

// Whether every further equip of the item, worn now, either finds no stack
// for its filter or takes off the item alone and puts one unit back on: the
// checks `equip_item` makes before that hold for all of them, as equipping
// the item changes none of what they read.
bool equips_again_alone(const World& w, const RefState& s, FormId item) {
  const snap::BaseItem* data = base_data(w, item);
  if (data == nullptr || !s.inventory) return false;
  const Inventory& inv = *s.inventory;
  if (data->kind != ItemKind::Weapon && data->kind != ItemKind::Armor) return false;
  if (data->kind == ItemKind::Armor && base_slot_mask(w, item).value_or(0) == 0) return false;
  if (!is_equipped(inv, item) || !items_conflict(w, item, item)) return false;
  if (units_outside_live(inv, item) < 1 || lock_of(s.rare->equip_locks, item) == EquipLock::NoEquip) return false;
  if (locked_conflict(w, item, inv.equipped_index, s.rare->equip_locks)) return false;
  return std::ranges::all_of(equip_conflicts(w, item, inv.equipped_index), [&](FormId e) { return e == item; });
}

}  // namespace

void equip_each(World& w, FormId actor, FormId item, std::span<const StackFilter> filters) {
  std::size_t i = 0;
  for (; i < filters.size(); ++i) {
    const RefState* s = w.live_ref(actor);
    if (s != nullptr && equips_again_alone(w, *s, item)) break;
    ziz::ignore(equip_item(w, actor, item, filters[i], false),
                "each filter equips what it can; a stack it finds none of is no fault");
  }
  if (i == filters.size()) return;
  auto s = ref_inventory(w, actor);
  if (s && reequip_each(*(*s)->inventory, item, filters.subspan(i))) return;
  for (; i < filters.size(); ++i) ziz::ignore(equip_item(w, actor, item, filters[i], false),
                                              "each filter equips what it can; a stack it finds none of is no fault");
}

SimResult<void> check_unequip_lock(const World& w, FormId ref, FormId item) {
  const RefState* s = w.live_ref(ref);
  if (s == nullptr || !s->inventory || !is_equipped(*s->inventory, item)) return {};
  if (lock_of(s->rare->equip_locks, item) == EquipLock::NoUnequip)
    return std::unexpected(SimError::script_locked(item, true));
  return {};
}

SimResult<bool> unequip_item(World& w, FormId ref, FormId item) {
  ZIZ_TRY(ref_inventory(w, ref));
  ZIZ_TRY(check_unequip_lock(w, ref, item));
  RefState* s = ZIZ_TRY(ref_inventory(w, ref));
  return unequip_all_units(*s->inventory, item);
}

SimResult<void> set_equip_lock(World& w, FormId ref, FormId item, std::optional<EquipLock> lock) {
  RefState* s = ZIZ_TRY(ref_mut(w, ref));
  if (lock) {
    s->rare.edit().equip_locks.insert_or_assign(item, *lock);
  } else if (s->rare.boxed()) {
    s->rare.edit().equip_locks.erase(item);
  }
  return {};
}

std::vector<std::pair<FormId, std::vector<FormId>>> equipment_review(World& w, FormId actor) {
  std::vector<std::pair<FormId, std::vector<FormId>>> out;
  if (actor == PLAYER_REF || w.live_refs.empty()) return out;
  const RefState* s = w.live_ref(actor);
  if (s == nullptr || !s->outfitted || !s->inventory) return out;
  const FormId source = inventory_source(w, actor, s->base);
  auto outfit = choose_outfit(w, source, *s->inventory);
  if (!outfit) return out;
  std::erase_if(*outfit, [&](FormId item) { return is_equipped(*s->inventory, item); });
  for (FormId item : *outfit) {
    auto done = equip_item(w, actor, item, {}, false);
    if (done) out.emplace_back(item, std::move(done->unequipped));
  }
  return out;
}

}  // namespace ziz::sim
