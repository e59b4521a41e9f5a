#pragma once
// Names of the game's own script functions (and one renderer setting) that
// the built-in function table lacks, answered for calls by name: entry 0
// (SetMaxAniso), 2 (GetPackageTarget, GetPlayerGrabbedRef,
// RemoveMerchantContainer), 3 (SetCasinoWinningsLevel) and 6
// (DisableHardcoreTracking).

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// Each module's commands, and its names packed from them.
script::CommandResult max_aniso_commands(Game& game, const DispatchCall& call);
std::span<const ModuleCommand> max_aniso_command_list();
extern const CommandNames MAX_ANISO_NAMES;

script::CommandResult grabbed_ref_merchant_commands(Game& game, const DispatchCall& call);
std::span<const ModuleCommand> grabbed_ref_merchant_command_list();
extern const CommandNames GRABBED_REF_MERCHANT_NAMES;

script::CommandResult casino_winnings_commands(Game& game, const DispatchCall& call);
std::span<const ModuleCommand> casino_winnings_command_list();
extern const CommandNames CASINO_WINNINGS_NAMES;

script::CommandResult hardcore_tracking_commands(Game& game, const DispatchCall& call);
std::span<const ModuleCommand> hardcore_tracking_command_list();
extern const CommandNames HARDCORE_TRACKING_NAMES;

}  // namespace ziz::game
