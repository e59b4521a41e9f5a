#pragma once
// Commands of the extender's plugins on records and forms: plugin
// questions, record fields through the edit overlay, unique items, form
// lists and a little arithmetic.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_plugins_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_PLUGINS_NAMES{
    "\x0b" "isdllloaded" "\x0c" "isitemunique" "\x10" "toggleitemunique" "\x0e" "getquestfailed"
    "\x15" "getnthperkentryvalue2" "\x15" "setnthperkentryvalue2" "\x05" "remap"
    "\x13" "getvector3ddistance" "\x0b" "applyeasing" "\x11" "getbipedmodellist"
    "\x11" "setbipedmodellist" "\x19" "getactivatorsoundactivate" "\x18" "getactivatorsoundlooping"
    "\x15" "getactivatorwatertype" "\x15" "setactivatorwatertype" "\x17" "getweapon1stpersonmodel"
    "\x17" "setweapon1stpersonmodel" "\x0d" "setrepairlist" "\x0c" "getnpcheight" "\x0c" "setnpcheight"
    "\x14" "cleararmoralttexture" "\x15" "setequipmentslotsmask" "\x15" "setequipmentbipedmask"
    "\x0b" "getraceflag" "\x15" "getdefaultmessagetime" "\x0c" "listaddarray" "\x0b" "listaddlist"
    "\x16" "removeformfromformlist" "\x0f" "sortformsbytype" "\x15" "getequippedweapontype"};
static_assert(NVSE_PLUGINS_NAMES.well_formed());

}  // namespace ziz::game
