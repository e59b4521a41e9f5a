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

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nif_blocks_command_list();
extern const CommandNames NIF_BLOCK_NAMES;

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

script::CommandResult nif_blocks_commands(Game& game, const DispatchCall& call);

script::CommandResult jg_nif_commands(Game& game, const CommandContext& context, std::string_view name,
                                      bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                      std::span<const script::ScriptValue> args);

}  // namespace ziz::game
