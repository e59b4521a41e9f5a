#pragma once
// Table entry 30: the JohnnyGuitar event-handler registrations, the MD5 and
// SHA-1 digests of game files, the DDS texture header and BMP pixel
// readers, the system colours, the custom map marker, radio tuning, the
// sleep/wait menu state, the archive check and two array reorderings.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg8_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

// A game path a script gave is read only when it is relative, names no
// drive or stream and walks no ".." (or ".") piece.
bool is_safe_game_path(std::string_view path);

inline constexpr CommandNames NVSE_JG8_NAMES{
    "\x1a" "setonfailquesteventhandler" "\x20" "setjohnnyonfailquesteventhandler"
    "\x19" "setonlimbgoneeventhandler" "\x1f" "setjohnnyonlimbgoneeventhandler"
    "\x17" "setseendataeventhandler" "\x1d" "setjohnnyseendataeventhandler"
    "\x23" "setonprocesslevelchangeeventhandler" "\x24" "setonnpcactorvaluechangeeventhandler"
    "\x21" "setonreputationchangeeventhandler" "\x1c" "setonnpcresponseeventhandler"
    "\x20" "setjohnnyonsleepwaiteventhandler" "\x20" "setongeneralsubtitleeventhandler"
    "\x20" "setjohnnyoncrosshaireventhandler" "\x1f" "setonsettingsupdateeventhandler"
    "\x25" "setjohnnyonsettingsupdateeventhandler" "\x19" "setonkbctrluideltahandler"
    "\x38" "setjohnnyonkeyboardcontrollerselectionchangeeventhandler"
    "\x2b" "setjohnnyonradiopostsoundattacheventhandler" "\x1d" "setontakebackitemeventhandler"
    "\x07" "md5file" "\x08" "sha1file" "\x0f" "gettexturewidth" "\x10" "gettextureheight"
    "\x15" "gettexturemipmapcount" "\x10" "gettextureformat" "\x0f" "getpixelfrombmp"
    "\x0e" "getsystemcolor" "\x11" "getsystemcoloralt" "\x12" "setcustommapmarker"
    "\x14" "clearcustommapmarker" "\x0c" "tuneradioref" "\x11" "isradiorefplaying"
    "\x15" "getsleepwaitmenustate" "\x0b" "isbsaloaded" "\x0a" "ar_shuffle" "\x0d" "ar_sorteditor"};
static_assert(NVSE_JG8_NAMES.well_formed());

// The registrations come first in the table.
inline constexpr std::size_t JG8_REGISTRATION_COUNT = 19;

}  // namespace ziz::game
