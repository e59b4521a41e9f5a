/*
 * Adds, takes, equips and alters units in an inventory's per-item stack lists. Inserts go through
 * the cached lookup, which finds an equal stack without a rescan and carries the item's running
 * total; the operations that edit stacks directly drop that lookup first. They share one pattern:
 * lower a stack's count, erase stacks that ran empty, and merge the units back under their changed
 * attributes. Work on equipped stacks ends by refitting the equipped index, which must stay sorted
 * because its readers and writers search it by halves. Live stacks are passed over both by
 * `take_items` and by the choice of what to equip.
 */
#include "ziz/sim/inventory.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace ziz::sim {

namespace {

// The sum is formed in 64 bits, where two 32-bit values cannot overflow, and then clamped:
// 2147483647 + 5 stays 2147483647.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  std::int64_t s = std::int64_t{a} + b;
  s = std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(s);
}

// The pointer is good only until the item's map entry is erased, as `take_items` does when no
// stack is left.
ItemStacks* stacks_of(Inventory& inv, FormId item) {
  auto it = inv.items.find(item);
  return it == inv.items.end() ? nullptr : &it->second;
}
const ItemStacks* stacks_of(const Inventory& inv, FormId item) {
  auto it = inv.items.find(item);
  return it == inv.items.end() ? nullptr : &it->second;
}

// Erasing shifts the later stacks down, so indexes, references and iterators taken before this
// call must not be used after it.
void drop_empty_stacks(ItemStacks& stacks) {
  std::erase_if(stacks, [](const ItemStack& s) { return s.count < 1; });
}

// Unequipped plain stacks first, then unequipped ones with attributes, then equipped.
int take_rank(const ItemExtra& k) { return (k.equipped ? 2 : 0) + (is_plain(k) ? 0 : 1); }

