#pragma once
// The "cacheui" commands of table entry 86: tiles registered under a mod's
// own numbers (or a script's key, for the "alt" names) and changed by number.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames UI_CACHE_NAMES{
    "\x07" "cacheui" "\x0b" "cacheuidump" "\x0c" "cacheuifloat" "\x0c" "cacheuirange" "\x0c" "cacheuierase"
    "\x0d" "cacheuistring" "\x0e" "cacheuigradual" "\x0f" "cacheuimodfloat" "\x0f" "cacheuigetfloat"
    "\x0f" "cacheuirangemod" "\x10" "cacheuigetstring" "\x13" "cacheuirangegradual" "\x13" "cacheuigradualdelay"
    "\x13" "cacheuistringreveal" "\x18" "cacheuirangegradualdelay"
    "\x0a" "cacheuialt" "\x0e" "cacheuidumpalt" "\x0f" "cacheuifloatalt" "\x0f" "cacheuirangealt"
    "\x0f" "cacheuierasealt" "\x10" "cacheuistringalt" "\x11" "cacheuigradualalt" "\x12" "cacheuimodfloatalt"
    "\x12" "cacheuigetfloatalt" "\x12" "cacheuirangemodalt" "\x13" "cacheuigetstringalt"
    "\x16" "cacheuirangegradualalt" "\x16" "cacheuigradualdelayalt" "\x16" "cacheuistringrevealalt"
    "\x1b" "cacheuirangegradualdelayalt"};
static_assert(UI_CACHE_NAMES.well_formed());

// None for a name that is no cache command; the name is lower case.
std::optional<script::CommandResult> ui_cache_command(Game& game, std::string_view name,
                                                      std::span<const script::ScriptValue> args);

}  // namespace ziz::game
