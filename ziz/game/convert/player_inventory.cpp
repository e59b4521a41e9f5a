// The player's inventory, equipment and hotkeys, and the weapon state the
// game state has no field for (chosen ammunition, the equipped weapon's
// magazine), kept in the engine state.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "ziz/game/convert/context.hpp"
#include "ziz/game/convert/items.hpp"
#include "ziz/game/convert/player.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

namespace key {
constexpr std::string_view INVENTORY = "player_inventory";
// For hotkeys and items the singular name labels what is left out and the plural one counts what
// came across.
constexpr std::string_view HOTKEY = "player_hotkey";
constexpr std::string_view HOTKEYS = "player_hotkeys";
constexpr std::string_view CHOSEN_AMMO = "player_chosen_ammo";
constexpr std::string_view CHOSEN_AMMO_HYPOTHESIS = "player_chosen_ammo (extra 0x6E) [hypothesis]";
constexpr std::string_view ITEM = "player_item";
constexpr std::string_view ITEMS = "player_items";
constexpr std::string_view CONDITION = "player_item_condition";
constexpr std::string_view OWNER = "player_item_owner";
constexpr std::string_view MAGAZINES = "player_unequipped_magazines";
constexpr std::string_view MAGAZINES_HYPOTHESIS = "player_unequipped_magazines (extra 0x6E) [hypothesis]";
constexpr std::string_view EQUIPPED = "player_equipped";
constexpr std::string_view SECONDARY_HYPOTHESIS = "player_equipped_secondary (extra 0x17) [hypothesis]";
constexpr std::string_view MAGAZINE = "player_weapon_magazine";
constexpr std::string_view MAGAZINE_AMMO = "player_weapon_magazine_ammo";
constexpr std::string_view MAGAZINE_HYPOTHESIS = "player_weapon_magazine (extra 0x6E) [hypothesis]";
}  // namespace key

namespace reason {
// The report joins a key and a reason as "key: reason", for example "player_hotkey: item kind
// cannot be hotkeyed", so rewording a text changes the entry it is looked up by.
constexpr std::string_view NOT_READ = "not read (missing player record or unmapped layout)";
constexpr std::string_view SLOT = "reserved or out-of-range hotkey slot";
constexpr std::string_view NOT_HOTKEYABLE = "item kind cannot be hotkeyed";
constexpr std::string_view NOT_AMMO = "not an AMMO record";
constexpr std::string_view OVERFLOW = "negative item count overflow";
constexpr std::string_view NOT_ACCEPTED = "unknown or non-inventory form";
constexpr std::string_view CANNOT_EQUIP = "cannot equip item";
}  // namespace reason

using Hotkeys = std::array<std::optional<std::pair<FormId, std::uint8_t>>, 8>;

const snap::BaseItem* item_base(const Conversion& c, FormId item) { return sim::base_data_static(c.sim, item); }

bool of_kind(const snap::BaseItem* base, snap::ItemKind kind) { return base != nullptr && base->kind == kind; }

// Checks the slot, then the form, then the item's kind, and reports just the first check that
// fails. The slot number is used directly as the array index, so 0 and 2 to 7 are accepted and
// entry 1 stays empty.
void take_hotkey(Conversion& c, Hotkeys& hotkeys, std::uint8_t slot, const std::expected<FormId, SaveFormError>& item,
                 std::uint8_t mods) {
  if (slot == 1 || slot >= 8) {
    c.leave_out(key::HOTKEY, reason::SLOT);
    return;
  }
  if (!item) {
    c.leave_out(key::HOTKEY, save_form_reason(item.error()));
    return;
  }
  const snap::BaseItem* base = item_base(c, *item);
  using K = snap::ItemKind;
  if (base == nullptr || !(base->kind == K::Weapon || base->kind == K::Armor || base->kind == K::Kind3 ||
                           base->kind == K::Kind4)) {
    c.leave_out(key::HOTKEY, reason::NOT_HOTKEYABLE);
    return;
  }
  // An item holds one slot at most, the last one read: if it came on slot 2 and again on slot 5,
  // slot 2 is cleared and slot 5 remains. Another item already in the target slot is overwritten.
  for (auto& h : hotkeys)
    if (h && h->first == *item) h.reset();
  hotkeys[slot] = std::pair{*item, mods};
  c.count(key::HOTKEYS);
}

// Keyed by the weapon's form, worn or not, so with several stacks of one weapon the last usable
// one decides. Stacks with no ammunition entry or an empty form, and items that are no weapon, are
// passed over without a report.
void take_chosen_ammo(Conversion& c, FormId item, const save::ExtraListSummary& stack) {
  if (!stack.ammo || !stack.ammo->first || !of_kind(item_base(c, item), snap::ItemKind::Weapon)) return;
  auto ammo = c.resolve(key::CHOSEN_AMMO, stack.ammo->first);
  if (!ammo) return;
  if (!of_kind(item_base(c, *ammo), snap::ItemKind::Ammo)) {
    c.leave_out(key::CHOSEN_AMMO, reason::NOT_AMMO);
    return;
  }
  c.engine.chosen_ammo.insert_or_assign(item, *ammo);
  c.count(key::CHOSEN_AMMO);
  c.hypothesis(key::CHOSEN_AMMO_HYPOTHESIS);
}