// An absent value equals only another absent one. Two NaNs differ, because the values go through
// the ordinary float comparison.
bool opt_float_eq(const std::optional<float>& a, const std::optional<float>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

// The attributes `same_key` compares, as bytes: -0 is 0. None for a NaN
// condition, which equals nothing, so that such units always make a stack
// of their own.
std::optional<StackLookup::Key> lookup_key(const ItemExtra& k) {
  if (k.condition && std::isnan(*k.condition)) return std::nullopt;
  // Zero-filled so that bytes no field writes cannot make equal attributes give different keys.
  StackLookup::Key out{};
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // The presence bits keep an absent field apart from one that holds 0: no owner and owner 0 both
  // write zeros at bytes 6 to 9, but only the latter sets bit 2.
  out[0] = static_cast<std::uint8_t>((k.condition ? 1 : 0) | (k.owner ? 2 : 0) | (k.magazine ? 4 : 0) |
                                     (k.equipped ? 8 : 0) | (k.live ? 16 : 0));
  out[1] = k.mods;
  // Both zeros compare equal in `same_key` but differ in their sign bit, so -0 is replaced by 0
  // before the bits are copied.
  const float c = k.condition && *k.condition != 0.0f ? *k.condition : 0.0f;
  put(2, std::bit_cast<std::uint32_t>(c));
  put(6, k.owner.value_or(0));
  put(10, k.magazine.value_or(0));
  return out;
}

// Recomputes everything the lookup knows from the stacks themselves. It costs a walk over the
// whole list, so the insert path calls it only when the cached state cannot be carried forward.
void rebuild_lookup(StackLookup& lk, FormId item, const ItemStacks& stacks) {
  lk.item = item;
  lk.data = stacks.data();
  lk.size = stacks.size();
  lk.total = 0;
  for (const ItemStack& s : stacks) lk.total += s.count;
  lk.equipped = 0;
  for (const ItemStack& s : stacks)
    if (s.extra.equipped) ++lk.equipped;
  // Below `MAP_FROM` stacks `equal_stack` scans instead, and a map left over from another item
  // must go, or it would be searched for this one.
  if (stacks.size() < StackLookup::MAP_FROM) {
    lk.at.reset();
    return;
  }
  if (lk.at) lk.at->clear();
  else lk.at = std::make_unique<StackLookup::Map>();
  for (std::size_t i = 0; i < stacks.size(); ++i)
    if (auto key = lookup_key(stacks[i].extra)) lk.at->emplace(*key, i);  // the first of equal stacks
}

// The first stack equal to `key`: through the map when the item has one,
// else by a scan, which `same_key` makes the same answer.
ItemStack* equal_stack(const StackLookup& lk, ItemStacks& stacks, const std::optional<StackLookup::Key>& packed,
                       const ItemExtra& key) {
  // No packed key means a NaN condition, which no stack can equal, so even the scan is skipped.
  if (!packed) return nullptr;
  if (lk.at) {
    auto it = lk.at->find(*packed);
    return it == lk.at->end() ? nullptr : &stacks[it->second];
  }
  for (ItemStack& s : stacks)
    if (same_key(s.extra, key)) return &s;
  return nullptr;
}

// The item's total as a 32-bit count, as `snap::stack_total` gives it.
std::int32_t saturated_total(std::int64_t total) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// `merge_stack` through the lookup: the same stacks in the same order.
void merge_looked_up(StackLookup& lk, FormId item, ItemStacks& stacks, const ItemExtra& key, std::int32_t n) {
  // Another item, moved storage or a changed length shows that the lookup is stale. An edit that
  // keeps all three goes unnoticed here, which is why code that changes stacks in place has to
  // reset the lookup.
  if (lk.item != item || lk.data != stacks.data() || lk.size != stacks.size()) rebuild_lookup(lk, item, stacks);
  const std::optional<StackLookup::Key> packed = lookup_key(key);
  if (ItemStack* s = equal_stack(lk, stacks, packed, key)) {
    const std::int32_t before = s->count;
    s->count = saturating_add(s->count, n);
    // Adds what the stack really gained, not `n`: a stack already at the largest count gains 0,
    // and the total must still match the sum of the counts.
    lk.total += std::int64_t{s->count} - before;
    return;
  }
  if (is_plain(key)) {
    // Once per plain stack: every later index moves, so the lookup starts over.
    stacks.insert(stacks.begin(), ItemStack{n, key});
    rebuild_lookup(lk, item, stacks);
    return;
  }
  stacks.push_back(ItemStack{n, key});
  // The push that brings the list to 16 stacks builds the map, which takes in the new stack as
  // well; from then on single entries are added below.
  if (!lk.at && stacks.size() >= StackLookup::MAP_FROM) {
    rebuild_lookup(lk, item, stacks);
    return;
  }
  // A NaN stack stays out of the map. Any other key was just found to be missing, so this index is
  // the first for it.
  if (packed && lk.at) lk.at->emplace(*packed, stacks.size() - 1);
  // The push may have moved the storage. Without the new pointer and length the next insert would
  // rebuild the lookup, making a long run of inserts quadratic.
  lk.data = stacks.data();
  lk.size = stacks.size();
  lk.total += n;
  if (key.equipped) ++lk.equipped;
}

// The equipped index holds `want` entries of the item.
void fit_equipped_index(Inventory& inv, FormId item, std::size_t want) {
  auto& idx = inv.equipped_index;
  auto lo = std::lower_bound(idx.begin(), idx.end(), item);
  // The range from `lo` to `hi` holds exactly this item's entries, so adding or removing at its
  // end keeps the index sorted. With 3 entries and `want` 1, the last 2 go.
  auto hi = std::upper_bound(lo, idx.end(), item);
  auto have = static_cast<std::size_t>(hi - lo);
  if (have < want) {
    idx.insert(hi, want - have, item);
  } else if (have > want) {
    idx.erase(hi - static_cast<std::ptrdiff_t>(have - want), hi);
  }
}

}  // namespace

// Decides whether units may share a stack, so any attribute added to the stack properties has to
// be compared here and packed in `lookup_key` too, or the scan and the map would disagree.
bool same_key(const ItemExtra& a, const ItemExtra& b) {
  return opt_float_eq(a.condition, b.condition) && a.owner == b.owner && a.magazine == b.magazine &&
         a.equipped == b.equipped && a.mods == b.mods && a.live == b.live;
}

// A unit without a condition is not broken, and neither is one whose condition is NaN, since that
// comparison is false.
bool is_broken(const ItemExtra& key) { return key.condition && *key.condition <= 0.0f; }

// A missing condition counts as full health, so a filter of 1.0 accepts plain units. The
// comparison is exact, with no tolerance: 0.25 does not match 0.5.
bool matches(const StackFilter& f, const ItemExtra& key) {
  if (f.condition && key.condition.value_or(1.0f) != *f.condition) return false;
  if (f.mods && key.mods != *f.mods) return false;
  return true;
}

// Scans from the front, so the first of several equal stacks takes the units. `merge_looked_up`
// has to give the same stacks in the same order.
void merge_stack(ItemStacks& stacks, const ItemExtra& key, std::int32_t n) {
  for (ItemStack& s : stacks) {
    if (same_key(s.extra, key)) {
      s.count = saturating_add(s.count, n);
      return;
    }
  }
  if (is_plain(key)) {
    stacks.insert(stacks.begin(), ItemStack{n, key});
  } else {
    stacks.push_back(ItemStack{n, key});
  }
}

