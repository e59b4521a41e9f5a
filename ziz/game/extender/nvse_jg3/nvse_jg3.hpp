#pragma once
// Table entry 25: casino chips and winnings, a quest's script delay, the
// texts, notes, submenus and flags of terminal menu items, and the texture
// paths and traits of effect shaders (EFSH) and media sets (MSET) through
// the record-edit overlay.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg3_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_JG3_NAMES{
    "\x0d" "getcasinochip" "\x0d" "setcasinochip" "\x11" "getcasinowinnings" "\x11" "setcasinowinnings"
    "\x0d" "getquestdelay" "\x1a" "geteffectshadertexturepath" "\x1a" "seteffectshadertexturepath"
    "\x1b" "geteffectshadertraitnumeric" "\x1b" "seteffectshadertraitnumeric" "\x17" "getmediasettraitnumeric"
    "\x17" "setmediasettraitnumeric" "\x16" "getmediasettraitstring" "\x16" "setmediasettraitstring"
    "\x15" "getmediasettraitsound" "\x15" "setmediasettraitsound" "\x18" "getterminalmenuitemcount"
    "\x17" "getterminalmenuitemtext" "\x17" "setterminalmenuitemtext" "\x17" "getterminalmenuitemnote"
    "\x17" "setterminalmenuitemnote" "\x1a" "getterminalmenuitemsubmenu" "\x1a" "setterminalmenuitemsubmenu"
    "\x18" "getterminalmenuitemflags" "\x18" "setterminalmenuitemflags"};
static_assert(NVSE_JG3_NAMES.well_formed());

}  // namespace ziz::game
