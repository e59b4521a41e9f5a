#pragma once
// The equipment, timer-handler and character commands of table entry 56.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game::seed_easing {

using script::CommandResult;

// Equipment: without a receiver the arrays are empty, the references null
// and the numbers 0.
CommandResult get_equipped_items(Game& game, const DispatchCall& call);
CommandResult get_equipped_item_refs(Game& game, const DispatchCall& call);
CommandResult get_equipped_weapon_ref(Game& game, const DispatchCall& call);
CommandResult get_occupied_equip_slots(Game& game, const DispatchCall& call);
CommandResult get_num_broken_equipped_items(Game& game, const DispatchCall& call);
CommandResult get_equipped_item_ref_for_item(Game& game, const DispatchCall& call);
CommandResult get_base_equipped_weight(Game& game, const DispatchCall& call);
CommandResult get_calculated_equipped_weight(Game& game, const DispatchCall& call);
CommandResult get_calculated_max_carry_weight(Game& game, const DispatchCall& call);
CommandResult unequip_items(Game& game, const DispatchCall& call);

// Timer handlers: a registration replaces its twin and a removal takes it
// out; the plain and the auxiliary names register the same handlers.
CommandResult set_timer_start_handler(Game& game, const DispatchCall& call);
CommandResult set_timer_update_handler(Game& game, const DispatchCall& call);
CommandResult aux_timer_time_to_countdown(Game& game, const DispatchCall& call);

// The player character: perk and skill points, challenges, jumps, the
// murderer flag, the sleep-and-wait override, radiation.
CommandResult get_calculated_perk_points(Game& game, const DispatchCall& call);
CommandResult get_calculated_skill_points(Game& game, const DispatchCall& call);
CommandResult get_challenge_progress(Game& game, const DispatchCall& call);
CommandResult is_jumping(Game& game, const DispatchCall& call);
CommandResult is_anim_playing_ex_cond(Game& game, const DispatchCall& call);
CommandResult set_is_pc_a_murderer(Game& game, const DispatchCall& call);
CommandResult get_sleep_wait_override(Game& game, const DispatchCall& call);
CommandResult set_sleep_wait_override(Game& game, const DispatchCall& call);
CommandResult get_num_actors_in_range(Game& game, const DispatchCall& call);
CommandResult get_radiation_extra_data(Game& game, const DispatchCall& call);
CommandResult set_radiation_extra_data(Game& game, const DispatchCall& call);

}  // namespace ziz::game::seed_easing
