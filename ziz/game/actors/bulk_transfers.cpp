/*
 * Implements four script functions that empty, move or rebuild inventories and extend leveled
 * lists. The handlers decode script arguments, call the simulation and turn its errors into script
 * errors, and the two that remove items also log events. RemoveAllItems leaves the choice of items
 * to the simulation, while RemoveAllTypedItems fills a TypedMoveRequest for move_typed_items,
 * which filters and moves one item form at a time. That loop checks what can fail for an item
 * before taking it, so an error never loses the item in hand.
 */
#include "ziz/game/actors/bulk_transfers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/item_changes.hpp"
#include "ziz/game/actors/item_counts.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/npc_weapon_mods.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

// A temporary clone's chain back to its original ends within this many hops.

template <class T>
Result<void> world(const sim::SimResult<T>& r) {
  // Drops the simulation's value and keeps only its error as text, the form ZIZ_TRY can pass on
  // from a handler.
  if (!r) return fail_text(r.error().message());
  return {};
}

// The target argument: a form, else none without an error.
std::optional<FormId> target_arg(CallArgs args) { return arg_optional_form(args, 0); }

// The type is read from the form a clone was made from, so a cloned pistol counts as a weapon. A
// form without a signature, or with one that has no type number, matches no type.
bool of_type(const Game& game, FormId item, std::int32_t type) {
  const std::optional<snap::Signature> s = sim::form_signature(*game.sim.sim, clone_original(game, item));
  if (!s) return false;
  const std::optional<std::uint8_t> t = form_type_of_signature(*s);
  return t && *t == type;
}

// The arguments are target, keep-owner flag and hidden flag. A target that is not a form reads as
// none, and the items are then removed without being given to anyone.
CallResult remove_all_items(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const bool hidden = arg_flag(args, 2);
  const bool keep_owner = arg_flag(args, 1);
  const std::optional<FormId> target = target_arg(args);
  if (!target) {
    const auto removed = sim::remove_all_items(game.sim, receiver);
    ZIZ_TRY(world(removed));
    for (const auto& [item, count] : *removed) record_event(game, event::ItemsRemoved{receiver, item, count, hidden});
    return CallValue::num(0);
  }
  const auto moved = sim::transfer_all_items(game.sim, receiver, *target, keep_owner);
  ZIZ_TRY(world(moved));
  // Additions are logged for all the items before the first removal, and the notifications run
  // only after both passes. Merging the loops would change the event order: three items must give
  // three additions, then three removals.
  for (const auto& [item, count] : *moved) record_event(game, event::ItemsAdded{*target, item, count, hidden});
  for (const auto& [item, count] : *moved) record_event(game, event::ItemsRemoved{receiver, item, count, hidden});
  for (const auto& [item, count] : *moved) notify_item_added(game, *target, item);
  return CallValue::num(0);
}

CallResult remove_all_typed_items(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  TypedMoveRequest request;
  request.target = target_arg(args);
  const Result<double> type = arg_number(args, 3);
  // A missing or unreadable type becomes -1, which selects all types; an explicit 0 is passed on
  // and moves nothing.
  request.type = type ? saturate_cast<std::int32_t>(*type) : -1;
  if (args.size() >= 5)
    if (const std::optional<FormId> list = arg_optional_form(args, 4)) {
      std::optional<std::vector<FormId>> kept = paid_form_list_members(game, *list);
      // Without the list's members the call ends as a plain 0 before anything moves, since going
      // on would take items the script asked to keep.
      if (!kept) return CallValue::num(0);
      request.exceptions = std::move(*kept);
    }
  request.keep_owner = arg_flag(args, 1);
  request.hidden = arg_flag(args, 2);
  ZIZ_TRY(move_typed_items(game, receiver, request));
  return CallValue::num(0);
}

CallResult reset_inventory(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // The rebuild comes first: if it fails, the mod roll state stays as it was, and if it succeeds
  // the roll below works on the new inventory.
  ZIZ_TRY(world(sim::reset_inventory(game.sim, receiver)));
  // The new weapon is rolled for mods again.
  clear_mod_roll_block(game, receiver);
  (void)actor_leveled_pick(game, receiver);
  return CallValue::num(0);
}

