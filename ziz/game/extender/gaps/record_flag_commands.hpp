/*
 * Declares the handlers for record flags and form queries and lists them in a compile-time table
 * from script name to function. All of them share one signature, which lets the table hold plain
 * function pointers. Two weapon handlers appear under two names each, so a change to either
 * reaches both of its script commands.
 */
#pragma once
// The gap filler's record flags, values and form queries: the flag words of
// cells, worldspaces, projectiles, explosions, weapons and packages, a
// form's value, description and name, creature and destruction data, bounds,
// and the forms of a type, a keyword, a recipe's outputs or a base's
// references.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game::gaps {

// The flag getters answer 0 for a clear bit and also for a form or bit they refuse, so a script
// cannot tell these cases apart.
script::CommandResult get_cell_flag(Game& game, const DispatchCall& call);
script::CommandResult get_worldspace_flag(Game& game, const DispatchCall& call);
script::CommandResult set_worldspace_flag(Game& game, const DispatchCall& call);
script::CommandResult get_projectile_flag(Game& game, const DispatchCall& call);
script::CommandResult set_projectile_flag(Game& game, const DispatchCall& call);
script::CommandResult set_explosion_flag(Game& game, const DispatchCall& call);
script::CommandResult get_weapon_has_flag(Game& game, const DispatchCall& call);
script::CommandResult set_weapon_has_flag(Game& game, const DispatchCall& call);
script::CommandResult get_package_flag(Game& game, const DispatchCall& call);
script::CommandResult set_package_flag(Game& game, const DispatchCall& call);
script::CommandResult set_value_alt(Game& game, const DispatchCall& call);
script::CommandResult set_form_description(Game& game, const DispatchCall& call);
// Takes the text first and the form second, the reverse of set_form_description, and falls back to
// the receiver when no form is given.
script::CommandResult set_full_name_alt(Game& game, const DispatchCall& call);
script::CommandResult get_creature_type(Game& game, const DispatchCall& call);
script::CommandResult get_body_part_data(Game& game, const DispatchCall& call);
script::CommandResult get_skeleton_model(Game& game, const DispatchCall& call);
script::CommandResult get_destruction_data_health(Game& game, const DispatchCall& call);
script::CommandResult set_destruction_data_health(Game& game, const DispatchCall& call);
script::CommandResult get_destruction_data_num_stages(Game& game, const DispatchCall& call);
// Takes the axis first, as a letter or a number, and then the form, with the receiver as fallback.
// The answer is 0 when the base has no bounds.
script::CommandResult get_object_dimensions(Game& game, const DispatchCall& call);
script::CommandResult get_is_item(Game& game, const DispatchCall& call);
script::CommandResult is_armor_addon(Game& game, const DispatchCall& call);
// The type number is required in practice, since it falls back to -1; a second argument narrows
// the list to ids with that top byte.
script::CommandResult get_loaded_type_array(Game& game, const DispatchCall& call);
script::CommandResult get_keyword_forms(Game& game, const DispatchCall& call);
script::CommandResult get_recipe_output_forms(Game& game, const DispatchCall& call);
script::CommandResult get_form_refs(Game& game, const DispatchCall& call);

// Keys are lower case without underscores, and new rows should follow suit. "weaponhasflag"
// repeats "getweaponhasflag" and "setweaponflag" repeats "setweaponhasflag", so keep each pair on
// the same handler. A handler declared above is reachable through this table only if it has a row.
inline constexpr ModuleCommand RECORD_FLAG_COMMANDS[] = {
    {"getcellflag", get_cell_flag},
    {"getworldspaceflag", get_worldspace_flag},
    {"setworldspaceflag", set_worldspace_flag},
    {"getprojectileflag", get_projectile_flag},
    {"setprojectileflag", set_projectile_flag},
    {"setexplosionflag", set_explosion_flag},
    {"getweaponhasflag", get_weapon_has_flag},
    {"setweaponhasflag", set_weapon_has_flag},
    {"weaponhasflag", get_weapon_has_flag},
    {"setweaponflag", set_weapon_has_flag},
    {"getpackageflag", get_package_flag},
    {"setpackageflag", set_package_flag},
    {"setvaluealt", set_value_alt},
    {"setformdescription", set_form_description},
    {"setfullnamealt", set_full_name_alt},
    {"getcreaturetype", get_creature_type},
    {"getbodypartdata", get_body_part_data},
    {"getskeletonmodel", get_skeleton_model},
    {"getdestructiondatahealth", get_destruction_data_health},
    {"setdestructiondatahealth", set_destruction_data_health},
    {"getdestructiondatanumstages", get_destruction_data_num_stages},
    {"getobjectdimensions", get_object_dimensions},
    {"getisitem", get_is_item},
    {"isarmoraddon", is_armor_addon},
    {"getloadedtypearray", get_loaded_type_array},
    {"getkeywordforms", get_keyword_forms},
    {"getrecipeoutputforms", get_recipe_output_forms},
    {"getformrefs", get_form_refs},
};

}  // namespace ziz::game::gaps
