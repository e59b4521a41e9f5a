/*
 * Declares the script command handlers for record links and pairs each with its command name in
 * one constexpr table. The handlers share one signature: they take the running Game, which they
 * may change, and the DispatchCall, and give back a script::CommandResult. Most come as a getter
 * and a setter for the same link, while three stand alone. The table is fixed at compile time and
 * holds no state of its own.
 */
#pragma once
// The gap filler's record links: model paths and textures, sounds, and the
// forms a record names (an armour's audio template, a projectile's
// explosion, an impact data set's impacts, a worldspace's climate and image
// space).

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game::gaps {

// The getters take a non-const Game just as the setters do, because one table type holds them all.
// A const reference here would give the function a different type from its neighbours.
script::CommandResult get_impact_data_model(Game& game, const DispatchCall& call);
script::CommandResult set_impact_data_model(Game& game, const DispatchCall& call);
script::CommandResult get_weapon_shell_casing_model(Game& game, const DispatchCall& call);
script::CommandResult set_weapon_shell_casing_model(Game& game, const DispatchCall& call);
script::CommandResult get_climate_sun_texture(Game& game, const DispatchCall& call);
script::CommandResult set_climate_sun_texture(Game& game, const DispatchCall& call);
script::CommandResult get_climate_sun_glare_texture(Game& game, const DispatchCall& call);
script::CommandResult set_climate_sun_glare_texture(Game& game, const DispatchCall& call);
script::CommandResult get_climate_night_sky_model(Game& game, const DispatchCall& call);
script::CommandResult set_climate_night_sky_model(Game& game, const DispatchCall& call);
// No getter is paired with this setter, so its row in the table stands alone.
script::CommandResult set_biped_model_path_alt(Game& game, const DispatchCall& call);
script::CommandResult get_armor_audio_template(Game& game, const DispatchCall& call);
script::CommandResult set_armor_audio_template(Game& game, const DispatchCall& call);
script::CommandResult get_projectile_explosion(Game& game, const DispatchCall& call);
script::CommandResult set_projectile_explosion(Game& game, const DispatchCall& call);
script::CommandResult set_explosion_trait_form(Game& game, const DispatchCall& call);
script::CommandResult get_impact_data_set_form(Game& game, const DispatchCall& call);
script::CommandResult set_impact_data_set_form(Game& game, const DispatchCall& call);
script::CommandResult get_worldspace_climate(Game& game, const DispatchCall& call);
script::CommandResult set_worldspace_climate(Game& game, const DispatchCall& call);
script::CommandResult get_worldspace_image_space(Game& game, const DispatchCall& call);
script::CommandResult set_worldspace_image_space(Game& game, const DispatchCall& call);
// The pickup sound can only be read through this table, while the weapon sound below can also be
// set.
script::CommandResult get_pickup_sound(Game& game, const DispatchCall& call);
script::CommandResult get_weapon_sound(Game& game, const DispatchCall& call);
script::CommandResult set_weapon_sound(Game& game, const DispatchCall& call);

// Each name is the handler's own name without the underscores, so set_biped_model_path_alt is
// listed as setbipedmodelpathalt. Only the shared row ties a name to its handler: a getter put in
// a setter's row would still compile, since the types are equal. A new command needs a declaration
// above and a row here.
inline constexpr ModuleCommand RECORD_LINK_COMMANDS[] = {
    {"getimpactdatamodel", get_impact_data_model},
    {"setimpactdatamodel", set_impact_data_model},
    {"getweaponshellcasingmodel", get_weapon_shell_casing_model},
    {"setweaponshellcasingmodel", set_weapon_shell_casing_model},
    {"getclimatesuntexture", get_climate_sun_texture},
    {"setclimatesuntexture", set_climate_sun_texture},
    {"getclimatesunglaretexture", get_climate_sun_glare_texture},
    {"setclimatesunglaretexture", set_climate_sun_glare_texture},
    {"getclimatenightskymodel", get_climate_night_sky_model},
    {"setclimatenightskymodel", set_climate_night_sky_model},
    {"setbipedmodelpathalt", set_biped_model_path_alt},
    {"getarmoraudiotemplate", get_armor_audio_template},
    {"setarmoraudiotemplate", set_armor_audio_template},
    {"getprojectileexplosion", get_projectile_explosion},
    {"setprojectileexplosion", set_projectile_explosion},
    {"setexplosiontraitform", set_explosion_trait_form},
    {"getimpactdatasetform", get_impact_data_set_form},
    {"setimpactdatasetform", set_impact_data_set_form},
    {"getworldspaceclimate", get_worldspace_climate},
    {"setworldspaceclimate", set_worldspace_climate},
    {"getworldspaceimagespace", get_worldspace_image_space},
    {"setworldspaceimagespace", set_worldspace_image_space},
    {"getpickupsound", get_pickup_sound},
    {"getweaponsound", get_weapon_sound},
    {"setweaponsound", set_weapon_sound},
};

}  // namespace ziz::game::gaps
