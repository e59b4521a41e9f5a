#pragma once
// Items put into and taken out of inventories one reference at a time
// (AddItem, AddItemHealthPercent, RemoveItem, RemoveMe), and what every
// inventory function raises around such a change: the item events, the
// notification of an item entering a container, and the notifications of an
// actor equipping an item.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The count rule: a number truncated and saturated to 32 bits, NaN 0.
Result<std::int32_t> arg_count(CallArgs args, std::size_t i);
// An optional flag: on for a number other than 0; missing or unreadable is off.
bool arg_flag(CallArgs args, std::size_t i);
// The item rule with the form-list expansion: the list's members, paid from
// the running script's steps, else the id; none when the run cannot pay.
std::optional<std::vector<FormId>> expand_item(Game& game, FormId item);

// An item entered a container: the ShowOff handlers, then the item's OnAdd.
void notify_item_added(Game& game, FormId container, FormId item);
// The actor equipped `item`, and the world took off `replaced` to make room:
// the unequip events of the replaced items, the equip events of the actor,
// and the item's own equip blocks unless it was used up.
void notify_equipped(Game& game, FormId actor, FormId item, std::span<const FormId> replaced,
                     bool item_blocks = true);

// After the actor's equipment changed: the whole actor refresh under the
// equipment guard; a refresh under way is not entered again.
void refresh_after_equipment(Game& game, FormId actor);

FunctionFamily item_change_functions();

}  // namespace ziz::game
