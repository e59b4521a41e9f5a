#pragma once
// The plugin commands on actors: idles and animation state, the player's
// state, actor values, inventory queries, map markers and the JohnnyGuitar
// quest and actor-value handler registrations. The module's list of
// commands, in nvse_plugins_commands, points at these handlers.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game::plugin_actor {

script::CommandResult stop_idle(Game& game, const DispatchCall& call);
script::CommandResult force_stop_idle(Game& game, const DispatchCall& call);
script::CommandResult force_play_idle(Game& game, const DispatchCall& call);
script::CommandResult played_idle(Game& game, const DispatchCall& call);
script::CommandResult anim_playing_ex(Game& game, const DispatchCall& call);
// isaiming, isblockingoraiming.
script::CommandResult aiming(Game& game, const DispatchCall& call);
script::CommandResult always_run_set(Game& game, const DispatchCall& call);
script::CommandResult always_run_get(Game& game, const DispatchCall& call);
script::CommandResult reward_xp_exact(Game& game, const DispatchCall& call);
script::CommandResult perk_rank(Game& game, const DispatchCall& call);
script::CommandResult player_over_encumbered(Game& game, const DispatchCall& call);
script::CommandResult actor_value_alt(Game& game, const DispatchCall& call);
script::CommandResult thresholded_actor_value(Game& game, const DispatchCall& call);
script::CommandResult base_get_item_count(Game& game, const DispatchCall& call);
script::CommandResult equipped_data_of(Game& game, const DispatchCall& call);
script::CommandResult no_unequip_of(Game& game, const DispatchCall& call);
script::CommandResult map_marker_name_get(Game& game, const DispatchCall& call);
script::CommandResult map_marker_name_set(Game& game, const DispatchCall& call);
script::CommandResult map_marker_rep_get(Game& game, const DispatchCall& call);
script::CommandResult map_marker_rep_set(Game& game, const DispatchCall& call);
script::CommandResult start_quest_handler(Game& game, const DispatchCall& call);
script::CommandResult stop_quest_handler(Game& game, const DispatchCall& call);
script::CommandResult actor_value_change_handler(Game& game, const DispatchCall& call);

}  // namespace ziz::game::plugin_actor
