#pragma once
// The tile tools and gradual-change commands of table entry 86: dumps,
// element and value types, traits set across a subtree, list-box sorting,
// text measuring and the gradients of single traits.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames UI_TOOL_NAMES{
    "\x0c" "dumptileinfo" "\x0f" "dumptileinfoall" "\x13" "dumptileinfotoarray" "\x0e" "addtraittotile"
    "\x0d" "sortuilistbox" "\x0e" "getuivaluetype" "\x10" "getuielementtype" "\x12" "setuifloatmultiple"
    "\x11" "setuifloatgradual" "\x11" "setuistringreveal" "\x15" "getuifloatgradualmode"
    "\x16" "getuifloatgradualtimer" "\x1e" "getuifloatgradualactivefortile"
    "\x23" "getuifloatgradualactivefortiletrait" "\x15" "getstringuidimensions"};
static_assert(UI_TOOL_NAMES.well_formed());
inline constexpr CommandNames UI_ATTACH_NAMES{"\x0b" "attachuixml" "\x11" "attachuicomponent"};
static_assert(UI_ATTACH_NAMES.well_formed());

// None for a name that is no tile tool; the name is lower case.
std::optional<script::CommandResult> ui_tool_command(Game& game, std::string_view name,
                                                     std::span<const script::ScriptValue> args);

}  // namespace ziz::game
