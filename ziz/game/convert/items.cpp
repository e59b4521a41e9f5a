#include "ziz/game/convert/items.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/convert/context.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

struct ItemKeys {
  std::string_view item;
  std::string_view converted;
  std::string_view condition;
  std::string_view owner;
  std::string_view not_accepted;
};

constexpr ItemKeys CONTAINER_KEYS{"container_item", "container_items", "container_item_condition",
                                  "container_item_owner", "unknown or non-container/non-inventory form"};
constexpr ItemKeys ACTOR_KEYS{"actor_item", "actor_items", "actor_item_condition", "actor_item_owner",
                              "unknown or non-inventory form"};

constexpr std::string_view OVERFLOW = "negative item count overflow";
constexpr std::string_view EQUIPPED = "actor_equipped";
constexpr std::string_view CANNOT_EQUIP = "cannot equip item";
constexpr std::string_view WORN_ARMOR_HYPOTHESIS = "actor_worn_armor_from_base_roll [hypothesis]";
constexpr std::string_view SECONDARY_HYPOTHESIS = "actor_equipped_secondary (extra 0x17) [hypothesis]";

std::optional<FormId> stack_owner(Conversion& c, const ItemKeys& keys, const save::ExtraRef& owner) {
  switch (owner.kind) {
    case save::ExtraRef::Kind::absent: return std::nullopt;
    case save::ExtraRef::Kind::no_form: c.leave_out(keys.owner, REASON_NOT_IN_ARRAY); return std::nullopt;
    case save::ExtraRef::Kind::form: return c.resolve(keys.owner, owner.form);
  }
  return std::nullopt;
}

ItemTallies tallies_of(Conversion& c, const ItemKeys& keys) {
  return ItemTallies{KeyTally(c.converted_counts, keys.converted),
                     KeyTally(c.left_out_counts, keys.item, keys.not_accepted)};
}

// `convert_item` for an item taken away or added, `item` its load-order id.
// Out of line: a reference that holds no inventory refuses its items before
// any of this, and that refusal is what most saved items of placed
// references come to.
[[gnu::noinline]] bool convert_item_change(Conversion& c, const ItemKeys& keys, ItemTallies& tallies,
                                           sim::HeldRef& ref, const save::InventoryEntry& e, FormId item,
                                           bool worn_first) {
  auto count_or_refuse = [&](bool ok) {
    if (ok) tallies.converted.add();
    else tallies.not_accepted.add();
    return ok;
  };
  if (e.count < 0) {
    if (e.count == INT_MIN) {
      c.leave_out(keys.item, OVERFLOW);
      return false;
    }
    return count_or_refuse(sim::remove_item(c.game.sim, ref, item, -e.count).has_value());
  }
  const snap::SimData& bases = *c.game.sim.sim;
  const snap::BaseRecord* record = c.item_bases.record(bases, item);
  if (e.extra_lists.empty())
    return count_or_refuse(
        sim::add_item_into(c.game.sim, ref, item, record, e.count, sim::AddCondition::keep(), c.added_items)
            .has_value());

  std::vector<const save::ExtraListSummary*> order;
  for (const auto& s : e.extra_lists)
    if (!worn_first || s.equipped) order.push_back(&s);
  if (worn_first)
    for (const auto& s : e.extra_lists)
      if (!s.equipped) order.push_back(&s);

  const snap::BaseItem* base = record == nullptr ? nullptr : std::get_if<snap::BaseItem>(&record->data);
  std::int32_t remaining = e.count;
  for (const save::ExtraListSummary* s : order) {
    if (remaining <= 0) break;
    const std::int16_t stack_count = s->value_24 ? static_cast<std::int16_t>(*s->value_24) : 0;
    const std::int32_t n = stack_count > 0 ? std::min<std::int32_t>(stack_count, remaining) : 1;
    sim::ItemExtra extra;
    if (s->condition) {
      if (!std::isfinite(*s->condition)) c.leave_out(keys.condition, REASON_NON_FINITE);
      else extra.condition = stack_condition(base, *s->condition, 1);
    }
    extra.owner = stack_owner(c, keys, s->owner);
    extra.mods = s->value_8d;
    sim::Inventory* inventory = nullptr;
    if (sim::inventory_item_check(c.game.sim, item))
      if (auto inv = ref.inventory(c.game.sim)) inventory = *inv;
    if (inventory == nullptr) {
      tallies.not_accepted.add();
      return false;
    }
    sim::insert_items(*inventory, item, n, extra);
    remaining -= n;
  }
  if (remaining > 0)
    return count_or_refuse(
        sim::add_item_into(c.game.sim, ref, item, record, remaining, sim::AddCondition::keep(), c.added_items)
            .has_value());
  tallies.converted.add();
  return true;
}

