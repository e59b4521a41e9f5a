/*
 * Declares the handlers of the world commands and pairs them with the lower-case names scripts
 * call them by. The handlers share one signature, which lets the table hold them as plain rows. A
 * new command therefore needs a declaration here, a body with the same signature and a row in the
 * table.
 */
#pragma once
// The gap filler's world commands: night and the climates' weathers, cells,
// globals, navmeshes, terrain and the rays cast into the world.

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"

namespace ziz::game::gaps {

script::CommandResult is_night(Game& game, const DispatchCall& call);
script::CommandResult get_current_climate(Game& game, const DispatchCall& call);
// Answers 0 when no climate is given; valid indexes for the three commands below run from 0 to
// this count less one.
script::CommandResult get_climate_num_weather_types(Game& game, const DispatchCall& call);
script::CommandResult get_climate_nth_weather_type(Game& game, const DispatchCall& call);
script::CommandResult get_climate_nth_weather_global(Game& game, const DispatchCall& call);
script::CommandResult get_climate_nth_weather_chance(Game& game, const DispatchCall& call);
script::CommandResult get_cell_image_space(Game& game, const DispatchCall& call);
script::CommandResult get_owner_of_cell(Game& game, const DispatchCall& call);
script::CommandResult get_global_value(Game& game, const DispatchCall& call);
script::CommandResult set_global_value(Game& game, const DispatchCall& call);
script::CommandResult set_global_variable(Game& game, const DispatchCall& call);
script::CommandResult get_global_time_multiplier(Game& game, const DispatchCall& call);
script::CommandResult enable_nav_mesh_alt(Game& game, const DispatchCall& call);
script::CommandResult disable_nav_mesh_alt(Game& game, const DispatchCall& call);
script::CommandResult get_terrain_height(Game& game, const DispatchCall& call);
// Arguments are x, y, z of the start, then x, y, z of the end.
script::CommandResult get_p2p_ray_cast_range(Game& game, const DispatchCall& call);
// Answers -1 when the crosshair meets nothing, so 0 remains a real distance.
script::CommandResult get_reticle_range(Game& game, const DispatchCall& call);
script::CommandResult get_crosshair_water(Game& game, const DispatchCall& call);

// Both getter names for globals share one handler, while the two setters differ in how they accept
// the global. The refresh command has no handler of its own and goes to answer_zero. Being inline,
// the table is one object across all the files that include it.
inline constexpr ModuleCommand WORLD_COMMANDS[] = {
    {"isnight", is_night},
    {"getcurrentclimate", get_current_climate},
    {"refreshcurrentclimate", answer_zero},
    {"getclimatenumweathertypes", get_climate_num_weather_types},
    {"getclimatenthweathertype", get_climate_nth_weather_type},
    {"getclimatenthweatherglobal", get_climate_nth_weather_global},
    {"getclimatenthweatherchance", get_climate_nth_weather_chance},
    {"getcellimagespace", get_cell_image_space},
    {"getownerofcell", get_owner_of_cell},
    {"getglobalvalue", get_global_value},
    {"getglobalvariable", get_global_value},
    {"setglobalvalue", set_global_value},
    {"setglobalvariable", set_global_variable},
    {"getglobaltimemultiplier", get_global_time_multiplier},
    {"enablenavmeshalt", enable_nav_mesh_alt},
    {"disablenavmeshalt", disable_nav_mesh_alt},
    {"getterrainheight", get_terrain_height},
    {"getp2praycastrange", get_p2p_ray_cast_range},
    {"getreticlerange", get_reticle_range},
    {"getcrosshairwater", get_crosshair_water},
};

}  // namespace ziz::game::gaps
