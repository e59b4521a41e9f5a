#pragma once
// The NIF block commands of the extender: read and change the named blocks
// of references' loaded models (translation, rotation, scale, flag bits,
// material values, names, parents and children), insert nodes and attach
// models. Only an explicit receiver is used; without one no model is found.
//
// The JohnnyGuitar NIF and camera commands: bounds, distances and property
// values of blocks, switch nodes, the camera's position and overrides, the
// projection of world points, animation sequences and model refreshes. They
// fall back to the calling script's own reference.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames NIF_BLOCK_NAMES{
    "\x16" "getnifblocktranslation"
    "\x19" "getnifblocktranslationalt"
    "\x16" "setnifblocktranslation"
    "\x13" "getnifblockrotation"
    "\x16" "getnifblockrotationalt"
    "\x13" "setnifblockrotation"
    "\x10" "getnifblockscale"
    "\x10" "setnifblockscale"
    "\x0f" "getnifblockflag"
    "\x0f" "setnifblockflag"
    "\x0e" "getchildblocks"
    "\x16" "getnifblockparentnodes"
    "\x0e" "renamenifblock"
    "\x0e" "removenifblock"
    "\x18" "getmaterialpropertyvalue"
    "\x18" "setmaterialpropertyvalue"
    "\x0a" "insertnode"
    "\x0b" "attachmodel"
    "\x0d" "modelhasblock"};
static_assert(NIF_BLOCK_NAMES.well_formed() && NIF_BLOCK_NAMES.size() == 19);

inline constexpr CommandNames JG_NIF_NAMES{
    "\x0a" "getnibound"
    "\x0b" "update3dalt"
    "\x0d" "worldtoscreen"
    "\x0f" "setcamerarotate"
    "\x10" "updatescenegraph"
    "\x12" "setswitchnodeindex"
    "\x12" "isnisequenceactive"
    "\x12" "setcameratranslate"
    "\x14" "getsequenceanimgroup"
    "\x14" "getcameratranslation"
    "\x15" "get3ddistancetoninode"
    "\x15" "getalphapropertyvalue"
    "\x15" "setalphapropertyvalue"
    "\x16" "getnipsysmodifiervalue"
    "\x16" "setnipsysmodifiervalue"
    "\x17" "getstencilpropertyvalue"
    "\x17" "setstencilpropertyvalue"
    "\x1b" "get3ddistancebetweenninodes"
    "\x1b" "getparticleemitterspawnrate"
    "\x1b" "setparticleemitterspawnrate"
    "\x1c" "get3ddistancefromhittoninode"};
static_assert(JG_NIF_NAMES.well_formed() && JG_NIF_NAMES.size() == 21);

script::CommandResult nif_blocks_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref,
                                          std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

script::CommandResult jg_nif_commands(Game& game, const CommandContext& context, std::string_view name,
                                      bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                      std::span<const script::ScriptValue> args);

}  // namespace ziz::game