// Whether the item made its converted count (`tallies`: of `keys`). The
// refusal of a reference that holds no inventory is taken here, in line in
// the loops over an inventory; the rest is `convert_item_change`.
[[gnu::always_inline]] inline bool convert_item(Conversion& c, const ItemKeys& keys, ItemTallies& tallies,
                                                sim::HeldRef& ref, const save::InventoryEntry& e, bool worn_first) {
  if (e.count == 0) return false;
  auto item = c.resolve(keys.item, e.item);
  if (!item) return false;
  if (e.count > 0 && e.extra_lists.empty() && ref.refuses_inventory()) {
    // As the add would go, to its refusal at the reach: past the item's
    // check, the reach's touch. A reference that holds no inventory (a
    // static one holding caps) refuses each of its items so.
    const snap::BaseRecord* record = c.item_bases.record(*c.game.sim.sim, *item);
    if (sim::addable_item(c.game.sim, *item, record))
      ziz::ignore(ref.state(c.game.sim), "the state is held: its touch does not fail");
    tallies.not_accepted.add();
    return false;
  }
  return convert_item_change(c, keys, tallies, ref, e, *item, worn_first);
}

bool listed_as_equipped(const Conversion& c, FormId actor, FormId item) {
  const sim::RefState* s = c.game.sim.live_ref(actor);
  return s != nullptr && s->inventory && sim::is_equipped(*s->inventory, item);
}

// Whether something was equipped or a worn armour unit added.
bool equip_actor_items(Conversion& c, FormId actor, std::span<const save::InventoryEntry> items, bool& added) {
  bool equipped = false;
  for (const save::InventoryEntry& e : items) {
    if (!e.equipped) continue;
    auto item = c.resolve(EQUIPPED, e.item);
    if (!item) continue;
    const snap::BaseItem* base = c.item_bases.item_data(c.sim, *item);
    // Once the item is worn every further worn stack counts as equipped
    // whatever its equip does; those equips run together after the last.
    std::vector<sim::StackFilter> again;
    for (const save::ExtraListSummary& s : e.extra_lists) {
      if (!s.equipped) continue;
      sim::StackFilter filter;
      if (s.condition && std::isfinite(*s.condition)) filter.condition = stack_condition(base, *s.condition, 1);
      filter.mods = s.value_8d;
      if (listed_as_equipped(c, actor, *item)) {
        again.push_back(filter);
        c.count(EQUIPPED);
        if (s.equipped_secondary) c.hypothesis(SECONDARY_HYPOTHESIS);
        equipped = true;
        continue;
      }
      if (e.count == 0 && base != nullptr && base->kind == snap::ItemKind::Armor) {
        if (auto held = sim::item_count(c.game.sim, actor, *item); held && *held == 0) {
          sim::ItemExtra extra;
          extra.condition = filter.condition;
          extra.mods = s.value_8d;
          if (sim::add_item_plain(c.game.sim, actor, *item, 1, extra)) {
            c.hypothesis(WORN_ARMOR_HYPOTHESIS);
            added = true;
          }
        }
      }
      const bool already = listed_as_equipped(c, actor, *item);
      if (!sim::equip_item(c.game.sim, actor, *item, filter, false) && !already &&
          !sim::equip_item(c.game.sim, actor, *item, sim::StackFilter{}, false)) {
        c.leave_out(EQUIPPED, CANNOT_EQUIP);
        continue;
      }
      c.count(EQUIPPED);
      if (s.equipped_secondary) c.hypothesis(SECONDARY_HYPOTHESIS);
      equipped = true;
    }
    sim::equip_each(c.game.sim, actor, *item, again);
  }
  return equipped;
}

}  // namespace

std::optional<float> stack_condition(const snap::BaseItem* base, float health, std::int32_t least_maximum) {
  if (base == nullptr || !base->health || *base->health < least_maximum) return std::nullopt;
  return std::clamp(health / static_cast<float>(*base->health), 0.0f, 1.0f);
}

ItemTallies container_item_tallies(Conversion& c) { return tallies_of(c, CONTAINER_KEYS); }

// It starts on a cache line: the reference extras call it for every saved
// inventory, and a build that began the loop over their items 16 bytes into
// a line ran their pass 1.7 ms slower on a save of 160,000 inventories, with
// no change of its own.
[[gnu::aligned(64)]] bool convert_container_items(Conversion& c, sim::HeldRef& reference,
                                                  std::span<const save::InventoryEntry> items, ItemTallies& tallies) {
  bool any = false;
  for (const save::InventoryEntry& e : items)
    any = convert_item(c, CONTAINER_KEYS, tallies, reference, e, false) || any;
  return any;
}

bool convert_actor_items(Conversion& c, FormId actor, std::span<const save::InventoryEntry> items) {
  ziz::ignore(sim::ensure_outfitted(c.game.sim, actor),
              "an actor the world does not hold gets no outfit; the save's items still convert");
  ItemTallies tallies = tallies_of(c, ACTOR_KEYS);
  bool any = false;
  sim::HeldRef held(actor);
  for (const save::InventoryEntry& e : items) any = convert_item(c, ACTOR_KEYS, tallies, held, e, true) || any;
  bool added = false;
  if (equip_actor_items(c, actor, items, added)) {
    any = true;
    if (auto s = sim::ref_mut(c.game.sim, actor)) (*s)->outfitted = true;
  }
  return any || added;
}

}  // namespace ziz::game
