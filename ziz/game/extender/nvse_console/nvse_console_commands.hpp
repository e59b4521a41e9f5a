#pragma once
// The extender's console commands: Console runs one console line, and the
// "con_" commands stand for single console commands. What they print goes
// to the game's console output while the console echo is on; their errors
// always do.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_console_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_CONSOLE_NAMES{
    "\x07" "console" "\x07" "con_inv" "\x07" "con_sqv" "\x0c" "con_showvars" "\x08" "con_save"
    "\x0c" "con_loadgame" "\x0c" "con_quitgame" "\x12" "con_setgamesetting" "\x11" "con_closeallmenus"
    "\x07" "con_tcl" "\x07" "con_tfc" "\x0f" "con_togglemenus" "\x10" "con_setcamerafov"
    "\x16" "con_setufocamspeedmult" "\x08" "con_tfik" "\x08" "con_scof" "\x0e" "con_refreshini"
    "\x11" "con_getinisetting" "\x11" "con_setinisetting" "\x07" "con_tdt" "\x0a" "con_setvel"
    "\x0b" "con_saveini"};
static_assert(NVSE_CONSOLE_NAMES.well_formed());

namespace nvse_console {
// An argument as the console reads it: a number in its shortest decimal
// form, a reference as eight upper-case hexadecimal digits, a text as it is;
// none for an array.
std::optional<std::string> value_text(const script::ScriptValue& value);
}  // namespace nvse_console

}  // namespace ziz::game
