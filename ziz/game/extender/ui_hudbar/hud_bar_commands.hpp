/*
 * Declares the command handlers that the dispatcher can reach, all with one signature: the game
 * state and the call go in, a script result comes out. They keep no state of their own; bars live
 * in the game's menu state, so the effect of one command is seen by the next. A script creates a
 * bar first, then shapes, fills and shows it by name.
 */
#pragma once
// The 33 "hudbar" commands of table entry 86. A bar is named by argument 0
// and looked up among the calling mod's bars first.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The names, packed from the module's list.
extern const CommandNames HUD_BAR_NAMES;

namespace hudbar {

using script::CommandResult;

CommandResult create_bar(Game& game, const DispatchCall& call);
CommandResult bar_exists(Game& game, const DispatchCall& call);
CommandResult set_pos(Game& game, const DispatchCall& call);
CommandResult destroy_bar(Game& game, const DispatchCall& call);
CommandResult set_zoom(Game& game, const DispatchCall& call);
CommandResult set_size(Game& game, const DispatchCall& call);
CommandResult set_item(Game& game, const DispatchCall& call);
CommandResult show_bar(Game& game, const DispatchCall& call);
CommandResult set_alpha(Game& game, const DispatchCall& call);
CommandResult set_depth(Game& game, const DispatchCall& call);
CommandResult set_color(Game& game, const DispatchCall& call);
CommandResult set_indent(Game& game, const DispatchCall& call);
// Argument 0 decides the shape of the answer: a flat list of names, or a list holding three lists.
CommandResult get_all_bars(Game& game, const DispatchCall& call);
CommandResult get_bar_visible(Game& game, const DispatchCall& call);
CommandResult set_visible(Game& game, const DispatchCall& call);
// Sets a second pair of sizes, kept apart from the one set_size writes.
CommandResult set_size_alt(Game& game, const DispatchCall& call);
CommandResult set_texture(Game& game, const DispatchCall& call);
// Works from the elements visible at the time of the call, so positions and sizes should be set
// before it.
CommandResult set_auto_pos(Game& game, const DispatchCall& call);
CommandResult get_bar_trait(Game& game, const DispatchCall& call);
CommandResult set_bar_trait(Game& game, const DispatchCall& call);
CommandResult set_rotation(Game& game, const DispatchCall& call);
CommandResult set_value_max(Game& game, const DispatchCall& call);
CommandResult set_form_list(Game& game, const DispatchCall& call);
CommandResult get_debug_info(Game& game, const DispatchCall& call);
CommandResult set_text_trait(Game& game, const DispatchCall& call);
CommandResult set_text_string(Game& game, const DispatchCall& call);
CommandResult set_meter_trait(Game& game, const DispatchCall& call);
CommandResult set_value_float(Game& game, const DispatchCall& call);
CommandResult destroy_all_bars(Game& game, const DispatchCall& call);
CommandResult set_system_color(Game& game, const DispatchCall& call);
CommandResult get_all_bars_debug_info(Game& game, const DispatchCall& call);
CommandResult get_element_ui_path(Game& game, const DispatchCall& call);
// Takes a fraction from 0 to 1, so passing 50 fills the bar completely.
CommandResult set_value_percentage(Game& game, const DispatchCall& call);

}  // namespace hudbar

}  // namespace ziz::game
