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
script::CommandResult extender_builtin_call(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> extender_builtin_call_list();
extern const CommandNames EXTENDER_BUILTIN_NAMES;

}  // namespace ziz::game
