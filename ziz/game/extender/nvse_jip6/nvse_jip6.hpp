#pragma once
// Table entry 42: JIP LN's commands on messages, creatures and their model
// lists, and the destruction stages of destructible forms. Record fields
// go to the record-edit overlay; the disabled messages, creature model
// lists and edited destructible data live in the running game.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jip6_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref,
                                         std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_JIP6_NAMES{
    "\x0f" "getmessageflags" "\x0f" "setmessageflags" "\x15" "setmessagedisplaytime"
    "\x12" "getmessagedisabled" "\x12" "setmessagedisabled" "\x16" "togglecraftingmessages"
    "\x11" "getcreaturedamage" "\x11" "setcreaturedamage" "\x10" "getcreaturereach"
    "\x15" "getcreatureweaponlist" "\x19" "getcreaturesoundstemplate" "\x19" "setcreaturesoundstemplate"
    "\x11" "getcreaturemodels" "\x10" "creaturehasmodel" "\x13" "togglecreaturemodel"
    "\x1c" "getdestructiondatatargetable" "\x1c" "setdestructiondatatargetable" "\x13" "adddestructionstage"
    "\x16" "removedestructionstage" "\x1b" "getnthdestructionstagetrait" "\x1b" "setnthdestructionstagetrait"
    "\x1f" "getnthdestructionstageexplosion" "\x1f" "setnthdestructionstageexplosion"
    "\x1c" "getnthdestructionstagedebris" "\x1c" "setnthdestructionstagedebris"
    "\x21" "getnthdestructionstagereplacement" "\x21" "setnthdestructionstagereplacement"};
static_assert(NVSE_JIP6_NAMES.well_formed());

}  // namespace ziz::game
