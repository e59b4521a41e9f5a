#pragma once
// Table entry 23: the JohnnyGuitar commands over base forms: book flags and
// skills, music-type paths and loudness, faction flags, a creature's combat
// skill, container sounds, race and weapon model paths, lighting-template
// traits, an actor base's scale, and Sign. Reads go through the record-edit
// overlay first; writes go into it.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult jg_base_form_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

inline constexpr CommandNames JG_BASE_FORM_NAMES{
    "\x04" "sign" "\x0c" "getbasescale" "\x0d" "getbasedscale" "\x0c" "getbookflags" "\x0c" "setbookflags"
    "\x0c" "getbookskill" "\x0c" "setbookskill" "\x10" "getmusictypepath" "\x0e" "getmusictypedb"
    "\x0e" "setmusictypedb" "\x0f" "getfactionflags" "\x0f" "setfactionflags" "\x16" "getcreaturecombatskill"
    "\x11" "getcontainersound" "\x11" "setcontainersound" "\x15" "getcontaineropensound"
    "\x16" "getcontainerclosesound" "\x14" "getracebodymodelpath" "\x14" "getraceheadmodelpath"
    "\x17" "getweaponworldmodelpath" "\x17" "setweaponworldmodelpath" "\x1f" "getlightingtemplatetraitnumeric"
    "\x1f" "setlightingtemplatetraitnumeric"};
static_assert(JG_BASE_FORM_NAMES.well_formed());

}  // namespace ziz::game
