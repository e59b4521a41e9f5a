#pragma once
// Table entry 20: JIP LN commands on an NPC's hair, the numeric traits of a
// magic item's effects, an actor's current ammunition, the item references
// of a container, an item reference's health and value, and marks and
// queries on actors (killable teammates, the wheel menu, fleeing, spell
// targets, the merchant container, base actor values).

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult item_ref_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

inline constexpr CommandNames ITEM_REF_NAMES{
    "\x07" "sethair" "\x0c" "sethaircolor" "\x18" "getntheffecttraitnumeric" "\x18" "setntheffecttraitnumeric"
    "\x0e" "getcurrentammo" "\x0e" "getallitemrefs" "\x17" "getitemrefcurrenthealth" "\x0b" "getvaluealt"
    "\x09" "isfleeing" "\x08" "update3d" "\x10" "setwheeldisabled" "\x10" "isspelltargetalt"
    "\x11" "modbaseactorvalue" "\x14" "getmerchantcontainer" "\x16" "toggleteammatekillable"
    "\x13" "togglenohealthreset"};
static_assert(ITEM_REF_NAMES.well_formed());

}  // namespace ziz::game
