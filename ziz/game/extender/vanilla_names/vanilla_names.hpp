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

script::CommandResult max_aniso_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);
script::CommandResult grabbed_ref_merchant_commands(Game& game, const DispatchCall& call);
script::CommandResult casino_winnings_commands(Game& game, const CommandContext& context, std::string_view name,
                                               bool explicit_receiver, FormId explicit_ref,
                                               std::optional<FormId> receiver,
                                               std::span<const script::ScriptValue> args);
script::CommandResult hardcore_tracking_commands(Game& game, const CommandContext& context, std::string_view name,
                                                 bool explicit_receiver, FormId explicit_ref,
                                                 std::optional<FormId> receiver,
                                                 std::span<const script::ScriptValue> args);

inline constexpr CommandNames MAX_ANISO_NAMES{"\x0b" "setmaxaniso"};
// The module's commands, and its names packed from them.
std::span<const ModuleCommand> grabbed_ref_merchant_command_list();
extern const CommandNames GRABBED_REF_MERCHANT_NAMES;
inline constexpr CommandNames CASINO_WINNINGS_NAMES{"\x16" "setcasinowinningslevel"};
inline constexpr CommandNames HARDCORE_TRACKING_NAMES{"\x17" "disablehardcoretracking"};
static_assert(MAX_ANISO_NAMES.well_formed() && CASINO_WINNINGS_NAMES.well_formed() && HARDCORE_TRACKING_NAMES.well_formed());

}  // namespace ziz::game