std::int32_t insert_items(Inventory& inv, FormId item, std::int32_t n, const ItemExtra& key) {
  // A count below one would leave an empty or negative stack behind.
  if (n < 1) return item_units(inv, item);
  // Creates the entry for an item not yet held, which is why counts below one have to return
  // before this line.
  ItemStacks& stacks = inv.items[item];
  merge_looked_up(inv.lookup, item, stacks, key, n);
  // The merge has just brought the lookup's count of equipped stacks up to date, so the stacks
  // need no recount. An unequipped key cannot change that count.
  if (key.equipped) fit_equipped_index(inv, item, inv.lookup.equipped);
  return saturated_total(inv.lookup.total);
}

// Takes up to `n` units in `take_rank` order and returns them as stacks with their attributes, the
// equipped flag included. Fewer come back when too few match, and none for a count below one.
ItemStacks take_items(Inventory& inv, FormId item, std::int32_t n, const StackFilter& filter) {
  inv.lookup.reset();
  ItemStacks taken;
  ItemStacks* stacks = stacks_of(inv, item);
  if (stacks == nullptr) return taken;
  std::int32_t want = std::max(n, 0);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < stacks->size(); ++i) {
    const ItemExtra& k = (*stacks)[i].extra;
    if (!k.live && matches(filter, k)) order.push_back(i);
  }
  // Stable, so stacks of equal rank are drained in list order. Indexes are sorted rather than
  // stacks, which leaves the stored order as it was.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return take_rank((*stacks)[a].extra) < take_rank((*stacks)[b].extra);
  });
  bool any_equipped = false;
  for (std::size_t i : order) {
    if (want <= 0) break;
    ItemStack& s = (*stacks)[i];
    // With 2 plain, 4 owned and 1 equipped unit, a request for 5 takes 2 plain ones, then 3 owned,
    // and never reaches the equipped one. Emptied stacks stay until the loop ends, so the indexes
    // in `order` remain right.
    std::int32_t k = std::min(s.count, want);
    if (k <= 0) continue;
    s.count -= k;
    want -= k;
    taken.push_back(ItemStack{k, s.extra});
    any_equipped = any_equipped || s.extra.equipped;
  }
  drop_empty_stacks(*stacks);
  // An item with no stacks has no map entry. `stacks` dangles after this, and the sync below looks
  // the item up afresh.
  if (stacks->empty()) inv.items.erase(item);
  if (any_equipped) sync_equipped_index(inv, item);
  return taken;
}

void sync_equipped_index(Inventory& inv, FormId item) {
  // The caller may have changed attributes without altering the storage or length, which
  // `merge_looked_up` could not detect. A lookup for another item is still right and is kept.
  if (inv.lookup.item == item) inv.lookup.reset();
  std::size_t want = 0;
  if (const ItemStacks* stacks = stacks_of(inv, item))
    want = static_cast<std::size_t>(std::count_if(
        stacks->begin(), stacks->end(), [](const ItemStack& s) { return s.extra.equipped; }));
  fit_equipped_index(inv, item, want);
}

std::int32_t item_units(const Inventory& inv, FormId item) {
  const ItemStacks* stacks = stacks_of(inv, item);
  return stacks == nullptr ? 0 : snap::stack_total(*stacks);
}

std::int64_t item_units_wide(const Inventory& inv, FormId item) {
  const ItemStacks* stacks = stacks_of(inv, item);
  std::int64_t n = 0;
  if (stacks != nullptr)
    for (const ItemStack& s : *stacks) n += s.count;
  return n;
}

// Summed in 64 bits and clamped once at the end, so several very large stacks cannot wrap.
std::int32_t units_outside_live(const Inventory& inv, FormId item) {
  const ItemStacks* stacks = stacks_of(inv, item);
  std::int64_t n = 0;
  if (stacks != nullptr)
    for (const ItemStack& s : *stacks)
      if (!s.extra.live) n += s.count;
  return saturated_total(n);
}

// The first equipped stack answers. A result of 0 can mean either that nothing is equipped or that
// the equipped unit has no mods.
std::uint8_t equipped_mods(const Inventory& inv, FormId item) {
  if (const ItemStacks* stacks = stacks_of(inv, item))
    for (const ItemStack& s : *stacks)
      if (s.extra.equipped) return s.extra.mods;
  return 0;
}