CallResult add_item_to_leveled_list(Game& game, const ScriptCall&, CallArgs args) {
  const FormId list = ZIZ_TRY(arg_form(args, 0));
  const FormId item = ZIZ_TRY(arg_form(args, 1));
  sim::LeveledEntry entry;
  entry.item = item;
  // The level keeps the low 16 bits of the whole number, as the game stores it.
  const Result<double> level = arg_number(args, 2);
  // Wraps instead of saturating: 70000 is stored as 70000 - 65536 = 4464, and -1 as 65535.
  // Infinity and NaN become 0, while an argument that cannot be read gives 1.
  entry.level = level ? static_cast<std::uint16_t>(static_cast<std::uint64_t>(
                            std::isfinite(*level) ? saturate_cast<std::int64_t>(*level) : 0))
                      : std::uint16_t{1};
  const Result<double> count = arg_number(args, 3);
  // Unlike the level, the count saturates: 0 is raised to 1 and 70000 is held at 65535. NaN is
  // tested first because it would pass through std::max unchanged or not depending on the argument
  // order.
  entry.count = count && !std::isnan(*count) ? saturate_cast<std::uint16_t>(std::max(*count, 1.0))
                                             : std::uint16_t{1};
  if (const Result<double> health = arg_number(args, 4); health && !std::isnan(*health)) {
    // Health is a percentage: 50 becomes a condition of 0.5, and 150 is clamped to 1.0, which
    // leaves the condition unset as full health does.
    const double fraction = std::clamp(*health / 100.0, 0.0, 1.0);
    if (fraction < 0.9999999701976776) entry.condition = static_cast<float>(fraction);
  }
  ZIZ_TRY(world(sim::add_to_leveled_list(game.sim, list, entry)));
  return CallValue::num(0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x10ad, remove_all_items},
    FunctionBinding{0x1249, remove_all_typed_items},
    FunctionBinding{0x11ed, reset_inventory},
    FunctionBinding{0x1236, add_item_to_leveled_list},
};

}  // namespace

Result<void> move_typed_items(Game& game, FormId source, const TypedMoveRequest& request) {
  // Type 0 succeeds before the source is even looked up, so an unknown source is no error here.
  if (request.type == 0) return {};
  // The kept items are looked up once per stack: sorted, a list a script
  // chose costs a search, not a walk, for each.
  std::vector<FormId> exceptions = request.exceptions;
  std::ranges::sort(exceptions);
  sim::World& w = game.sim;
  // An unknown source is an error, but a known one without an inventory just leaves `totals` empty
  // and the call succeeds.
  ZIZ_TRY(world(sim::ref_mut(w, source)));
  // Ids and counts are copied first because the loop below takes items out of the map being read
  // here.
  std::vector<std::pair<FormId, std::int32_t>> totals;
  if (auto inv = sim::inventory_mut(w, source)) {
    for (const auto& [item, stacks] : (*inv)->items) {
      // Summed in 64 bits so that large stacks cannot overflow: two of 2000000000 become
      // 2147483647 after the cast.
      std::int64_t total = 0;
      for (const auto& s : stacks) total += s.count;
      totals.emplace_back(item, saturate_cast<std::int32_t>(static_cast<double>(total)));
    }
  }
  for (const auto& [item, total] : totals) {
    // A clone owns no record: it is an item when the form it was made from is.
    if (sim::base_record(*w.sim, clone_original(game, item)) == nullptr) continue;
    if (!request.include_held_back && sim::is_held_back(w, item)) continue;
    if (std::ranges::binary_search(exceptions, item)) continue;
    // Quest items are held back only when the player is the source; taken from another reference,
    // they move like the rest.
    if (source == PLAYER_REF && !request.include_player_quest_items && sim::is_quest_item(w, item)) continue;
    if (request.type != -1 && !of_type(game, item, request.type)) continue;

    // These checks come before take_items, because an error after it would lose the stacks already
    // taken. They run for each item, so items handled earlier stay moved when a later one fails.
    ZIZ_TRY(world(sim::inventory_mut(w, source)));
    if (request.target) {
      ZIZ_TRY(world(sim::inventory_item_check(w, item)));
      ZIZ_TRY(world(sim::inventory_mut(w, *request.target)));
    }
    // Dereferenced without a test because the same lookup succeeded just above.
    sim::Inventory* from = *sim::inventory_mut(w, source);
    sim::ItemStacks taken = sim::take_items(*from, item, total, {});
    for (auto& s : taken) s.extra.equipped = false;
    record_event(game, event::ItemsRemoved{source, item, total, request.hidden});
    // Without a target the taken stacks end here, and only the removal is logged.
    if (!request.target) continue;
    sim::Inventory* to = *sim::inventory_mut(w, *request.target);
    for (auto& s : taken) {
      // The owner goes unless keep_owner is set, but the equipped flag was cleared in both cases,
      // since the new holder is not wearing the item.
      if (!request.keep_owner) s.extra.owner.reset();
      if (s.count >= 1) sim::insert_items(*to, item, s.count, s.extra);
    }
    // Here each item's removal is followed directly by its addition, unlike the grouped order of
    // remove_all_items.
    record_event(game, event::ItemsAdded{*request.target, item, total, request.hidden});
  }
  return {};
}

FunctionFamily bulk_transfer_functions() { return BINDINGS; }

}  // namespace ziz::game
