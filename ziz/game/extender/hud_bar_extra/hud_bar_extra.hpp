#pragma once
// Table entry 38: timed interpolations of a NIF block's scale, rotation or
// translation, the vertices of a NIF block, the scripts told when an
// interpolation ends, and the sources a HUD bar takes its value from. The
// game keeps the entries; nothing here plays them out over time.

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/menus/hud_bar_extra_state.hpp"

namespace ziz::game {

inline constexpr CommandNames HUD_BAR_EXTRA_NAMES{
    "\x18" "nifblockinterpolatescale" "\x1b" "nifblockinterpolaterotation" "\x1e" "nifblockinterpolatetranslation"
    "\x16" "isnifblockinterpolated" "\x17" "nifblockinterpolatestop" "\x1b" "nifblockinterpolatesettrait"
    "\x17" "getnifblocknumverticles" "\x14" "nifblockgetverticles" "\x1e" "setsuponinterpolatefinishevent"
    "\x21" "removesuponinterpolatefinishevent" "\x11" "hudbarsetvalueudf" "\x17" "hudbarsetvaluescriptvar"};
static_assert(HUD_BAR_EXTRA_NAMES.well_formed());

script::CommandResult hud_bar_extra_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

}  // namespace ziz::game
