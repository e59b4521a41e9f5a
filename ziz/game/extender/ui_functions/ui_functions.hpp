#pragma once
// Table entry 85: the UI commands that read and write menu tiles by path
// (traits, injection, templates, unloading, clicks, the active tile, key
// taps). Failures answer fixed values, never error texts.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames UI_FUNCTION_NAMES{
    "\x0a" "getuifloat" "\x0d" "getuifloatalt" "\x0a" "setuifloat" "\x0d" "setuifloatalt" "\x0a" "moduifloat"
    "\x0b" "getuistring" "\x0b" "setuistring" "\x0d" "setuistringex" "\x0e" "setuistringalt"
    "\x13" "getuifloatinherited" "\x11" "iscomponentloaded" "\x0b" "injectuixml" "\x11" "injectuicomponent"
    "\x11" "unloaduicomponent" "\x13" "addtilefromtemplate" "\x0d" "clickmenutile" "\x0f" "clickmenubutton"
    "\x0a" "menutapkey" "\x0f" "printactivetile" "\x18" "getactiveuicomponentname"
    "\x1c" "getactiveuicomponentfullname" "\x16" "getactiveuicomponentid"};
static_assert(UI_FUNCTION_NAMES.well_formed());

script::CommandResult ui_functions_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

// The trait, template, click and key commands of the table above.
script::CommandResult ui_function_command(Game& game, std::string_view name,
                                          std::span<const script::ScriptValue> args);

// The click stamp from the dialogue state: 0 outside dialogue.
std::uint64_t dialogue_click_stamp(const Game& game);

}  // namespace ziz::game
