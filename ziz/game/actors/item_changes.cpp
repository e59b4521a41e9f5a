/*
 * Carries out the script commands that put items into an inventory and take them out. A handler
 * reads its arguments, lets the sim make the change, and then records events and runs
 * notifications, so a refused change is never announced. A refusal becomes the failure of the
 * call, but what was already done for earlier members of a form list stays done. Adding through
 * add_item ends with a review of the receiver's equipment, whose swaps are announced one by one
 * before a single refresh. The argument, expansion and notification helpers after the anonymous
 * namespace are shared with other inventory code.
 */
#include "ziz/game/actors/item_changes.hpp"
#include "ziz/game/actors/refresh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Record types that change the handling here: a form list is expanded into its members, and armour
// and weapons get their own starting condition.
constexpr snap::Signature FLST{'F', 'L', 'S', 'T'};
constexpr snap::Signature ARMO{'A', 'R', 'M', 'O'};
constexpr snap::Signature WEAP{'W', 'E', 'A', 'P'};

// Weapons and armour the scripts hand out come slightly worn.
constexpr float GIVEN_CONDITION = 0.999f;

// An id without a record type gives nullopt, which compares unequal to every signature, so an
// unknown id is treated as a single item with no special condition.
std::optional<snap::Signature> signature_of(const Game& game, FormId id) {
  auto it = game.data.record_types.find(id);
  if (it == game.data.record_types.end()) return std::nullopt;
  return it->second;
}

// Drops the sim's value and keeps its error text, so that ZIZ_TRY can return the refusal as the
// failure of the script call.
template <class T>
Result<void> world(const sim::SimResult<T>& r) {
  if (!r) return fail_text(r.error().message());
  return {};
}

// Reports what the sim says it added, which need not be the id that was asked for. For each item
// the event is logged before the notification, so handlers that react to the item run with the
// event already in the log.
void report_added(Game& game, FormId holder, const sim::ItemCounts& added, bool hidden, bool notify) {
  for (const auto& [item, count] : added) {
    record_event(game, event::ItemsAdded{holder, item, count, hidden});
    if (notify) notify_item_added(game, holder, item);
  }
}

std::string labels(const Game& game, std::span<const FormId> ids) {
  std::string out;
  for (FormId id : ids) {
    if (!out.empty()) out += ", ";
    out += form_label(game.data, id);
  }
  return out;
}

// A non-player actor dressed by its outfit may pick up better gear from
// what it was given.
void review_equipment(Game& game, FormId actor) {
  // Each entry pairs an item now worn with the items taken off for it; an empty result means that
  // nothing changed.
  const auto reviewed = sim::equipment_review(game.sim, actor);
  for (const auto& [equipped, replaced] : reviewed) {
    log::info("ziz_game::functions::items",
              fmt::format("equipment review: {} {} equips {} {} (given an item){}", form_label(game.data, actor),
                          hex_id(actor), form_label(game.data, equipped), hex_id(equipped),
                          replaced.empty() ? std::string() : " in place of " + labels(game, replaced)));
    notify_equipped(game, actor, equipped, replaced);
  }
  // One refresh covers all the swaps, after their notifications, and is skipped when the review
  // changed nothing.
  if (!reviewed.empty()) refresh_after_equipment(game, actor);
}

// The count is read before the item, so a call without arguments fails on parameter 2. Members of
// a form list are added in order and the first refusal ends the call: with a stimpak, a rock and a
// hat, the stimpak stays, the rock fails and the hat is never tried.
CallResult add_item(Game& game, const ScriptCall& call, CallArgs args) {
  // This must come before any argument is read: on the player during a replay the call succeeds
  // with 0 and changes nothing, even when its arguments are missing.
  if (game.coop_replay && call.receiver == PLAYER_REF) return CallValue::num(0);
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::int32_t count = ZIZ_TRY(arg_count(args, 1));
  const bool hidden = arg_flag(args, 2);
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  const std::optional<std::vector<FormId>> items = expand_item(game, item);
  // The run could not pay for expanding the list; the call then ends with 0 and no error, and
  // nothing is added.
  if (!items) return CallValue::num(0);
  for (FormId id : *items) {
    const auto s = signature_of(game, id);
    const sim::AddCondition condition =
        s == ARMO || s == WEAP ? sim::AddCondition::set(GIVEN_CONDITION) : sim::AddCondition::keep();
    const auto added = sim::add_item(game.sim, receiver, id, count, condition);
    ZIZ_TRY(world(added));
    report_added(game, receiver, *added, hidden, true);
  }
  review_equipment(game, receiver);
  return CallValue::num(0);
}