// The stacks in the order they are filled: the worn ones first.
std::vector<const save::ExtraListSummary*> fill_order(const save::InventoryEntry& e) {
  // The pointers lead into e.extra_lists, so the entry must outlive the result.
  std::vector<const save::ExtraListSummary*> order;
  for (const auto& s : e.extra_lists)
    if (s.equipped) order.push_back(&s);
  for (const auto& s : e.extra_lists)
    if (!s.equipped) order.push_back(&s);
  return order;
}

// An owner that can't be resolved costs the stack its owner, not its place in the inventory.
// Having no owner at all goes unreported.
std::optional<FormId> stack_owner(Conversion& c, const save::ExtraRef& owner) {
  switch (owner.kind) {
    case save::ExtraRef::Kind::absent: return std::nullopt;
    case save::ExtraRef::Kind::no_form: c.leave_out(key::OWNER, REASON_NOT_IN_ARRAY); return std::nullopt;
    case save::ExtraRef::Kind::form: return c.resolve(key::OWNER, owner.form);
  }
  return std::nullopt;
}

// Spreads the entry's count over its stacks and adds what is left as plain items. Three stimpaks
// with one stack that carries no count of its own give that stack 1 and leave 2 for the plain add
// at the end.
void add_items(Conversion& c, FormId item, const save::InventoryEntry& e) {
  const snap::BaseItem* base = item_base(c, item);
  std::int32_t remaining = e.count;
  for (const save::ExtraListSummary* s : fill_order(e)) {
    if (remaining < 1) break;
    // Read as a signed 16-bit number, so 0xFFFF becomes -1. A missing, zero or negative count
    // stands for one item, and a count above what remains is cut down, so remaining can't fall
    // below zero.
    const std::int16_t stack_count = s->value_24 ? static_cast<std::int16_t>(*s->value_24) : 0;
    const std::int32_t n = stack_count >= 1 ? std::min<std::int32_t>(stack_count, remaining) : 1;
    sim::ItemExtra extra;
    if (s->condition) {
      if (!std::isfinite(*s->condition)) c.leave_out(key::CONDITION, REASON_NON_FINITE);
      else extra.condition = stack_condition(base, *s->condition, 1);
    }
    extra.owner = stack_owner(c, s->owner);
    extra.mods = s->value_8d;
    // A worn weapon's rounds are left for take_magazine, which stores them in the engine state
    // instead.
    if (!s->equipped && of_kind(base, snap::ItemKind::Weapon) && s->ammo) extra.magazine = s->ammo->second;

    sim::RefState* player = nullptr;
    if (sim::inventory_item_check(c.game.sim, item)) {
      if (auto r = sim::ref_mut(c.game.sim, PLAYER_REF)) player = *r;
    }
    // Ends the whole entry: stacks already inserted stay, the rest of the count is not added and
    // the entry is not counted under ITEMS.
    if (player == nullptr || player->deleted || !player->inventory) {
      c.leave_out(key::ITEM, reason::NOT_ACCEPTED);
      return;
    }
    sim::insert_items(*player->inventory, item, n, extra);
    if (extra.magazine) {
      c.count(key::MAGAZINES);
      c.hypothesis(key::MAGAZINES_HYPOTHESIS);
    }
    remaining -= n;
  }
  if (remaining >= 1) {
    if (sim::add_item(c.game.sim, PLAYER_REF, item, remaining, sim::AddCondition::keep())) c.count(key::ITEMS);
    else c.leave_out(key::ITEM, reason::NOT_ACCEPTED);
  } else {
    c.count(key::ITEMS);
  }
}

// The zero check comes before the form check, so an unknown form with no items is not reported
// here. A negative count takes items away from what the player already holds and ignores the
// stacks.
void take_count(Conversion& c, const std::expected<FormId, SaveFormError>& item, const save::InventoryEntry& e) {
  if (e.count == 0) return;
  if (!item) {
    c.leave_out(key::ITEM, save_form_reason(item.error()));
    return;
  }
  if (e.count < 0) {
    // INT_MIN has no positive counterpart in an int, so negating it would overflow.
    if (e.count == INT_MIN) {
      c.leave_out(key::ITEM, reason::OVERFLOW);
      return;
    }
    if (sim::remove_item(c.game.sim, PLAYER_REF, *item, -e.count)) c.count(key::ITEMS);
    else c.leave_out(key::ITEM, reason::NOT_ACCEPTED);
    return;
  }
  add_items(c, *item, e);
}

bool listed_as_equipped(const Conversion& c, FormId item) {
  const sim::RefState* player = c.game.sim.live_ref(PLAYER_REF);
  return player != nullptr && player->inventory && sim::is_equipped(*player->inventory, item);
}

