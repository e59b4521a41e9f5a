/*
 * Binds 33 script command names to their handlers in one constant table and runs a dispatched call
 * through it. The packed names are computed from the same table while compiling, so the published
 * names and the handlers behind them cannot drift apart. The on_call wrapper turns a dispatched
 * call into the Call that a handler takes.
 */
#include "ziz/game/extender/inventory_refs/inventory_refs.hpp"

#include "ziz/game/extender/inventory_refs/ir_call.hpp"

namespace ziz::game {

namespace {

using namespace inventory_refs;

// Three handlers stand under two names each: copy_ir, equip_me and leveled_refs. Call carries the
// name, so such a handler can tell which command was used.
constexpr ModuleCommand COMMANDS[] = {
    {"createtempref", on_call<create_temp_ref>},
    {"copyir", on_call<copy_ir>},
    {"copyiralt", on_call<copy_ir>},
    {"removemeir", on_call<remove_me_ir>},
    {"equipme", on_call<equip_me>},
    {"unequipme", on_call<equip_me>},
    {"equipitem2", on_call<equip_item2>},
    {"getcurrenthealth", on_call<get_current_health>},
    {"setcurrenthealth", on_call<set_current_health>},
    {"getequippedcurrenthealth", on_call<equipped_health>},
    {"setequippedcurrenthealth", on_call<set_equipped_health>},
    {"hasammoequipped", on_call<has_ammo_equipped>},
    {"getweaponcanuseammo", on_call<weapon_can_use_ammo>},
    {"getequippedweaponcanuseammo", on_call<equipped_weapon_can_use_ammo>},
    {"getequippedweaponusesammolist", on_call<equipped_weapon_uses_ammo_list>},
    {"isequippedammoinlist", on_call<is_equipped_ammo_in_list>},
    {"getplayercurrentammo", on_call<player_current_ammo>},
    {"getplayercurrentammorounds", on_call<player_ammo_rounds>},
    {"buildref", on_call<build_ref>},
    {"getselfalt", on_call<get_self_alt>},
    {"getageclass", on_call<age_class>},
    {"setquestitem", on_call<set_quest_item>},
    {"setisplayable", on_call<set_is_playable>},
    {"getheadparts", on_call<head_parts>},
    {"getlevcreaturerefs", on_call<leveled_refs>},
    {"getlevcharacterrefs", on_call<leveled_refs>},
    {"getingrid", on_call<in_grid>},
    {"getingridincell", on_call<in_grid_in_cell>},
    {"getlocalrefindex", on_call<local_ref_index>},
    {"getheadinganglex", on_call<heading_angle_x>},
    {"resetallvariables", on_call<reset_variables>},
    {"getgridstoload", on_call<grids_to_load>},
    {"comparescripts", on_call<compare_scripts>},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// Adding or dropping a row needs this count changed too, or the build stops.
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 33);

}  // namespace

// constinit stops the build unless the names are ready before dynamic initialisers run.
constinit const CommandNames INVENTORY_REF_NAMES = PACKED.names();

// The span views a static array, so it stays valid for the whole run.
std::span<const ModuleCommand> inventory_ref_command_list() { return COMMANDS; }

script::CommandResult inventory_ref_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
