#pragma once
// Table entry 63: the sky's moon (scale, growth, shadow, full and doom
// states, a timed fade between them), queued 3D work on references, model
// stamps of references, a console-command timer, and stored-ammunition
// queries that have nothing stored to report.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr std::size_t QUEUED_3D_REFS_CAP = 1024;
inline constexpr std::size_t DEFERRED_3D_UPDATES_CAP = 4096;

script::CommandResult moon_ref_clone_commands(Game& game, const CommandContext& context, std::string_view name,
                                              bool explicit_receiver, FormId explicit_ref,
                                              std::optional<FormId> receiver,
                                              std::span<const script::ScriptValue> args);

// Applies the fade's targets once half its time has passed, and ends it
// when its time is up.
void moon_fade_step(Game& game);

inline constexpr CommandNames MOON_REF_CLONE_NAMES{
    "\x0c" "setmoonscale" "\x0c" "getmoonangle" "\x0d" "setmoongrowth" "\x11" "setmoonshadowmult"
    "\x0b" "setmoonfull" "\x0b" "setmoondoom" "\x0e" "setmoondoomset" "\x10" "getmoondoomstate"
    "\x0b" "setmoonfade" "\x17" "armqueuedconsolecommand" "\x0a" "queueref3d" "\x10" "deferrefupdate3d"
    "\x0b" "detachref3d" "\x08" "stampref" "\x0d" "queuerefclone" "\x11" "queuerefclonehard"
    "\x0e" "clearrefstamps" "\x0d" "isrefmidclone" "\x15" "getrefclonequeuecount" "\x0d" "getstoredclip"
    "\x13" "getstoredammorounds" "\x11" "getstoredammotype" "\x11" "getstoredammoform"};
static_assert(MOON_REF_CLONE_NAMES.well_formed());

}  // namespace ziz::game
