#pragma once
// Table entry 76: the emulated game pad (buttons, triggers, sticks and dead
// zones held, tapped, released and disabled by scripts), the player's view
// flags, and the auxiliary timers: named count-down timers per reference,
// read against the game clock.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult controller_input_commands(Game& game, const CommandContext& context, std::string_view name,
                                                bool explicit_receiver, FormId explicit_ref,
                                                std::optional<FormId> receiver,
                                                std::span<const script::ScriptValue> args);

// The four-character record type of the form a clone chain ends at; none
// when the game data has no type for it.
std::optional<std::string> clone_record_type(const Game& game, FormId form);
// A new list array of the numbers under the keys 0, 1, 2 ...
script::ScriptValue new_number_array(Game& game, std::vector<double> numbers);

inline constexpr CommandNames CONTROLLER_INPUT_NAMES{
    "\x09" "tapbutton" "\x0a" "holdbutton" "\x0d" "releasebutton" "\x0d" "disablebutton" "\x0c" "enablebutton"
    "\x0c" "isbuttonheld" "\x0f" "isbuttonpressed" "\x10" "isbuttondisabled" "\x11" "getpressedbuttons"
    "\x0a" "taptrigger" "\x0b" "holdtrigger" "\x0e" "releasetrigger" "\x0e" "disabletrigger"
    "\x0d" "enabletrigger" "\x0d" "istriggerheld" "\x11" "istriggerdisabled" "\x0e" "getlefttrigger"
    "\x0f" "getrighttrigger" "\x0d" "getleftstickx" "\x0d" "getleftsticky" "\x0e" "getrightstickx"
    "\x0e" "getrightsticky" "\x0f" "isstickdisabled" "\x10" "setstickdisabled" "\x0d" "getdeadzonels"
    "\x0d" "getdeadzoners" "\x0d" "setdeadzonels" "\x0d" "setdeadzoners" "\x0d" "getcontroller"
    "\x0b" "getautomove" "\x0b" "isinkillcam" "\x0f" "getpcusingscope" "\x14" "getpcusingironsights"
    "\x0d" "auxtimerstart" "\x0c" "auxtimerstop" "\x0e" "auxtimerpaused" "\x10" "auxtimertimeleft"
    "\x13" "auxtimertimeelapsed"};
static_assert(CONTROLLER_INPUT_NAMES.well_formed());

}  // namespace ziz::game
