#pragma once
// Small commands of several extender plugins: the TTW commands, camera
// field of view, switches of the game's menus, the OC tables, form lists
// parsed from text, tile scripts, and commands that rename another.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_small_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref,
                                          std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_SMALL_NAMES{
    "\x07" "stewval" "\x0e" "stewiegetvalue"
    "\x04" "sfcl" "\x06" "getfps" "\x06" "togeck" "\x07" "sandbox" "\x09" "ttw_crc32"
    "\x0a" "writetoxml" "\x0b" "setfovratio" "\x0c" "getcamerafov" "\x0c" "getlockedalt" "\x0c" "nx_getqvevfl"
    "\x0c" "showbookmenu" "\x0d" "settilescript" "\x0d" "getocsettings" "\x0d" "setocsettings"
    "\x0e" "updatetubemesh" "\x0e" "ttw_getplugins" "\x0e" "getcellregions" "\x0f" "iskeypressedalt" "\x0f" "setuitypewriter"
    "\x10" "removetilescript"
    "\x10" "splitstringtoref" "\x10" "fakequantitymenu" "\x10" "getocweaponstate"
    "\x10" "setocweaponstate" "\x11" "getquestfailedalt" "\x11" "getocweaponconfig"
    "\x12" "getoutgoingweather" "\x12" "getrockitammocount" "\x12" "getgamehotreloaded"
    "\x12" "createoclightclone" "\x12" "ttw_enableradiofix" "\x13" "isplayeridleplaying" "\x15" "getbutcherpeteversion"
    "\x15" "ttw_showgeneprojector" "\x16" "setframecontrollerloop" "\x16" "getselecteditembaseref"
    "\x16" "setworldspacemapbounds" "\x17" "togglemuzzleflashlights" "\x18" "toggleitemquantitysuffix"
    "\x19" "getcommandextenderversion" "\x1a" "ttw_getequippedweaponskill"
    "\x1e" "printactiveuicomponentfullname" "\x1f" "togglecontainermenuitemtransfer"
    "\x20" "quitmeshinwithmeandupdatealready"};
static_assert(NVSE_SMALL_NAMES.well_formed());

// The step at which each character of a UI typewriter starts to appear:
// in order, from the middle out (modes 2, 3), in a fixed shuffle (5, 6),
// reversed by the switch except for the shuffle.
std::vector<std::uint64_t> typewriter_order(std::size_t n, std::int64_t mode, bool reverse);

// The CRC-32 of a game file (-1 for none), read once per spelling of its
// path: '/' and '\\', and letter case, do not count.
double file_crc32(Game& game, std::string_view path);

}  // namespace ziz::game
