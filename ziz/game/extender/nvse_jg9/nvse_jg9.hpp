#pragma once
// Table entry 31: the JohnnyGuitar commands that play and stop sounds named
// by a Data path, stop holotapes, read and edit audio markers, edit the
// menus of terminals, queue the player's movement requests and read values
// the presenting engine keeps (run speed, spread, sky colour, compass,
// camera field of view, karma title).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"

namespace ziz::game {

script::CommandResult nvse_jg9_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

// A script's sound path below Data: trimmed, '/' as '\', lower case, the
// leading "data\" dropped; none for a path outside Data or one that walks
// up, names a drive or starts at the root.
std::optional<std::string> normalize_data_path(std::string_view path);

inline constexpr CommandNames NVSE_JG9_NAMES{
    "\x11" "playsoundfrompath" "\x13" "playsound3dfrompath" "\x0d" "playsoundfile" "\x11" "stopsoundfrompath"
    "\x13" "stopsound3dfrompath" "\x0d" "stopsoundfile" "\x0d" "playsoundfade" "\x10" "stopsoundlooping"
    "\x0c" "stopholotape" "\x15" "audiomarkergetcurrent" "\x09" "amkgetcur" "\x18" "audiomarkergetcontroller"
    "\x0a" "amkgetctrl" "\x18" "audiomarkersetcontroller" "\x0a" "amksetctrl" "\x16" "audiomarkergetproperty"
    "\x0a" "amkgetprop" "\x16" "audiomarkersetproperty" "\x0a" "amksetprop" "\x13" "addterminalmenuitem"
    "\x16" "removeterminalmenuitem" "\x13" "refreshterminalmenu" "\x03" "rtm" "\x04" "jump" "\x08" "setvelex"
    "\x0b" "setautomove" "\x16" "setplayermovementflags" "\x11" "getlinearvelocity" "\x0b" "getrunspeed"
    "\x13" "getcalculatedspread" "\x12" "getgrenadeholdtime" "\x12" "getcurrentskycolor"
    "\x21" "getnearestcompasshostiledirection" "\x0f" "getplayercamfov" "\x13" "getplayerkarmatitle"
    "\x13" "getitemeffectstring" "\x0c" "playholotape"};
static_assert(NVSE_JG9_NAMES.well_formed());

}  // namespace ziz::game
