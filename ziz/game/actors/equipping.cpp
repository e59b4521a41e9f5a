/*
 * Puts items on and off for scripts and answers whether they are worn. Equipping and unequipping
 * share one order: ask the pre-activation handlers, lift the opposing script lock, change the
 * world, set a new lock if asked, then refresh the actor. The player's script-equipped items are
 * kept in a map beside the inventory, and both calls must keep it in step. Refusals a script
 * cannot act on return 0, while other world errors become the call's failure.
 */
#include "ziz/game/actors/equipping.hpp"

#include <algorithm>
#include <array>

#include "ziz/game/actors/equip_stat_effects.hpp"
#include "ziz/game/actors/item_changes.hpp"
#include "ziz/game/actors/player_record_functions.hpp"
#include "ziz/game/rules/action_events.hpp"
#include "ziz/game/rules/item_use.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

constexpr std::string_view PRE_ACTIVATE_KEY = "showoff:onpreactivateinventoryitemalt";

CallResult world_error(const sim::SimError& e) { return fail_text(e.message()); }

bool is_equipped(Game& game, FormId ref, FormId item) {
  const sim::RefState* state = game.sim.live_ref(ref);
  if (state == nullptr || !state->inventory) return false;
  const auto& list = state->inventory->equipped_index;
  // The binary search relies on the equipped list being sorted by id.
  return std::ranges::binary_search(list, item);
}

bool has_lock(Game& game, FormId ref, FormId item, sim::EquipLock lock) {
  return sim::equip_lock_of(game.sim, ref, item) == lock;
}

// Refusals a script cannot act on end the call quietly.
bool is_quiet_refusal(sim::SimErrorKind kind) {
  using K = sim::SimErrorKind;
  return kind == K::NotInventoryItem || kind == K::CannotEquip || kind == K::NoUnequipped || kind == K::ScriptLocked;
}

// Argument 0 is the item, 1 asks for a lock against unequipping, and 2 is passed on in the removal
// event of a used-up item.
CallResult equip_item(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  // Handlers are asked only when the receiver holds the item. A refusal ends the call with 0
  // before any lock or equipment has changed.
  if (has_event_handler(game, PRE_ACTIVATE_KEY) && sim::item_count(game.sim, receiver, item).value_or(0) >= 1 &&
      !fire_on_pre_activate_inventory_item(game, receiver, item))
    return CallValue::num(0);
  // Lifts the lock that UnequipItem may have left, so a later EquipItem can still put the item on.
  if (has_lock(game, receiver, item, sim::EquipLock::NoEquip))
    if (auto r = sim::set_equip_lock(game.sim, receiver, item, std::nullopt); !r) return world_error(r.error());
  const auto outcome = sim::equip_item(game.sim, receiver, item, sim::StackFilter{}, false);
  if (!outcome) {
    if (is_quiet_refusal(outcome.error().kind)) return CallValue::num(0);
    // Power armour without the training: the game tells the player why.
    if (outcome.error().kind == sim::SimErrorKind::PowerArmour) {
      (void)power_armor_message(game);
      return CallValue::num(0);
    }
    return world_error(outcome.error());
  }
  // A worn item may be locked and is recorded for the player. A consumed one is gone by now, so it
  // gets neither.
  if (!outcome->consumed) {
    // A missing or unreadable argument means no lock.
    const Result<double> flag = arg_number(args, 1);
    const bool no_unequip = flag && *flag != 0;
    if (no_unequip)
      if (auto r = sim::set_equip_lock(game.sim, receiver, item, sim::EquipLock::NoUnequip); !r)
        return world_error(r.error());
    // Keeps the latest request: equipping the same item again replaces the earlier flag.
    if (receiver == PLAYER_REF) game.player_script_equipped.insert_or_assign(item, no_unequip);
    notify_equipped(game, receiver, item, outcome->unequipped);
  } else {
    notify_equipped(game, receiver, item, outcome->unequipped, false);
    // One item leaves per use. With "EquipItem Stimpak 0 1" the event carries a count of 1 and a
    // true flag.
    record_event(game, event::ItemsRemoved{receiver, item, 1, arg_flag(args, 2)});
    // Reading a book never fails, and every used-up item is then used.
    (void)equip_stat_effects(game, receiver, item);
    (void)on_item_used(game, receiver, item, std::nullopt);
  }
  refresh_after_equipment(game, receiver);
  return CallValue::num(0);
}

