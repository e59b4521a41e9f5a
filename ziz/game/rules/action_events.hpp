#pragma once
// The ShowOff events that game actions raise (a weapon drawn, an item about
// to be used from an inventory), using an aid item through a command, and
// the stop handlers of JIP LN's auxiliary timers.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/rules/item_use.hpp"
#include "ziz/game/rules/magic_items.hpp"

namespace ziz::game {

struct Game;
struct TimerHandlerEntry;
using FormId = std::uint32_t;

// "ShowOff:OnWeaponUnholster" on the actor with its weapon, once until it
// holsters again; nothing while its weapon is already out.
void fire_on_weapon_unholster(Game& game, FormId actor);

// "ShowOff:OnPreActivateInventoryItemAlt": whether the actor may use the
// item. A handler forbids it by setting the function value 0; the later
// handlers still run and see the verdict so far.
bool fire_on_pre_activate_inventory_item(Game& game, FormId actor, FormId item);

// UseAidItem: asks the pre-activation handlers, takes one of the item from
// the actor and uses it; none when a handler forbade the use. The use
// flags name no body part for the item's use.
Result<std::optional<ItemUse>> use_inventory_item(Game& game, FormId actor, FormId item, std::uint32_t flags);

// A script's registration (add) or removal of a timer handler: its twin,
// the entry of the same event, handler, timer name and owner, is taken
// out first, and a registration is then appended. False only for a
// removal that found nothing to remove.
bool register_timer_handler(Game& game, TimerHandlerEntry entry, bool add);

// Calls the stop handlers of the reference's timer of that name (the
// name in lower case), in registration order: those registered for that
// name and those registered for every timer of the reference.
void run_aux_timer_stop_handlers(Game& game, FormId reference, std::string_view timer);
// The same for the start handlers, when "auxtimerstart" has started it.
void run_aux_timer_start_handlers(Game& game, FormId reference, std::string_view timer);

}  // namespace ziz::game
