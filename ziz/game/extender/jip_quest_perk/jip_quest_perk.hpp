#pragma once
// Table entry 46: JIP LN's quest, stage and objective commands, perk,
// faction and child-reference lists, variables added to quest scripts,
// disabled scripts and script events, per-plugin reference data, map
// markers of references, mod logs and text files.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult jip_quest_perk_commands(Game& game, const CommandContext& context, std::string_view name,
                                              bool explicit_receiver, FormId explicit_ref,
                                              std::optional<FormId> receiver,
                                              std::span<const script::ScriptValue> args);

inline constexpr CommandNames JIP_QUEST_PERK_NAMES{
    "\x09" "getquests" "\x0b" "setstagealt" "\x10" "clearactivequest" "\x13" "getactiveobjectives"
    "\x12" "getquestobjectives" "\x13" "getobjectivetargets" "\x12" "addobjectivetarget"
    "\x15" "removeobjectivetarget" "\x15" "setobjectiventhtarget" "\x15" "getobjectivehastarget"
    "\x10" "setobjectivetext" "\x0b" "getallperks" "\x0e" "removeallperks" "\x0b" "getfactions"
    "\x11" "getlinkedchildren" "\x11" "getenablechildren" "\x11" "addscriptvariable"
    "\x10" "hasvariableadded" "\x14" "removescriptvariable" "\x17" "removealladdedvariables"
    "\x11" "setscriptdisabled" "\x11" "getscriptdisabled" "\x16" "setscripteventdisabled"
    "\x16" "getscripteventdisabled" "\x0f" "fakescriptevent" "\x11" "clearjipsaveddata"
    "\x0f" "setrefextradata" "\x0f" "getrefextradata" "\x0f" "refhasextradata" "\x0f" "addrefmapmarker"
    "\x12" "removerefmapmarker" "\x0f" "refhasmapmarker" "\x0b" "modlogprint" "\x12" "readstringfromfile"
    "\x11" "writestringtofile" "\x0e" "runbatchscript"};
static_assert(JIP_QUEST_PERK_NAMES.well_formed() && JIP_QUEST_PERK_NAMES.size() == 36);

}  // namespace ziz::game
