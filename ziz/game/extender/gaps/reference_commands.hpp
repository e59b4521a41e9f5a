/*
 * Declares the command handlers and binds them to the names that scripts call them by. They share
 * one signature, so that REFERENCE_COMMANDS can hold them as plain function pointers beside their
 * names. A handler reads its receiver and arguments from the DispatchCall and hands its answer
 * back as a CommandResult, while lasting effects go into the Game passed by reference.
 */
#pragma once
// The gap filler's references and inventories: moving and pushing
// references, their names, persistence, mines and activation, the items a
// reference or a base holds, drops, weight, the player's clip and the
// condition and mods of an inventory reference.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game::gaps {

script::CommandResult set_pos_ex(Game& game, const DispatchCall& call);
script::CommandResult push_object(Game& game, const DispatchCall& call);
// Two answers are not distances: 0 when the receiver or the other reference is missing, and the
// largest float when the two share neither cell nor worldspace.
script::CommandResult get_distance_2d(Game& game, const DispatchCall& call);
script::CommandResult set_persistent(Game& game, const DispatchCall& call);
script::CommandResult set_ref_name(Game& game, const DispatchCall& call);
script::CommandResult get_mine_armed(Game& game, const DispatchCall& call);
script::CommandResult get_interaction_disabled(Game& game, const DispatchCall& call);
script::CommandResult set_interaction_disabled(Game& game, const DispatchCall& call);
// Answers an array, or the number 0 when there is nothing to list.
script::CommandResult get_dropped_refs(Game& game, const DispatchCall& call);
script::CommandResult drop_alt(Game& game, const DispatchCall& call);
// This and base_remove_item change the list of a base form, named by the third argument; the
// receiver plays no part.
script::CommandResult base_add_item(Game& game, const DispatchCall& call);
script::CommandResult base_remove_item(Game& game, const DispatchCall& call);
script::CommandResult get_all_items(Game& game, const DispatchCall& call);
script::CommandResult get_base_items(Game& game, const DispatchCall& call);
script::CommandResult pick_from_list(Game& game, const DispatchCall& call);
script::CommandResult get_inventory_weight(Game& game, const DispatchCall& call);
script::CommandResult get_encumbrance_rate(Game& game, const DispatchCall& call);
script::CommandResult get_equipped_item_ref(Game& game, const DispatchCall& call);
script::CommandResult get_current_ammo_rounds(Game& game, const DispatchCall& call);
script::CommandResult set_current_ammo_rounds(Game& game, const DispatchCall& call);
// This and set_weapon_ref_mod_flags need a temporary inventory reference as receiver, such as
// get_equipped_item_ref answers, and change one unit of the stack.
script::CommandResult set_item_ref_current_health(Game& game, const DispatchCall& call);
script::CommandResult set_weapon_ref_mod_flags(Game& game, const DispatchCall& call);
script::CommandResult get_container_respawns(Game& game, const DispatchCall& call);
script::CommandResult set_container_respawns(Game& game, const DispatchCall& call);

// Names are written in lower case without separators. A new command needs its declaration above
// and an entry here; being inline, the table is one object across all files that include it.
inline constexpr ModuleCommand REFERENCE_COMMANDS[] = {
    {"setposex", set_pos_ex},
    {"pushobject", push_object},
    {"getdistance2d", get_distance_2d},
    {"setpersistent", set_persistent},
    {"setrefname", set_ref_name},
    {"getminearmed", get_mine_armed},
    {"getinteractiondisabled", get_interaction_disabled},
    {"setinteractiondisabled", set_interaction_disabled},
    {"getdroppedrefs", get_dropped_refs},
    {"dropalt", drop_alt},
    {"baseadditem", base_add_item},
    {"baseremoveitem", base_remove_item},
    {"getallitems", get_all_items},
    {"getbaseitems", get_base_items},
    {"pickfromlist", pick_from_list},
    {"getinventoryweight", get_inventory_weight},
    {"getencumbrancerate", get_encumbrance_rate},
    {"getequippeditemref", get_equipped_item_ref},
    {"getcurrentammorounds", get_current_ammo_rounds},
    {"setcurrentammorounds", set_current_ammo_rounds},
    {"setitemrefcurrenthealth", set_item_ref_current_health},
    {"setweaponrefmodflags", set_weapon_ref_mod_flags},
    {"getcontainerrespawns", get_container_respawns},
    {"setcontainerrespawns", set_container_respawns},
};

}  // namespace ziz::game::gaps
