/*
 * Declares one handler per script command and pairs each with its script name in a table built at
 * compile time. Each handler has the same signature, so a dispatcher can look up a name and call
 * through the stored pointer without knowing the command. The handlers get their input from the
 * DispatchCall and hand back a CommandResult, with the Game as the state they work on.
 */
#pragma once
// The gap filler's magic effects and perks: the effects of magic items and
// ammunition, base effects' flags and values, perks' flags, levels and
// entries, the player's perks, JohnnyGuitar's perk handlers, and a weapon's
// calculated damage.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game::gaps {

// Getters take a mutable Game as well, because a row of the table stores one function type; a
// const parameter here would no longer match ModuleCommand.
script::CommandResult get_num_effects(Game& game, const DispatchCall& call);
script::CommandResult get_nth_effect_base(Game& game, const DispatchCall& call);
script::CommandResult set_nth_effect_base(Game& game, const DispatchCall& call);
script::CommandResult get_num_ammo_effects(Game& game, const DispatchCall& call);
script::CommandResult get_nth_ammo_effect(Game& game, const DispatchCall& call);
script::CommandResult get_ammo_effect_trait_numeric(Game& game, const DispatchCall& call);
script::CommandResult get_base_effect_av(Game& game, const DispatchCall& call);
script::CommandResult get_base_effect_archetype(Game& game, const DispatchCall& call);
script::CommandResult get_base_effect_flag(Game& game, const DispatchCall& call);
script::CommandResult get_effect_flag(Game& game, const DispatchCall& call);
script::CommandResult get_is_poison(Game& game, const DispatchCall& call);
script::CommandResult set_object_effect(Game& game, const DispatchCall& call);
script::CommandResult get_perk_flag(Game& game, const DispatchCall& call);
script::CommandResult set_perk_flag(Game& game, const DispatchCall& call);
script::CommandResult get_perk_level(Game& game, const DispatchCall& call);
script::CommandResult set_perk_level(Game& game, const DispatchCall& call);
script::CommandResult get_perk_entry_count(Game& game, const DispatchCall& call);
script::CommandResult get_nth_perk_entry_type(Game& game, const DispatchCall& call);
script::CommandResult get_nth_perk_entry_function(Game& game, const DispatchCall& call);
script::CommandResult get_nth_perk_entry_string(Game& game, const DispatchCall& call);
script::CommandResult get_player_perks(Game& game, const DispatchCall& call);
// The script names of this handler and the next carry a "johnny" that the C++ names leave out, so
// search the table below when tracing a script call back to its handler.
script::CommandResult set_on_add_perk_event_handler(Game& game, const DispatchCall& call);
script::CommandResult set_on_remove_perk_event_handler(Game& game, const DispatchCall& call);
script::CommandResult get_calculated_weapon_dps(Game& game, const DispatchCall& call);
script::CommandResult get_calculated_weapon_damage(Game& game, const DispatchCall& call);

// Keys are written in lower case without underscores, and a new row should keep that form. A
// command needs both its declaration above and a row here: a declared handler with no row is not
// reachable through this table. Being inline constexpr, the array can be included by several
// source files and still is one object, with nothing to set up at run time.
inline constexpr ModuleCommand MAGIC_PERK_COMMANDS[] = {
    {"getnumeffects", get_num_effects},
    {"getntheffectbase", get_nth_effect_base},
    {"setntheffectbase", set_nth_effect_base},
    {"getnumammoeffects", get_num_ammo_effects},
    {"getnthammoeffect", get_nth_ammo_effect},
    {"getammoeffecttraitnumeric", get_ammo_effect_trait_numeric},
    {"getbaseeffectav", get_base_effect_av},
    {"getbaseeffectarchetype", get_base_effect_archetype},
    {"getbaseeffectflag", get_base_effect_flag},
    {"geteffectflag", get_effect_flag},
    {"getispoison", get_is_poison},
    {"setobjecteffect", set_object_effect},
    {"getperkflag", get_perk_flag},
    {"setperkflag", set_perk_flag},
    {"getperklevel", get_perk_level},
    {"setperklevel", set_perk_level},
    {"getperkentrycount", get_perk_entry_count},
    {"getnthperkentrytype", get_nth_perk_entry_type},
    {"getnthperkentryfunction", get_nth_perk_entry_function},
    {"getnthperkentrystring", get_nth_perk_entry_string},
    {"getplayerperks", get_player_perks},
    {"setjohnnyonaddperkeventhandler", set_on_add_perk_event_handler},
    {"setjohnnyonremoveperkeventhandler", set_on_remove_perk_event_handler},
    {"getcalculatedweapondps", get_calculated_weapon_dps},
    {"getcalculatedweapondamage", get_calculated_weapon_damage},
};

}  // namespace ziz::game::gaps
