#pragma once
// Table entry 32: the JohnnyGuitar commands that drive rendering, animation,
// menus and navigation. The game has no renderer and no navigation mesh of
// its own, so they record requests for the engine that presents it, answer
// from the game state what they can, and ask the navmesh and world services
// a host may install.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg10_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

struct FaceGenPropertyKind {
  std::string_view tag;
  std::size_t count;
};
inline constexpr FaceGenPropertyKind FACEGEN_PROPERTY_KINDS[] = {{"FGGS", 50}, {"FGGA", 30}, {"FGTS", 50}};

inline constexpr CommandNames NVSE_JG10_NAMES{
    "\x09" "pathtoref" "\x0b" "pathtopoint" "\x12" "addnavmeshobstacle" "\x15" "removenavmeshobstacle"
    "\x11" "getpointinnavmesh" "\x19" "getnearestnavmeshtriangle" "\x09" "remapland"
    "\x17" "getlandtextureunderfeet" "\x0b" "ejectcasing" "\x0b" "refreshidle" "\x14" "highlightbodypartalt"
    "\x14" "removehighlightedref" "\x1a" "deactivateallhighlightsalt" "\x10" "showbarbermenuex"
    "\x10" "updaterepairmenu" "\x15" "updatecrosshairprompt" "\x15" "setweaponscopeuimodel"
    "\x17" "clearweaponscopeuimodel" "\x18" "toggleweaponscopeuimodel" "\x14" "removescopemodelpath"
    "\x18" "disablemuzzleflashlights" "\x11" "applyweaponpoison" "\x17" "triggerscreensplatterex"
    "\x15" "facegengetnthproperty" "\x15" "facegensetnthproperty" "\x18" "facegenrefreshappearance"};
static_assert(NVSE_JG10_NAMES.well_formed());

}  // namespace ziz::game