// Adds an item at a given share of its health. A leveled item goes through sim::add_item and is
// reported as what came out of it; any other item goes in as one plain stack and is reported under
// its own id. Form lists are not expanded here.
CallResult add_item_health_percent(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  const std::int32_t count = ZIZ_TRY(arg_count(args, 1));
  const double health = ZIZ_TRY(arg_number(args, 2));
  // Out-of-range health is pulled to the nearest end, so -3 becomes 0 and 2 becomes 1. NaN is
  // passed on for the next test to settle.
  const double clamped = std::isnan(health) ? health : std::clamp(health, 0.0, 1.0);
  // Written as a negation so that NaN, which fails every comparison, counts as full.
  const bool full = !(clamped < 0.9999999701976776);
  const float fraction = static_cast<float>(clamped);
  const snap::BaseRecord* base = sim::base_record(*game.sim.sim, item);
  if (base != nullptr && std::holds_alternative<snap::BaseLeveled>(base->data)) {
    const bool hidden = arg_flag(args, 3);
    const auto added = sim::add_item(game.sim, receiver, item, count,
                                     full ? sim::AddCondition::full() : sim::AddCondition::set(fraction));
    ZIZ_TRY(world(added));
    report_added(game, receiver, *added, hidden, true);
    return CallValue::num(0);
  }
  sim::ItemExtra stack;
  // A full item carries no condition at all: health 0.5 stores 0.5, while health 1 leaves the
  // field empty.
  if (!full) stack.condition = fraction;
  ZIZ_TRY(world(sim::add_item_plain(game.sim, receiver, item, count, stack)));
  const bool hidden = arg_flag(args, 3);
  record_event(game, event::ItemsAdded{receiver, item, count, hidden});
  notify_item_added(game, receiver, item);
  return CallValue::num(0);
}

CallResult remove_item(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::int32_t count = ZIZ_TRY(arg_count(args, 1));
  // A count of 0 ends the call before the item is read, so an unusable item argument raises no
  // error. A negative count goes on to the sim, which refuses it.
  if (count == 0) return CallValue::num(0);
  const bool hidden = arg_flag(args, 2);
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  const std::optional<std::vector<FormId>> items = expand_item(game, item);
  if (!items) return CallValue::num(0);
  for (FormId id : *items) {
    const auto taken = sim::remove_item(game.sim, receiver, id, count);
    ZIZ_TRY(world(taken));
    // The sim may take fewer than asked. Removing 50 from a stack of 5 logs 5, and removing an
    // item that is not held logs nothing and is no error.
    if (*taken >= 1) record_event(game, event::ItemsRemoved{receiver, id, *taken, hidden});
  }
  return CallValue::num(0);
}

