#pragma once
// The ShowOff plugin's commands on script arrays as matrices and
// quaternions, on references' enabled state, and on switches scripts set
// and read back.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames SHOWOFF4_NAMES{
    "\x0f" "matrix_ismatrix" "\x09" "mat_ismat" "\x10" "matrix_transpose" "\x05" "mat_t"
    "\x0b" "matrix_dump" "\x08" "mat_dump"
    "\x1f" "matrix_applyoperationwithscalar" "\x13" "mat_applyopwithscal"
    "\x1f" "matrix_applyoperationwithmatrix" "\x12" "mat_applyopwithmat"
    "\x14" "quaternion_getmatrix" "\x0b" "quat_getmat" "\x17" "matrix3x3_getquaternion" "\x0b" "mat_getquat"
    "\x09" "enablealt" "\x0a" "disablealt" "\x06" "snigon" "\x07" "snigoff"
    "\x0f" "setenableparent" "\x0c" "setparentref" "\x10" "setownershiptemp"
    "\x10" "resetinterioralt" "\x1a" "iwantthisroomcleanrightnow"
    "\x0e" "sayto_gettopic" "\x12" "sayto_gettopicinfo" "\x13" "togglequestmessages"
    "\x16" "clearquestmessagequeue" "\x17" "clearcinematictextqueue"
    "\x23" "getplayercanpickpocketequippeditems" "\x14" "getpccanstealeqitems"
    "\x23" "setplayercanpickpocketequippeditems" "\x14" "setpccanstealeqitems"
    "\x0f" "freezeammoregen" "\x15" "getitemhotkeyiconpath" "\x15" "setitemhotkeyiconpath"
    "\x15" "clearshowoffsaveddata" "\x1e" "setoncornermessageeventhandler"
    "\x25" "setshowoffoncornermessageeventhandler" "\x11" "getactorfadestate"
    "\x0f" "patchfreezetime" "\x0d" "isformloading" "\x18" "getcalculatedactorspread"};
static_assert(SHOWOFF4_NAMES.well_formed() && SHOWOFF4_NAMES.size() == 42);

script::CommandResult nvse_showoff4_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

}  // namespace ziz::game
