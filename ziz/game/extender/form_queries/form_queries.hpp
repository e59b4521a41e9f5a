#pragma once
// Table entry 18: queries about actors and forms (ownership, race and
// class names, perk ranks, base and live factions, packages, spells, item
// mods of weapons, biped masks), the current conversation, the first
// inventory reference of an item, and the key and control queries.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult form_query_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

inline constexpr CommandNames FORM_QUERY_NAMES{
    "\x07" "isowned" "\x0c" "hasownership" "\x0b" "getracename" "\x0b" "getraceeyes" "\x0c" "getracehairs"
    "\x0b" "getperkrank" "\x0e" "getaltperkrank" "\x0f" "getbasefactions" "\x0c" "getbaseranks"
    "\x11" "getactivefactions" "\x0e" "getactiveranks" "\x0e" "getnameofclass" "\x0f" "getbasepackages"
    "\x0f" "getobjecteffect" "\x16" "getbasespelllistspells" "\x10" "isplayerswimming"
    "\x11" "getdialoguetarget" "\x12" "getdialoguesubject" "\x12" "getdialoguespeaker"
    "\x12" "getfirstrefforitem" "\x11" "getnextrefforitem" "\x10" "getweaponitemmod"
    "\x16" "getweaponitemmodeffect" "\x16" "getweaponitemmodvalue1" "\x16" "getweaponitemmodvalue2"
    "\x15" "getequipmentslotsmask" "\x15" "getequipmentbipedmask" "\x09" "iscontrol" "\x0e" "getpressedkeys"
    "\x0f" "getdisabledkeys"};
static_assert(FORM_QUERY_NAMES.well_formed() && FORM_QUERY_NAMES.size() == 30);

}  // namespace ziz::game
