#pragma once
// The MCM commands of table entry 85: the options of "StartMenu/MCM"
// addressed by number, filled one by one or many at once, and its mod list.

#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames MCM_NAMES{"\x0b" "getmcmfloat" "\x0b" "setmcmfloat" "\x0c" "setmcmstring"
                                        "\x0f" "setmcmfloatmass" "\x10" "setmcmstringmass" "\x0d" "setmcmmodlist"
                                        "\x0f" "getmcmlistwidth"};
static_assert(MCM_NAMES.well_formed());

// The name is lower case and one of MCM_NAMES.
script::CommandResult mcm_command(Game& game, std::string_view name, std::span<const script::ScriptValue> args);

}  // namespace ziz::game
