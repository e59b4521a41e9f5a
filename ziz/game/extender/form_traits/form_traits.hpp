#pragma once
// Table entry 81: JIP LN's trait commands on cells, combat styles, classes,
// lights, grasses, waters, climates, texture sets and factions, which read
// and write the record-edit overlay, and its commands on reference types,
// quest flags, global references, the difficulty and editor positions.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult form_trait_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref,
                                          std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

// The record-field traits first, then the game-state commands.
inline constexpr CommandNames FORM_TRAIT_NAMES{
    "\x17" "getcelllightingtemplate" "\x17" "setcelllightingtemplate" "\x0e" "getcellclimate"
    "\x0e" "setcellclimate" "\x13" "getcellnoisetexture" "\x13" "setcellnoisetexture"
    "\x14" "getwaternoisetexture" "\x14" "setwaternoisetexture" "\x0d" "getwatersound" "\x0d" "setwatersound"
    "\x0d" "getgrassmodel" "\x0d" "setgrassmodel" "\x14" "gettexturesettexture" "\x14" "settexturesettexture"
    "\x18" "getfactionreputationtype" "\x18" "setfactionreputationtype" "\x14" "getclasstraitnumeric"
    "\x14" "setclasstraitnumeric" "\x0c" "getclassflag" "\x0c" "setclassflag" "\x14" "getlighttraitnumeric"
    "\x14" "setlighttraitnumeric" "\x0c" "getlightflag" "\x0c" "setlightflag" "\x14" "getgrasstraitnumeric"
    "\x14" "setgrasstraitnumeric" "\x16" "getclimatetraitnumeric" "\x16" "setclimatetraitnumeric"
    "\x1a" "getcombatstyletraitnumeric" "\x1a" "setcombatstyletraitnumeric" "\x12" "getcombatstyleflag"
    "\x12" "setcombatstyleflag"
    "\x0a" "getreftype" "\x0c" "getquestflag" "\x0c" "setquestflag" "\x0c" "getglobalref" "\x0c" "setglobalref"
    "\x11" "getgamedifficulty" "\x11" "setgamedifficulty" "\x11" "geteditorposition" "\x0e" "getsessiontime"
    "\x0f" "getdelayelapsed" "\x0f" "getteleportdoor" "\x0d" "getispoisoned" "\x13" "getpcdetectionstate"};
static_assert(FORM_TRAIT_NAMES.well_formed());
inline constexpr std::size_t FORM_TRAIT_FIELD_COMMANDS = 32;  // the record-field traits come first

namespace form_traits {
// The game-state commands, by their position after the record-field ones.
script::CommandResult game_state_command(Game& game, std::size_t which, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);
}  // namespace form_traits

}  // namespace ziz::game