std::optional<float> equipped_condition(const Inventory& inv, FormId item) {
  const ItemStacks* stacks = stacks_of(inv, item);
  if (stacks == nullptr) return std::nullopt;
  for (const ItemStack& s : *stacks)
    if (s.extra.equipped) return s.extra.condition.value_or(1.0f);
  // With nothing equipped, the answer comes from the stack `equip_one_unit` would pick without a
  // filter; it is empty when only live stacks are left.
  if (auto i = choose_equip_stack(*stacks, {})) return (*stacks)[*i].extra.condition.value_or(1.0f);
  return std::nullopt;
}

bool is_equipped(const Inventory& inv, FormId item) {
  const auto& idx = inv.equipped_index;
  // A short index is scanned straight through; a longer one is searched by halves, which relies on
  // its sorted order.
  if (idx.size() <= 16) return std::find(idx.begin(), idx.end(), item) != idx.end();
  return std::binary_search(idx.begin(), idx.end(), item);
}

std::optional<std::size_t> choose_equip_stack(const ItemStacks& stacks, const StackFilter& filter) {
  std::optional<std::size_t> choice;
  for (std::size_t i = 0; i < stacks.size(); ++i) {
    const ItemExtra& k = stacks[i].extra;
    if (k.equipped || k.live || !matches(filter, k)) continue;
    if (!choice) {
      choice = i;
      continue;
    }
    const ItemExtra& c = stacks[*choice].extra;
    // Being unbroken counts first, and being plain decides only between two stacks alike in that.
    // The test is strict, so a tie keeps the earlier stack.
    bool better = is_broken(c) != is_broken(k) ? !is_broken(k) : (is_plain(k) && !is_plain(c));
    if (better) choice = i;
  }
  return choice;
}

// With `exclusive`, units already equipped count as candidates too; live ones never do.
bool has_equip_candidate(const Inventory& inv, FormId item, const StackFilter& filter,
                         bool exclusive) {
  const ItemStacks* stacks = stacks_of(inv, item);
  if (stacks == nullptr) return false;
  return std::any_of(stacks->begin(), stacks->end(), [&](const ItemStack& s) {
    return !s.extra.live && matches(filter, s.extra) && (exclusive || !s.extra.equipped);
  });
}

bool has_unbroken_unit(const Inventory& inv, FormId item, const StackFilter& filter) {
  const ItemStacks* stacks = stacks_of(inv, item);
  if (stacks == nullptr) return false;
  return std::any_of(stacks->begin(), stacks->end(), [&](const ItemStack& s) {
    return !s.extra.equipped && !s.extra.live && !is_broken(s.extra) && matches(filter, s.extra);
  });
}

bool equip_one_unit(Inventory& inv, FormId item, const StackFilter& filter) {
  inv.lookup.reset();
  ItemStacks* stacks = stacks_of(inv, item);
  if (stacks == nullptr) return false;
  auto i = choose_equip_stack(*stacks, filter);
  if (!i) return false;
  // A copy, because dropping empty stacks may erase or shift the one it came from.
  ItemExtra key = (*stacks)[*i].extra;
  (*stacks)[*i].count -= 1;
  drop_empty_stacks(*stacks);
  key.equipped = true;
  // The unit joins an equal equipped stack or starts one at the end: 3 plain units become 2 plain
  // and 1 equipped.
  merge_stack(*stacks, key, 1);
  sync_equipped_index(inv, item);
  return true;
}

bool unequip_all_units(Inventory& inv, FormId item) {
  inv.lookup.reset();
  ItemStacks* stacks = stacks_of(inv, item);
  if (stacks == nullptr) return false;
  ItemStacks worn;
  ItemStacks rest;
  // Split into two lists first, since merging a plain stack can insert at the front and would
  // upset a walk over the same list. Nothing is written back if no stack was equipped.
  for (ItemStack& s : *stacks) (s.extra.equipped ? worn : rest).push_back(s);
  if (worn.empty()) return false;
  *stacks = std::move(rest);
  for (ItemStack& s : worn) {
    s.extra.equipped = false;
    merge_stack(*stacks, s.extra, s.count);
  }
  sync_equipped_index(inv, item);
  return true;
}

