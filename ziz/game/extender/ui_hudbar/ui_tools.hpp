#pragma once
// The tile tools and gradual-change commands of table entry 86: dumps,
// element and value types, traits set across a subtree, list-box sorting,
// text measuring and the gradients of single traits.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The names, packed from the module's list.
extern const CommandNames UI_TOOL_NAMES;
extern const CommandNames UI_ATTACH_NAMES;

namespace ui_tool {

using script::CommandResult;

CommandResult dump_tile_info(Game& game, const DispatchCall& call);
CommandResult dump_tile_info_all(Game& game, const DispatchCall& call);
CommandResult dump_tile_info_to_array(Game& game, const DispatchCall& call);
CommandResult add_trait_to_tile(Game& game, const DispatchCall& call);
CommandResult sort_list_box(Game& game, const DispatchCall& call);
CommandResult get_value_type(Game& game, const DispatchCall& call);
CommandResult get_element_type(Game& game, const DispatchCall& call);
CommandResult set_float_multiple(Game& game, const DispatchCall& call);
CommandResult set_float_gradual(Game& game, const DispatchCall& call);
CommandResult set_string_reveal(Game& game, const DispatchCall& call);
CommandResult gradual_mode(Game& game, const DispatchCall& call);
CommandResult gradual_timer(Game& game, const DispatchCall& call);
CommandResult gradual_active_for_tile(Game& game, const DispatchCall& call);
CommandResult gradual_active_for_tile_trait(Game& game, const DispatchCall& call);
CommandResult get_string_dimensions(Game& game, const DispatchCall& call);

}  // namespace ui_tool

}  // namespace ziz::game