// The item whose script runs leaves its container, into the target when one
// is named. The target takes it first, so that a target that cannot take it
// leaves it where it was, and keeps it only when the container gave one up.
CallResult remove_me(Game& game, const ScriptCall& call, CallArgs args) {
  // The container and the item come from the owner of the running script's variables, not from the
  // call, so a quest script has nothing to remove.
  if (!call.var_owner || call.var_owner->kind != OwnerKind::Item)
    return fail("RemoveMe outside the script of an inventory item");
  const FormId container = call.var_owner->holder();
  const FormId item = call.var_owner->item;
  const std::optional<FormId> target = arg_optional_form(args, 0);
  sim::ItemCounts added;
  if (target) {
    const auto given = sim::add_item(game.sim, *target, item, 1, sim::AddCondition::keep());
    ZIZ_TRY(world(given));
    added = *given;
  }
  const auto taken = sim::remove_item(game.sim, container, item, 1);
  if (!taken || *taken < 1) {
    // Nothing may be doubled: what the container did not give up (it may
    // hold none any more), the target gives back.
    for (const auto& [id, n] : added) ziz::ignore(sim::remove_item(game.sim, *target, id, n),
        "the target gives back only what it holds; nothing more can be undone");
    // With the list emptied, the report further down announces no gift to the target. A failed
    // removal then fails the call, while a removal of 0 goes on and still stops the script.
    added.clear();
    if (!taken) return fail_text(taken.error().message());
  }
  if (*taken >= 1) record_event(game, event::ItemsRemoved{container, item, *taken, true});
  // The move is logged as hidden and runs no added-item notification on the target.
  if (target) report_added(game, *target, added, true, false);
  const auto left = sim::item_count(game.sim, container, item);
  // Script variables belong to the pair of container and item, so they are kept while copies
  // remain and dropped with the last one, or when the count cannot be read.
  if (!left || *left == 0) game.instances.erase(InstanceOwner::held_item(container, item));
  game.stop_requested = true;
  return CallValue::num(0);
}

// Ties each opcode to its handler; lookups by opcode depend on these numbers.
constexpr std::array BINDINGS{
    FunctionBinding{0x1002, add_item},
    FunctionBinding{0x11bc, add_item_health_percent},
    FunctionBinding{0x1052, remove_item},
    FunctionBinding{0x10a5, remove_me},
};

}  // namespace

// A missing or unreadable argument is a failure. An oversized one is not: 1e12 becomes 2147483647.
// Negative counts pass through, so refusing them is left to the sim.
Result<std::int32_t> arg_count(CallArgs args, std::size_t i) {
  return saturate_cast<std::int32_t>(ZIZ_TRY(arg_number(args, i)));
}

bool arg_flag(CallArgs args, std::size_t i) {
  const Result<double> n = arg_number(args, i);
  return n && *n != 0;
}

// Callers must tell nullopt, where the run could not pay, from a vector. An id that is no form
// list always gives a vector of exactly one.
std::optional<std::vector<FormId>> expand_item(Game& game, FormId item) {
  if (signature_of(game, item) == FLST) return paid_form_list_members(game, item);
  return std::vector<FormId>{item};
}

void notify_item_added(Game& game, FormId container, FormId item) {
  const std::array extra{ScriptValue::ref(container)};
  on_item_added(game, container, item, extra, std::nullopt);
}

// Order matters to scripts: every replaced item gets its unequip handler and block before any
// equip event is raised, and the new item's own block comes last.
void notify_equipped(Game& game, FormId actor, FormId item, std::span<const FormId> replaced, bool item_blocks) {
  for (FormId r : replaced) {
    run_event_handler(game, "onactorunequip", {ScriptValue::ref(actor), ScriptValue::ref(r)}, false, 0);
    const std::array extra{ScriptValue::ref(actor)};
    run_item_block(game, actor, r, BLOCK_ON_UNEQUIP, extra);
  }
  dispatch_block_event(game, BLOCK_ON_ACTOR_EQUIP, actor, BlockArg::ref(item));
  (void)run_ref_block(game, actor, BLOCK_ON_ACTOR_EQUIP, BlockArg::ref(item), false, 0);
  // With item_blocks false the actor's equip events have still run; just the item's own block is
  // left out.
  if (!item_blocks) return;
  const std::array extra{ScriptValue::ref(actor)};
  run_item_block(game, actor, item, BLOCK_ON_EQUIP, extra);
}

void refresh_after_equipment(Game& game, FormId actor) { refresh_actor_equipment(game, actor); }

FunctionFamily item_change_functions() { return BINDINGS; }

}  // namespace ziz::game