CallResult unequip_item(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  // Read before any handler runs or the item comes off, because the steps below need to know how
  // things stood at the start.
  const bool was_equipped = is_equipped(game, receiver, item);
  if (has_event_handler(game, PRE_ACTIVATE_KEY) && was_equipped &&
      !fire_on_pre_activate_inventory_item(game, receiver, item))
    return CallValue::num(0);
  if (has_lock(game, receiver, item, sim::EquipLock::NoUnequip))
    if (auto r = sim::set_equip_lock(game.sim, receiver, item, std::nullopt); !r) return world_error(r.error());
  // This handler runs while the item is still on; the item's own block runs only after it has come
  // off.
  if (was_equipped)
    run_event_handler(game, "onactorunequip", {ScriptValue::ref(receiver), ScriptValue::ref(item)}, false, 0);
  const auto unequipped = sim::unequip_item(game.sim, receiver, item);
  if (!unequipped) return world_error(unequipped.error());
  // Taking off what is not worn is no error, but it runs no unequip block.
  if (*unequipped) {
    const std::array extra{ScriptValue::ref(receiver)};
    run_item_block(game, receiver, item, BLOCK_ON_UNEQUIP, extra);
  }
  if (receiver == PLAYER_REF) game.player_script_equipped.erase(item);
  // Set last, and also when the item was not worn: "UnequipItem Hat 1" on a hat merely carried
  // still leaves it locked against equipping.
  if (arg_flag(args, 1))
    if (auto r = sim::set_equip_lock(game.sim, receiver, item, sim::EquipLock::NoEquip); !r)
      return world_error(r.error());
  refresh_after_equipment(game, receiver);
  return CallValue::num(0);
}

CallResult get_equipped(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  // One asked item can stand for several ids, and any one of them being worn gives 1.
  const std::optional<std::vector<FormId>> expanded = expand_item(game, item);
  if (!expanded) return CallValue::num(0);
  const std::vector<FormId>& ids = *expanded;
  // While the player holds a weapon drawn, that weapon alone counts among weapons.
  if (receiver == PLAYER_REF && game.player_weapon_override.value_or(0) != 0) {
    // An override of 0 counts as no drawn weapon. With the pistol drawn, asking for the pistol
    // gives 1 without a look at the list. With another weapon drawn, an equipped pistol gives 0. A
    // hat is not a weapon, so the list decides.
    const FormId drawn = *game.player_weapon_override;
    if (std::ranges::find(ids, drawn) != ids.end()) return CallValue::num(1);
    if (std::ranges::all_of(ids, [&](FormId id) { return is_weapon_base(game, id); })) return CallValue::num(0);
  }
  const auto state = sim::ref_mut(game.sim, receiver);
  // Unlike is_equipped, which answers false, a receiver without a reachable state fails the call
  // here.
  if (!state) return world_error(state.error());
  if (!(*state)->inventory) return CallValue::num(0);
  const auto& list = (*state)->inventory->equipped_index;
  return CallValue::yes_no(std::ranges::any_of(ids, [&](FormId id) { return std::ranges::binary_search(list, id); }));
}

// Pairs each function's number with its handler.
constexpr std::array BINDINGS{
    FunctionBinding{0x10ee, equip_item},
    FunctionBinding{0x10ef, unequip_item},
    FunctionBinding{0x10b6, get_equipped},
};

}  // namespace

FunctionFamily equipping_functions() { return BINDINGS; }

}  // namespace ziz::game
