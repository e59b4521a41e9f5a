/*
 * Declares one function per console command through a single macro, so they all take the same
 * parameters and return the same type. A handler gets the game it may change, the context of the
 * call and the words given to the command, and it returns either the lines to print or an error.
 * The macro is undefined at the end so that it does not leak into files that include this one.
 */
#pragma once
// The console commands' handlers, by the rows of the command table.

#include "ziz/game/functions/console/commands.hpp"

namespace ziz::game::console {

// A definition must repeat these parameter types exactly. A changed type would make a separate
// overload and leave the declared function without a body at link time.
#define ZIZ_CONSOLE_HANDLER(name) Result<ConsoleLines> name(Game& game, const ConsoleCall& call, ConsoleWords words)

// Quests and variables.
ZIZ_CONSOLE_HANDLER(show_quest_targets);
ZIZ_CONSOLE_HANDLER(move_to_quest_target);
ZIZ_CONSOLE_HANDLER(show_quest_stages);
ZIZ_CONSOLE_HANDLER(show_quest_vars);
ZIZ_CONSOLE_HANDLER(show_vars);
ZIZ_CONSOLE_HANDLER(show_quests);
ZIZ_CONSOLE_HANDLER(complete_all_quest_stages);
ZIZ_CONSOLE_HANDLER(start_all_quests);
// References and resets.
ZIZ_CONSOLE_HANDLER(show_inventory);
ZIZ_CONSOLE_HANDLER(get_actor_value_info);
ZIZ_CONSOLE_HANDLER(pick_ref_by_id);
ZIZ_CONSOLE_HANDLER(show_global);
ZIZ_CONSOLE_HANDLER(reset_dialogue_flags);
ZIZ_CONSOLE_HANDLER(reset_all_terminals);
// Settings.
ZIZ_CONSOLE_HANDLER(set_game_setting);
ZIZ_CONSOLE_HANDLER(set_string_setting);
ZIZ_CONSOLE_HANDLER(ini_setting);
// Host requests and menus.
ZIZ_CONSOLE_HANDLER(quit_game);
ZIZ_CONSOLE_HANDLER(close_all_menus);
ZIZ_CONSOLE_HANDLER(save_game);
ZIZ_CONSOLE_HANDLER(load_game);
ZIZ_CONSOLE_HANDLER(toggle_fog_of_war);
ZIZ_CONSOLE_HANDLER(show_lock_pick_menu);
ZIZ_CONSOLE_HANDLER(place_location_marker);
ZIZ_CONSOLE_HANDLER(clear_location_markers);
ZIZ_CONSOLE_HANDLER(show_first_person);
ZIZ_CONSOLE_HANDLER(test_race_sex_terminal);
ZIZ_CONSOLE_HANDLER(clear_screen_blood);
// World and actors.
ZIZ_CONSOLE_HANDLER(kill_all_actors_command);
ZIZ_CONSOLE_HANDLER(delete_reference);
ZIZ_CONSOLE_HANDLER(mfg);
ZIZ_CONSOLE_HANDLER(set_velocity);
ZIZ_CONSOLE_HANDLER(persistent_ref_count);
ZIZ_CONSOLE_HANDLER(set_default_open);
ZIZ_CONSOLE_HANDLER(mod_scale);

#undef ZIZ_CONSOLE_HANDLER

}  // namespace ziz::game::console
