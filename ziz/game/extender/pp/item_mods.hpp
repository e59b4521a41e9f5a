#pragma once
// Weapon mods on weapons: the three slots of the weapon record, which a
// weapon item in a container marks as attached in its stack's mod bits,
// and named slots whose mods live only in the game. Scripts can register
// handlers that hear of attachments to named slots.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/pp/pp_state.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The mod that the weapon's record names for slot 1 to 3 ("WMI1" ...).
std::optional<FormId> weapon_mod_slot_form(const Game& game, FormId weapon, std::uint8_t slot);
// The slots whose mod bits the item's stack has set, then the named slots.
std::vector<std::pair<std::string, FormId>> attached_mods(Game& game, FormId weapon);
// Runs the matching handlers, highest priority first, with (mod, weapon).
void fire_item_mod_event(Game& game, ItemModEvent kind, FormId mod, FormId weapon);

// The weapon-mod commands: attach a mod, the mod of a slot (by the slot's
// text), every attached mod, the mods a slot can take, whether a weapon has
// mods beyond its record's slots, and the handlers of attachments.
script::CommandResult attach_mod_command(Game& game, const DispatchCall& call);
script::CommandResult get_attached_mod(Game& game, const DispatchCall& call);
script::CommandResult get_all_attached_mods(Game& game, const DispatchCall& call);
script::CommandResult get_all_slot_mods(Game& game, const DispatchCall& call);
script::CommandResult has_extended_mods(Game& game, const DispatchCall& call);
script::CommandResult on_attach_item_mod(Game& game, const DispatchCall& call);
script::CommandResult on_detach_item_mod(Game& game, const DispatchCall& call);

}  // namespace ziz::game
