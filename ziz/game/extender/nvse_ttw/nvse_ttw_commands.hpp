#pragma once
// The TTW family's commands: waits inside a script block, ash piles, extra
// misc stats, terminal models, music state requests and an actor's eaten
// mark.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The key of an extra misc stat: its name lower-cased, read as UTF-8 when it
// is, else as windows-1252, so that the saved game can hold it.
std::string extra_misc_stat_key(std::string_view name);

script::CommandResult nvse_ttw_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_TTW_NAMES{
    "\x0a" "scriptwait"
    "\x0f" "isscriptwaiting"
    "\x11" "stopscriptwaiting"
    "\x0d" "setmusicstate"
    "\x0f" "attachashpileex"
    "\x14" "markactivatorashpile"
    "\x12" "setterminaluimodel"
    "\x10" "modextramiscstat"
    "\x11" "initextramiscstat"
    "\x16" "theotherotherwhitemeat"
    "\x13" "donnerreedkuruparty"};
static_assert(NVSE_TTW_NAMES.well_formed());

}  // namespace ziz::game
