#pragma once
// The extender's own "other" commands: script edits and runs, form flags
// and data, model paths, AI package lists, the player's controls and
// hotkeys, doors, console state and the active quest's objective targets.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_other_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref,
                                          std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_OTHER_NAMES{
    "\x06" "gettfc" "\x06" "gpcdex" "\x09" "setscript" "\x09" "runscript" "\x09" "getpaired"
    "\x0a" "addspellns" "\x0a" "endvatscam" "\x0a" "getopenkey" "\x0a" "setopenkey"
    "\x0b" "seteditorid" "\x0b" "getflagslow" "\x0b" "setflagslow" "\x0b" "seticonpath"
    "\x0b" "clearhotkey" "\x0c" "getpermanent" "\x0c" "setpermanent" "\x0c" "removescript"
    "\x0c" "setiscontrol" "\x0c" "getflagshigh" "\x0c" "setflagshigh" "\x0c" "gethairflags"
    "\x0c" "geteyesflags" "\x0c" "sethairflags" "\x0c" "seteyesflags" "\x0c" "addpackageat"
    "\x0c" "setmodelpath" "\x0d" "getisformtype" "\x0d" "foreachinlist" "\x0d" "gethotkeyitem"
    "\x0d" "sethotkeyitem" "\x0e" "settexturepath" "\x0e" "getconsoleecho" "\x0e" "setconsoleecho"
    "\x0f" "getdefaultforms" "\x0f" "setispowerarmor" "\x0f" "removepackageat" "\x0f" "isactordetected"
    "\x0f" "getcrosshairref" "\x0f" "setdoorteleport" "\x10" "hasscriptcommand"
    "\x10" "getbipediconpath" "\x10" "setbipediconpath" "\x10" "additemownership"
    "\x10" "getdoorteleportx" "\x10" "getdoorteleporty" "\x10" "getdoorteleportz"
    "\x11" "getnthdefaultform" "\x11" "setnthdefaultform" "\x11" "getnthexplicitref"
    "\x11" "removeallpackages" "\x11" "getscopemodelpath" "\x11" "setscopemodelpath"
    "\x11" "setbipedmodelpath" "\x11" "getcrosshairrefex" "\x11" "getsolditeminvref"
    "\x12" "getnumexplicitrefs" "\x12" "getpackagelocation" "\x12" "objectunderreticle"
    "\x12" "getdoorteleportrot" "\x13" "getcurrentobjective" "\x13" "getfalloutdirectory"
    "\x17" "setnthfactionranknameex" "\x17" "enableplayercontrolsalt" "\x18" "getpackagelocationradius"
    "\x18" "setpackagelocationradius" "\x18" "getconsoleoutputfilename"
    "\x18" "hasconsoleoutputfilename" "\x18" "disableplayercontrolsalt"
    "\x19" "getbasespelllistlevspells" "\x19" "setpackagetargetreference"
    "\x19" "additemhealthpercentowner" "\x19" "enableplayercontrolsaltex"
    "\x19" "setequippedweaponmodflags" "\x1a" "setplayercurrentammorounds"
    "\x1a" "disableplayercontrolsaltex" "\x1b" "setpackagelocationreference"
    "\x1c" "getplayercontrolsdisabledalt" "\x1e" "outputlocalmappicturesoverride"
    "\x1e" "setoutputlocalmappicturesgrids" "\x1e" "getplayercontrolsdisabledaltex"
    "\x25" "getcurrentquestobjectiveteleportlinks" "\x26" "getparentcellowningfactionrequiredrank"};
static_assert(NVSE_OTHER_NAMES.well_formed());

// For each target of the active quest's current objective whose conditions
// hold, the doors from the player's place to the target's: an array of
// door arrays, or in first-door mode of each route's first door (the null
// reference for a target in the player's own place).
script::ScriptValue objective_teleport_links(Game& game, bool first_doors_only);

// Marks a form as power armour or not; for an armour through its biped
// general flags (bit 5), so that its flags and the armour tables agree.
void set_is_power_armor(Game& game, FormId form, bool flag);

}  // namespace ziz::game
