#pragma once
// Table entry 50: JIP LN commands on the world around the player and on
// menus: climate, wind, moon textures and lightning; buffered and exterior
// cells, north rotation, persistent cells; internal markers and purging on
// unload; the quantity and text-input menus, menu item filters and lists;
// barter items, gold and price factors; recipe menu state and conditions;
// game settings, active image-space modifiers and light at a point.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jip12_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref,
                                          std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_JIP12_NAMES{
    "\x0c" "forceclimate" "\x11" "setcurrentclimate" "\x10" "getwinddirection" "\x10" "setwinddirection"
    "\x0e" "getmoontexture" "\x0e" "setmoontexture" "\x12" "triggerlightningfx" "\x13" "getloadorderchanged"
    "\x12" "getpcfasttravelled" "\x0d" "getstringhash" "\x0f" "getcellbuffered" "\x10" "getbufferedcells"
    "\x0f" "getexteriorcell" "\x1b" "getworldspacepersistentcell" "\x14" "getcellnorthrotation"
    "\x11" "setinternalmarker" "\x13" "togglepurgeonunload" "\x10" "showquantitymenu" "\x11" "showtextinputmenu"
    "\x12" "settextinputstring" "\x19" "settextinputextendedprops" "\x11" "getmenuitemfilter"
    "\x13" "getmenuitemlistrefs" "\x0e" "getbarteritems" "\x10" "getbartergoldalt" "\x12" "getbarterpricemult"
    "\x12" "setbarterpricemult" "\x15" "getrecipemenucategory" "\x16" "getrecipemenuselection"
    "\x12" "addrecipecondition" "\x0f" "getgamesettings" "\x0e" "getactiveimods" "\x10" "getwheeldisabled"
    "\x15" "getlightamountatpoint"};
static_assert(NVSE_JIP12_NAMES.well_formed());

}  // namespace ziz::game
