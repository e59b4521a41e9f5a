/*
 * Turns a leveled list, which may nest other lists, into concrete item entries for containers,
 * death items and direct requests. The public entry points all end in the recursive `resolve_in`,
 * which appends leaves to a shared output vector and draws words from one generator as it goes, so
 * the order of its draws is part of its result. Failure travels back up as the form where
 * resolution stopped, and callers turn that into a nesting error. The world's replacement lists
 * and contents are looked up before the plugin records.
 */
#include "ziz/sim/leveled.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::sim {

namespace {

// Multiplies in 64 bits, where two 32-bit factors cannot overflow, then clamps: 65535 * 65535 =
// 4294836225 becomes 2147483647 rather than wrapping to a negative count.
std::int32_t saturating_mul(std::int32_t a, std::int32_t b) {
  std::int64_t p = std::int64_t{a} * b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      p, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A global that yields a value beats the list's own chance. It is clamped before narrowing to a
// byte, so 150 acts as 100 (always nothing) and -5 as 0 (never nothing).
std::uint8_t chance_none_of(const LeveledContext& ctx, const LeveledList& list) {
  if (list.chance_none_global)
    if (auto v = global_value(ctx.world, *list.chance_none_global))
      return saturate_cast<std::uint8_t>(std::clamp(*v, 0.0, 100.0));
  return list.chance_none;
}

ItemEntry from_inventory_entry(const snap::InventoryEntry& e) { return {e.props, e.item, e.count}; }

}  // namespace

std::uint32_t uniform_below(ChaCha8& rng, std::uint32_t n) {
  constexpr std::uint32_t MAX = std::numeric_limits<std::uint32_t>::max();
  // A plain remainder would favour small results. For n = 100, MAX % n is 95, so the limit is
  // 4294967200 and each result has equally many words below it. An n of 0 would divide by zero.
  const std::uint32_t limit = MAX - MAX % n;
  std::uint32_t w = rng.next_u32();
  while (w >= limit) w = rng.next_u32();
  return w % n;
}

LeveledList leveled_list_from(const snap::BaseLeveled& l) {
  LeveledList out;
  out.entries.reserve(l.entries.size());
  for (const snap::BaseLeveledEntry& e : l.entries)
    out.entries.push_back({e.level, e.form, e.count, e.condition});
  out.chance_none_global = l.chance_none_global;
  out.all_levels = l.all_levels;
  out.each_count = l.each_in_count;
  out.use_all = l.use_all;
  out.chance_none = l.chance_none;
  return out;
}

std::vector<const LeveledEntry*> leveled_candidates(std::span<const LeveledEntry* const> entries,
                                                    std::uint16_t level, bool all_levels) {
  std::vector<const LeveledEntry*> out;
  // Stays empty when every entry is above the level, and then the second pass picks nothing
  // either. With levels 1, 5, 5, 3 and 20 at level 10, top ends at 5 and both level 5 entries are
  // kept.
  std::optional<std::uint16_t> top;
  for (const LeveledEntry* e : entries)
    if (e->level <= level) top = std::max(top.value_or(0), e->level);
  for (const LeveledEntry* e : entries)
    if (e->level <= level && (all_levels || e->level == top)) out.push_back(e);
  return out;
}

bool is_leveled_list(const snap::SimData& sim, FormId form) {
  const snap::BaseRecord* r = base_record(sim, form);
  return r != nullptr && std::holds_alternative<snap::BaseLeveled>(r->data);
}

// Gives a copy, and nothing for a form that is not a list. Entries held in `leveled_added` are not
// merged in; `resolve_in` joins those itself.
std::optional<LeveledList> leveled_list_of(const World& w, FormId form) {
  if (auto it = w.leveled_overrides.find(form); it != w.leveled_overrides.end()) return it->second;
  const snap::BaseRecord* r = base_record(*w.sim, form);
  if (r == nullptr) return std::nullopt;
  if (const auto* l = std::get_if<snap::BaseLeveled>(&r->data)) return leveled_list_from(*l);
  return std::nullopt;
}

namespace {

// Entries visited and rolls made so far by one resolution.
struct LeveledWork {
  std::uint32_t done = 0;
  // Counts first and compares after, so the call that reaches the limit still passes and the next
  // one fails. A list rolled 10000 times for a single item costs 20001: its own visit, the rolls
  // and the items.
  bool take() { return ++done <= LEVELED_WORK_LIMIT; }
};

std::optional<FormId> resolve_in(const LeveledContext& ctx, FormId form, std::int32_t count,
                                 std::int32_t multiplier, std::optional<float> condition, std::uint16_t level,
                                 ChaCha8& rng, std::vector<ItemEntry>& out, std::uint32_t depth,
                                 LeveledWork& work) {
  // Comes before any work is counted or any word drawn, so an entry with count 0 leaves the
  // generator where it was.
  if (count < 1) return std::nullopt;
  if (!work.take()) return form;

  // The list and whether the added entries apply to it.
  const LeveledList* replacement = nullptr;
  const snap::BaseLeveled* plugin = nullptr;
  if (auto it = ctx.overrides.find(form); it != ctx.overrides.end()) {
    replacement = &it->second;
  } else if (auto jt = ctx.sim.bases.find(form); jt != ctx.sim.bases.end()) {
    plugin = std::get_if<snap::BaseLeveled>(&jt->second.data);
  }
  // Neither a replacement nor a plugin list means the form is a leaf item. This is tested before
  // the depth, so an item directly inside the deepest permitted list still resolves.
  if (replacement == nullptr && plugin == nullptr) {
    ItemEntry e;
    e.item = form;
    e.count = saturating_mul(count, multiplier);
    e.extra.condition = condition;
    out.push_back(std::move(e));
    return std::nullopt;
  }
  if (depth >= LEVELED_NESTING_LIMIT) return form;

  // Owns the converted plugin entries for the whole call, because `eligible` and `candidates` hold
  // pointers into them while nested lists resolve.
  LeveledList converted;
  if (plugin != nullptr) converted = leveled_list_from(*plugin);
  const LeveledList& list = replacement != nullptr ? *replacement : converted;

  const std::uint8_t chance_none = chance_none_of(ctx, list);
  // Plugin entries come first, then the added ones. The choice word indexes into this order, so
  // changing it would change what a given seed yields.
  std::vector<const LeveledEntry*> eligible;
  for (const LeveledEntry& e : list.entries)
    if (e.level <= level) eligible.push_back(&e);
  if (plugin != nullptr) {
    if (auto it = ctx.added.find(form); it != ctx.added.end())
      for (const LeveledEntry& e : it->second)
        if (e.level <= level) eligible.push_back(&e);
  }

  // An each-count list turns the count into separate rolls and hands the multiplier on; other
  // lists roll once and fold the count into the multiplier. Asked for 3 of a list whose entry is 2
  // of an item, the first gives three entries of 2, the second one entry of 6.
  const std::int32_t rolls = list.each_count ? std::min(count, LEVELED_ROLL_CAP) : 1;
  const std::int32_t passed = list.each_count ? multiplier : saturating_mul(count, multiplier);

  auto resolve_entry = [&](const LeveledEntry& e) {
    // An entry's own condition wins over the inherited one, which otherwise passes down through
    // nested lists to the items.
    return resolve_in(ctx, e.item, e.count, passed, e.condition ? e.condition : condition, level, rng, out,
                      depth + 1, work);
  };

  const std::vector<const LeveledEntry*> candidates = leveled_candidates(eligible, level, list.all_levels);
  for (std::int32_t r = 0; r < rolls; ++r) {
    if (!work.take()) return form;
    // The percentage is drawn before the empty test, so a roll with no eligible entry still uses
    // its word. Past this line `eligible` is not empty, hence neither is `candidates`, which keeps
    // n at least 1 in `uniform_below`.
    if (percent_roll(rng) < chance_none || eligible.empty()) continue;
    if (list.use_all) {
      for (const LeveledEntry* e : eligible)
        if (auto bad = resolve_entry(*e)) return bad;
      continue;
    }
    auto pick = uniform_below(rng, static_cast<std::uint32_t>(candidates.size()));
    if (auto bad = resolve_entry(*candidates[pick])) return bad;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FormId> resolve_leveled(const LeveledContext& ctx, FormId form, std::int32_t count,
                                      std::int32_t multiplier, std::optional<float> condition,
                                      std::uint16_t level, ChaCha8& rng,
                                      std::vector<ItemEntry>& out, std::uint32_t depth) {
  // Each call starts a fresh budget; `container_contents` calls `resolve_in` directly so that its
  // entries can share one.
  LeveledWork work;
  return resolve_in(ctx, form, count, multiplier, condition, level, rng, out, depth, work);
}

SimResult<std::vector<ItemEntry>> resolve_leveled_items(World& w, FormId form,
                                                        std::uint16_t level) {
  std::vector<ItemEntry> out;
  // On failure the partial output is dropped, but the words already drawn from the world's
  // generator stay used.
  if (auto bad =
          resolve_leveled(LeveledContext::of(w), form, 1, 1, std::nullopt, level, w.rng, out, 0))
    return std::unexpected(SimError::leveled_nesting(*bad));
  std::erase_if(out, [](const ItemEntry& e) { return e.count < 1; });
  return out;
}

// Nothing means the base is unknown or is neither container nor actor; a container with no items
// gives an empty vector instead.
std::optional<std::vector<ItemEntry>> base_contents(const World& w, FormId base) {
  if (auto it = w.content_overrides.find(base); it != w.content_overrides.end()) return it->second;
  const snap::BaseRecord* r = base_record(*w.sim, base);
  if (r == nullptr) return std::nullopt;
  const std::vector<snap::InventoryEntry>* inv = nullptr;
  if (const auto* c = std::get_if<snap::BaseContainer>(&r->data)) inv = &c->inventory;
  if (const auto* a = std::get_if<snap::BaseActor>(&r->data)) inv = &a->inventory;
  if (inv == nullptr) return std::nullopt;
  std::vector<ItemEntry> out;
  out.reserve(inv->size());
  for (const snap::InventoryEntry& e : *inv) out.push_back(from_inventory_entry(e));
  return out;
}

void base_container_add_item(World& w, FormId base, FormId item, std::int32_t count, float health) {
  // The world's own list is made from the record once and then grown in
  // place, so each addition costs the same however long the list is.
  auto kept = w.content_overrides.find(base);
  if (kept == w.content_overrides.end()) {
    std::optional<std::vector<ItemEntry>> authored = base_contents(w, base);
    if (!authored) return;
    kept = w.content_overrides.emplace(base, std::move(*authored)).first;
  }
  ItemEntry added{{}, item, count};
  // A health of 1 or more leaves the condition unset.
  if (health < 1.0f) added.extra.condition = health;
  kept->second.push_back(added);
}

// A base without contents is a success holding no inventory, distinct from the error for a failed
// resolution.
SimResult<std::optional<Inventory>> container_contents(World& w, FormId base, std::uint16_t level) {
  auto contents = base_contents(w, base);
  if (!contents) return std::optional<Inventory>{};
  std::vector<ItemEntry> out;
  const LeveledContext ctx = LeveledContext::of(w);
  // One budget for the whole container: however many entries it lists, its
  // contents cost no more than one list's resolution may.
  LeveledWork work;
  for (const ItemEntry& c : *contents) {
    std::size_t first = out.size();
    if (auto bad = resolve_in(ctx, c.item, c.count, 1, std::nullopt, level, w.rng, out, 0, work))
      return std::unexpected(SimError::leveled_nesting(*bad));
    // `first` marks where this entry's results begin. Attributes on the container entry replace
    // those of everything it resolved to, including conditions set by the lists; a plain entry
    // leaves them alone.
    if (!is_plain(c.extra))
      for (std::size_t i = first; i < out.size(); ++i) out[i].extra = c.extra;
  }
  Inventory inv;
  for (const ItemEntry& e : out)
    if (e.count >= 1) insert_items(inv, e.item, e.count, e.extra);
  return std::optional<Inventory>{std::move(inv)};
}

SimResult<void> inventory_item_check(const World& w, FormId item) {
  if (w.clone_aliases.contains(item)) return {};
  if (base_data_static(*w.sim, item) != nullptr) return {};
  if (w.sim->form_types.contains(item)) return std::unexpected(SimError::not_inventory_item(item));
  return std::unexpected(SimError::unknown_base(item));
}

// Only plugin lists are accepted, and both checks run before the map is touched, so a rejected
// call adds no empty vector. Cycles are not looked for here: a list may be added to itself, and
// the nesting limit stops it at resolution.
SimResult<void> add_to_leveled_list(World& w, FormId list, const LeveledEntry& entry) {
  if (!is_leveled_list(*w.sim, list)) {
    if (w.sim->form_types.contains(list))
      return std::unexpected(SimError::not_inventory_item(list));
    return std::unexpected(SimError::unknown_base(list));
  }
  if (!is_leveled_list(*w.sim, entry.item)) ZIZ_TRY(inventory_item_check(w, entry.item));
  w.leveled_added[list].push_back(entry);
  return {};
}

SimResult<std::optional<DeathItemsGiven>> add_death_item(World& w, FormId actor, FormId item) {
  if (!is_leveled_list(*w.sim, item)) ZIZ_TRY(inventory_item_check(w, item));
  if (w.is_live(actor)) {
    DeathItemsGiven given;
    given.level = ref_level_now(w, actor).level;
    // Resolved in full before anything is inserted, so a nesting error gives the actor none of the
    // items.
    std::vector<ItemEntry> items = ZIZ_TRY(resolve_leveled_items(w, item, given.level));
    RefState& state = *ZIZ_TRY(ref_inventory(w, actor));
    for (const ItemEntry& e : items) {
      insert_items(*state.inventory, e.item, e.count, e.extra);
      given.items.emplace_back(e.item, e.count);
    }
    return std::optional<DeathItemsGiven>{std::move(given)};
  }
  if (placed_ref(*w.world_data, actor) != nullptr) {
    // Keeps one pending item per actor, a later call replacing the earlier one. The empty result
    // tells the caller that nothing was handed over yet.
    w.death_items.insert_or_assign(actor, item);
    return std::optional<DeathItemsGiven>{};
  }
  return std::unexpected(SimError::unknown_ref(actor));
}

}  // namespace ziz::sim
