#pragma once
// The commands the dispatcher answers itself once every command module has
// declined a name: names, races and scripts of forms, the load order, the
// factions and AI packages of actor bases, faction rank titles, equipped
// and carried items, the edited form lists, quest-script variables, and
// the direct record-field getters.

#include <array>
#include <optional>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// Their names: a name outside the list is not one of them.
inline constexpr std::array<std::string_view, 63> DISPATCHER_COMMAND_NAMES{
    // the direct record-field getters
    "getweight", "getarmordt", "getitemvalue", "getbasehealth", "getarmorarmorrating", "getnpcheight",
    "getnpcweight", "gethairlength", "getammospeed", "getammoconsumedpercent", "getammocasing", "getrepairlist",
    "geteyes", "gethair", "getweaponhasscope", "getweaponisautomatic", "getweaponlongbursts", "getmodelpath",
    "geticonpath", "gettexturepath", "getbipedmodelpath", "getequiptype", "gethaircolor",
    // quest-script variables
    "setvariable", "setrefvariable", "setstringvariable", "hasvariable", "getvariable", "getrefvariable",
    "getarrayvariable", "getstringvariable",
    // faction ranks and quest objectives
    "getnumranks", "getnthfactionrankname", "getfactionranknames", "getfactionrankfemalenames",
    "getquestobjectivecount", "getnthquestobjective",
    // actor bases and inventories
    "getrace", "getbasenumfactions", "getbasenthfaction", "getbasenthrank", "getpackagecount", "getnthpackage",
    "getpackagetargetdistance", "getequippedobject", "getinventoryobject",
    // names, scripts, cells, packages and the load order
    "getname", "getscript", "isscripted", "getparentcell", "getparentcellowner", "getowningfactionrequiredrank",
    "getactorbaseflagslow", "getactorbaseflagshigh", "getcurrentpackage", "getnumloadedmods", "getnthmodname",
    // the edited form lists
    "listclear", "listaddform", "listremoveform", "listremoventhform", "listgetnthform", "listgetformindex"};
inline constexpr auto DISPATCHER_COMMAND_PACKED_NAMES =
    pack_command_names<packed_names_size(DISPATCHER_COMMAND_NAMES)>(DISPATCHER_COMMAND_NAMES);

// None when the name is not one of them.
std::optional<script::CommandResult> dispatcher_command(Game& game, const DispatchCall& call);

}  // namespace ziz::game
