#pragma once
// The extender's commands over the runtime nodes of references (models
// attached and nodes inserted at run time), the active effects of an actor,
// control codes by id and a weapon's calculated degradation.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game {

// One command module of the dispatcher: ClampToGround, HasRuntimeNode,
// AttachFormModel, CopyRuntimeNodes, ClearRuntimeNodes, GetControlCodeByID,
// GetActiveEffectsInfo, SetActiveEffectsInfo, RefreshInventoryWeight and
// GetCalculatedWeaponDegradation, by lower-case name; not-mine for others.
script::CommandResult extender_builtin_call(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId receiver, std::optional<FormId> resolved,
                                            std::span<const script::ScriptValue> args);

inline constexpr CommandNames EXTENDER_BUILTIN_NAMES{
    "\x0d" "clamptoground" "\x0e" "hasruntimenode" "\x0f" "attachformmodel" "\x10" "copyruntimenodes"
    "\x11" "clearruntimenodes" "\x12" "getcontrolcodebyid" "\x14" "getactiveeffectsinfo"
    "\x14" "setactiveeffectsinfo" "\x16" "refreshinventoryweight" "\x1e" "getcalculatedweapondegradation"};
static_assert(EXTENDER_BUILTIN_NAMES.well_formed());

}  // namespace ziz::game