namespace {

// Takes one unit off the first stack with exactly `key` and puts it back changed.
template <class Change>
bool change_one_unit(Inventory& inv, FormId item, const ItemExtra& key, Change change) {
  inv.lookup.reset();
  ItemStacks* stacks = stacks_of(inv, item);
  if (stacks == nullptr) return false;
  auto it = std::find_if(stacks->begin(), stacks->end(), [&](const ItemStack& s) {
    return s.count >= 1 && same_key(s.extra, key);
  });
  if (it == stacks->end()) return false;
  it->count -= 1;
  drop_empty_stacks(*stacks);
  ItemExtra changed = key;
  change(changed);
  merge_stack(*stacks, changed, 1);
  // One unit changed out of an equipped stack of 2 leaves two equipped stacks, so the index needs
  // a second entry.
  if (key.equipped) sync_equipped_index(inv, item);
  return true;
}

std::int32_t live_units(const ItemStacks* stacks) {
  std::uint32_t sum = 0;
  if (stacks != nullptr)
    for (const ItemStack& s : *stacks)
      if (s.extra.live) sum += static_cast<std::uint32_t>(s.count);
  return static_cast<std::int32_t>(sum);
}

}  // namespace

bool set_unit_mods(Inventory& inv, FormId item, const ItemExtra& key, std::uint8_t mods) {
  return change_one_unit(inv, item, key, [&](ItemExtra& k) { k.mods = mods; });
}

bool set_unit_condition(Inventory& inv, FormId item, const ItemExtra& key, float condition) {
  return change_one_unit(inv, item, key, [&](ItemExtra& k) {
    // Full health is stored as no condition at all, so a repaired unit can rejoin the plain stack.
    // Values below 0 are raised to 0.
    if (condition < 1.0f) {
      k.condition = std::max(condition, 0.0f);
    } else {
      k.condition.reset();  // full health, NaN included
    }
  });
}

// Moves units between live and other stacks until `n` are live, and returns how many are, which is
// fewer when the item runs out. A negative `n` is read as 0.
std::int32_t set_live_units(Inventory& inv, FormId item, std::int32_t n) {
  inv.lookup.reset();
  n = std::max(n, 0);
  // Units change one at a time from the same stack until it runs out, so a
  // stack's whole run moves at once: a saved count may be in the billions.
  const auto live_total = [&] {
    std::int64_t sum = 0;
    if (const ItemStacks* stacks = stacks_of(inv, item))
      for (const ItemStack& st : *stacks)
        if (st.extra.live) sum += st.count;
    return sum;
  };
  for (std::int64_t live = live_total(); live < n; live = live_total()) {
    ItemStacks* stacks = stacks_of(inv, item);
    if (stacks == nullptr) break;
    std::optional<std::size_t> choice;
    for (std::size_t i = 0; i < stacks->size(); ++i) {
      const ItemExtra& k = (*stacks)[i].extra;
      if (k.live) continue;
      if (!choice || take_rank(k) < take_rank((*stacks)[*choice].extra)) choice = i;
    }
    if (!choice) break;
    ItemStack& from = (*stacks)[*choice];
    // Moves the shortfall or the whole stack, whichever is smaller. With 2 live, 1 worn and `n` 5
    // the shortfall is 3, but the run is 1; the next pass finds no candidate and stops at 3.
    const auto run = static_cast<std::int32_t>(std::clamp<std::int64_t>(n - live, 1, std::max(from.count, 1)));
    ItemExtra key = from.extra;
    from.count -= run;
    drop_empty_stacks(*stacks);
    const bool was_equipped = key.equipped;
    key.live = true;
    // A live unit is no longer equipped, so the index loses an entry if that stack is used up. The
    // flag was saved above, before it is cleared here.
    key.equipped = false;
    merge_stack(*stacks, key, run);
    if (was_equipped) sync_equipped_index(inv, item);
  }
  for (std::int64_t live = live_total(); live > n; live = live_total()) {
    ItemStacks* stacks = stacks_of(inv, item);
    // A live total above `n`, itself at least 0, means that a live stack exists, so neither the
    // list nor this search can come back empty.
    auto it = std::find_if(stacks->begin(), stacks->end(), [](const ItemStack& st) { return st.extra.live; });
    const auto run = static_cast<std::int32_t>(std::clamp<std::int64_t>(live - n, 1, std::max(it->count, 1)));
    ItemExtra key = it->extra;
    it->count -= run;
    drop_empty_stacks(*stacks);
    key.live = false;
    merge_stack(*stacks, key, run);
    if (key.equipped) sync_equipped_index(inv, item);
  }
  return live_units(stacks_of(inv, item));
}

void copy_live_stacks(Inventory& dest, const Inventory& source) {
  // Goes through `insert_items`, so live units `dest` already holds stay and equal stacks merge.
  for (const auto& [item, stacks] : source.items)
    for (const ItemStack& s : stacks)
      if (s.extra.live) insert_items(dest, item, s.count, s.extra);
}

}  // namespace ziz::sim