// Fills the engine's single magazine record from a worn weapon stack. Rounds in the stack's own
// data replace what an earlier weapon left, and they are kept even when their ammunition can't be
// used.
void take_magazine(Conversion& c, FormId item, const save::ExtraListSummary& s, const save::FosPlayer& r) {
  const snap::BaseItem* base = item_base(c, item);
  if (!of_kind(base, snap::ItemKind::Weapon)) return;
  if (s.ammo) {
    std::optional<FormId> ammo;
    if (s.ammo->first) {
      if (auto id = c.resolve(key::MAGAZINE_AMMO, s.ammo->first)) {
        if (of_kind(item_base(c, *id), snap::ItemKind::Ammo)) ammo = *id;
        else c.leave_out(key::MAGAZINE_AMMO, reason::NOT_AMMO);
      }
    }
    c.engine.weapon_magazine = WeaponMagazine{item, s.ammo->second, ammo};
    c.count(key::MAGAZINE);
    c.hypothesis(key::MAGAZINE_HYPOTHESIS);
    return;
  }
  // The player record's number is a fallback. It needs an empty magazine record, so it can't
  // replace one taken from stack data.
  if (!c.engine.weapon_magazine && r.weapon_magazine && base->weapon && base->weapon->opt_u16) {
    c.engine.weapon_magazine = WeaponMagazine{item, *r.weapon_magazine, std::nullopt};
    c.count(key::MAGAZINE);
  }
}

void equip_entry(Conversion& c, const save::InventoryEntry& e, const save::FosPlayer& r) {
  auto item = c.resolve(key::EQUIPPED, e.item);
  if (!item) return;
  const snap::BaseItem* base = item_base(c, *item);
  // Once the item is worn every further worn stack counts as equipped
  // whatever its equip does; those equips run together after the last.
  std::vector<sim::StackFilter> again;
  for (const save::ExtraListSummary& s : e.extra_lists) {
    if (!s.equipped) continue;
    sim::StackFilter filter;
    // The same conversion as in add_items, so the filter can match the stack put in there.
    if (s.condition && std::isfinite(*s.condition)) filter.condition = stack_condition(base, *s.condition, 1);
    filter.mods = s.value_8d;
    // For an item not yet worn, equipping is tried with the stack's condition and mods first. If
    // that fails and the item is still not listed as worn, an empty filter is tried, and just a
    // second failure is reported.
    if (listed_as_equipped(c, *item)) {
      again.push_back(filter);
    } else if (!sim::equip_item(c.game.sim, PLAYER_REF, *item, filter, false) && !listed_as_equipped(c, *item) &&
        !sim::equip_item(c.game.sim, PLAYER_REF, *item, sim::StackFilter{}, false)) {
      c.leave_out(key::EQUIPPED, reason::CANNOT_EQUIP);
      continue;
    }
    c.count(key::EQUIPPED);
    if (s.equipped_secondary) c.hypothesis(key::SECONDARY_HYPOTHESIS);
    take_magazine(c, *item, s, r);
  }
  sim::equip_each(c.game.sim, PLAYER_REF, *item, again);
}

// An empty slot is written as null, so the position in the array alone tells the slot.
JsonValue hotkey_section(const Hotkeys& hotkeys) {
  JsonArray slots;
  for (const auto& h : hotkeys) {
    if (!h) slots.emplace_back(nullptr);
    else
      slots.emplace_back(JsonObject{{"item", JsonValue(std::uint64_t{h->first})},
                                    {"mods", JsonValue(std::uint64_t{h->second})}});
  }
  return JsonValue(std::move(slots));
}

}  // namespace

// Works in two passes: the first takes hotkeys, chosen ammunition and counts from each entry, the
// second equips. Equipping has to wait because it works on the player's inventory, which is
// complete only after the first pass.
void convert_player_inventory(Conversion& c, const save::FosPlayer& r) {
  if (!r.inventory) {
    c.leave_out(key::INVENTORY, reason::NOT_READ);
    return;
  }
  Hotkeys hotkeys{};
  for (const save::InventoryEntry& e : *r.inventory) {
    // The error is kept rather than reported here, so that the hotkey and the item count can each
    // report it under their own key.
    const auto item = resolve_save_form(c.mods, e.item);
    for (const save::ExtraListSummary& s : e.extra_lists) {
      if (s.value_4a) take_hotkey(c, hotkeys, *s.value_4a, item, s.value_8d);
      if (item) take_chosen_ammo(c, *item, s);
    }
    take_count(c, item, e);
  }
  if (std::ranges::any_of(hotkeys, [](const auto& h) { return h.has_value(); }))
    c.engine.sections.insert_or_assign("hotkeys", hotkey_section(hotkeys));
  for (const save::InventoryEntry& e : *r.inventory)
    if (e.equipped) equip_entry(c, e, r);
}

}  // namespace ziz::game
