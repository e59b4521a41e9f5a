/*
 * Declares the actor command handlers and binds them to script names in one constexpr table. The
 * handlers share the signature ModuleCommand needs, so a caller that looks up a name can invoke
 * its entry without knowing which command it is. A new command takes a declaration here, a
 * definition, and a row in the table, without which its name is not bound.
 */
#pragma once
// The gap filler's actors: movement and combat state, teammates, followers
// and who detects whom, processing levels, limbs, actor value modifiers,
// gravity and falls, sneaking, model reloads and biped slots, the room VATS
// has beside an actor, and the stealing alarm.

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"

namespace ziz::game::gaps {

script::CommandResult is_mobile(Game& game, const DispatchCall& call);
script::CommandResult is_attacking(Game& game, const DispatchCall& call);
script::CommandResult is_in_combat_with(Game& game, const DispatchCall& call);
script::CommandResult is_pc_in_combat(Game& game, const DispatchCall& call);
script::CommandResult get_combat_disabled(Game& game, const DispatchCall& call);
// Has no answer of its own beyond 0; get_combat_disabled reads the result back.
script::CommandResult set_combat_disabled(Game& game, const DispatchCall& call);
script::CommandResult get_teammates(Game& game, const DispatchCall& call);
script::CommandResult get_followers(Game& game, const DispatchCall& call);
script::CommandResult get_detecting_actors(Game& game, const DispatchCall& call);
script::CommandResult get_leveled_actor_base(Game& game, const DispatchCall& call);
script::CommandResult get_actor_processing_level(Game& game, const DispatchCall& call);
// Unlike the single-actor query above, this leaves out disabled references.
script::CommandResult get_actors_by_processing_level(Game& game, const DispatchCall& call);
script::CommandResult cripple_limb(Game& game, const DispatchCall& call);
// A missing receiver means the player here, while many of its neighbours answer 0 in that case.
script::CommandResult get_actor_value_modifier(Game& game, const DispatchCall& call);
script::CommandResult set_actor_gravity_mult(Game& game, const DispatchCall& call);
script::CommandResult get_fall_time_elapsed(Game& game, const DispatchCall& call);
script::CommandResult toggle_player_sneaking(Game& game, const DispatchCall& call);
script::CommandResult reload_models(Game& game, const DispatchCall& call);
// Sets the slot when a numeric second argument is given and otherwise just reports it.
script::CommandResult toggle_biped_slot_visibility(Game& game, const DispatchCall& call);
script::CommandResult get_vats_left_area_free(Game& game, const DispatchCall& call);
script::CommandResult get_vats_right_area_free(Game& game, const DispatchCall& call);
script::CommandResult send_stealing_alarm(Game& game, const DispatchCall& call);

// Names are written in lower case throughout, and a new row should keep to that. Two names may
// share a handler, as reloadmodels and reloadequippedmodels do. The tilt angle pair is bound to
// answer_zero, so scripts that call either name get 0 and no angle is kept.
inline constexpr ModuleCommand ACTOR_COMMANDS[] = {
    {"ismobile", is_mobile},
    {"isattacking", is_attacking},
    {"isincombatwith", is_in_combat_with},
    {"ispcincombat", is_pc_in_combat},
    {"getcombatdisabled", get_combat_disabled},
    {"setcombatdisabled", set_combat_disabled},
    {"getteammates", get_teammates},
    {"getfollowers", get_followers},
    {"getdetectingactors", get_detecting_actors},
    {"getleveledactorbase", get_leveled_actor_base},
    {"getactorprocessinglevel", get_actor_processing_level},
    {"getactorsbyprocessinglevel", get_actors_by_processing_level},
    {"cripplelimb", cripple_limb},
    {"getactorvaluemodifier", get_actor_value_modifier},
    {"setactorgravitymult", set_actor_gravity_mult},
    {"getfalltimeelapsed", get_fall_time_elapsed},
    {"toggleplayersneaking", toggle_player_sneaking},
    {"reloadmodels", reload_models},
    {"reloadequippedmodels", reload_models},
    {"togglebipedslotvisibility", toggle_biped_slot_visibility},
    {"getvatsleftareafree", get_vats_left_area_free},
    {"getvatsrightareafree", get_vats_right_area_free},
    {"sendstealingalarm", send_stealing_alarm},
    {"getactortiltangle", answer_zero},
    {"setactortiltangle", answer_zero},
};

}  // namespace ziz::game::gaps
